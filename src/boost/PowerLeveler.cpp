// Boosting orders: the tuning, the orders' life from offer to payment or expiry, the slot file.
#include "boost/PowerLeveler.h"

#include <algorithm>
#include <cmath>

#include "core/MyMath.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "games/BuildInGameController.h"
#include "games/GameData.h"
#include "save/KvsOperation.h"
#include "ui/WarningController.h"

namespace lifesim {

// Reads the boosting tuning and runs the orders built from it. The catalogue stages a parsed
// tuning and publishes it through PowerLevelerSo::ins, which the orders and the controller consult
// at each step. The daily tick adds offers; the hourly tick lowers each order's countDown until it
// expires; GetOrder takes the deposit, and Play raises completion until SetComplete pays out.
// Finished and expired orders leave through DeleteOrder. Load must run before the ticks have any
// effect, because it makes the subscriptions, and Save writes the list back under the same key.
PowerLevelerSo* PowerLevelerSo::ins = nullptr;
PowerLevelerController* PowerLevelerController::ins = nullptr;

namespace {

// Round to one decimal, half to even.
float Round1(double v) {
    // nearbyint follows the current rounding mode, which is half to even by default: 0.25 becomes
    // 2.5, then 2, then 0.2, while 0.75 becomes 7.5, then 8, then 0.8.
    return static_cast<float>(std::nearbyint(v * 10.0) / 10.0);
}

constexpr const char* kFile = "data/boost/boost.json";
// Read fills g_staged and the install callback moves it to g_installed, so the tuning in use stays
// untouched while a new one is being parsed. PowerLevelerSo::ins points into g_installed.
std::unique_ptr<PowerLevelerSo> g_installed, g_staged;

// Returns false for an absent key without reporting it, so the caller decides whether the pair is
// required; a malformed pair is reported here as well. `out` keeps its former value in both cases.
bool ReadPair(engine::JsonReader& r, const char* key, std::pair<float, float>& out) {
    const engine::Json* v = r.Raw(key);
    if (!v) return false;
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
        r.Fail(key, "expected [low, high]");
        return false;
    }
    out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
    // A reversed pair is reported but still stored and counted as read, which keeps callers from
    // adding a "required" error for a key that is there.
    if (out.first > out.second) r.Fail(key, "the low end lies above the high end");
    return true;
}

void Read(const std::string& contentDir, engine::DataErrors& errors) {
    // Dropped first, so that an unreadable file leaves nothing staged from an earlier read.
    g_staged.reset();
    auto json = engine::ReadJsonFile(contentDir + "/boost/boost.json", kFile, errors);
    if (!json) return;
    auto so = std::make_unique<PowerLevelerSo>();
    engine::JsonReader r(*json, kFile, "", errors);
    if (!r.IsObject()) return;
    r.Get("maxCompletePerHour", so->maxCompletePerHour);
    if (so->maxCompletePerHour <= 0) r.Fail("maxCompletePerHour", "must be above 0");
    r.Get("completeAverage", so->completeAverage);
    r.Get("completeVariance", so->completeVariance);
    if (so->completeVariance < 0) r.Fail("completeVariance", "must be 0 or more");
    r.Get("minProficiency", so->minProficiency);
    if (so->minProficiency < 1) r.Fail("minProficiency", "must be at least 1");
    r.Get("maxProficiencyRate", so->maxProficiencyRate);
    r.Get("proficiencyMean", so->proficiencyMean);
    r.Get("proficiencyVarianceRate", so->proficiencyVarianceRate);
    r.Get("price", so->price);
    // The result is ignored because this pair is optional: without the key the default of 0.85 to
    // 1.25 stays.
    ReadPair(r, "priceFloatRange", so->priceFloatRange);
    r.Get("CDBeforeGet", so->CDBeforeGet);
    r.Get("CDAfterGet", so->CDAfterGet);
    r.Get("surety", so->surety);
    if (so->surety < 0) r.Fail("surety", "a deposit cannot be negative");
    r.Get("rewardPop", so->rewardPop);
    r.Get("decreasePop", so->decreasePop);
    std::pair<float, float> range;
    if (ReadPair(r, "randomNewOrderRange", range)) {
        // ReadPair yields floats, so fractions are cut off here: [2.9, 6.5] becomes 2 and 6.
        so->randomNewOrderRange = {static_cast<int>(range.first), static_cast<int>(range.second)};
        if (so->randomNewOrderRange.first < 0) r.Fail("randomNewOrderRange", "must be 0 or more");
    } else {
        r.Fail("randomNewOrderRange", "required");
    }
    engine::ReadColor(r, "prefabMainColor_normal", so->prefabMainColor_normal, false);
    engine::ReadColor(r, "prefabMainColor_getOrder", so->prefabMainColor_getOrder, false);
    const engine::Json* list = r.Raw("completeAbilities");
    if (!list || !list->is_array() || list->empty()) {
        r.Fail("completeAbilities", "a list of abilities is required");
    } else {
        for (std::size_t i = 0; i < list->size(); ++i) {
            // The indexed path, such as completeAbilities[2], makes an error name the entry it
            // belongs to.
            engine::JsonReader ar((*list)[i], kFile, "completeAbilities[" + std::to_string(i) + "]",
                                  errors);
            if (!ar.IsObject()) continue;
            PowerLevelerSo::CompleteAbility a;
            if (!ReadPair(ar, "range", a.range)) ar.Fail("range", "required");
            ar.Get("str", a.str);
            engine::ReadColor(ar, "color", a.color, false);
            ar.Finish();
            so->completeAbilities.push_back(std::move(a));
        }
    }
    r.Finish();
    g_staged = std::move(so);
}

}  // namespace

