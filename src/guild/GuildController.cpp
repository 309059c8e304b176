// The guilds at run time and their saved records.
#include "guild/GuildController.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "behaviours/BehaviourDialog.h"
#include "core/MyMath.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "engine/Engine.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Subsystem.h"
#include "guild/GuildText.h"
#include "save/KvsOperation.h"

namespace lifesim {

// Both statics are plain pointers that own nothing: the component belongs to its kept object, and
// JoinedGuild points into that component's guilds list. Whatever empties the list must therefore
// null JoinedGuild as well.
GuildController* GuildController::ins = nullptr;
Guild* GuildController::JoinedGuild = nullptr;

namespace {

// Shared by LoadFromSlot and Save, and released by Destroy.
std::unique_ptr<engine::KvsFile> g_file;

// Money changes as a delta on its stored part, summed in 64 bits before it is clamped.
void AddMoney(long long delta) {
    // Without a character, or one without a Money property, the change is dropped silently.
    if (!PropertyController::Property || !PropertyController::Property->Money) return;
    PropertyController::Property->Money->SetBasicValue(ClampToInt(delta));
}

int FinalValue(Property* p) {
    return p ? p->finalValue : 0;
}

// The key names must match those that FromJson and RecordId look up.
engine::Json ToJson(const Guild::LiveSave& s) {
    return engine::Json{{"id", s.id},
                        {"ifJoin", s.ifJoin},
                        {"feeling", s.feeling},
                        {"stayTime", s.stayTime},
                        {"money", s.money},
                        {"allMoney", s.allMoney},
                        {"weeklyTimer", s.weeklyTimer},
                        {"liveTimeWeekly", s.liveTimeWeekly},
                        {"completeLowPerformanceWeeklyCount", s.completeLowPerformanceWeeklyCount}};
}

// One saved record; false (and `problem`) when any field is missing or of the wrong type.
bool FromJson(const engine::Json& j, Guild::LiveSave& s, std::string& problem) {
    // The comma form stores the reason in problem and then returns false, so each check fails in
    // one statement.
    if (!j.is_object()) return problem = "is not a guild record", false;
    auto num = [&](const char* key, int& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer())
            return problem = std::string(key) + " is not a whole number", false;
        // The value is fetched in 64 bits so that the range test comes before the narrowing;
        // 3000000000 is reported rather than wrapped into a negative int.
        const long long v = it->get<long long>();
        if (v < INT_MIN || v > INT_MAX)
            return problem = std::string(key) + " is out of range", false;
        out = static_cast<int>(v);
        return true;
    };
    auto it = j.find("ifJoin");
    if (it == j.end() || !it->is_boolean()) return problem = "ifJoin is not true or false", false;
    s.ifJoin = it->get<bool>();
    // The chain stops at the first bad field, so problem names that one and the fields after it
    // stay unread.
    if (!num("feeling", s.feeling) || !num("stayTime", s.stayTime) || !num("money", s.money) ||
        !num("allMoney", s.allMoney) || !num("weeklyTimer", s.weeklyTimer) ||
        !num("liveTimeWeekly", s.liveTimeWeekly) ||
        !num("completeLowPerformanceWeeklyCount", s.completeLowPerformanceWeeklyCount))
        return false;
    // WeekEvent settles the week and returns the timer to 1 as soon as it reaches 8, so only 1 to
    // 7 can be at rest between days.
    if (s.weeklyTimer < 1 || s.weeklyTimer > 7)
        return problem = "weeklyTimer is not a day 1 to 7", false;
    return true;
}

// Read apart from FromJson so that a record with damaged fields can still be matched to its guild.
// A missing id, an id of another type and an empty id all give the empty string.
std::string RecordId(const engine::Json& j) {
    if (j.is_object()) {
        auto it = j.find("id");
        if (it != j.end() && it->is_string()) return it->get<std::string>();
    }
    return {};
}

// The saved records by id, the damage noted on the file.
std::vector<Guild::LiveSave> ReadRecords(const engine::KvsFile& file) {
    std::vector<Guild::LiveSave> out;
    const engine::Json* list = file.Find(GuildController::Key);
    if (!list) return out;
    if (!list->is_array()) {
        file.NoteDamage(GuildController::Key,
                        "is not a list of guild records; every guild starts anew");
        return out;
    }
    const GuildControllerSoData* data = GuildControllerSoData::ins;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const engine::Json& j = (*list)[i];
        const std::string path = std::string(GuildController::Key) + "[" + std::to_string(i) + "]";
        Guild::LiveSave s;
        s.id = RecordId(j);
        if (s.id.empty()) {
            file.NoteDamage(path, "has no guild id; the record is dropped");
            continue;
        }
        // Without authored data no id can be judged, so the records are kept.
        if (data && !data->Find(s.id)) {
            file.NoteDamage(path,
                            "names the guild \"" + s.id + "\", which no longer exists; dropped");
            continue;
        }
        std::string problem;
        if (!FromJson(j, s, problem)) {
            file.NoteDamage(path,
                            problem + "; the guild \"" + s.id + "\" starts from its defaults");
            // FromJson may have filled some fields before it failed. Starting over from a new
            // record avoids a mix of saved and default values.
            s = Guild::LiveSave{};
            s.id = RecordId(j);
        }
        if (std::any_of(out.begin(), out.end(), [&](const auto& o) { return o.id == s.id; })) {
            file.NoteDamage(path, "repeats the guild \"" + s.id + "\"; the first record is kept");
            continue;
        }
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace

// ---- Guild ----

float Guild::PopRate() const {
    // The bond is looked up on the guild's curve and the share rounded to 2 decimals, so a curve
    // value of 0.1234 becomes 0.12.
    if (!data) return 0;
    return static_cast<float>(guildtext::RoundTo(
        data->popRateForFeelingRange.Evaluate(static_cast<float>(liveSave.feeling)), 2));
}

std::string Guild::PopRateRangeText() const {
    if (!data || data->popRateForFeelingRange.Empty()) return {};
    const auto& keys = data->popRateForFeelingRange.Keys();
    return guildtext::Plain(keys.front().y) + "~" + guildtext::Plain(keys.back().y);
}

// The flag, the daily subscription and JoinedGuild are set before either event is raised, so a
// handler already finds this guild signed.
void Guild::JoinLive() {
    liveSave.ifJoin = true;
    weekSub_ = TickOrder::Daily(DailyWork::guilds).Add([this] { WeekEvent(); });
    GuildController::JoinedGuild = this;
    JoinLiveEvent.Raise();
    if (GuildController::ins) GuildController::ins->GuildJoined.Raise(this);
}

// JoinedGuild is cleared before OutJoinLiveEvent is raised, but the record is reset after it, so
// handlers can still read the old stay and income. The bond is left alone and carries over to a
// later signing.
void Guild::Quit() {
    if (GuildController::JoinedGuild == this) GuildController::JoinedGuild = nullptr;
    OutJoinLiveEvent.Raise();
    liveSave.weeklyTimer = 1;
    liveSave.completeLowPerformanceWeeklyCount = 0;
    liveSave.money = 0;
    liveSave.liveTimeWeekly = 0;
    liveSave.stayTime = 0;
    liveSave.allMoney = 0;
    liveSave.ifJoin = false;
    JoinLiveEvent.Clear();
    OutJoinLiveEvent.Clear();
    NegotiateEvent.Clear();
    ChangeFeelingAction.Clear();
    weekSub_.Reset();
}

long long Guild::ForceQuit() {
    const GuildControllerSoData* d = GuildController::GetData();
    // Taken before Quit, which sets allMoney to 0.
    const long long all = liveSave.allMoney;
    Quit();
    const double rate = d ? d->forceQuitMoneyRate : 1.0;
    // The fraction is cut off: 1001 earned at a rate of 0.5 costs 500.
    const long long paid = static_cast<long long>(static_cast<double>(all) * rate);
    AddMoney(-paid);
    ChangeFeeling(d ? d->forceQuitForFeeling : -10);
    return paid;
}

void Guild::ChangeFeeling(int delta) {
    // Added in 64 bits and clamped, so a bond near the int limit stops there instead of
    // overflowing.
    liveSave.feeling = ClampToInt(static_cast<long long>(liveSave.feeling) + delta);
    ChangeFeelingAction.Raise();
}

float Guild::GetPriceShareRate(int option) const {
    const GuildControllerSoData* d = GuildController::GetData();
    if (!d || option < 0 || option >= static_cast<int>(d->priceShares.size())) return 0;
    return d->priceShares[static_cast<std::size_t>(option)].priceShare;
}

float Guild::NegotiateChance(int option) const {
    const GuildControllerSoData* d = GuildController::GetData();
    if (!d || option < 0 || option >= static_cast<int>(d->priceShares.size())) return 0;
    const float talk = static_cast<float>(
        FinalValue(PropertyController::Property ? PropertyController::Property->Talk : nullptr));
    const double c =
        static_cast<double>(d->priceShares[static_cast<std::size_t>(option)].feelingRate.Evaluate(
            static_cast<float>(liveSave.feeling))) *
        static_cast<double>(d->NegotiateTalkRate.Evaluate(talk));
    return static_cast<float>(guildtext::RoundTo(c, 3));
}

int Guild::ExpectedAmount(int option) const {
    // share × money to the nearest yuan, halves to even, counted in thousandths of the share
    // so that 0.7 × 1005 is the half 703.5 (and pays 704) rather than the binary 703.4999.
    const long long perMille =
        std::llround(static_cast<double>(GetPriceShareRate(option)) * 1000.0);
    // perMille is 64 bits wide, so the product is too and cannot overflow an int.
    const long long scaled = perMille * liveSave.money;
    long long q = scaled / 1000;
    const long long r = scaled % 1000;
    // A half goes up only from an odd quotient: 0.5 × 1005 gives 502 remainder 500, and since 502
    // is even it stays 502.
    if (r > 500 || (r == 500 && q % 2 != 0)) ++q;
    // The mirror case for negative income, as division truncates towards zero: -1500 gives -1
    // remainder -500 and becomes -2.
    if (r < -500 || (r == -500 && q % 2 != 0)) --q;
    return ClampToInt(q);
}

Guild::NegotiateResult Guild::Negotiate(int option) {
    NegotiateResult r;
    const GuildControllerSoData* d = GuildController::GetData();
    // Returns before anything is drawn or paid, so the pending income survives.
    if (!d || d->priceShares.empty()) return r;
    const float chance = NegotiateChance(option);
    r.success = engine::Random::Global().Value() <= chance;
    // A lost draw still pays, at the share of option 0.
    const int used = r.success ? option : 0;
    r.share = GetPriceShareRate(used);
    r.amount = ExpectedAmount(used);
    r.chat = guildtext::Places(r.success ? d->negotiateChat_succ : d->negotiateChat_fail,
                               {std::to_string(r.amount), guildtext::Plain(r.share)});
    if (BehaviourDialog::ins) {
        // The lambda holds its own copy of the text and so does not depend on r, which is gone
        // once this method returns.
        const std::string chat = r.chat;
        BehaviourDialog::ins->Run(
            "guild_chat", [chat](engine::DialogueRunner& run) { run.SetSayOverride(chat); });
    }
    AddMoney(r.amount);
    // Must follow ExpectedAmount, which reads this field. allMoney keeps the withdrawn sum, so
    // ForceQuit still counts it.
    liveSave.money = 0;
    NegotiateEvent.Raise();
    return r;
}

// Runs once per daily tick while signed. From a timer of 1, the seventh call reaches 8 and settles
// the week; the earlier six only count the day.
void Guild::WeekEvent() {
    const GuildControllerSoData* d = GuildController::GetData();
    if (!d || !data) return;
    liveSave.weeklyTimer += 1;
    liveSave.stayTime = ClampToInt(static_cast<long long>(liveSave.stayTime) + 1);
    if (liveSave.weeklyTimer < 8) return;
    // A requirement of 0 means none, and the bond then neither gains nor loses here.
    if (data->lowPerformanceWeeklyCount > 0) {
        ChangeFeeling(liveSave.completeLowPerformanceWeeklyCount < data->lowPerformanceWeeklyCount
                          ? d->LowPerformancePunish
                          : d->LowPerformanceReward);
        liveSave.completeLowPerformanceWeeklyCount = 0;
    }
    // The requirement is in hours and the record in minutes. With 10 hours needed, 599 minutes is
    // punished and 600 earns the base reward.
    ChangeFeeling(liveSave.liveTimeWeekly < data->needWeeklyLiveTime * 60
                      ? d->weeklyLiveTimeComPunish
                      : d->weeklyLiveTimeComReward_Base);
    // Comes on top of the base reward: with the default values, reaching the extra hours brings 1
    // + 2 = 3.
    if (liveSave.liveTimeWeekly >= data->needWeeklyLiveTime_Extra * 60)
        ChangeFeeling(d->weeklyLiveTimeComReward_Extra);
    liveSave.weeklyTimer = 1;
    liveSave.liveTimeWeekly = 0;
}

// Adds to the week's minutes rather than replacing them.
void Guild::SetLiveTime(int minutes) {
    liveSave.liveTimeWeekly = ClampToInt(static_cast<long long>(liveSave.liveTimeWeekly) + minutes);
}

void Guild::SetLowPerformanceCount(int delta) {
    liveSave.completeLowPerformanceWeeklyCount =
        ClampToInt(static_cast<long long>(liveSave.completeLowPerformanceWeeklyCount) + delta);
}

// The two sums grow together but end apart: Negotiate empties only money, while Quit clears both.
void Guild::SetMoneyData(long long amount) {
    liveSave.money = ClampToInt(static_cast<long long>(liveSave.money) + amount);
    liveSave.allMoney = ClampToInt(static_cast<long long>(liveSave.allMoney) + amount);
}

bool Guild::JudgeIfCanQuit() const {
    const GuildControllerSoData* d = GuildController::GetData();
    // The fallback of 30 equals the default of needStayTime.
    return liveSave.stayTime >= (d ? d->needStayTime : 30);
}

// ---- GuildController ----

float GuildController::GetPopRate() {
    if (JoinedGuild) return JoinedGuild->PopRate();
    const GuildControllerSoData* d = GetData();
    return d ? d->initPopRate_player : 0.1f;
}

// The result is owned by guilds and is invalid once LoadFromSlot or Destroy clears the list.
Guild* GuildController::Find(const std::string& id) const {
    for (const auto& g : guilds)
        if (g->liveSave.id == id) return g.get();
    return nullptr;
}

void GuildController::Create(engine::Engine& e) {
    auto& obj = engine::CreateKeptObject(e, "GuildController");
    auto& c = obj.AddComponent<GuildController>();
    // Only the first component becomes ins; OnDestroy compares against it for that reason.
    if (!ins) ins = &c;
}

void GuildController::LoadFromSlot() {
    if (!ins) return;
    KvsOperation::InitCacheFile(g_file, KvsOperation::KvsGuildFile(),
                                [](const engine::KvsFile& f) { (void)ReadRecords(f); });
    std::vector<Guild::LiveSave> saved;
    if (g_file) saved = ReadRecords(*g_file);
    ins->guilds.clear();
    // The guild it pointed to was destroyed with the list above.
    JoinedGuild = nullptr;
    const GuildControllerSoData* d = GetData();
    if (!d) return;
    for (const GuildSoData& gd : d->guildSoDatas) {
        auto g = std::make_unique<Guild>();
        // Points into the authored list, which must stay in place as long as these guilds live.
        g->data = &gd;
        g->liveSave.id = gd.id;
        // ReadRecords lets each id through once, so at most one record matches; a guild without
        // one keeps the defaults.
        for (const auto& s : saved)
            if (s.id == gd.id) g->liveSave = s;
        ins->guilds.push_back(std::move(g));
    }
    // Runs in authored order, so of two signed records the guild authored first stays signed,
    // whatever their order in the save.
    for (auto& g : ins->guilds) {
        if (!g->liveSave.ifJoin) continue;
        if (JoinedGuild) {
            // Only one guild is signed at a time: a second signed record is damage.
            engine::Log::Error("/Guild.kvs: guild: \"" + g->liveSave.id + "\" is signed beside \"" +
                               JoinedGuild->liveSave.id + "\"; it is left unsigned");
            g->liveSave.ifJoin = false;
            continue;
        }
        Guild* gp = g.get();
        // Subscribes directly instead of calling JoinLive, so loading raises no join events. The
        // raw pointer stays good as the list holds guilds by unique_ptr.
        g->weekSub_ = TickOrder::Daily(DailyWork::guilds).Add([gp] { gp->WeekEvent(); });
        JoinedGuild = gp;
    }
}

bool GuildController::Save() {
    if (!ins) return true;
    const std::string path = KvsOperation::KvsGuildFile();
    // g_file may still be empty if nothing was loaded, so this comes before it is dereferenced.
    KvsOperation::InitCacheFile(g_file, path);
    engine::Json list = engine::Json::array();
    // The whole list is written from the live guilds, so records dropped while loading are not
    // carried along.
    for (const auto& g : ins->guilds) list.push_back(ToJson(g->liveSave));
    g_file->SaveJson(Key, std::move(list));
    return KvsOperation::Save(g_file, path);
}

void GuildController::Destroy() {
    if (ins) {
        // The subscriptions end before the guilds they call into are destroyed.
        for (auto& g : ins->guilds) g->weekSub_.Reset();
        ins->guilds.clear();
    }
    ins = nullptr;
    JoinedGuild = nullptr;
    g_file.reset();
}

void GuildController::OnDestroy() {
    for (auto& g : guilds) g->weekSub_.Reset();
    // After Destroy, or on a component that never became ins, the statics belong to someone else
    // or are already null.
    if (ins == this) {
        ins = nullptr;
        JoinedGuild = nullptr;
    }
}

}  // namespace lifesim
