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
        // Closed late in the frame, after the key's other listeners ran: the panel under the
        // dialog must still see the dialog on top, or one key press would close both.
        escapePending_ = true;
    });
}

void GlobalConfirmCanvas::LateUpdate(float) {
    if (!escapePending_) return;
    escapePending_ = false;
    Close();
}

void GlobalConfirmCanvas::Open(std::function<void()> action, std::string_view str,
                               std::string_view content) {
    if (contentT) contentT->SetText(std::string(content.empty() ? DefaultContent : content));
    if (cancelBtnT) cancelBtnT->SetText(std::string(CancelPrefix) + std::string(str));
    if (confirmBtnT) confirmBtnT->SetText(std::string(ConfirmPrefix) + std::string(str));
    thisEvent = std::move(action);
    escapePending_ = false;  // an Esc meant for an earlier question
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
    decided_ = true;
    auto* button = gameObject().GetComponent<engine::Button>();
    if (!button) return;
    std::size_t others = button->onClick.Count() - (click_.Active() ? 1 : 0);
    if (auto* once = gameObject().GetComponent<OneTimeClickBtn>();
        once && once->IsActiveAndEnabled())
        others -= std::min<std::size_t>(others, 1);
    asks_ = others == 0;
}

// ---- UIStopPlayer ----

namespace {
// Shown stop panels in the order they were shown.
std::vector<UIStopPlayer*>& OpenPanels() {
    static std::vector<UIStopPlayer*> panels;
    return panels;
}
void Forget(UIStopPlayer* p) {
    auto& panels = OpenPanels();
    if (auto it = std::find(panels.begin(), panels.end(), p); it != panels.end()) panels.erase(it);
}
}  // namespace

UIStopPlayer::~UIStopPlayer() {
    Forget(this);
}

bool UIStopPlayer::AvatarExists() const {
    std::uint32_t id = engine().AvatarId();
    return id != 0 && engine().FindById(id) != nullptr;
}

void UIStopPlayer::OnEnable() {
    ++stopCount;
    OpenPanels().push_back(this);
    if (AvatarExists() && stopCount > 0) engine().InputNow().joystickEnabled = false;
}

void UIStopPlayer::OnDisable() {
    --stopCount;
    Forget(this);
    if (AvatarExists() && stopCount <= 0) engine().InputNow().joystickEnabled = true;
}

engine::GameObject* UIStopPlayer::TopPanel() {
    auto& panels = OpenPanels();
    return panels.empty() ? nullptr : &panels.back()->gameObject();
}

}  // namespace lifesim