const engine::Catalogue& BoostCatalogue() {
    static const engine::Catalogue catalogue{"boost",
                                             Read,
                                             [](engine::DataErrors&) {},
                                             [](engine::DataErrors&) {},
                                             [] {
                                                 g_installed.reset();
                                                 g_staged.reset();
                                                 PowerLevelerSo::ins = nullptr;
                                             },
                                             [](bool install) {
                                                 if (install && g_staged) {
                                                     // The move frees the tuning installed before, so ins
                                                     // is repointed straight after it, and a pointer
                                                     // taken from ins earlier must not be kept across an
                                                     // install.
                                                     g_installed = std::move(g_staged);
                                                     PowerLevelerSo::ins = g_installed.get();
                                                 }
                                                 g_staged.reset();
                                             }};
    return catalogue;
}

// ---- PowerLevelerSo ----

float PowerLevelerSo::Relative(int p, int orderP) {
    // The gap is measured against the order's requirement: 300 against 200 gives 0.5, 150 against
    // 200 gives -0.25. A requirement of 0 or less gives 0 instead of a division by zero.
    return orderP > 0 ? static_cast<float>(p - orderP) / orderP : 0.0f;
}

// The curve turns the relative skill gap into a mean, and a Gaussian draw around it gives the
// hour's result. The lower bound is negative, -30 by default, so an hour can also take progress
// away.
float PowerLevelerSo::GetCompelte(int p, int orderP) const {
    const float mean = completeAverage.Evaluate(Relative(p, orderP));
    return Round1(
        MyMath::NextGaussian(mean, completeVariance, -maxCompletePerHour, maxCompletePerHour));
}

// The first matching entry in file order wins where ranges overlap. A gap outside all ranges falls
// back to the first entry: with [-1, 0) and [0, 1), 0.5 picks the second and 1.5 picks the first.
// The result is null only for an empty list, and it points into this tuning.
const PowerLevelerSo::CompleteAbility* PowerLevelerSo::Ability(int p, int orderP) const {
    if (completeAbilities.empty()) return nullptr;
    const float d = Relative(p, orderP);
    for (const auto& a : completeAbilities)
        if (d >= a.range.first && d < a.range.second) return &a;
    return &completeAbilities.front();
}

