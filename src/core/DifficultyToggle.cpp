// The creation toggles and the in-game badge of the difficulty.
#include "core/DifficultyToggle.h"

#include "core/DifficultyController.h"
#include "engine/Log.h"
#include "ui/WarningController.h"

namespace lifesim {

// Shows the loaded difficulties in two places: toggles that choose one by its type, and a badge
// that shows the chosen one. A toggle looks its difficulty up by dType and, when switched on,
// passes that type to DifficultyController::SetDiff. The badge reads the choice back with GetDiff
// when it is enabled and again on DiffChanged, so toggle and badge meet only through the
// controller.
void ChooseDiffToggle::Start() {
    Refresh();
}

void ChooseDiffToggle::Refresh() {
    const DifficultySo::Diff* d = DifficultySo::Find(dType);
    if (!d) {
        // Refresh can run again on the same toggle, so warned_ keeps a missing difficulty to one
        // error line.
        if (!warned_) engine::Log::Error("没有");
        warned_ = true;
        return;
    }
    if (TitleT) TitleT->SetText(d->typeName);
    if (IntroT) IntroT->SetText(d->GetIntro());
}

ChooseDiffToggle& CreateChooseDiffToggle(engine::GameObject& parent, int dType,
                                         engine::ToggleGroup* group) {
    auto& obj = parent.CreateChild("Diff" + std::to_string(dType));
    auto& toggle = obj.AddComponent<engine::Toggle>();
    toggle.SetLayout("column");
    toggle.SetStyleClass("diff-toggle");
    auto& title = obj.CreateChild("Title").AddComponent<engine::Text>();
    title.SetStyleClass("title");
    auto& intro = obj.CreateChild("Intro").AddComponent<engine::Text>();
    intro.SetStyleClass("small");
    auto& c = obj.AddComponent<ChooseDiffToggle>();
    // The type and both text pointers must be in place before the Refresh below, which skips a
    // null text.
    c.dType = dType;
    c.TitleT = &title;
    c.IntroT = &intro;
    if (const DifficultySo::Diff* d = DifficultySo::Find(dType)) {
        toggle.SetIcon(d->icon);
        title.SetColor(d->color);
    }
    if (group) toggle.SetGroup(group);
    // Switching off is ignored, so a toggle never clears the choice itself.
    toggle.onValueChanged.AddForever([dType](bool on) {
        if (on) DifficultyController::SetDiff(dType);
    });
    c.Refresh();
    return c;
}

void DiffcultyTip::OnEnable() {
    // The choice may change while the badge is hidden, and creation chooses after it exists.
    Refresh();
    ListenWhileEnabled(DifficultyController::DiffChanged.Add([this] { Refresh(); }));
}

void DiffcultyTip::Refresh() {
    const DifficultySo::Diff* d = DifficultyController::GetDiff();
    if (!d) {
        // An empty message is what makes Show do nothing on a tap.
        message.clear();
        if (image) image->SetIcon("");
        return;
    }
    if (image) {
        image->SetIcon(d->icon);
        image->SetColor(d->color);
    }
    message = "难度：" + d->typeName + "\n" + d->GetIntro();
}

void DiffcultyTip::Show() const {
    if (!message.empty()) WarningController::Info(message);
}

DiffcultyTip& CreateDiffcultyTip(engine::GameObject& parent) {
    auto& obj = parent.CreateChild("DiffcultyTip");
    auto& button = obj.AddComponent<engine::Button>();
    button.SetStyleClass("small");
    auto& image = obj.CreateChild("Icon").AddComponent<engine::Image>();
    auto& tip = obj.AddComponent<DiffcultyTip>();
    tip.image = &image;
    // The message is read at the tap, so it shows the latest Refresh.
    button.onClick.AddForever([&tip] { tip.Show(); });
    tip.Refresh();
    return tip;
}

}  // namespace lifesim
