// Reading whole numbers back from a cached save file: a missing key means "use the default", an
// unusable one (wrong type, out of range) is logged and also falls back.
#pragma once

#include <optional>
#include <string_view>

namespace engine {
class KvsFile;
}

namespace lifesim {

// The int under `key`, or nothing when the key is missing or unusable (the latter logged).
std::optional<int> LoadSavedInt(const engine::KvsFile& file, std::string_view key);

}  // namespace lifesim
