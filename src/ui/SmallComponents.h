// Small components used by many panels and scenes, each one line of behaviour: show, hide or
// remove an object now or later; follow a target; clear children on hide; set the active flag on
// start; spin; keep trail widths; open a web address or quit.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "engine/Object.h"
#include "ui/ObjRef.h"

namespace lifesim {

class NormalOperation : public engine::Component {
public:
    struct Authored {
        bool destroyOnCreate = false;       // removed as soon as it is created
        float destroyAfter = -1.0f;         // seconds after start, when 0 or more
        float hideAfter = -1.0f;            // seconds after start, when 0 or more
        bool destroyAfterBehavior = false;  // removed right after the next confirmed behaviour
    };

    NormalOperation() = default;
    explicit NormalOperation(Authored a) : authored_(a) {}

    void SetActiveNow(bool active);
    // Delays run on the object's own clock, so a hidden object can be shown later.
    void SetActiveAfter(bool active, float seconds);
    void DestroyNow();
    void DestroyAfter(float seconds);
    // Removes the object right after the next confirmed behaviour.
    void DestroyAfterBehavior();

    void Awake() override;
    void Start() override;

private:
    Authored authored_;
    engine::Subscription afterBehavior_;
};

// Every frame, after movement, keeps its object at a fixed offset from a target (the offset at
// start unless one is given).
class TwoGoDistance : public engine::Component {
public:
    ObjRef target;
    glm::vec3 offset{0.0f};
    bool hasOffset = false;
    std::string targetPath;  // authored: resolved at start

    void Start() override;
    void LateUpdate(float dt) override;
};

class DestroyAllChildWhenDisable : public engine::Component {
public:
    void OnDisable() override;
};

class GoActiveOnStart : public engine::Component {
public:
    bool StartActive = true;
    void Start() override;
};

// Turns its object continuously about an axis, in degrees per second.
class SelfRotate : public engine::Component {
public:
    glm::vec3 axis{0.0f, 1.0f, 0.0f};
    float speed = 90.0f;
    void Update(float dt) override;
};

// Turns an image in its own plane, in degrees per second.
class ImageRoatation : public engine::Component {
public:
    float speed = -180.0f;
    void Update(float dt) override;
};

// A trail's start and end widths; nothing is drawn from them yet.
class TrailRenderWidth : public engine::Component {
public:
    float startWidth = 0.1f;
    float endWidth = 0.0f;
};

class MyButton : public engine::Component {
public:
    // What a click on the button does, when authored.
    enum class Action { None, OpenURL, QuitGame };
    Action action = Action::None;
    std::string url;

    // Asks the client to open an http or https address in the system browser; anything else is
    // refused with an error line. Requests go out through UrlRequests().
    static bool OpenURL(std::string_view url);
    // Closes the program (the app's quit notification runs first, so the game saves).
    static void QuitGame();
    static engine::Event<const std::string&>& UrlRequests();
    static bool IsWebAddress(std::string_view url);

    void Awake() override;

private:
    engine::Subscription click_;
};

}  // namespace lifesim
