// The save list's reads and changes of the slot files.
#include "start/SlotAccess.h"

#include <algorithm>

#include "apps/SensitiveCheck.h"
#include "core/DifficultyController.h"
#include "core/DifficultySo.h"
#include "engine/Json.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "save/KvsOperation.h"
#include "save/SaveSlots.h"

namespace lifesim {

namespace StartSlots {

namespace {

// Puts the save store, the difficulties and the word filter behind one set of calls for the start
// page and its console commands. Listed is the test for a key that comes from outside; the other
// slot calls hand their key straight on to SaveSlots. No list or summary is kept here between
// calls.
std::string SlotPath(const std::string& key) {
    return KvsOperation::rootSaveStr + "/" + key;
}

// The money property's record ID is its key in the slot's property file.
constexpr const char* kMoneyKey = "Money";

}  // namespace

std::vector<std::string> List() {
    return SaveSlots::List();
}

bool Listed(const std::string& key) {
    // Refused before the folders are listed: a key such as "a/b" or ".." would name another place
    // once joined to the save root.
    if (key.empty() || key == "." || key == ".." || key.find_first_of("/\\") != std::string::npos)
        return false;
    const auto all = List();
    return std::find(all.begin(), all.end(), key) != all.end();
}

StartSlot Read(const std::string& key) {
    const SlotSummary summary = SaveSlots::Read(key, kMoneyKey);
    StartSlot s;
    s.key = summary.key;
    s.name = summary.name;
    s.minutes = summary.minutes;
    s.money = summary.money;
    s.scene = summary.scene;
    // Read separately from the summary, out of the slot's own folder: key "s1" gives rootSaveStr +
    // "/s1".
    s.difficulty = DifficultyController::ReadType(SlotPath(key)).type;
    return s;
}

bool Rename(const std::string& key, const std::string& name) {
    return SaveSlots::Rename(key, name);
}

bool Delete(const std::string& key) {
    return SaveSlots::Delete(key);
}

StartDifficulty Difficulty(int type) {
    StartDifficulty out;
    out.type = type;
    // An unknown type keeps its number and leaves name, icon and colour empty.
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
