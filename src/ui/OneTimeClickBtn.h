// A button that can be used once while its panel is shown: the first click makes it
// non-interactive, and hiding the panel makes it interactive again.
#pragma once

#include "engine/Object.h"

namespace lifesim {

class OneTimeClickBtn : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace lifesim
