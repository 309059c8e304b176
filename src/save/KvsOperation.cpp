// The save catalogue: slot paths, opening and flushing cached files, and slot-key checks.
#include "save/KvsOperation.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "engine/Log.h"

namespace lifesim {
namespace {
// 1970-01-01 as a file time (100 ns units since 1601-01-01).
constexpr std::int64_t kFileTimeAtUnixEpoch = 116444736000000000;

// Client text in a log line: quoted, escaped and cut short.
std::string Shown(std::string_view text) {
    // The cut counts bytes and may split a UTF-8 character; the `replace` handler then substitutes
    // the broken bytes where the default would throw. A 70-byte key shows its first 64 bytes, with
    // the dots after the closing quote.
    constexpr std::size_t kMax = 64;
    std::string cut(text.substr(0, kMax));
    std::string quoted =
        engine::Json(cut).dump(-1, ' ', true, engine::Json::error_handler_t::replace);
    if (text.size() > kMax) quoted += "...";
    return quoted;
}

const char* SlotKeyProblem(std::string_view key) {
    if (key.empty()) return "empty";
    if (key == "." || key == "..") return "not a folder name";
    // The length 3 is given because the set holds a NUL, at which a plain literal would end.
    if (key.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return "contains a path separator or NUL";
    auto slots = engine::KvsStore::ListFolders(KvsOperation::rootSaveStr);
    if (std::find(slots.begin(), slots.end(), key) == slots.end()) return "no such save";
    return nullptr;
}
}  // namespace

// With no slot chosen this is just "rootSave/", so a slot key must be set before any slot file is
// opened.
std::string KvsOperation::KvsSavePostion() {
    return rootSaveStr + "/" + CurrentSaveKey;
}

std::string KvsOperation::GetKvsSavePosition(std::string_view currentSaveKey) {
    return rootSaveStr + "/" + std::string(currentSaveKey);
}

std::string KvsOperation::KvsRoomSceneFile(std::string_view sceneName) {
    return InSlot("/Room/" + std::string(sceneName) + ".kvs");
}

std::string KvsOperation::ChooseFile(KvsFileEnum which) {
    switch (which) {
        case KvsFileEnum::游戏进度:
            return KvsGameProgressFile();
        case KvsFileEnum::协议:
            return KvsAgreement();
    }
    return {};
}

void KvsOperation::InitCacheFile(std::unique_ptr<engine::KvsFile>& file, const std::string& path) {
    if (file) return;
    // Only a missing file is restored here; one that exists is opened as it is, damaged or not.
    if (!engine::KvsStore::FileExists(path)) engine::KvsStore::RestoreBackup(path);
    file = engine::KvsStore::Open(path);
}

void KvsOperation::InitCacheFile(std::unique_ptr<engine::KvsFile>& file, const std::string& path,
                                 const LoadCheck& check) {
    if (file) return;
    InitCacheFile(file, path);
    // Content that did not come from storage is not checked.
    if (!check || !file->FromStorage()) return;
    auto problems = Checked(*file, check);
    if (problems.empty()) return;

    // The damaged file is set aside before a restore can replace it at the same path.
    std::string kept = engine::KvsStore::KeepBroken(path);
    std::string aside = kept.empty() ? std::string() : "; kept as " + kept;
    std::string againProblem;
    if (auto backup = engine::KvsStore::ReadBackup(path)) {
        // The backup is tried in memory under the file's own path, so the file on disk is replaced
        // only after the check finds nothing wrong with it.
        auto candidate = std::make_unique<engine::KvsFile>(path, std::move(*backup));
        candidate->SetFromStorage(true);
        auto again = Checked(*candidate, check);
        if (again.empty() && engine::KvsStore::RestoreBackup(path)) {
            std::string line = problems.front();
            // Three problems are logged as the first one "(and 2 more problems)".
            if (problems.size() > 1)
                line += " (and " + std::to_string(problems.size() - 1) + " more problems)";
            engine::Log::Error(line + aside + "; restored from the backup");
            file = std::move(candidate);
            return;
        }
        // No problems at this point means the backup was good but RestoreBackup failed.
        againProblem = again.empty() ? "; the backup could not be put back"
                                     : "; the backup is damaged too (" + again.front() + ")";
    } else {
        againProblem = "; no usable backup";
    }
    // Every problem once; the first says what became of the file.
    for (std::size_t i = 0; i < problems.size(); ++i)
        engine::Log::Error(i > 0 ? problems[i]
                                 : problems[i] + aside + againProblem +
                                       "; going on with what could be read, the backup is kept");
    file->MarkLogged(problems);
    // From here Save still writes the file but leaves the backup alone.
    file->SetDegraded();
}

std::vector<std::string> KvsOperation::Checked(const engine::KvsFile& file,
                                               const LoadCheck& check) {
    // Damage is forgotten before and after, so the result holds only what this check found and
    // none of it stays on the file.
    file.ForgetDamage();
    file.SetQuiet(true);
    check(file);
    file.SetQuiet(false);
    std::vector<std::string> problems = file.Damage();
    file.ForgetDamage();
    return problems;
}

std::vector<std::string> KvsOperation::KeysInMakeOrder(const engine::KvsFile& file,
                                                       std::string_view orderKey,
                                                       const std::vector<std::string>& notRecords) {
    auto isRecord = [&](std::string_view k) {
        return k != orderKey && file.KeyExists(k) &&
               std::find(notRecords.begin(), notRecords.end(), k) == notRecords.end();
    };
    std::vector<std::string> out;
    if (const engine::Json* list = file.Find(orderKey)) {
        // One entry that is not a string discards the whole list, not just that entry.
        bool ok = list->is_array();
        if (ok)
            for (const auto& k : *list) ok = ok && k.is_string();
        if (!ok) {
            engine::Log::Error(file.Path() + ": " + std::string(orderKey) +
                               ": a damaged order list; the records keep the file's order");
        } else {
            for (const auto& k : *list) {
                // With keys a, b, c in the file and the list b, a, b, x, the repeat and the
                // missing x are skipped, and c is added below: b, a, c.
                const auto& key = k.get_ref<const std::string&>();
                // A key no longer in the file was deleted after the list was written.
                if (isRecord(key) && std::find(out.begin(), out.end(), key) == out.end())
                    out.push_back(key);
            }
        }
    }
    // A sorted copy serves the binary search, while `out` has to keep the order in which the
    // records were made.
    std::vector<std::string> listed = out;
    std::sort(listed.begin(), listed.end());
    for (std::string& key : file.Keys())
        if (isRecord(key) && !std::binary_search(listed.begin(), listed.end(), key))
            out.push_back(std::move(key));
    return out;
}

bool KvsOperation::Save(const std::unique_ptr<engine::KvsFile>& file, const std::string& path) {
    if (!file) {
        engine::Log::Error(path + ": save before the file was opened");
        return false;
    }
    // Slot paths follow CurrentSaveKey, so a file opened in one slot no longer matches once
    // another is chosen. Refusing it keeps one game's data out of another's slot.
    if (file->Path() != path) {
        engine::Log::Error(path + ": save of a file opened as " + file->Path());
        return false;
    }
    // A file that already holds exactly this is not written again: most of a game's files do
    // not change between two scene changes, and each write costs the disk several syncs.
    if (!file->Degraded()) {
        const auto onStorage = engine::KvsStore::ReadObject(engine::KvsStore::Resolve(path));
        if (onStorage && *onStorage == file->Content()) {
            // An unchanged file still gets its backup made anew when that is missing or differs.
            // Degraded files skip this branch, since it could overwrite the good backup.
            const auto backup = engine::KvsStore::ReadBackup(path);
            return (backup && *backup == file->Content()) || engine::KvsStore::CreateBackup(path);
        }
    }
    // A failed flush must not reach the backup: it is what the next start falls back on. Nor
    // may a file loaded damaged: the backup may hold what the player had.
    if (!file->Flush()) return false;
    if (file->Degraded()) return true;
    return engine::KvsStore::CreateBackup(path);
}

KvsOperation::SlotSave::SlotSave() {
    // Inside a running save `owner_` stays false, so the inner object's Commit and destructor do
    // nothing and the outer one decides.
    if (engine::KvsStore::FolderSaveActive()) return;
    const std::string& key = CurrentSaveKey;
    // An empty key or "." would make the root save folder itself the slot, and ".." the folder
    // above it. Unlike SlotKeyProblem, this does not ask for an existing folder, because a new
    // game's slot may not have one yet.
    if (key.empty() || key == "." || key == ".." ||
        key.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
        return;
    owner_ = engine::KvsStore::BeginFolderSave(KvsSavePostion());
}

KvsOperation::SlotSave::~SlotSave() {
    // Reached with `owner_` still set only when Commit was not called, for example on an early
    // return.
    if (owner_) engine::KvsStore::AbortFolderSave();
}

bool KvsOperation::SlotSave::Commit() {
    if (!owner_) return true;
    // Cleared before the commit, so the destructor does not abort a save that has already been
    // handed over, whatever the result.
    owner_ = false;
    return engine::KvsStore::CommitFolderSave();
}

std::string KvsOperation::NewSaveKey() {
    return NewSaveKey(std::chrono::system_clock::now());
}

std::string KvsOperation::NewSaveKey(std::chrono::system_clock::time_point now) {
    using FileTimeUnits = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    // Counts in 100 ns units: one second past the Unix epoch is 10,000,000 of them, giving the key
    // 116444736010000000.
    auto sinceUnix = std::chrono::duration_cast<FileTimeUnits>(now.time_since_epoch());
    std::int64_t stamp = kFileTimeAtUnixEpoch + sinceUnix.count();
    // Two new games within one tick (or a clock set back) must not share a slot.
    while (engine::KvsStore::FolderExists(GetKvsSavePosition(std::to_string(stamp)))) ++stamp;
    return std::to_string(stamp);
}

bool KvsOperation::IsValidSlotKey(std::string_view key) {
    return SlotKeyProblem(key) == nullptr;
}

bool KvsOperation::SetCurrentSaveKeyFromClient(std::string_view key) {
    // A refused key leaves the current slot as it was.
    if (const char* problem = SlotKeyProblem(key)) {
        engine::Log::Error("refused save slot key " + Shown(key) + ": " + problem);
        return false;
    }
    // All slot paths point to the new slot from here on. Files already open keep their old path,
    // and Save refuses them until they are opened again.
    CurrentSaveKey = std::string(key);
    return true;
}

}  // namespace lifesim
