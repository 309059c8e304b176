// JSON as used everywhere in the engine and the game: authored data, saves and the wire.
#pragma once

#include <nlohmann/json.hpp>

namespace engine {
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
}  // namespace engine
