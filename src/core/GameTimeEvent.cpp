// Hour-of-day events.
#include "core/GameTimeEvent.h"

#include "core/GameTime.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace lifesim {

// Picks an action by the hour and runs it. Start waits in Begin, which then judges once and
// subscribes to the hourly tick, so Judge runs again on later ticks. Disabling drops the
// subscription; enabling judges at once and subscribes anew, since hours may have passed.
void GameTimeEvent::Start() {
    StartCoroutine(Begin());
}

void GameTimeEvent::OnEnable() {
    // Until Begin has waited out StartDelay this does nothing; Begin then judges and subscribes
    // itself.
    if (!begun_) return;
    Judge();
    Listen();
}

void GameTimeEvent::OnDisable() {
    hourly_.Reset();
}

void GameTimeEvent::Listen() {
    hourly_ = GameTime::Event1For60m.Add([this] { Judge(); });
}

engine::Co GameTimeEvent::Begin() {
    if (StartDelay > 0) co_await engine::Seconds{StartDelay};
    begun_ = true;
    Judge();
    Listen();
}

void GameTimeEvent::Judge() {
    try {
        for (const auto& e : events) {
            if (!GameTime::IfDuring(e.Time.first, e.Time.second)) continue;
            // Only the first match counts, even when it has nothing to run.
            if (e.TEvent) e.TEvent();
            return;
        }
    } catch (const std::exception& ex) {
        engine::Log::Error(std::string("GameTimeEvent on ") + gameObject().Path() + ": " +
                           ex.what());
    } catch (...) {
        engine::Log::Error("GameTimeEvent on " + gameObject().Path() + " failed");
    }
}

std::function<void()> MakeShowHideEvent(engine::GameObject& owner, std::vector<std::string> show,
                                        std::vector<std::string> hide) {
    engine::Engine* eng = &owner.engine();
    std::uint32_t id = owner.Id();
    return [eng, id, show = std::move(show), hide = std::move(hide)] {
        // Looked up by ID on each run, so the action does nothing once the owner is gone.
        engine::GameObject* o = eng->FindById(id);
        if (!o) return;
        for (const auto& p : show)
            if (auto* c = o->Find(p)) c->SetActive(true);
        // Hiding comes second, so a child named in both lists ends up hidden.
        for (const auto& p : hide)
            if (auto* c = o->Find(p)) c->SetActive(false);
    };
}

}  // namespace lifesim
