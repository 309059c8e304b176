// Illness progression: levels, hourly worsening and the illness file.
#include "health/IllNess.h"

#include <algorithm>
#include <optional>

#include "core/Property.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "engine/Log.h"
#include "save/KvsOperation.h"

namespace lifesim {

// Keeps each illness as a number that grows by itself once it reaches illValue, and turns that
// number into a level. Changes come from two sides: the bound property, whose differences are
// passed to Set, and the minute tick, which InIll gathers into whole hours. Set clamps the value,
// moves the level and raises the events that the screens listen to. The controller builds the
// illnesses from the authored data and the saved file, starting each with Begin before Bind, and
// writes them back on Save.
const char* IllLevelName(IllLevel level) {
    switch (level) {
        case IllLevel::无:
            return "无";
        case IllLevel::初期:
            return "初期";
        case IllLevel::中期:
            return "中期";
        case IllLevel::后期:
            return "后期";
        case IllLevel::重症:
            return "重症";
    }
    return "无";
}

// Adds a change to the current value and keeps the result between 0 and maxValue: 90 with -120
// gives 0, and 950 with 100 gives 999 when the maximum is 999. The sum is made in long long so it
// cannot overflow before it is clamped.
int IllNess::ValueFormula(int basicValue, int value, int maxValue) {
    const long long v = std::max(0LL, static_cast<long long>(basicValue) + value);
    return static_cast<int>(std::min<long long>(v, maxValue));
}

IllLevel IllNess::LevelOf(int value, int illValue) {
    // Guards the division below; without a positive step no level can be derived.
    if (illValue <= 0) return IllLevel::无;
    // Whole steps of illValue, capped at the last level: with a step of 100, 99 gives 0, 250 gives
    // 2, and 999 gives 9, cut to 4.
    return static_cast<IllLevel>(std::min(value / illValue, 4));
}

void IllNess::StartListening() {
    // A second subscription would count every minute twice.
    if (listening_) return;
    listening_ = true;
    minute_ = TickOrder::Minute(MinuteWork::illness).Add([this](int m) { InIll(m); });
}

// The argument is a change, not the new value, and a change of 0 raises no event. ValueChangeEvent
// comes last, so its listeners see the new value and level together.
void IllNess::Set(int value) {
    if (value == 0) return;
    const IllDataBase& d = Data();
    const IllLevel old = level;
    ill.value = ValueFormula(ill.value, value, d.maxValue);
    // Falling ill means leaving the level 无, for example 90 plus 15 with an illValue of 100.
    // Moving between higher levels raises only the level event.
    if (ill.value >= d.illValue && old == IllLevel::无) {
        StartListening();
        GetIlledEvent.Raise();
    }
    const IllLevel now = LevelOf(ill.value, d.illValue);
    if (now != old) {
        level = now;
        if (now != IllLevel::无) {
            InIllLevelChangeEvent.Raise();
        } else {
            Stop();
            // Minutes left from this illness must not shorten the first hour of the next one.
            ill.illTimerInIll = 0;
            IllCuredEvent.Raise();
        }
    }
    ValueChangeEvent.Raise();
}

void IllNess::InIll(int times) {
    const IllDataBase& d = Data();
    // Minutes carry over between ticks: 50 kept plus 20 new make 70, which is one hour now and 10
    // minutes kept.
    const int t = ill.illTimerInIll + times;
    ill.illTimerInIll = t % 60;
    if (t < 60) return;
    // Each game hour adds the number of whole illValue steps (the level without its cap).
    const int worse = (ill.value / d.illValue) * (t / 60);
    if (worse == 0) return;
    Set(worse);
    if (bound_) {
        // The property gets the same worsening; its change must not come back as a second one.
        pushing_ = true;
        // SetBasicValue takes the change, not a total, just as Set does.
        bound_->SetBasicValue(worse);
        pushing_ = false;
        // The new property value becomes the baseline, so the next outside change is measured
        // without this push.
        lastPropertyValue_ = bound_->finalValue;
    }
}

// Sets the value and level directly instead of through Set, so loading a character who is already
// ill raises no illness events.
void IllNess::Begin(const IllForSave& saved) {
    ill = saved;
    initialLoadValue = ill.value;
    level = LevelOf(ill.value, Data().illValue);
    Stop();
    if (ill.value >= Data().illValue) StartListening();
}

// Follows the property by differences: from 40 to 55 it calls Set(15). The value at binding is
// only the baseline, so binding leaves the loaded illness as it is. Null just unbinds.
void IllNess::Bind(Property* p) {
    property_.Reset();
    bound_ = p;
    if (!p) return;
    lastPropertyValue_ = p->finalValue;
    property_ = p->ValueChangeEvent3.Add([this](int now) {
        const int delta = now - lastPropertyValue_;
        lastPropertyValue_ = now;
        if (!pushing_) Set(delta);
    });
}

// ---- IllNessController ----

IllNessController* IllNessController::ins = nullptr;

namespace {

// A saved record, or nothing (with the damage noted) when it cannot be read.
std::optional<IllForSave> ReadRecord(const engine::KvsFile& f, const IllDataBase& d) {
    const engine::Json* j = f.Find(d.ID);
    // A record that is absent is not damage; the illness starts from its initial value without a
    // note.
    if (!j) return std::nullopt;
    const auto bad = [&](const std::string& why) -> std::optional<IllForSave> {
        f.NoteDamage(d.ID, why + "; " + d.dataName + " starts again from its initial value");
        return std::nullopt;
    };
    if (!j->is_object()) return bad("expected {value, illTimerInIll}");
    const auto v = j->find("value");
    const auto t = j->find("illTimerInIll");
    if (v == j->end() || !v->is_number_integer()) return bad("value is missing or no whole number");
    if (t == j->end() || !t->is_number_integer())
        return bad("illTimerInIll is missing or no whole number");
    IllForSave s;
    s.value = v->get<int>();
    s.illTimerInIll = t->get<int>();
    if (s.value < 0 || s.value > d.maxValue)
        return bad("value " + std::to_string(s.value) + " lies outside 0 and " +
                   std::to_string(d.maxValue));
    // InIll keeps only the remainder of 60, so no other timer value can come from play.
    if (s.illTimerInIll < 0 || s.illTimerInIll >= 60)
        return bad("illTimerInIll " + std::to_string(s.illTimerInIll) + " lies outside 0 and 59");
    return s;
}

}  // namespace

void IllNessController::Load() {
    AllIll.clear();
    const HealthData* hd = HealthData::ins;
    if (!hd) return;
    KvsOperation::InitCacheFile(file_Ill, KvsOperation::KvsIllNessFile());
    // Paired by index with kIllFields, so both lists must keep the same order; a swap would put
    // illnesses under the wrong members.
    IllNess** fields[] = {&skin,         &memory,     &knee,   &neurasthenia, &stomachflu,
                          &constipation, &depression, &throat, &immunity,     &lumbar};
    for (std::size_t k = 0; k < HealthData::kIllFields.size(); ++k) {
        const char* field = HealthData::kIllFields[k];
        std::size_t at = 0;
        while (at < hd->ills.size() && hd->ills[at].propertyId != field) ++at;
        if (at == hd->ills.size()) continue;  // refused at start-up; never reached in a game
        auto ill = std::make_unique<IllNess>(hd->characterIlls[at]);
        *fields[k] = ill.get();
        std::optional<IllForSave> saved;
        if (file_Ill) saved = ReadRecord(*file_Ill, ill->Data());
        if (!saved) {
            saved = IllForSave{ill->illDataBase.InitialValue, 0};
            // SaveOne reads the illness itself, so the initial values must be in place before it
            // is called; Begin sets them again below.
            ill->ill = *saved;
            if (file_Ill) SaveOne(*ill);
        }
        ill->Begin(*saved);
        if (PropertyController::Property) ill->Bind(PropertyController::GetPropertyByField(field));
        // AllIll owns the illness. Moving the pointer does not move the object, so the member set
        // above stays valid.
        AllIll.push_back(std::move(ill));
    }
}

// Falls back to skin when no illness has this record; Find is the lookup that returns null on a
// miss.
IllNess* IllNessController::GetIll(const IllDataBase* data) const {
    for (const auto& i : AllIll)
        if (i->illDataBase.basicIll == data) return i.get();
    return skin;
}

IllNess* IllNessController::Find(const std::string& name) const {
    for (const auto& i : AllIll)
        if (i->Data().ID == name || i->Data().propertyId == name) return i.get();
    return nullptr;
}

void IllNessController::SetIll(const IllDataBase* data, int value) {
    if (IllNess* i = GetIll(data)) i->Set(value);
}

// Needs an open file_Ill, which the callers check first. It only updates the record in that file
// object; Save hands the whole file over for writing.
void IllNessController::SaveOne(const IllNess& i) {
    file_Ill->SaveJson(
        i.Data().ID, engine::Json{{"value", i.ill.value}, {"illTimerInIll", i.ill.illTimerInIll}});
}

void IllNessController::SaveAllIllStatus() {
    if (!file_Ill) return;
    for (const auto& i : AllIll) SaveOne(*i);
}

bool IllNessController::Save() {
    // Without a file there is nothing to write, which counts as success.
    if (!file_Ill) return true;
    SaveAllIllStatus();
    return KvsOperation::Save(file_Ill, KvsOperation::KvsIllNessFile());
}

void IllNessController::OnDestroy() {
    for (auto& i : AllIll) {
        i->Stop();
        // The subscriptions capture the illness by pointer, so they are dropped before AllIll
        // destroys it.
        i->Bind(nullptr);
    }
    if (ins == this) ins = nullptr;
}

}  // namespace lifesim
