// Console commands of the world: the movement way.
#include "engine/Console.h"
#include "engine/Engine.h"
#include "ui/WarningController.h"
#include "world/PlayerAvatar.h"
#include "world/PlayerMoveWays.h"
#include "world/WorldSubsystem.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;

// Registers the "way" console command, which reports the avatar's movement way or switches it as a
// tap on its button would. Without an argument the handler answers with WayJson; with one it runs
// PlayerMoveWays::Choose first, so the answer shows the way that holds afterwards, plus "refused"
// when the choice failed.
const char* TypeName(PlayerMoveWayType t) {
    switch (t) {
        case PlayerMoveWayType::行走:
            return "walk";
        case PlayerMoveWayType::跑步:
            return "run";
        case PlayerMoveWayType::载具:
            return "vehicle";
    }
    return "walk";
}

// With no current way this reports walking with an empty ID and speed 0; "anim" is present only
// while an avatar exists.
engine::Json WayJson() {
    engine::Json j;
    PlayerMoveWayDB* cur = PlayerMoveWays::Current();
    j["way"] = cur ? TypeName(cur->type) : "walk";
    j["id"] = cur ? cur->ID : "";
    j["speed"] = cur ? cur->waySpeed : 0.0f;
    if (PlayerMove* p = PlayerMove::PlayerIns) j["anim"] = p->lastAnimationTrigger;
    return j;
}

}  // namespace

void RegisterWorldConsole(engine::ConsoleCommands& console, engine::Engine&) {
    console.Register("way", "way [walk|run|vehicle]", [](const std::vector<std::string>& args) {
        // Choose works through the buttons, so an avatar alone is not enough.
        if (!PlayerMove::PlayerIns || !PlayerMoveWays::walkBtn)
            return ConsoleResult::Error("no game is running");
        if (args.empty()) return ConsoleResult::Answer(WayJson());
        if (args.size() != 1) return ConsoleResult::Error("usage: way walk|run|vehicle");
        PlayerMoveWayType type;
        if (args[0] == "walk")
            type = PlayerMoveWayType::行走;
        else if (args[0] == "run")
            type = PlayerMoveWayType::跑步;
        else if (args[0] == "vehicle")
            type = PlayerMoveWayType::载具;
        else
            return ConsoleResult::Error("usage: way walk|run|vehicle");
        // Counted before the choice, so an older warning is not quoted as the reason. Going from 1
        // to 2 on screen quotes the last one; an unchanged count leaves the scene's vehicle rule
        // or an empty reason.
        const std::size_t before = WarningController::OnScreen().size();
        const bool taken = PlayerMoveWays::Choose(type);
        engine::Json j = WayJson();
        if (!taken) {
            // The warning the player saw, if the way refused with one.
            const auto& shown = WarningController::OnScreen();
            j["refused"] = shown.size() > before ? shown.back().text
                           : !PlayerMoveWays::vehiclesAllowed && type == PlayerMoveWayType::载具
                               ? std::string("vehicles are not allowed in this scene")
                               : std::string();
        }
        return ConsoleResult::Answer(j);
    });
}

}  // namespace lifesim
