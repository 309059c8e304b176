// Tweens: a value driven from 0 to 1 over a duration of real seconds, owned by an object and
// stopped when it is destroyed. Widget motions are tweens whose look the client animates.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Engine;
class GameObject;
class Widget;

class TweenRunner {
public:
    explicit TweenRunner(Engine& engine) : engine_(engine) {}

    // Calls `apply(t)` each frame with t in [0, 1], then `done`. Returns the tween's id.
    std::uint64_t To(GameObject& owner, float duration, std::function<void(float)> apply,
                     std::function<void()> done = {});
    // Plays a named panel motion on a widget, then calls `done`.
    std::uint64_t PlayMotion(Widget& w, const std::string& name, float duration,
                             std::function<void()> done = {});
    void Kill(std::uint64_t id);
    void KillAll(const GameObject& owner);
    void Update(float dt);
    std::size_t Running() const { return tweens_.size(); }

private:
    struct Tween {
        std::uint64_t id;
        std::uint32_t owner;
        float duration;
        float elapsed;
        std::function<void(float)> apply;
        std::function<void()> done;
        bool dead;
        std::uint64_t bornFrame;  // the frame's time had passed before the tween existed
    };
    Engine& engine_;
    std::vector<Tween> tweens_;
    std::uint64_t nextId_ = 0;
};

}  // namespace engine
