// The start flow's authored texts (data/start/start.json): the version shown on the start
// page, the splash title and how long it stands, and the agreement the player ticks.
#pragma once

#include <string>

#include "engine/Content.h"

namespace lifesim {

struct StartData {
    std::string version;
    std::string title;
    float splashSeconds = 1.0f;
    std::string agreementTitle;
    std::string agreementText;

    static StartData& Global();
};

const engine::Catalogue& StartCatalogue();

}  // namespace lifesim
