// Live buffs and their save file. Property buffs are built before the properties load, so that
// loading raises their caution and change events; saved timed buffs are revived after it, so
// their unsaved amounts land on loaded values.
#include "core/BuffController.h"

#include "core/GlobalData.h"
#include "core/PropertyController.h"
#include "engine/Content.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "save/KvsOperation.h"

namespace lifesim {

// Keeps the live buffs in `AllBuff` and the timer records to be written in `AllBuffSave`. A buff
// and its record share one BuffSave object, so ticks change what Save later writes without any
// copying back. Awake reads the file and builds the property buffs; EnsureStarted then revives
// timed buffs, at once or when the properties report that they are loaded. New buffs enter through
// NewBuff, and expired ones leave through Remove, called from DeleteBuff.
BuffController* BuffController::ins = nullptr;

void BuffController::Awake() {
    // The running game sets ins to the controller it creates; any other copy does nothing.
    if (ins) return;
    registered_ = true;
    // The records must be read first, because InitialAllPropertyBuff looks up its saved timers in
    // them.
    LoadBuff();
    InitialAllPropertyBuff();
}

void BuffController::Start() {
    EnsureStarted();
}

// Runs once, and only after Awake has registered this controller. With no property controller it
// revives at once instead of waiting.
void BuffController::EnsureStarted() {
    if (!registered_ || startedUp_) return;
    startedUp_ = true;
    auto* pc = PropertyController::Property;
    if (pc && !pc->Loaded()) {
        loadedSub_ = pc->LoadedEvent.Add([this] {
            loadedSub_.Reset();
            ReviveTimedBuffs();
        });
        return;
    }
    ReviveTimedBuffs();
}

void BuffController::OnDestroy() {
    if (!registered_) return;
    // Only the timers stop. EndBuff is not used, so no amounts are withdrawn from the properties
    // during teardown.
    for (auto& b : AllBuff) b->StopTimer();
    AllBuff.clear();
    AllBuffSave.clear();
    loadedSub_.Reset();
    registered_ = false;
}

namespace {
// The stored buff list, read with the store's checked reads: a record without its ID is dropped,
// a timer that is no int gives 0; either is damage to the file.
std::vector<Buff::BuffSave> ReadBuffSaves(const engine::KvsFile& file, const char* key) {
    std::vector<Buff::BuffSave> out;
    const engine::Json* list = file.Find(key);
    if (!list) return out;
    if (!list->is_array()) {
        file.NoteDamage(key, "is not a list of buffs; no buff is loaded");
        return out;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        // Names the record in damage reports, for example "buff[2]" for the third one.
        const std::string at = std::string(key) + "[" + std::to_string(i) + "]";
        engine::DataErrors errors;
        engine::JsonReader r((*list)[i], file.Path(), at, errors);
        Buff::BuffSave s;
        bool ok = r.Get("ID", s.ID);
        (void)engine::ReadSaved(r, "durationTimer", s.durationTimer);
        (void)engine::ReadSaved(r, "intervalTimer", s.intervalTimer);
        file.NoteDamage(errors);
        if (!ok) continue;
        bool dup = false;
        for (const auto& have : out) dup = dup || have.ID == s.ID;
        if (dup) {
            file.NoteDamage(at, "buff \"" + s.ID + "\" is saved twice; the first record is kept");
            continue;
        }
        out.push_back(std::move(s));
    }
    return out;
}
}  // namespace

void BuffController::LoadBuff() {
    KvsOperation::InitCacheFile(file_Buff, KvsOperation::KvsBuffFile(),
                                [](const engine::KvsFile& f) { (void)ReadBuffSaves(f, saveKey); });
    if (!file_Buff) return;
    for (auto& s : ReadBuffSaves(*file_Buff, saveKey)) {
        // A negative timer would stretch the wait: at -60 with interval 30, the first application
        // would need 90 minutes.
        if (s.durationTimer < 0) s.durationTimer = 0;
        if (s.intervalTimer < 0) s.intervalTimer = 0;
        AllBuffSave.push_back(std::make_shared<Buff::BuffSave>(std::move(s)));
    }
}

void BuffController::ReviveTimedBuffs() {
    if (revived_) return;
    // A second run would apply the unsaved amounts twice and create duplicate buffs.
    revived_ = true;
    auto saved = AllBuffSave;  // creation may append; walk what was loaded
    for (const auto& s : saved) {
        const BuffData* d = GlobalData::ins ? GlobalData::ins->FindBuffData(s->ID) : nullptr;
        if (!d) {
            // Kept in the list and written back: a later version of the data may know it again.
            engine::Log::Error("Buff.kvs: saved buff \"" + s->ID +
                               "\" is not defined; it is kept but not revived");
            continue;
        }
        // Property buffs are skipped here, as InitialAllPropertyBuff has already paired them with
        // their saved timers.
        if (d->Btype != BuffType::普通) continue;
        // The buff takes over the loaded record itself, so Register finds the same pointer and
        // adds no second entry. A buff saved at 40 of 60 minutes has 20 left.
        auto buff = std::make_shared<Buff>(d, s);
        buff->ComputeAmounts(0.0f);
        buff->ApplyInitialUnsavedOnly();
        buff->InitialStartTimer();
        Register(buff);
    }
}

// Makes one buff for each property buff listed by each property, reusing a loaded record with the
// same ID or else starting from zero timers.
void BuffController::InitialAllPropertyBuff() {
    auto* pc = PropertyController::Property;
    if (!pc) return;
    for (const auto& p : pc->AllProperty) {
        for (const BuffData* d : p->Record().PropertyBuff) {
            std::shared_ptr<Buff::BuffSave> save;
            for (const auto& s : AllBuffSave)
                if (s->ID == d->ID) {
                    save = s;
                    break;
                }
            if (!save) save = std::make_shared<Buff::BuffSave>(Buff::BuffSave{d->ID, 0, 0});
            auto buff = std::make_shared<PropertyBuff>(d, save, p.get());
            Register(buff);
            // Attach may apply amounts straight away, so the buff is registered before it.
            buff->Attach();
        }
    }
}

// Both lists are checked by pointer, not by ID. A fresh record joins the saved list only when
// `ifNeedSave` is set.
void BuffController::Register(const std::shared_ptr<Buff>& buff) {
    bool have = false;
    for (const auto& b : AllBuff) have = have || b == buff;
    if (!have) AllBuff.push_back(buff);
    if (buff->data && buff->data->ifNeedSave) {
        bool saved = false;
        for (const auto& s : AllBuffSave) saved = saved || s == buff->saveData;
        if (!saved) AllBuffSave.push_back(buff->saveData);
    }
}

Buff* BuffController::NewBuff(const BuffData* buffdata) {
    if (!buffdata) {
        engine::Log::Info("NewBuff: no buff record given");
        return nullptr;
    }
    // A live buff is only rewound, and its initial amounts are not applied again. At 40 of 60
    // minutes, it gets a full 60 from now.
    if (Buff* live = FindBuff(buffdata->ID)) {
        live->ResetData();
        return live;
    }
    auto buff = std::make_shared<Buff>(buffdata, nullptr);
    buff->ComputeAmounts(0.0f);
    buff->InitialSetVal();
    buff->InitialStartTimer();
    Register(buff);
    // The list keeps ownership, so the returned pointer must not be held past the buff's removal.
    return buff.get();
}

Buff* BuffController::FindBuff(std::string_view id) const {
    for (const auto& b : AllBuff)
        if (b->data && b->data->ID == id) return b.get();
    return nullptr;
}

// The caller must hold its own reference, because the first erase may drop the list's last one and
// `saveData` is read after it. DeleteBuff does this with `keep`.
void BuffController::Remove(Buff* buff) {
    for (auto it = AllBuff.begin(); it != AllBuff.end(); ++it) {
        if (it->get() == buff) {
            AllBuff.erase(it);
            break;
        }
    }
    for (auto it = AllBuffSave.begin(); it != AllBuffSave.end(); ++it) {
        if (*it == buff->saveData) {
            AllBuffSave.erase(it);
            break;
        }
    }
}

// Writes the whole list under one key, including records kept for undefined buffs. Without a file
// there is nothing to write, and that counts as success.
bool BuffController::Save() {
    if (!file_Buff) return true;
    engine::Json list = engine::Json::array();
    for (const auto& s : AllBuffSave) list.push_back(*s);
    file_Buff->SaveJson(saveKey, std::move(list));
    return KvsOperation::Save(file_Buff, KvsOperation::KvsBuffFile());
}

}  // namespace lifesim
