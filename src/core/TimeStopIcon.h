// Pauses the clock by presence: while at least one element carrying it is shown (a full-screen
// panel), real time does not advance the game.
#pragma once

#include "engine/Object.h"

namespace lifesim {

class TimeStopIcon : public engine::Component {
public:
    static int exsitCount;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace lifesim
