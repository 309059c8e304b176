// The confirmation dialog shared by the whole game, and the component that makes a button ask
// for confirmation before its action runs.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/ObjRef.h"

namespace lifesim {

class GlobalConfirmCanvas : public engine::Component {
public:
    // The first dialog set up is the game's; later copies do nothing.
    inline static GlobalConfirmCanvas* ins = nullptr;

    static constexpr std::string_view DefaultContent = "确认执行操作";
    static constexpr std::string_view CancelPrefix = "取消";
    static constexpr std::string_view ConfirmPrefix = "确认";

    // The dialog panel (shown while open) and its three labels.
    ObjRef dialog;
    engine::Text* contentT = nullptr;
    engine::Button* cancelBtnT = nullptr;
    engine::Button* confirmBtnT = nullptr;
    // The pending action.
    std::function<void()> thisEvent;

    // Takes the dialog's panel and labels, and wires the two buttons to Close and Confirm.
    void SetUp(engine::GameObject& panel, engine::Text& content, engine::Button& cancel,
               engine::Button& confirm);
    // Shows the question (or "确认执行操作" when it is empty) with the captions "取消"+str and
    // "确认"+str, and keeps the action until the dialog closes.
    void Open(std::function<void()> action, std::string_view str, std::string_view content);
    // Closes the dialog and runs the stored action, once.
    void Confirm();
    // Closes the dialog without running anything (so does Esc while the dialog is on top, and
    // leaving the scene: a pending action never runs against the next one).
    void Close();
    bool IsOpen() const;

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Subscription cancelClick_, confirmClick_, sceneLeave_;
};

// On a button: asks through the confirmation dialog before running `thisEvent`.
class GlobalConfirmController : public engine::Component {
public:
    std::function<void()> thisEvent;
    std::string str;         // appended to both captions, e.g. "购买"
    std::string contentStr;  // the question

    // Asks now (what the button's click does when nothing else was set up on it).
    void Ask();
    // A button that already has click handlers of its own when it is set up is left alone (the
    // single-use rule of OneTimeClickBtn is not an action of the button).
    void Awake() override;
    void Start() override;

private:
    void Decide();

    engine::Subscription click_;
    bool decided_ = false;
    bool asks_ = false;
};

// On a panel that freezes the avatar while it is shown; the counter is shared by all of them so
// that nested panels keep the avatar frozen until the last one closes. The shown panels also
// form the screen's stack: the one shown last is drawn on top and is the one Esc closes.
class UIStopPlayer : public engine::Component {
public:
    inline static int stopCount = 0;
    // Pop-up messages stay above every panel, however many are open.
    static constexpr int MessagesLayer = 10000;

    // How Esc closes this panel; hiding it when unset.
    std::function<void()> close;

    ~UIStopPlayer() override;
    void OnEnable() override;
    void OnDisable() override;

    // The most recently shown stop panel that is still shown (the top panel), or null.
    static engine::GameObject* TopPanel();
    // Closes the top panel only; false when no panel is shown.
    static bool CloseTopPanel();

private:
    bool AvatarExists() const;
};

// On the kit's canvas: Esc closes the top-most panel, and only that one.
class EscClosesTopPanel : public engine::Component {
public:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Subscription escape_;
};

}  // namespace lifesim
