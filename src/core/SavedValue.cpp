// Whole numbers read back from save files.
#include "core/SavedValue.h"

#include "engine/Kvs.h"

namespace lifesim {

std::optional<int> LoadSavedInt(const engine::KvsFile& file, std::string_view key) {
    // The store's checked read: a wrong type or a number beyond int is reported as damage.
    return file.TryLoad<int>(key);
}

}  // namespace lifesim
