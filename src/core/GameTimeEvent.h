// Runs one authored action by hour of day: after a start delay, and again after every gathered
// game hour, the first entry whose hours contain the current hour raises its event.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace lifesim {

class GameTimeEvent : public engine::Component {
public:
    struct TimeAndEvent {
        std::pair<int, int> Time;  // start hour, end hour (IfDuring)
        std::function<void()> TEvent;
    };

    float StartDelay = 0;
    std::vector<TimeAndEvent> events;

    void Judge();
    bool Listening() const { return hourly_.Active(); }

    void Start() override;
    // Shown again after its start: look at the hour now and follow the clock again.
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Co Begin();

    void Listen();

    engine::Subscription hourly_;
    bool begun_ = false;
};

// Builds a TEvent from authored data: {"show": ["child/path"], "hide": ["child/path"]}, paths
// relative to the component's object.
std::function<void()> MakeShowHideEvent(engine::GameObject& owner, std::vector<std::string> show,
                                        std::vector<std::string> hide);

}  // namespace lifesim
