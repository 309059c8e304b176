// Whole numbers read back from save files.
#include "core/SavedValue.h"

#include <limits>
#include <string>

#include "engine/Kvs.h"
#include "engine/Log.h"

namespace lifesim {

std::optional<int> LoadSavedInt(const engine::KvsFile& file, std::string_view key) {
    const engine::Json* v = file.Find(key);
    if (!v) return std::nullopt;
    if (v->is_number_integer()) {
        long long n = v->is_number_unsigned() && v->get<unsigned long long>() >
                                                     static_cast<unsigned long long>(
                                                         std::numeric_limits<long long>::max())
                          ? std::numeric_limits<long long>::max()
                          : v->get<long long>();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return static_cast<int>(n);
    }
    engine::Log::Error(file.Path() + ": key \"" + std::string(key) + "\" holds " + v->dump() +
                       ", not a whole number; the default is used");
    return std::nullopt;
}

}  // namespace lifesim
