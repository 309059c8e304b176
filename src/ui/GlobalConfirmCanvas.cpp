// The confirmation dialog, confirm-first buttons and the panel rule that freezes the avatar.
#include "ui/GlobalConfirmCanvas.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "engine/Tween.h"
#include "ui/OneTimeClickBtn.h"
#include "ui/UiKit.h"

namespace lifesim {

// ---- GlobalConfirmCanvas ----

void GlobalConfirmCanvas::Awake() {
    if (!ins) ins = this;
}

void GlobalConfirmCanvas::OnDestroy() {
    // Only the registered dialog clears ins, so destroying a later copy leaves the first one
    // reachable.
    if (ins == this) ins = nullptr;
    cancelClick_.Reset();
    confirmClick_.Reset();
    sceneLeave_.Reset();
}

void GlobalConfirmCanvas::SetUp(engine::GameObject& panel, engine::Text& content,
                                engine::Button& cancel, engine::Button& confirm) {
    dialog = &panel;
    contentT = &content;
    cancelBtnT = &cancel;
    confirmBtnT = &confirm;
    // These handlers capture this, which is why their subscriptions are members that OnDestroy
    // resets.
    cancelClick_ = cancel.onClick.Add([this] { Close(); });
    confirmClick_ = confirm.onClick.Add([this] { Confirm(); });
    // Without this, Esc would only hide the panel through CloseTopPanel; going through Close also
    // drops the pending action.
    if (auto* stop = panel.GetComponent<UIStopPlayer>()) stop->close = [this] { Close(); };
    sceneLeave_ = engine().scenes().SceneUnloading().Add([this](const std::string&) {
        if (IsOpen()) Close();
    });
}

void GlobalConfirmCanvas::Open(std::function<void()> action, std::string_view str,
                               std::string_view content) {
    if (contentT) contentT->SetText(std::string(content.empty() ? DefaultContent : content));
    if (cancelBtnT) cancelBtnT->SetText(std::string(CancelPrefix) + std::string(str));
    if (confirmBtnT) confirmBtnT->SetText(std::string(ConfirmPrefix) + std::string(str));
    // There is one slot and no queue: opening again before an answer replaces the earlier action,
    // which then never runs.
    thisEvent = std::move(action);
    if (engine::GameObject* d = dialog.Get()) {
        d->SetActive(true);
        if (auto* w = d->GetComponent<engine::Widget>()) {
            const UiKitData& look = UiKitData::Global();
            engine().tweens().PlayMotion(*w, look.dialogMotion, look.dialogSeconds);
        }
    } else {
        engine::Log::Error("the confirmation dialog has no panel");
    }
}

void GlobalConfirmCanvas::Confirm() {
    // Taken before closing: the action may open the dialog again with a new question.
    std::function<void()> action = std::move(thisEvent);
    thisEvent = nullptr;
    Close();
    if (!action) return;
    // By now the dialog is closed and its slot is empty, so an action that throws is logged and
    // not retried. Only exceptions derived from std::exception stop here.
    try {
        action();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("confirmed action failed: ") + e.what());
    }
}

void GlobalConfirmCanvas::Close() {
    thisEvent = nullptr;
    if (engine::GameObject* d = dialog.Get()) d->SetActive(false);
}

bool GlobalConfirmCanvas::IsOpen() const {
    // This asks about the whole hierarchy, so a panel under a hidden parent counts as closed.
    engine::GameObject* d = dialog.Get();
    return d && d->ActiveInHierarchy();
}

// ---- GlobalConfirmController ----

void GlobalConfirmController::Ask() {
    if (!GlobalConfirmCanvas::ins) {
        engine::Log::Error("a button asks for confirmation but there is no confirmation dialog");
        return;
    }
    // Open takes the action by value, so this component keeps its own copy and the button can ask
    // again after the dialog has emptied its slot.
    GlobalConfirmCanvas::ins->Open(thisEvent, str, contentStr);
}

void GlobalConfirmController::Awake() {
    auto* button = gameObject().GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Error("GlobalConfirmController on \"" + gameObject().Path() +
                           "\", which is not a button");
        return;
    }
    // Listening from the start, so that a tap in the very first frame is not lost; whether the
    // tap asks is decided once the button is set up.
    click_ = button->onClick.Add([this] {
        if (!decided_) Decide();
        if (asks_) Ask();
    });
}

