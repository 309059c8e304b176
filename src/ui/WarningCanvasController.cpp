// A button that shows a fixed message.
#include "ui/WarningCanvasController.h"

#include "engine/Ui.h"

namespace lifesim {

void WarningCanvasController::Awake() {
    auto* button = gameObject().GetComponent<engine::Button>();
    if (!button) return;
    click_ = button->onClick.Add([this] { Show(); });
}

void WarningCanvasController::OnPointerClick() {
    // A button hears its own click; this is a tap on a world object.
    if (!gameObject().GetComponent<engine::Button>()) Show();
}

void WarningCanvasController::Show() const {
    switch (style) {
        case MessageStyle::Warn:
            Warn();
            break;
        case MessageStyle::Info:
            Info();
            break;
        case MessageStyle::Tip:
            Tip();
            break;
    }
}

}  // namespace lifesim