int PowerLevelerSo::GetNewProficiency(int m) const {
    // A game whose maximum is no higher than the minimum is returned as it is, since the draw
    // below needs its lower bound under its upper one.
    if (m <= minProficiency) return m;
    // With the default rates, a maximum of 400 gives 0.5 * 400 * 0.6 = 120, drawn around 250
    // between 30 and 400.
    const float spread = proficiencyVarianceRate * m * maxProficiencyRate;
    return static_cast<int>(MyMath::NextGaussian(static_cast<float>(proficiencyMean), spread,
                                                 static_cast<float>(minProficiency),
                                                 static_cast<float>(m)));
}

// The curve gives a base price for the required proficiency and a random factor varies it: with
// the default factors a base of 1000 ends between 850 and 1250. The cast drops the fraction.
int PowerLevelerSo::GetNewPrice(int orderP) const {
    return static_cast<int>(
        price.Evaluate(static_cast<float>(orderP)) *
        engine::Random::Global().Range(priceFloatRange.first, priceFloatRange.second));
}

// ---- PLOrder ----

BuildInGame* PLOrder::Game() const {
    return BuildInGameController::ins ? BuildInGameController::ins->Find(gameID) : nullptr;
}

// Also returns false when the order is already taken, so the deposit cannot be charged twice. The
// checks come before any change, so a refusal leaves both the order and the money as they were.
bool PLOrder::GetOrder() {
    const PowerLevelerSo* so = PowerLevelerSo::ins;
    auto* pc = PropertyController::Property;
    if (!so || !pc || ifOrder) return false;
    if (!PropertyController::JudgeIfHaveEnoughValue(pc->Money, so->surety, true)) return false;
    PropertyController::SetMoney(-so->surety);
    ifOrder = true;
    // The working time replaces what was left of the offer and is not added to it: an offer with 5
    // hours left has 48 after being taken, by default.
    countDown = so->CDAfterGet;
    if (countDown <= 0) {
        PowerLevelerController::DeleteOrder(this);
        return true;
    }
    SetCountDownAction.Raise();
    return true;
}