void GlobalConfirmController::Start() {
    if (!decided_) Decide();
}

void GlobalConfirmController::Decide() {
    // The decision is made once, by the first click or by Start, whichever comes first; handlers
    // added afterwards do not change it.
    decided_ = true;
    auto* button = gameObject().GetComponent<engine::Button>();
    if (!button) return;
    // Count() includes this component's own handler, which must not count as an action. With an
    // enabled OneTimeClickBtn and nothing else, 2 becomes 1 here and 0 below, so the button asks;
    // one more handler leaves 1 and it does not.
    std::size_t others = button->onClick.Count() - (click_.Active() ? 1 : 0);
    // One handler is allowed for the single-use rule; std::min keeps the unsigned count from
    // wrapping when it is already 0.
    if (auto* once = gameObject().GetComponent<OneTimeClickBtn>();
        once && once->IsActiveAndEnabled())
        others -= std::min<std::size_t>(others, 1);
    asks_ = others == 0;
}

// ---- UIStopPlayer ----

namespace {
// Shown stop panels in the order they were shown.
std::vector<UIStopPlayer*>& OpenPanels() {
    // The pointers are not owned. Panels enter in OnEnable and leave in OnDisable or the
    // destructor.
    static std::vector<UIStopPlayer*> panels;
    return panels;
}
void Forget(UIStopPlayer* p) {
    // A panel that is not listed is ignored, so OnDisable and the destructor can both call this
    // for the same panel.
    auto& panels = OpenPanels();
    if (auto it = std::find(panels.begin(), panels.end(), p); it != panels.end()) panels.erase(it);
}
// Each shown panel is drawn one layer above the one shown before it.
void Restack() {
    // Numbering starts at 1, so three panels get layers 1, 2 and 3, above the 0 that OnDisable
    // gives a hidden one. A panel without a widget uses up no number.
    int layer = 0;
    for (UIStopPlayer* p : OpenPanels())
        if (auto* w = p->gameObject().GetComponent<engine::Widget>()) w->SetLayer(++layer);
}
}  // namespace

UIStopPlayer::~UIStopPlayer() {
    // Keeps a dangling pointer out of the shared list when the panel is destroyed while still
    // listed.
    Forget(this);
}

bool UIStopPlayer::AvatarExists() const {
    std::uint32_t id = engine().AvatarId();
    // Id 0 stands for no avatar, and a non-zero id can outlive its object, so the object is looked
    // up as well.
    return id != 0 && engine().FindById(id) != nullptr;
}

void UIStopPlayer::OnEnable() {
    ++stopCount;
    OpenPanels().push_back(this);
    Restack();
    // The panel is counted and stacked even without an avatar; only the joystick switch depends on
    // one.
    if (AvatarExists() && stopCount > 0) engine().InputNow().joystickEnabled = false;
}

void UIStopPlayer::OnDisable() {
    --stopCount;
    Forget(this);
    // This panel has left the list, so Restack no longer reaches it and its layer is reset by
    // hand. Closing the middle one of layers 1, 2 and 3 leaves the others on 1 and 2.
    if (auto* w = gameObject().GetComponent<engine::Widget>()) w->SetLayer(0);
    Restack();
    if (AvatarExists() && stopCount <= 0) engine().InputNow().joystickEnabled = true;
}

engine::GameObject* UIStopPlayer::TopPanel() {
    auto& panels = OpenPanels();
    return panels.empty() ? nullptr : &panels.back()->gameObject();
}

bool UIStopPlayer::CloseTopPanel() {
    auto& panels = OpenPanels();
    if (panels.empty()) return false;
    // The panel is not taken off the list here; that happens in its OnDisable. The result is
    // therefore true even if a custom close keeps the panel shown.
    UIStopPlayer* top = panels.back();
    if (top->close)
        top->close();
    else
        top->gameObject().SetActive(false);
    return true;
}

// ---- EscClosesTopPanel ----

void EscClosesTopPanel::Awake() {
    escape_ = engine().KeyPressed().Add([](const std::string& key) {
        if (key == "Escape") UIStopPlayer::CloseTopPanel();
    });
}

void EscClosesTopPanel::OnDestroy() {
    escape_.Reset();
}

}  // namespace lifesim
