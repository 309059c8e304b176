// Helpers for the parts' descriptors.
#include "engine/Subsystem.h"

#include "engine/Engine.h"

namespace engine {

GameObject& CreateKeptObject(Engine& engine, std::string name) {
    GameObject& obj = engine.Create(std::move(name));
    engine.DontDestroyOnLoad(obj);
    return obj;
}

}  // namespace engine
