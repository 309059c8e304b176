// Toggle helpers.
#include "ui/MyToggle.h"

#include "engine/Log.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace {
ObjRef Resolve(engine::GameObject& from, const std::string& path) {
    engine::GameObject* o = FindAuthoredObject(from, path);
    // A missing object is logged and gives an empty reference, which the methods using these
    // references skip.
    if (!o) engine::Log::Error("MyToggle on \"" + from.Path() + "\": no object \"" + path + "\"");
    return o;
}
}  // namespace

void MyToggle::ToggleGosActive(bool value) {
    for (auto& r : activeGOs)
        if (auto* o = r.Get()) o->SetActive(value);
    for (auto& r : inactiveGOs)
        if (auto* o = r.Get()) o->SetActive(!value);
}

void MyToggle::InteractiveReverse(bool value) {
    for (auto& r : btns) {
        auto* o = r.Get();
        if (auto* b = o ? o->GetComponent<engine::Button>() : nullptr) b->SetInteractable(!value);
    }
}

void MyToggle::SetInteractive(bool value) {
    if (auto* t = gameObject().GetComponent<engine::Toggle>()) t->SetInteractable(value);
    // The overlay may have been assigned after Awake, so wiring is tried again before it is shown.
    WireOverlay();
    if (auto* overlay = InteractWarnBtn.Get()) overlay->SetActive(!value);
}

void MyToggle::WireOverlay() {
    // Awake and SetInteractive both call this; returning while subscribed keeps one tap from
    // warning twice.
    if (warnClick_.Active()) return;
    auto* o = InteractWarnBtn.Get();
    if (auto* b = o ? o->GetComponent<engine::Button>() : nullptr)
        warnClick_ = b->onClick.Add([this] { ShowWarn(); });
}

void MyToggle::ShowWarn() {
    if (!WarnStr.empty()) WarningController::Warn(WarnStr);
}

void MyToggle::Awake() {
    engine::GameObject& self = gameObject();
    // Resolved objects are appended, so references already set in code are kept.
    for (auto& p : authored_.activeGOs) activeGOs.push_back(Resolve(self, p));
    for (auto& p : authored_.inactiveGOs) inactiveGOs.push_back(Resolve(self, p));
    for (auto& p : authored_.btns) btns.push_back(Resolve(self, p));
    if (!authored_.InteractWarnBtn.empty())
        InteractWarnBtn = Resolve(self, authored_.InteractWarnBtn);
    // An authored text replaces one set in code; an empty one leaves it alone.
    if (!authored_.WarnStr.empty()) WarnStr = authored_.WarnStr;
    // The paths are used up here, so running this again would not add the same objects twice.
    authored_ = {};

    if (auto* t = self.GetComponent<engine::Toggle>()) {
        // The lists are read at each change, so objects added later take part. Nothing is applied
        // here for the toggle's current state; the groups first follow at its next change.
        toggleChanged_ = t->onValueChanged.Add([this](bool on) {
            if (!activeGOs.empty() || !inactiveGOs.empty()) ToggleGosActive(on);
            if (!btns.empty()) InteractiveReverse(on);
        });
    }
    WireOverlay();
}

}  // namespace lifesim
