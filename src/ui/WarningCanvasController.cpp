// A button that shows a fixed message.
#include "ui/WarningCanvasController.h"

#include "engine/Ui.h"

namespace lifesim {

void WarningCanvasController::Awake() {
    auto* button = gameObject().GetComponent<engine::Button>();
    if (!button) return;
    click_ = button->onClick.Add([this] {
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
    });
}

}  // namespace lifesim
