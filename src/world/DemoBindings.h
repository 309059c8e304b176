// Small bindings used by the demo scene: a slider that drives a mixer channel and shows its value,
// and an input field that greets whoever typed a name.
#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/Scenes.h"

namespace lifesim {

class SliderReadout : public engine::Component {
public:
    std::string label;          // sibling text widget's name
    std::string format = "{}";  // "{}" is replaced by the value
    std::string channel;        // a mixer channel the value (0..100) drives, or empty

    void OnEnable() override;

private:
    void Show(float v);
};

class InputEcho : public engine::Component {
public:
    std::string format = "{}";
    void OnEnable() override;
};

void RegisterDemoComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
