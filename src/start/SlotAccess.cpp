// The save list's reads and changes of the slot files.
#include "start/SlotAccess.h"

#include <algorithm>
#include <optional>

#include "apps/SensitiveCheck.h"
#include "core/DifficultyController.h"
#include "core/DifficultySo.h"
#include "engine/Json.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "save/KvsOperation.h"

namespace lifesim {

namespace StartSlots {

namespace {

std::string SlotPath(const std::string& key) {
    return KvsOperation::rootSaveStr + "/" + key;
}

// A value of the slot's file, from its backup when the file itself is gone or damaged.
std::optional<engine::Json> SlotValue(const std::string& key, const char* file, const char* name) {
    const std::string path = SlotPath(key) + file;
    if (engine::KvsStore::FileExists(path))
        if (auto v = engine::KvsStore::LoadJson(path, name)) return v;
    if (auto backup = engine::KvsStore::ReadBackup(path))
        if (backup->is_object() && backup->contains(name)) return (*backup)[name];
    return std::nullopt;
}

bool Refused(const std::string& key, const char* what) {
    if (Listed(key)) return false;
    engine::Log::Error(std::string("refused to ") + what + " \"" + key + "\": not a save slot");
    return true;
}

}  // namespace

std::vector<std::string> List() {
    std::vector<std::string> out;
    for (auto& key : engine::KvsStore::ListFolders(KvsOperation::rootSaveStr))
        if (KvsOperation::IsValidSlotKey(key)) out.push_back(std::move(key));
    return out;
}

bool Listed(const std::string& key) {
    if (key.empty() || key == "." || key == ".." || key.find_first_of("/\\") != std::string::npos)
        return false;
    const auto all = List();
    return std::find(all.begin(), all.end(), key) != all.end();
}

StartSlot Read(const std::string& key) {
    StartSlot s;
    s.key = key;
    if (auto v = SlotValue(key, "/SaveInfo.kvs", "name");
        v && v->is_object() && (*v)["saveName"].is_string())
        s.name = (*v)["saveName"].get<std::string>();
    else if (!engine::KvsStore::SaveJson(SlotPath(key) + "/SaveInfo.kvs", "name",
                                         engine::Json{{"saveName", s.name}}))
        engine::Log::Error("the default name of slot \"" + key + "\" could not be written");
    if (auto v = SlotValue(key, "/Time.kvs", "时间"); v && v->is_number_integer())
        s.minutes = v->get<int>();
    if (auto v = SlotValue(key, "/Property.kvs", "Money"); v && v->is_number())
        s.money = static_cast<int>(v->get<double>());
    if (auto v = SlotValue(key, "/Scene.kvs", "SceneWhenLeave");
        v && v->is_string() && !v->get<std::string>().empty())
        s.scene = v->get<std::string>();
    s.difficulty = DifficultyController::ReadType(SlotPath(key)).type;
    return s;
}

bool Rename(const std::string& key, const std::string& name) {
    if (Refused(key, "rename")) return false;
    return engine::KvsStore::SaveJson(SlotPath(key) + "/SaveInfo.kvs", "name",
                                      engine::Json{{"saveName", name}});
}

bool Delete(const std::string& key) {
    if (Refused(key, "delete")) return false;
    return engine::KvsStore::DeleteFolder(SlotPath(key));
}

StartDifficulty Difficulty(int type) {
    StartDifficulty out;
    out.type = type;
    if (const DifficultySo::Diff* d = DifficultySo::Find(type)) {
        out.name = d->typeName;
        out.icon = d->icon;
        out.color = d->color;
    }
    return out;
}

bool NameBlocked(const std::string& text) {
    return SensitiveCheck::Check(text);
}

const std::string& BlockedWarning() {
    static const std::string kText = SensitiveCheck::waringStr;
    return kText;
}

void LoadWordList() {
    SensitiveCheck::InitialSensitive();
}

}  // namespace StartSlots

}  // namespace lifesim
