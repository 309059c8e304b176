// The flag-driven show/hide component.
#include "ui/KvsLoadForGOActive.h"

#include "engine/Kvs.h"
#include "engine/Log.h"

namespace lifesim {

std::string KvsLoadForGOActive::FlagFile(KvsFileEnum file) {
    // A game's progress flag has no file before a slot is chosen.
    if (file == KvsFileEnum::游戏进度 && KvsOperation::CurrentSaveKey.empty()) return {};
    return KvsOperation::ChooseFile(file);
}

std::optional<int> KvsLoadForGOActive::ReadFlag(KvsFileEnum file, const std::string& key) {
    const std::string path = FlagFile(file);
    // A missing file, a missing key and a damaged value all give the same empty result, which is
    // why Judge tests for the key itself before calling this.
    if (path.empty() || !engine::KvsStore::KeyExists(path, key)) return std::nullopt;
    auto v = engine::KvsStore::LoadJson(path, key);
    // Only JSON integers pass: 1 is accepted, while 1.0, true and "1" are not.
    if (!v || !v->is_number_integer()) return std::nullopt;
    return v->get<int>();
}

bool KvsLoadForGOActive::WriteFlag(KvsFileEnum file, const std::string& key, int value) {
    const std::string path = FlagFile(file);
    if (path.empty()) {
        engine::Log::Error("flag \"" + key + "\": no flag file to write (no game is running)");
        return false;
    }
    if (engine::KvsStore::Save(path, key, value)) return true;
    engine::Log::Error(path + ": flag \"" + key + "\" could not be written");
    return false;
}

void KvsLoadForGOActive::ResolveGOs() {
    // The authored paths resolve once the whole scene is there.
    if (goPaths.empty()) return;
    engine::GameObject& self = gameObject();
    for (const auto& p : goPaths) {
        engine::GameObject* o = FindAuthoredObject(self, p);
        if (!o)
            engine::Log::Error("KvsLoadForGOActive on \"" + self.Path() + "\": no object \"" + p +
                               "\"");
        // A path that was not found still adds an empty reference; SetAll skips it.
        GOs.emplace_back(o);
    }
    // Clearing the list makes later calls return early, so no object is added twice and a bad path
    // is logged once.
    goPaths.clear();
}

void KvsLoadForGOActive::Start() {
    if (IfShowInStart) Judge();
}

void KvsLoadForGOActive::SetAll(bool active) {
    ResolveGOs();
    for (auto& r : GOs)
        if (auto* o = r.Get()) o->SetActive(active);
}

bool KvsLoadForGOActive::Write(int value) {
    return WriteFlag(File, Key, value);
}

bool KvsLoadForGOActive::Judge() {
    const std::string path = FlagFile(File);
    if (path.empty() || Key.empty()) {
        engine::Log::Error("KvsLoadForGOActive on \"" + gameObject().Path() +
                           "\": no flag to read" + (Key.empty() ? " (no key)" : " (no game)"));
        return false;
    }
    if (!engine::KvsStore::KeyExists(path, Key)) {
        // First run: with the default fields 0 is stored and the objects are hidden. The objects
        // are set even when the write fails; only the result tells. finalSetEvent is not raised.
        const bool ok = Write(InitialValue);
        SetAll(!TargetActive);
        return ok;
    }
    auto v = ReadFlag(File, Key);
    if (!v) {
        // A damaged flag counts as not reached: the objects keep their first-time state.
        engine::Log::Error(path + ": flag \"" + Key + "\" is not a whole number");
        SetAll(!TargetActive);
        return false;
    }
    // With the default fields a stored 1 shows the objects and raises the event, while 0 or 2
    // hides them silently.
    if (*v == TargetValue) {
        SetAll(TargetActive);
        finalSetEvent.Raise();
    } else {
        SetAll(!TargetActive);
    }
    return true;
}

bool KvsLoadForGOActive::Change() {
    // A failed write does not hold back the objects or the event; the caller learns of it from the
    // result, and the next Judge goes by what the file holds.
    const bool ok = Write(TargetValue);
    SetAll(TargetActive);
    finalSetEvent.Raise();
    return ok;
}

bool KvsLoadForGOActive::ChangeNoClose() {
    // The objects follow the new flag only at the next Judge or Change.
    const bool ok = Write(TargetValue);
    finalSetEvent.Raise();
    return ok;
}

}  // namespace lifesim
