// Character creation's authored values: the points to spend, the colours of the cost badges and
// how the model on the turntable moves.
#pragma once

#include <string>

#include "engine/Content.h"

namespace lifesim {

struct CreationSo {
    int propertyInitialPoint = 60;
    // Cost badge colours: cost 5, cost 3, anything else.
    std::string Color_1 = "#8fb996";
    std::string Color_3 = "#e3b15a";
    std::string Color_5 = "#d9735b";
    // The pose the shown model plays when a gender is chosen, and for how long.
    std::string choosedSo = "wave";
    float choosedSeconds = 1.5f;
    // The turntable's idle turn, and the extra turn the model makes each time it is dressed.
    float turnDegreesPerSecond = 24.0f;
    float dressTurnDegrees = 360.0f;
    float dressTurnSeconds = 0.8f;

    // The colour of a badge for a step costing `cost` points.
    const std::string& CostColor(int cost) const {
        return cost == 5 ? Color_5 : cost == 3 ? Color_3 : Color_1;
    }

    static CreationSo& Global();
};

// "<contentDir>/start/creation.json" into CreationSo::Global().
const engine::Catalogue& CreationCatalogue();

}  // namespace lifesim
