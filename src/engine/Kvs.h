// Key-value save files: one UTF-8 JSON object per file, key -> typed value. A cached file lives
// in memory until it is flushed; direct operations read or write single keys on storage at once.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Content.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace engine {

// One cached file. Paths given to the store are relative to its root folder.
class KvsFile {
public:
    KvsFile(std::string relPath, Json content);

    const std::string& Path() const { return path_; }
    bool KeyExists(std::string_view key) const;
    // Typed read: the stored value converted to T, or `fallback` when the key is missing. A value
    // of the wrong type also gives `fallback` and counts as damage (see NoteDamage). Records,
    // lists and maps convert through nlohmann's to_json/from_json.
    template <class T>
    T Load(std::string_view key, T fallback = T{}) const;
    // The same read, with nothing for a missing or damaged value.
    template <class T>
    std::optional<T> TryLoad(std::string_view key) const;
    template <class T>
    void Save(std::string_view key, const T& value);
    void SaveJson(std::string_view key, Json value);
    const Json* Find(std::string_view key) const;
    void DeleteKey(std::string_view key);
    std::vector<std::string> Keys() const;
    const Json& Content() const { return content_; }

    // Writes the whole content to storage atomically. False (and an error line) on failure.
    [[nodiscard]] bool Flush() const;

    // Damage found while reading: values of the wrong type, records that cannot be read, a file
    // of the wrong shape. Each line ("file: path: problem") is logged once, unless the reads run
    // quietly (while an owner checks the file before using it).
    void NoteDamage(const DataErrors& errors) const;
    void NoteDamage(std::string_view path, std::string_view problem) const;
    const std::vector<std::string>& Damage() const { return damage_; }
    void SetQuiet(bool quiet) const { quiet_ = quiet; }
    void ForgetDamage() const { damage_.clear(); }
    void MarkLogged(const std::vector<std::string>& lines) const;

    // Whether the content was read from a file on storage (rather than a missing file).
    bool FromStorage() const { return fromStorage_; }
    void SetFromStorage(bool from) { fromStorage_ = from; }
    // A file loaded in a damaged state: flushing it must never refresh its backup.
    bool Degraded() const { return degraded_; }
    void SetDegraded() { degraded_ = true; }

private:
    std::string path_;
    Json content_;
    bool fromStorage_ = false;
    bool degraded_ = false;
    mutable bool quiet_ = false;
    mutable std::vector<std::string> damage_;
    mutable std::set<std::string> logged_;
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
    // Deletes a folder with its content. Only a folder at least two levels below the root (a slot
    // or something in one) can go: the root, its top-level folders, anything reached through "..",
    // or through a link, is refused and nothing is removed.
    [[nodiscard]] static bool DeleteFolder(std::string_view relPath);

    // Backup copy "<file>.bak" beside the file.
    [[nodiscard]] static bool CreateBackup(std::string_view relPath);
    // Restores the file from its backup; answers whether a usable backup was there.
    static bool RestoreBackup(std::string_view relPath);
    // The backup's content when it reads as a good file.
    static std::optional<Json> ReadBackup(std::string_view relPath);
    // Copies the file, as it is on storage, aside under a name of its own ("<file>.broken",
    // "<file>.broken.2", ...); only the newest few copies are kept. The copy's name, or empty.
    static std::string KeepBroken(std::string_view relPath);

    // All-or-nothing saving of one folder. Between Begin and Commit every write into the folder
    // is provisional and backups wait for the commit; a crash (or Abort) at any instant leaves
    // the folder as its last committed save. A folder that does not exist yet is built aside and
    // moved into place whole. Reads of a folder whose save was cut short put it back first.
    [[nodiscard]] static bool BeginFolderSave(std::string_view folderRel);
    [[nodiscard]] static bool CommitFolderSave();
    static void AbortFolderSave();
    static bool FolderSaveActive();

    // Takes the save root for this process (a lock file in it). False with the reason when
    // another process holds it; true again when this process holds it already.
    static bool LockRoot(std::string& problem);

    // For tests: writes whose target the predicate accepts fail as on a full disk.
    static void SetWriteFault(std::function<bool(const std::filesystem::path&)> fault);

    // Writes text atomically (temp file, fsync, rename), creating missing parent folders.
    [[nodiscard]] static bool WriteAtomic(const std::filesystem::path& absPath,
                                          std::string_view text);
    // Reads a file as one JSON object; nullopt when missing, unreadable or not an object.
    static std::optional<Json> ReadObject(const std::filesystem::path& absPath,
                                          std::string* problem = nullptr);
};

namespace kvs_detail {
void LogDamage(const DataErrors& errors);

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
            return std::in_range<T>(v.get<std::uint64_t>()) ? nullptr : "whole number out of range";
        if (v.is_number_integer())
            return std::in_range<T>(v.get<std::int64_t>()) ? nullptr : "whole number out of range";
        return "expected a whole number";
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!v.is_number()) return "expected a number";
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

// The checked read of one save value: a wrong type or a number out of range is reported through
// the reader ("file: path: problem") and leaves `out` as it was. A missing key is no problem.
template <class T>
bool ReadSaved(JsonReader& r, std::string_view key, T& out) {
    const Json* v = r.Raw(key);
    if (!v) return true;
    if (const char* problem = kvs_detail::ScalarProblem<T>(*v)) {
        r.Fail(key, problem);
        return false;
    }
    T value = out;
    if (!r.Opt(key, value)) return false;
    out = std::move(value);
    return true;
}

template <class T>
std::optional<T> KvsFile::TryLoad(std::string_view key) const {
    if (!Find(key)) return std::nullopt;
    DataErrors errors;
    JsonReader r(content_, path_, "", errors);
    T out{};
    if (ReadSaved(r, key, out)) return out;
    NoteDamage(errors);
    return std::nullopt;
}

template <class T>
T KvsFile::Load(std::string_view key, T fallback) const {
    auto v = TryLoad<T>(key);
    return v ? std::move(*v) : std::move(fallback);
}

template <class T>
void KvsFile::Save(std::string_view key, const T& value) {
    SaveJson(key, Json(value));
}

template <class T>
T KvsStore::Load(std::string_view relPath, std::string_view key, T fallback) {
    auto v = LoadJson(relPath, key);
    if (!v) return fallback;
    Json holder = Json::object();
    holder[std::string(key)] = std::move(*v);
    DataErrors errors;
    JsonReader r(holder, std::string(relPath), "", errors);
    if (ReadSaved(r, key, fallback)) return fallback;
    kvs_detail::LogDamage(errors);
    return fallback;
}

}  // namespace engine
