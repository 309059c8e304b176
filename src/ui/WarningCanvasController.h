// A button that only shows a fixed text as a pop-up message in one of the three styles; on a
// world object, a tap on the object shows it (a labelled thing that has nothing to do yet).
#pragma once

#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "ui/WarningController.h"

namespace lifesim {

class WarningCanvasController : public engine::Component {
public:
    std::string str;
    // What a click on the button shows.
    MessageStyle style = MessageStyle::Warn;

    void Warn() const { WarningController::Warn(str); }
    void Info() const { WarningController::Info(str); }
    void Tip() const { WarningController::Tip(str); }
    void SetStr(std::string s) { str = std::move(s); }
    // Shows `str` in `style`.
    void Show() const;

    void Awake() override;
    void OnPointerClick() override;

private:
    engine::Subscription click_;
};

}  // namespace lifesim
