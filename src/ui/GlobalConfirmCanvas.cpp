// The confirmation dialog, confirm-first buttons and the panel rule that freezes the avatar.
#include "ui/GlobalConfirmCanvas.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "ui/OneTimeClickBtn.h"
#include "ui/UiKit.h"

namespace lifesim {

// ---- GlobalConfirmCanvas ----

void GlobalConfirmCanvas::Awake() {
    if (!ins) ins = this;
}

void GlobalConfirmCanvas::OnDestroy() {
    if (ins == this) ins = nullptr;
    cancelClick_.Reset();
    confirmClick_.Reset();
    escape_.Reset();
}

void GlobalConfirmCanvas::SetUp(engine::GameObject& panel, engine::Text& content,
                                engine::Button& cancel, engine::Button& confirm) {
    dialog = &panel;
    contentT = &content;
    cancelBtnT = &cancel;
    confirmBtnT = &confirm;
    cancelClick_ = cancel.onClick.Add([this] { Close(); });
    confirmClick_ = confirm.onClick.Add([this] { Confirm(); });
    escape_ = engine().KeyPressed().Add([this](const std::string& key) {
        engine::GameObject* d = dialog.Get();
        if (key != "Escape" || !d || !IsOpen() || UIStopPlayer::TopPanel() != d) return;
        // Closed after the key's other listeners ran: the panel under the dialog must still see
        // the dialog on top, or one key press would close both.
        engine().tweens().To(*d, 0.0f, {}, [this] { Close(); });
    });
}

void GlobalConfirmCanvas::Open(std::function<void()> action, std::string_view str,
                               std::string_view content) {
    if (contentT) contentT->SetText(std::string(content.empty() ? DefaultContent : content));
    if (cancelBtnT) cancelBtnT->SetText(std::string(CancelPrefix) + std::string(str));
    if (confirmBtnT) confirmBtnT->SetText(std::string(ConfirmPrefix) + std::string(str));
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
    engine::GameObject* d = dialog.Get();
    return d && d->ActiveInHierarchy();
}

// ---- GlobalConfirmController ----

void GlobalConfirmController::Ask() {
    if (!GlobalConfirmCanvas::ins) {
        engine::Log::Error("a button asks for confirmation but there is no confirmation dialog");
        return;
    }
    GlobalConfirmCanvas::ins->Open(thisEvent, str, contentStr);
}

void GlobalConfirmController::Start() {
    auto* button = gameObject().GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Error("GlobalConfirmController on \"" + gameObject().Path() +
                           "\", which is not a button");
        return;
    }
    std::size_t own = button->onClick.Count();
    if (auto* once = gameObject().GetComponent<OneTimeClickBtn>();
        once && once->IsActiveAndEnabled())
        own -= std::min<std::size_t>(own, 1);
    if (own > 0) return;
    click_ = button->onClick.Add([this] { Ask(); });
}

// ---- UIStopPlayer ----

namespace {
// Shown stop panels in the order they were shown.
std::vector<ObjRef>& OpenPanels() {
    static std::vector<ObjRef> panels;
    return panels;
}
}  // namespace

bool UIStopPlayer::AvatarExists() const {
    std::uint32_t id = engine().AvatarId();
    return id != 0 && engine().FindById(id) != nullptr;
}

void UIStopPlayer::OnEnable() {
    ++stopCount;
    OpenPanels().emplace_back(&gameObject());
    if (AvatarExists() && stopCount > 0) engine().InputNow().joystickEnabled = false;
}

void UIStopPlayer::OnDisable() {
    --stopCount;
    auto& panels = OpenPanels();
    engine::GameObject* self = &gameObject();
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        if (it->Get() == self) {
            panels.erase(std::next(it).base());
            break;
        }
    }
    if (AvatarExists() && stopCount <= 0) engine().InputNow().joystickEnabled = true;
}

engine::GameObject* UIStopPlayer::TopPanel() {
    auto& panels = OpenPanels();
    std::erase_if(panels, [](const ObjRef& r) { return !r.Get(); });
    return panels.empty() ? nullptr : panels.back().Get();
}

}  // namespace lifesim
