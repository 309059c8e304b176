// A cooking place in a scene (a home's gas ring): its tip opens the cooking panel; tapped from
// too far away it says to come closer.
#pragma once

#include <string>

#include "behaviours/BehaviorGo.h"
#include "engine/Object.h"

namespace engine {
class ComponentRegistry;
}

namespace lifesim {

class CookPlace : public engine::Component, public TipAction {
public:
    std::string tipText = "做饭";
    std::string tipIcon = "food";
    std::string farText = "走近煤气灶才能做饭。";

    void Open();

    std::string TipText() const override { return tipText; }
    std::string TipIcon() const override { return tipIcon; }
    std::string TipId() const override { return "Cook"; }
    void OnTip() override { Open(); }
    void OnPointerClick() override;
};

void RegisterCookComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
