// Single-use buttons.
#include "ui/OneTimeClickBtn.h"

#include "engine/Ui.h"

namespace lifesim {

void OneTimeClickBtn::OnEnable() {
    auto* button = gameObject().GetComponent<engine::Button>();
    if (!button) return;
    // The handler can capture the button itself because it listens only while this component is
    // enabled, and the button sits on the same object.
    ListenWhileEnabled(button->onClick.Add([button] { button->SetInteractable(false); }));
}

void OneTimeClickBtn::OnDisable() {
    if (auto* button = gameObject().GetComponent<engine::Button>()) button->SetInteractable(true);
}

}  // namespace lifesim
