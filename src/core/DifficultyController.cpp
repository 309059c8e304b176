// The chosen difficulty and its save file.
#include "core/DifficultyController.h"

#include <optional>

#include "engine/Log.h"
#include "save/KvsOperation.h"

namespace lifesim {

DifficultyController* DifficultyController::ins = nullptr;
engine::Event<> DifficultyController::DiffChanged;

namespace {

const char* const kFileName = "/Diffculty.kvs";

// The stored type of a "save" record; nothing (with the problem) when it cannot be used.
std::optional<DifficultySo::Type> ParseRecord(const engine::Json& v, std::string& problem) {
    if (!v.is_object() || !v.contains("currenttype")) {
        problem = "is not a difficulty record";
        return std::nullopt;
    }
    const engine::Json& t = v.at("currenttype");
    const bool known =
        t.is_number_integer() && (t.get<long long>() == 0 || t.get<long long>() == 1);
    if (!known) {
        problem = "currenttype is not a difficulty (0 easy, 1 hard)";
        return std::nullopt;
    }
    return static_cast<DifficultySo::Type>(t.get<int>());
}

// The stored choice of an open file; damage is noted and gives nothing.
std::optional<DifficultySo::Type> ReadStored(const engine::KvsFile& file) {
    const engine::Json* v = file.Find(DifficultyController::saveKey);
    if (!v) return std::nullopt;
    std::string problem;
    auto type = ParseRecord(*v, problem);
    if (!type) file.NoteDamage(DifficultyController::saveKey, problem + "; easy is used");
    return type;
}

}  // namespace

void DifficultyController::Awake() {
    // The running game sets ins to the controller it creates; any other copy does nothing.
    if (ins && ins != this) return;
    registered_ = true;
    data = DifficultySo::ins;
}

void DifficultyController::Start() {
    EnsureStarted();
}

void DifficultyController::EnsureStarted() {
    if (!registered_ || startedUp_) return;
    startedUp_ = true;
    KvsOperation::InitCacheFile(file_Diff, KvsOperation::KvsDiffcultyFile(),
                                [](const engine::KvsFile& f) { (void)ReadStored(f); });
    save = SaveData{};
    // A slot that never chose plays easy, but nothing ages until creation puts it into effect.
    if (!file_Diff || !file_Diff->KeyExists(saveKey)) return;
    if (auto type = ReadStored(*file_Diff)) save.currenttype = *type;
    DiffInit();
}

void DifficultyController::OnDestroy() {
    if (!registered_) return;
    StopAgeing();
    registered_ = false;
}

void DifficultyController::SetDiff(int dType) {
    if (!ins) return;
    if (!IsDifficultyType(dType)) {
        engine::Log::Error("没有这个难度: " + std::to_string(dType));
        return;
    }
    ins->save.currenttype = static_cast<DifficultySo::Type>(dType);
    DiffChanged.Raise();
}

DifficultySo::Diff* DifficultyController::GetDiff() {
    if (!ins) return nullptr;
    // Always the running catalogue: a reread of the data replaces the records.
    ins->data = DifficultySo::ins;
    return DifficultySo::Find(static_cast<int>(ins->save.currenttype));
}

void DifficultyController::StopAgeing() {
    // A record dropped by a reread took its daily listener with it; only a live one is stopped.
    if (auto* d = DifficultySo::Find(inEffect_)) d->Stop();
    inEffect_ = -1;
}

void DifficultyController::DiffInit() {
    if (!ins) return;
    DifficultySo::Diff* diff = GetDiff();
    if (!diff) {
        engine::Log::Error("没有这个难度");
        return;
    }
    // Putting another difficulty into effect ends the ageing of the one before.
    ins->StopAgeing();
    ins->inEffect_ = static_cast<int>(diff->dType);
    diff->Init();
}

bool DifficultyController::Save() {
    if (!ins) return true;
    const std::string path = KvsOperation::KvsDiffcultyFile();
    KvsOperation::InitCacheFile(ins->file_Diff, path);
    ins->file_Diff->SaveJson(
        saveKey, engine::Json{{"currenttype", static_cast<int>(ins->save.currenttype)}});
    return KvsOperation::Save(ins->file_Diff, path);
}

void DifficultyController::Destroy() {
    if (ins) ins->StopAgeing();
}

DifficultyController::SlotType DifficultyController::ReadType(const std::string& slotFolderPath) {
    const std::string path = slotFolderPath + kFileName;
    std::optional<engine::Json> record;
    if (engine::KvsStore::FileExists(path)) record = engine::KvsStore::LoadJson(path, saveKey);
    if (!record) {
        if (auto backup = engine::KvsStore::ReadBackup(path); backup && backup->is_object())
            if (backup->contains(saveKey)) record = backup->at(saveKey);
    }
    if (!record) return {};
    std::string problem;
    auto type = ParseRecord(*record, problem);
    if (!type) {
        engine::Log::Error(path + ": \"" + saveKey + "\" " + problem + "; listed as easy");
        return {};
    }
    return {static_cast<int>(*type), true};
}

}  // namespace lifesim
