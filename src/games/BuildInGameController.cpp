// BuildInGame state: proficiency, eggs, bottlenecks and the daily popularity drift, kept per slot.
#include "games/BuildInGameController.h"

#include <algorithm>
#include <cmath>

#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "save/KvsOperation.h"

namespace lifesim {

// Holds the player's progress in each library game and applies the rules for changing it. Load
// makes one state object per game, fills it from the slot file or starts it as new, and joins the
// daily tick that drifts popularity; Save writes the records back by game ID. Egg finds feed
// proficiency, which is measured against the current bottleneck. The states keep bare pointers to
// the library's data, so Load has to run again when another library is installed.
BuildInGameController* BuildInGameController::ins = nullptr;

// ---- BuildInGame ----

void BuildInGame::SetProficiency(int delta) {
    // Added in 64 bits so a large delta cannot overflow before the clamp. Listeners get the delta
    // asked for, not the part that took effect: at 3, a delta of -5 gives 0 and raises -5.
    const long long v = static_cast<long long>(proficiency) + delta;
    proficiency = static_cast<int>(std::clamp<long long>(v, 0, 1'000'000'000));
    SetProficiencyAction.Raise(delta);
}

int BuildInGame::ProficiencyFormula(int base) {
    const Property* g =
        PropertyController::Property ? PropertyController::Property->Game : nullptr;
    // Without the property the factor is 1. At 500 it is 500 / 2000 + 1 = 1.25, so a base of 10
    // gives 12 after truncation; from 2000 on it stays at 2.
    const double gaming = g ? g->finalValue : 0;
    return static_cast<int>(std::min(gaming / 2000.0 + 1.0, 2.0) * base);
}

void BuildInGame::GetEgg(int hours) {
    if (!data_ || eggFindCount >= data_->maxEgg) return;
    int found = 0;
    for (int h = 0; h < hours && eggFindCount + found < data_->maxEgg; ++h)
        if (engine::Random::Global().Value() <= data_->eggRate) ++found;
    SetEgg(found);
}

void BuildInGame::SetEgg(int count) {
    if (!data_) return;
    // Capped to the eggs left: with 8 of 10 found, a count of 5 gives 2. At the cap nothing is
    // raised and no proficiency is added.
    count = std::min(count, data_->maxEgg - eggFindCount);
    if (count <= 0) return;
    eggFindCount += count;
    GetEggAction.Raise(count);
    GetEggAction2.Raise(count);
    SetProficiency(count * data_->eggScore);
}

void BuildInGame::SetPlayTime(int hours) {
    playTime += hours;
    SetPlayTimeAction.Raise(hours);
}

void BuildInGame::ChangeHot() {
    hot = static_cast<int>(hot * engine::Random::Global().Range(0.97f, 1.03f));
}

float BuildInGame::GetHotRate() const {
    // Grows ever more slowly: popularity 1 gives 0.05 and 1000 about 0.56. The clamp keeps a
    // negative base out of pow, which would give NaN.
    return static_cast<float>(std::pow(std::max(hot, 0), 0.35) * 0.05);
}

int BuildInGame::ScoreWeight(float p, float wp, float t, float wt) {
    return static_cast<int>(p * wp + t * wt);
}

bool BuildInGame::HasNeckLeft() const {
    return data_ && proficiencyNeckIndex < static_cast<int>(data_->proficiencyNeckVal.size());
}

int BuildInGame::GetCurrentProficiencyNeckVal() const {
    if (!data_) return 1;
    if (HasNeckLeft())
        return static_cast<int>(data_->proficiencyNeckVal[proficiencyNeckIndex].first);
    return data_->maxProficiencyNeck;
}

int BuildInGame::GetCurrentProficiencyNeckPrice() const {
    if (!HasNeckLeft()) return 0;
    return static_cast<int>(data_->proficiencyNeckVal[proficiencyNeckIndex].second);
}

bool BuildInGame::CheckProficiencyNeckIndex() const {
    return proficiency >= GetCurrentProficiencyNeckVal();
}

void BuildInGame::UpgradeProficiencyNeckIndex() {
    if (HasNeckLeft()) ++proficiencyNeckIndex;
    // The index moves on without a check of proficiency or price, which is left to the caller.
    // Raising 0 lets listeners react to the new bottleneck though proficiency did not change.
    SetProficiencyAction.Raise(0);
}

engine::Json BuildInGame::ToJson() const {
    engine::Json j = engine::Json::object();
    j["proficiency"] = proficiency;
    j["hot"] = hot;
    j["eggFindCount"] = eggFindCount;
    j["proficiencyNeckIndex"] = proficiencyNeckIndex;
    j["ifBuy"] = ifBuy;
    j["playTime"] = playTime;
    j["liveTime"] = liveTime;
    j["completeTime"] = completeTime;
    j["liveCompleteTime"] = liveCompleteTime;
    return j;
}

void BuildInGame::ResetToNew() {
    proficiency = 0;
    hot = data_ ? data_->initialHot : 0;
    eggFindCount = 0;
    proficiencyNeckIndex = 0;
    ifBuy = false;
    playTime = liveTime = completeTime = 0;
    liveCompleteTime = "0/0/0";
}

bool BuildInGame::FromJson(const engine::Json& j) {
    ResetToNew();
    if (!j.is_object()) return false;
    auto whole = [&](const char* key, int& out, int lo) {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return false;
        const long long v = it->get<long long>();
        if (v < lo || v > 2'000'000'000LL) return false;
        out = static_cast<int>(v);
        return true;
    };
    // Values are parsed into a scratch game and copied only when all pass, so a damaged record
    // leaves the new-game state set above. Copying field by field leaves this object's events and
    // their subscribers alone.
    BuildInGame g;
    g.data_ = data_;
    bool ok = whole("proficiency", g.proficiency, 0) && whole("hot", g.hot, 0) &&
              whole("eggFindCount", g.eggFindCount, 0) &&
              whole("proficiencyNeckIndex", g.proficiencyNeckIndex, 0) &&
              whole("playTime", g.playTime, 0) && whole("liveTime", g.liveTime, 0) &&
              whole("completeTime", g.completeTime, 0);
    const auto buy = j.find("ifBuy");
    ok = ok && buy != j.end() && buy->is_boolean();
    const auto lct = j.find("liveCompleteTime");
    ok = ok && lct != j.end() && lct->is_string();
    if (ok && data_) {
        // An index equal to the number of bottlenecks is valid: it means all are broken.
        ok = g.eggFindCount <= data_->maxEgg &&
             g.proficiencyNeckIndex <= static_cast<int>(data_->proficiencyNeckVal.size());
    }
    if (!ok) return false;
    proficiency = g.proficiency;
    hot = g.hot;
    eggFindCount = g.eggFindCount;
    proficiencyNeckIndex = g.proficiencyNeckIndex;
    ifBuy = buy->get<bool>();
    playTime = g.playTime;
    liveTime = g.liveTime;
    completeTime = g.completeTime;
    liveCompleteTime = lct->get<std::string>();
    return true;
}

// ---- BuildInGameController ----

BuildInGame* BuildInGameController::Find(std::string_view id) const {
    for (const auto& g : allGame)
        if (g->GetData() && g->GetData()->ID == id) return g.get();
    return nullptr;
}

void BuildInGameController::Load() {
    allGame.clear();
    const GameLibraryData* lib = GameLibraryData::ins;
    if (lib) {
        playGameData = lib->playGameData;
        liveGameData = lib->liveGameData;
    }
    KvsOperation::InitCacheFile(file_, KvsOperation::KvsBuildInGameFile());
    if (lib) {
        for (const auto& d : lib->games) {
            auto g = std::make_unique<BuildInGame>();
            // The data must be set before ResetToNew, which takes the starting popularity from it,
            // and before FromJson, which checks its limits against it.
            g->SetData(d.get());
            g->ResetToNew();
            if (const engine::Json* rec = file_ ? file_->Find(d->ID) : nullptr) {
                if (!g->FromJson(*rec))
                    engine::Log::Error(KvsOperation::KvsBuildInGameFile() + ": " + d->ID +
                                       ": a damaged game record; the game starts as new");
            }
            allGame.push_back(std::move(g));
        }
    }
    daily_ = TickOrder::Daily(DailyWork::videoGames).Add([this] { ChangeAllGameHotPerDay(); });
}

bool BuildInGameController::Save() {
    const std::string path = KvsOperation::KvsBuildInGameFile();
    KvsOperation::InitCacheFile(file_, path);
    for (const auto& g : allGame)
        if (g->GetData()) file_->SaveJson(g->GetData()->ID, g->ToJson());
    return KvsOperation::Save(file_, path);
}

void BuildInGameController::ChangeAllGameHotPerDay() {
    for (const auto& g : allGame) g->ChangeHot();
}

void BuildInGameController::OnDestroy() {
    // The daily callback captures this, so it is dropped before the object goes. The check on ins
    // leaves another controller's pointer in place.
    daily_.Reset();
    if (ins == this) ins = nullptr;
}

}  // namespace lifesim
