// Slot folders, their summaries, renaming and deleting.
#include "save/SaveSlots.h"

#include <limits>
#include <optional>

#include "engine/Json.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "save/KvsOperation.h"

namespace lifesim {

namespace {

// Builds the save list's entries from the files in each slot folder, and renames or deletes slots.
// Reading goes file by file: a path is made from the slot key, the file or its backup must be
// there, and whatever is missing or damaged gives way to a default, so a complete entry comes back
// either way. Reading can also write, since it restores backups and stores a default name. Rename
// and Delete pass their key through Accept before they touch the disk, while Read takes its key as
// given.
std::string SlotPath(std::string_view key, const char* file) {
    return KvsOperation::GetKvsSavePosition(key) + file;
}

// The file is there, or its backup could put it back.
bool Present(const std::string& path) {
    // The order matters: the backup is tried only when the file itself is absent, so a file that
    // exists is not replaced by older data.
    return engine::KvsStore::FileExists(path) || engine::KvsStore::RestoreBackup(path);
}

// An int under `key`, or nothing when missing; a value of another kind is logged as damage.
std::optional<int> ReadInt(const std::string& path, std::string_view key) {
    // A missing file or key is normal for a slot and stays silent; only a value that is present
    // but unusable reaches the log below.
    if (!Present(path) || !engine::KvsStore::KeyExists(path, key)) return std::nullopt;
    auto v = engine::KvsStore::LoadJson(path, key);
    if (v && v->is_number_integer()) {
        // Read wide and checked before narrowing: 3000000000 is refused and logged, where a direct
        // cast to int would give a wrong number.
        const auto n = v->get<long long>();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return static_cast<int>(n);
    }
    engine::Log::Error(path + ": " + std::string(key) +
                       ": not a whole number; the list shows the default");
    return std::nullopt;
}

}  // namespace

std::vector<std::string> SaveSlots::List() {
    return engine::KvsStore::ListFolders(KvsOperation::rootSaveStr);
}

bool SaveSlots::Accept(std::string_view key, std::string_view what) {
    if (KvsOperation::IsValidSlotKey(key)) return true;
    engine::Log::Error(std::string(what) + " refused: " + engine::Log::Quote(key, 64) +
                       " is not a save slot");
    return false;
}

SlotSummary SaveSlots::Read(const std::string& key, std::string_view moneyKey) {
    SlotSummary s;
    s.key = key;

    const std::string info = SlotPath(key, InfoFile);
    s.name = DefaultName;
    if (Present(info) && engine::KvsStore::KeyExists(info, NameKey)) {
        auto rec = engine::KvsStore::LoadJson(info, NameKey);
        const engine::Json* name = nullptr;
        // The name pointer refers into rec, so it may be used only while rec is in scope.
        if (rec && rec->is_object())
            if (auto it = rec->find(NameField); it != rec->end() && it->is_string()) name = &*it;
        if (name)
            s.name = name->get<std::string>();
        else
            engine::Log::Error(info + ": " + NameKey + ": not a name record; the list shows \"" +
                               DefaultName + "\"");
    } else if (!engine::KvsStore::SaveJson(info, NameKey, {{NameField, DefaultName}})) {
        // The entry still shows the default name; a later Read that again finds no name tries the
        // write once more.
        engine::Log::Error(info + ": the default name could not be written");
    }

    s.minutes = ReadInt(SlotPath(key, TimeFile), TimeKey).value_or(DefaultMinutes);
    s.money = ReadInt(SlotPath(key, PropertyFile), moneyKey).value_or(DefaultMoney);

    s.scene = DefaultScene;
    const std::string scene = SlotPath(key, SceneFile);
    if (Present(scene) && engine::KvsStore::KeyExists(scene, SceneKey)) {
        // No scene key leaves the default silently, while a value that is empty or not a string is
        // logged and leads to the same default.
        auto v = engine::KvsStore::LoadJson(scene, SceneKey);
        if (v && v->is_string() && !v->get<std::string>().empty())
            s.scene = v->get<std::string>();
        else
            engine::Log::Error(scene + ": " + SceneKey +
                               ": not a scene name; the list resumes in " + DefaultScene);
    }
    return s;
}

bool SaveSlots::Rename(std::string_view key, const std::string& name) {
    if (!Accept(key, "rename")) return false;
    const std::string info = SlotPath(key, InfoFile);
    // Written in the shape Read looks for, a record holding the name under NameField; a bare
    // string would be taken for damage.
    if (engine::KvsStore::SaveJson(info, NameKey, {{NameField, name}})) return true;
    engine::Log::Error(info + ": the new name could not be written");
    return false;
}

bool SaveSlots::Delete(std::string_view key) {
    if (!Accept(key, "delete")) return false;
    if (engine::KvsStore::DeleteFolder(KvsOperation::GetKvsSavePosition(key))) return true;
    engine::Log::Error("the save \"" + std::string(key) + "\" could not be deleted");
    return false;
}

}  // namespace lifesim