// The delta may be negative, and the rate has no floor at 0. Reaching 100 settles the order at
// once, provided a tuning is installed; otherwise only the new rate is stored and announced.
void PLOrder::SetComplete(float delta) {
    const PowerLevelerSo* so = PowerLevelerSo::ins;
    completeRate = Round1(static_cast<double>(completeRate) + delta);
    if (completeRate >= 100 && so) {
        completeRate = 100;
        // The deposit comes back with the price: 1000 plus a deposit of 150 pays 1150. The sum is
        // made in 64 bits and capped before narrowing, so it cannot overflow an int.
        const long long pay = static_cast<long long>(price) + so->surety;
        PropertyController::SetMoney(static_cast<int>(std::min<long long>(pay, 2'000'000'000)));
        if (auto* pc = PropertyController::Property; pc && pc->Popularity)
            pc->Popularity->SetBasicValue(so->rewardPop);
        WarningController::Info("已完成订单！获得金钱：" + std::to_string(pay) + "、人气：" +
                                std::to_string(so->rewardPop));
        // Raised before the deletion, so listeners see the full 100 while the order is still on
        // the board.
        SetCompleteAction.Raise();
        PowerLevelerController::DeleteOrder(this);
        return;
    }
    SetCompleteAction.Raise();
}

// Serves offers and taken orders alike, and both leave at 0 or below: 3 hours left minus 5 gives
// -2 and the order goes. Only a taken order costs popularity, and its deposit is not paid back
// here.
void PLOrder::SetCountDown(int hours) {
    countDown -= hours;
    if (countDown <= 0) {
        const PowerLevelerSo* so = PowerLevelerSo::ins;
        if (ifOrder && so)
            if (auto* pc = PropertyController::Property; pc && pc->Popularity)
                pc->Popularity->SetBasicValue(so->decreasePop);
        SetCountDownAction.Raise();
        PowerLevelerController::DeleteOrder(this);
        return;
    }
    SetCountDownAction.Raise();
}

void PLOrder::Play(int val) {
    const PowerLevelerSo* so = PowerLevelerSo::ins;
    BuildInGame* g = Game();
    if (!so || !g || !ifOrder) return;
    // The hours are summed before SetComplete is called, so listeners hear one change and the
    // payment can happen only once. With val = 2, draws of 10.1, 12.0 and -1.5 add 20.6.
    double sum = 0;
    for (int h = 0; h <= val; ++h) sum += so->GetCompelte(g->proficiency, proficiency);
    SetComplete(static_cast<float>(sum));
}

// FromJson requires all of these keys, so a key renamed on one side alone makes saved orders drop
// out at the next load.
engine::Json PLOrder::ToJson() const {
    return engine::Json{{"completeRate", completeRate}, {"gameID", gameID},
                        {"proficiency", proficiency},   {"price", price},
                        {"ifOrder", ifOrder},           {"countDown", countDown}};
}

// Checks the types first, then the ranges, then that the game still exists. A refusal returns null
// and puts the reason in `problem`, which Load adds to its log line.
std::unique_ptr<PLOrder> PLOrder::FromJson(const engine::Json& j, std::string& problem) {
    auto o = std::make_unique<PLOrder>();
    // The object test comes first: for anything but an object the first call is false, and the
    // short circuit keeps the contains and at calls below from running.
    auto num = [&](const char* k) { return j.is_object() && j.contains(k) && j.at(k).is_number(); };
    if (!num("completeRate") || !num("proficiency") || !num("price") || !num("countDown") ||
        !j.contains("gameID") || !j.at("gameID").is_string() || !j.contains("ifOrder") ||
        !j.at("ifOrder").is_boolean()) {
        problem = "is not a boosting order";
        return nullptr;
    }
    // Read in 64 bits and checked before narrowing: a number past 32 bits must not wrap into a
    // plausible one.
    auto whole = [&](const char* k, int lo, int hi, int& out) {
        const engine::Json& v = j.at(k);
        // A number written as 24.0 passes the test above but is refused here, because it is not
        // stored as an integer.
        const bool ok =
            v.is_number_integer() && v.get<long long>() >= lo && v.get<long long>() <= hi;
        if (!ok) {
            problem = std::string(k) + ": expected a whole number from " + std::to_string(lo) +
                      " to " + std::to_string(hi);
            return false;
        }
        out = static_cast<int>(v.get<long long>());
        return true;
    };
    constexpr int kMax = 2'000'000'000;
    // countDown starts at 1 because an order that reaches 0 is deleted and not kept; a price of 0
    // is allowed.
    if (!whole("proficiency", 1, kMax, o->proficiency) || !whole("price", 0, kMax, o->price) ||
        !whole("countDown", 1, kMax, o->countDown))
        return nullptr;
    const double rate = j.at("completeRate").get<double>();
    // Negative rates are accepted within the bound, since bad hours can push completion below 0.
    if (!std::isfinite(rate) || std::abs(rate) > 1e6) {
        problem = "completeRate: out of range";
        return nullptr;
    }
    o->completeRate = static_cast<float>(rate);
    o->gameID = j.at("gameID").get<std::string>();
    o->ifOrder = j.at("ifOrder").get<bool>();
    // Without a library every order is refused, so the game library has to be set up before the
    // orders are loaded.
    if (!GameLibraryData::ins || !GameLibraryData::ins->Find(o->gameID)) {
        problem = "names the game \"" + o->gameID + "\", which the library no longer has";
        return nullptr;
    }
    return o;
}

// ---- PowerLevelerController ----

void PowerLevelerController::Load() {
    pLOrders.clear();
    const std::string path = KvsOperation::KvsPowerLevelerFile();
    KvsOperation::InitCacheFile(file_, path);
    // A missing key is no error: the board starts empty and gets its first offers from the daily
    // tick.
    if (const engine::Json* list = file_ ? file_->Find(saveKey) : nullptr) {
        if (!list->is_array()) {
            engine::Log::Error(path + ": " + saveKey +
                               ": not a list of orders; the board starts empty");
        } else {
            for (std::size_t i = 0; i < list->size(); ++i) {
                std::string problem;
                auto o = PLOrder::FromJson((*list)[i], problem);
                if (!o) {
                    engine::Log::Error(path + ": " + saveKey + "[" + std::to_string(i) +
                                       "]: " + problem + "; the order is dropped");
                    continue;
                }
                pLOrders.push_back(std::move(o));
            }
        }
    }
    // The old subscriptions go first; otherwise a second Load would count each hour down twice.
    subs_.clear();
    subs_.push_back(TickOrder::Hourly(HourlyWork::gameBoosting).Add([this](int hours) {
        // SetCountDown may delete its order and so change pLOrders, so the loop walks a copy of
        // the pointers instead of the list itself.
        std::vector<PLOrder*> all;
        for (auto& o : pLOrders) all.push_back(o.get());
        for (PLOrder* o : all) o->SetCountDown(hours);
    }));
    subs_.push_back(TickOrder::Daily(DailyWork::gameBoosting).Add([this] { InitOrder(); }));
}

void PowerLevelerController::InitOrder() {
    const PowerLevelerSo* so = PowerLevelerSo::ins;
    const GameLibraryData* lib = GameLibraryData::ins;
    if (!so || !lib || lib->games.empty()) {
        engine::Log::Error("boosting orders: no tuning or no games; no new orders today");
        return;
    }
    const auto [lo, hi] = so->randomNewOrderRange;
    // Equal ends skip the draw: [3, 3] gives exactly 3 orders.
    const int n = hi > lo ? engine::Random::Global().Range(lo, hi) : lo;
    for (int i = 0; i < n; ++i) {
        const int at = engine::Random::Global().Range(0, static_cast<int>(lib->games.size()));
        // The index is held to the last game, so it stays inside the list whatever the draw
        // returns. Games are drawn independently, so one game can get several orders on a day.
        const BuildInGameData& g = *lib->games[std::min<std::size_t>(at, lib->games.size() - 1)];
        auto o = std::make_unique<PLOrder>();
        o->gameID = g.ID;
        // Set before the price, which is worked out from it.
        o->proficiency = so->GetNewProficiency(g.maxProficiencyNeck);
        o->price = so->GetNewPrice(o->proficiency);
        o->countDown = so->CDBeforeGet;
        pLOrders.push_back(std::move(o));
    }
    // Raised once for the whole batch, after the last order is in the list.
    OrdersChanged.Raise();
}

// Listeners hear DeleteAction while the order is still in the list. OrdersChanged is not raised
// here, so a view that has to drop the order must listen to the order itself.
void PowerLevelerController::DeleteOrder(PLOrder* order) {
    if (!ins || !order) return;
    order->DeleteAction.Raise();
    auto& list = ins->pLOrders;
    auto it = std::find_if(list.begin(), list.end(), [order](auto& o) { return o.get() == order; });
    if (it == list.end()) return;
    // The order may be deleted from inside its own callbacks: it lives until they return.
    static std::vector<std::unique_ptr<PLOrder>> parked;
    // Frees the order deleted before this one. A deleted order therefore lives until the next
    // deletion, and pointers to it must not be kept longer.
    parked.clear();
    parked.push_back(std::move(*it));
    list.erase(it);
}

bool PowerLevelerController::Save() {
    // Without a controller there is nothing to write, which counts as success.
    if (!ins) return true;
    const std::string path = KvsOperation::KvsPowerLevelerFile();
    KvsOperation::InitCacheFile(ins->file_, path);
    engine::Json list = engine::Json::array();
    // The whole list is replaced, so orders that Load dropped disappear from the file with the
    // next save.
    for (const auto& o : ins->pLOrders) list.push_back(o->ToJson());
    ins->file_->SaveJson(saveKey, std::move(list));
    return KvsOperation::Save(ins->file_, path);
}

void PowerLevelerController::OnDestroy() {
    // The tick callbacks capture this object, so they have to go before it does.
    subs_.clear();
    // Cleared only if it still points here, so that a controller created since keeps its place.
    if (ins == this) ins = nullptr;
}

}  // namespace lifesim
