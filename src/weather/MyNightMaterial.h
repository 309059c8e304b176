// Objects that glow at night (street lamps, lit windows, signs): their shapes take an emissive
// colour from nightTime until dawnTime and their own look by day, checked when the object starts
// and on every hourly tick.
#pragma once

#include <string>
#include <vector>

#include "core/GameTime.h"
#include "engine/Object.h"

namespace engine {
class ComponentRegistry;
}

namespace lifesim {

// A scenario's switch of an object's lit look: every shape glows in `glowColor`, or none does.
// An object with a night material is switched through it (its authored look comes back).
void SetShapesGlow(engine::GameObject& obj, bool glow, const std::string& glowColor);

class MyNightMaterial : public engine::Component {
public:
    int nightTime = GameTime::nightTime;
    int dawnTime = GameTime::dawnTime;
    std::string EmissionColor = "#ffd27a";

    // Whether an hour of the day is one it glows in: from nightTime up to (not including)
    // dawnTime, past midnight.
    static bool Glows(int hour, int nightTime, int dawnTime);

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    // Takes the look the hour asks for.
    void Change();
    // Lit or not until the next hourly tick, whatever the hour (a scenario's switch).
    void SetLit(bool glow);
    bool Glowing() const { return glowing_; }

    // Every night material of the loaded scene, for the client's few lamp lights.
    static const std::vector<MyNightMaterial*>& All() { return all_; }

private:
    void Apply(bool glow);
    std::vector<engine::Shape> normal_;  // the authored shapes
    bool captured_ = false;
    bool glowing_ = false;
    static inline std::vector<MyNightMaterial*> all_;
};

void RegisterNightMaterial(engine::ComponentRegistry& registry);

}  // namespace lifesim
