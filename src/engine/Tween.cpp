// Tweens driven by the engine's frames.
#include "engine/Tween.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Ui.h"

namespace engine {

std::uint64_t TweenRunner::To(GameObject& owner, float duration, std::function<void(float)> apply,
                              std::function<void()> done) {
    Tween t{++nextId_,       owner.Id(), std::max(0.0f, duration), 0.0f, std::move(apply),
            std::move(done), false,      engine_.FrameCount()};
    tweens_.push_back(std::move(t));
    return nextId_;
}

std::uint64_t TweenRunner::PlayMotion(Widget& w, const std::string& name, float duration,
                                      std::function<void()> done) {
    w.SetMotion(name, duration);
    return To(w.gameObject(), duration, {}, std::move(done));
}

void TweenRunner::Kill(std::uint64_t id) {
    for (auto& t : tweens_)
        if (t.id == id) t.dead = true;
}

void TweenRunner::KillAll(const GameObject& owner) {
    for (auto& t : tweens_)
        if (t.owner == owner.Id()) t.dead = true;
}

void TweenRunner::Update(float dt) {
    // Callbacks may start new tweens: walk by index over what existed at the start.
    std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (tweens_[i].dead) continue;
        GameObject* owner = engine_.FindById(tweens_[i].owner);
        if (!owner) {
            tweens_[i].dead = true;
            continue;
        }
        // A tween started during this frame starts counting with the next one, so that it ends
        // when its duration has passed since it began (the client times motions the same way).
        if (tweens_[i].bornFrame == engine_.FrameCount()) continue;
        tweens_[i].elapsed += dt;
        float d = tweens_[i].duration;
        float p = d <= 0.0f ? 1.0f : std::min(1.0f, tweens_[i].elapsed / d);
        if (tweens_[i].apply) {
            auto apply = tweens_[i].apply;
            apply(p);
        }
        if (p >= 1.0f && !tweens_[i].dead) {
            tweens_[i].dead = true;
            if (tweens_[i].done) {
                auto done = std::move(tweens_[i].done);
                done();
            }
        }
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

}  // namespace engine
