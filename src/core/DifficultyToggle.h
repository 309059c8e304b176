// The difficulty pieces of the screens: one toggle per difficulty for character creation, and
// the badge on the main interface that shows the game's difficulty.
#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

// Shows its difficulty's name and description; switching it on chooses that difficulty.
class ChooseDiffToggle : public engine::Component {
public:
    int dType = 0;
    engine::Text* TitleT = nullptr;
    engine::Text* IntroT = nullptr;

    void Start() override;
    void Refresh();

private:
    bool warned_ = false;
};

// Builds one toggle, object "Diff<dType>" under `parent` (widget ids ".../Diff<dType>",
// ".../Diff<dType>/Title", ".../Diff<dType>/Intro"), in `group` when given. Its texts are
// filled at once, as when it starts.
ChooseDiffToggle& CreateChooseDiffToggle(engine::GameObject& parent, int dType,
                                         engine::ToggleGroup* group = nullptr);

// The badge: the difficulty's icon in its colour; a tap shows its name and description.
class DiffcultyTip : public engine::Component {
public:
    engine::Image* image = nullptr;
    // What a tap shows: "难度：" + name + "\n" + description.
    std::string message;

    void OnEnable() override;
    void Refresh();
    void Show() const;
};

// Builds the badge, object "DiffcultyTip" under `parent` (widget ids ".../DiffcultyTip",
// ".../DiffcultyTip/Icon").
DiffcultyTip& CreateDiffcultyTip(engine::GameObject& parent);

}  // namespace lifesim
