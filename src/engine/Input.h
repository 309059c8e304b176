// Player input as it arrives from the browser or a script: decoded events on one queue that the
// game thread drains at the start of a frame.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Json.h"

namespace engine {

struct InputEvent {
    enum class Type { Click, Toggle, Slider, TextInput, Joystick, Look, View, Ray, Scratch, App, Key, Drag };
    Type type = Type::Click;
    std::string id;    // widget id (click, toggle, slider, text, scratch)
    std::string text;  // text, app state, key name
    bool on = false;
    float value = 0;  // slider value, scratch fraction
    glm::vec2 axis{0.0f};  // joystick x/y, look dx/dy
    glm::vec3 origin{0.0f};  // ray, drag: a world ray from the pointer
    glm::vec3 dir{0.0f};

    // Decodes one wire event; nullopt with a reason when it is malformed.
    static std::optional<InputEvent> FromJson(const Json& j, std::string& problem);
};

// Thread-safe: HTTP threads push, the game thread drains.
class InputQueue {
public:
    void Push(InputEvent e);
    std::vector<InputEvent> Drain();
    std::size_t Size() const;

private:
    mutable std::mutex mutex_;
    std::deque<InputEvent> events_;
};

// What movement and camera code reads during a frame.
struct InputState {
    glm::vec2 joystick{0.0f};  // x right, y forward, each in [-1, 1]
    bool joystickEnabled = true;
    glm::vec2 look{0.0f};  // camera drag gathered this frame, pixels
    bool viewReset = false;  // a page asked for the scene's own view this frame

    glm::vec2 Stick() const { return joystickEnabled ? joystick : glm::vec2(0.0f); }
};

}  // namespace engine
