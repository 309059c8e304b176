// Key-value save files: one UTF-8 JSON object per file, key -> typed value. A cached file lives
// in memory until it is flushed; direct operations read or write single keys on storage at once.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Json.h"
#include "engine/Log.h"

namespace engine {

// One cached file. Paths given to the store are relative to its root folder.
class KvsFile {
  public:
    KvsFile(std::string relPath, Json content);

    const std::string& Path() const { return path_; }
    bool KeyExists(std::string_view key) const;
    // Typed read: the stored value converted to T, or `fallback` (with an error line) when the key
    // is missing or holds the wrong type. Records, lists and maps convert through nlohmann's
    // to_json/from_json.
    template <class T>
    T Load(std::string_view key, T fallback = T{}) const;
    template <class T>
    void Save(std::string_view key, const T& value);
    void SaveJson(std::string_view key, Json value);
    const Json* Find(std::string_view key) const;
    void DeleteKey(std::string_view key);
    std::vector<std::string> Keys() const;
    const Json& Content() const { return content_; }

    // Writes the whole content to storage atomically. False (and an error line) on failure.
    [[nodiscard]] bool Flush() const;

  private:
    std::string path_;
    Json content_;
};

class KvsStore {
  public:
    // The folder every relative path resolves against (the save root).
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();
    static std::filesystem::path Resolve(std::string_view relPath);

    // Opens a cached file: its content, or empty when missing or unreadable (logged).
    static std::unique_ptr<KvsFile> Open(std::string_view relPath);

    static bool FileExists(std::string_view relPath);
    static bool KeyExists(std::string_view relPath, std::string_view key);
    template <class T>
    static T Load(std::string_view relPath, std::string_view key, T fallback = T{});
    static std::optional<Json> LoadJson(std::string_view relPath, std::string_view key);
    // Changes only that key of the file, atomically. False on failure.
    template <class T>
    [[nodiscard]] static bool Save(std::string_view relPath, std::string_view key, const T& value) {
        return SaveJson(relPath, key, Json(value));
    }
    [[nodiscard]] static bool SaveJson(std::string_view relPath, std::string_view key, Json value);
    [[nodiscard]] static bool DeleteKey(std::string_view relPath, std::string_view key);

    static bool FolderExists(std::string_view relPath);
    static std::vector<std::string> ListFolders(std::string_view relPath);
    [[nodiscard]] static bool DeleteFolder(std::string_view relPath);

    // Backup copy "<file>.bak" beside the file.
    [[nodiscard]] static bool CreateBackup(std::string_view relPath);
    // Restores the file from its backup; answers whether a usable backup was there.
    static bool RestoreBackup(std::string_view relPath);

    // Writes text atomically (temp file, fsync, rename), creating missing parent folders.
    [[nodiscard]] static bool WriteAtomic(const std::filesystem::path& absPath,
                                          std::string_view text);
    // Reads a file as one JSON object; nullopt when missing, unreadable or not an object.
    static std::optional<Json> ReadObject(const std::filesystem::path& absPath,
                                          std::string* problem = nullptr);
};

namespace kvs_detail {
void LogWrongType(std::string_view path, std::string_view key, const char* what);

// nlohmann converts numbers loosely (true -> 1, 2.7 -> 2, 1e30 -> undefined int). A save that
// holds such a value for a number is damaged, so it gets the fallback like any other wrong type.
template <class T>
const char* ScalarProblem(const Json& v) {
    if constexpr (std::is_enum_v<T>) {
        return ScalarProblem<std::underlying_type_t<T>>(v);
    } else if constexpr (std::is_same_v<T, bool>) {
        return nullptr;  // get<bool> is already strict
    } else if constexpr (std::is_integral_v<T>) {
        if (v.is_number_unsigned())
            return std::in_range<T>(v.get<std::uint64_t>()) ? nullptr : "integer out of range";
        if (v.is_number_integer())
            return std::in_range<T>(v.get<std::int64_t>()) ? nullptr : "integer out of range";
        return "not an integer";
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!v.is_number()) return "not a number";
        if (v.is_number_float()) {
            double d = v.get<double>();
            if (std::isfinite(d) &&
                std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
                return "number out of range";
        }
        return nullptr;
    } else {
        return nullptr;
    }
}
}  // namespace kvs_detail

template <class T>
T KvsFile::Load(std::string_view key, T fallback) const {
    const Json* v = Find(key);
    if (!v) return fallback;
    if (const char* problem = kvs_detail::ScalarProblem<T>(*v)) {
        kvs_detail::LogWrongType(path_, key, problem);
        return fallback;
    }
    try {
        return v->get<T>();
    } catch (const std::exception& e) {
        kvs_detail::LogWrongType(path_, key, e.what());
        return fallback;
    }
}

template <class T>
void KvsFile::Save(std::string_view key, const T& value) {
    SaveJson(key, Json(value));
}

template <class T>
T KvsStore::Load(std::string_view relPath, std::string_view key, T fallback) {
    auto v = LoadJson(relPath, key);
    if (!v) return fallback;
    if (const char* problem = kvs_detail::ScalarProblem<T>(*v)) {
        kvs_detail::LogWrongType(relPath, key, problem);
        return fallback;
    }
    try {
        return v->get<T>();
    } catch (const std::exception& e) {
        kvs_detail::LogWrongType(relPath, key, e.what());
        return fallback;
    }
}

}  // namespace engine
