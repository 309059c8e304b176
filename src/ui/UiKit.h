// The interface kit's wiring: the game-lifetime canvas holding the message containers and the
// confirmation dialog, the kit's authored look (data/ui/kit.json) and its scene components.
#pragma once

#include <string>
#include <string_view>

#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Scenes.h"

namespace lifesim {

// Stable widget ids of the kit, for the client, the console and the tests.
struct UiKitIds {
    static constexpr std::string_view Canvas = "GlobalCanvas";
    static constexpr std::string_view Messages = "GlobalCanvas/Messages";
    static constexpr std::string_view WarnBox = "GlobalCanvas/Messages/Warn";
    static constexpr std::string_view InfoBox = "GlobalCanvas/Messages/Info";
    static constexpr std::string_view TipBox = "GlobalCanvas/Messages/Tip";
    static constexpr std::string_view Confirm = "GlobalCanvas/Confirm";
    static constexpr std::string_view ConfirmContent = "GlobalCanvas/Confirm/Content";
    static constexpr std::string_view CancelBtn = "GlobalCanvas/Confirm/Buttons/CancelBtn";
    static constexpr std::string_view ConfirmBtn = "GlobalCanvas/Confirm/Buttons/ConfirmBtn";
};

// The kit's authored look. The defaults hold until LoadUiKitData succeeds.
struct UiKitData {
    // The game-wide colours of floating numbers, as six hex digits without '#'.
    std::string upColor = "4E9A5B";
    std::string downColor = "C8553D";
    std::string equalColor = "8A8178";

    std::string messageMotion = "fadeUp";
    float messageAppearSeconds = 0.35f;
    float messageHoldSeconds = 1.8f;

    std::string numberMotion = "fadeUp";
    float numberSeconds = 1.2f;

    std::string dialogMotion = "scaleIn";
    float dialogSeconds = 0.2f;

    static UiKitData& Global();
};

// The kit's catalogue: "<contentDir>/ui/kit.json" into UiKitData::Global().
const engine::Catalogue& UiKitCatalogue();
// Loads the kit's catalogue alone; every problem goes to `errors` and the data stays as it was.
bool LoadUiKitData(const std::string& contentDir, engine::DataErrors& errors);

// Creates the kit's canvas ("GlobalCanvas") once, kept across scene changes, with the
// WarningController and GlobalConfirmCanvas on it. A second call returns the first canvas.
engine::GameObject& CreateUiKit(engine::Engine& engine);

// Registers the kit's scene components with their authored parameters.
void RegisterUiComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
