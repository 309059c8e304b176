// Toggle helpers: switch groups of objects and buttons with the toggle's state, and a disabled
// toggle that explains itself through a warning when tapped.
#pragma once

#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/ObjRef.h"

namespace lifesim {

class MyToggle : public engine::Component {
public:
    // Authored objects by path, resolved when the toggle is set up.
    struct Authored {
        std::vector<std::string> activeGOs, inactiveGOs, btns;
        std::string InteractWarnBtn;
        std::string WarnStr;
    };

    MyToggle() = default;
    explicit MyToggle(Authored authored) : authored_(std::move(authored)) {}

    std::vector<ObjRef> activeGOs;    // shown when the toggle is on
    std::vector<ObjRef> inactiveGOs;  // hidden when the toggle is on
    std::vector<ObjRef> btns;         // made non-interactive when the toggle is on
    ObjRef InteractWarnBtn;           // overlay shown while the toggle is not interactive
    std::string WarnStr;

    // true: show activeGOs, hide inactiveGOs; false: the reverse.
    void ToggleGosActive(bool value);
    // true: every button in btns becomes non-interactive (false: interactive).
    void InteractiveReverse(bool value);
    // Sets the toggle's interactivity; the overlay is shown exactly while it is not interactive.
    void SetInteractive(bool value);
    // Shows WarnStr as a warning when it is not empty.
    void ShowWarn();

    // Resolves the authored paths and follows the toggle's changes.
    void Awake() override;

private:
    void WireOverlay();

    Authored authored_;
    engine::Subscription toggleChanged_, warnClick_;
};

}  // namespace lifesim
