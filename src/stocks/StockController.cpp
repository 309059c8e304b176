// The market at run time and its save file.
#include "stocks/StockController.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/MyMath.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "engine/Engine.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Subsystem.h"
#include "save/KvsOperation.h"
#include "ui/WarningController.h"

namespace lifesim {

// Runs the stock market of the current game. Loading reads the slot's records and Build merges
// them with the catalogue into Stock objects; each daily tick then moves every price, and trades
// change shares and money together. Saving writes the same records back. One controller and one
// cached file are shared by these steps, and Create must come before LoadFromSlot, which does
// nothing without a controller. Money sums are done in whole tenths of a price.
StockController* StockController::ins = nullptr;

namespace {

// Shared by loading and saving, and dropped in Destroy along with the stocks.
std::unique_ptr<engine::KvsFile> g_stockFile;

// Tenths of a price, so sums and products of prices are exact.
long long StockTenths(float price) {
    // A float 12.3 is really 12.3000002; rounding gives 123 tenths, where plain truncation could
    // lose one on other prices.
    return std::llround(StockRound1(price) * 10.0);
}

// Leaves out untouched when the key is missing, not a number or not finite.
bool StockFloatField(const engine::Json& j, const char* key, float& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return false;
    const double v = it->get<double>();
    if (!std::isfinite(v)) return false;
    out = static_cast<float>(v);
    return true;
}

// One saved stock, or a problem.
bool StockSaveFrom(const engine::Json& j, Stock::Save& s, std::string& problem) {
    // The comma sets the problem text and then returns false, and the other checks below do the
    // same. On failure s may be half filled, so the caller must discard it.
    if (!j.is_object()) return problem = "is not a stock record", false;
    auto id = j.find("id");
    if (id == j.end() || !id->is_string()) return problem = "id is not a text", false;
    s.id = id->get<std::string>();
    if (!StockFloatField(j, "currentPrice", s.currentPrice) || !(s.currentPrice > 0))
        return problem = "currentPrice is not a price above 0", false;
    // Zero is accepted here: Build takes it as no target yet and draws one.
    if (!StockFloatField(j, "nextPrice", s.nextPrice) || s.nextPrice < 0)
        return problem = "nextPrice is not a price", false;
    auto bc = j.find("buyCount");
    // The range is checked in 64 bits before narrowing, so a huge count is refused and not
    // wrapped.
    if (bc == j.end() || !bc->is_number_integer() || bc->get<long long>() < 0 ||
        bc->get<long long>() > INT_MAX)
        return problem = "buyCount is not a count of shares", false;
    s.buyCount = static_cast<int>(bc->get<long long>());
    auto h = j.find("historyPrice");
    if (h == j.end() || !h->is_array()) return problem = "historyPrice is not a list", false;
    for (const auto& v : *h) {
        if (!v.is_number() || !std::isfinite(v.get<double>()) || !(v.get<double>() > 0))
            return problem = "historyPrice holds something that is not a price", false;
        s.historyPrice.push_back(v.get<float>());
    }
    return true;
}

engine::Json StockSaveJson(const Stock::Save& s) {
    return engine::Json{{"id", s.id},
                        {"currentPrice", s.currentPrice},
                        {"nextPrice", s.nextPrice},
                        {"buyCount", s.buyCount},
                        {"historyPrice", s.historyPrice}};
}

// The saved records; a damaged one is noted and that stock starts anew.
std::vector<Stock::Save> StockRead(const engine::KvsFile& file) {
    std::vector<Stock::Save> out;
    const engine::Json* j = file.Find(StockController::saveKey);
    // A slot without this key is not damage: the empty list makes Build start every stock at its
    // first price.
    if (!j) return out;
    if (!j->is_array()) {
        file.NoteDamage(StockController::saveKey,
                        "is not a list of stocks; the market starts anew");
        return out;
    }
    for (std::size_t i = 0; i < j->size(); ++i) {
        // A fresh record for each entry, so nothing from a damaged one leaks into the next.
        Stock::Save s;
        std::string problem;
        if (!StockSaveFrom((*j)[i], s, problem)) {
            file.NoteDamage(std::string(StockController::saveKey) + "[" + std::to_string(i) + "]",
                            problem + "; that stock starts at its first price");
            continue;
        }
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace

// In the default rounding mode, ties go to the even tenth: 0.25 becomes 0.2 and 0.75 becomes 0.8.
double StockRound1(double v) {
    return std::nearbyint(v * 10.0) / 10.0;
}

double StockRound3(double v) {
    return std::nearbyint(v * 1000.0) / 1000.0;
}

// ---- a stock ----

int Stock::Save::GetCurrentTotalVal() const {
    // Widened before multiplying so that a large holding cannot overflow. Fractions are dropped:
    // 25 shares at 12.3 are 25 * 123 / 10 = 307.
    return ClampToInt(static_cast<long long>(buyCount) * StockTenths(currentPrice) / 10);
}

// The last history entry is the current price, so the previous one sits just before it; -1 means
// there is none.
float Stock::PreviousPrice() const {
    const auto& h = save.historyPrice;
    return h.size() >= 2 ? h[h.size() - 2] : -1.0f;
}

StockSo::Status Stock::StatusOf(double rate) const {
    const double change = rate - 1.0;
    // Compared at three decimals, so a rate of 1.1 marks limit-up despite float error.
    const double limit = so->limitForSmallFloating;
    // With a limit of 0.1, a rate of 0.9 gives a change of about -0.09999999999999998, just short
    // of the limit; the small slack still marks it limit-down.
    if (change >= limit - 1e-6) return StockSo::Status::limitUP;
    if (change <= -limit + 1e-6) return StockSo::Status::limitDown;
    return StockSo::Status::normal;
}

// Draws the target that the daily moves lean towards. A price of 20.0 and a draw of 0.15 give
// 23.0. A target equal to the price is drawn again, because Float takes its direction from
// comparing the two.
void Stock::SetNextPrice() {
    const double c = StockRound1(save.currentPrice);
    for (int tries = 0; tries < 1000; ++tries) {
        double n = c * (1.0 + engine::Random::Global().Range(so->nextValFloatingArea.x,
                                                             so->nextValFloatingArea.y));
        if (n >= so->stockMaxPrice)
            n = so->stockMaxPrice;
        else if (n <= so->stockMinPrice)
            n = so->stockMinPrice;
        n = StockRound1(n);
        if (n != c) {
            save.nextPrice = static_cast<float>(n);
            return;
        }
    }
    // Only a degenerate range lands here: step one tenth off the price, inside the limits.
    const double step = c + 0.1 <= so->stockMaxPrice ? c + 0.1 : c - 0.1;
    save.nextPrice = static_cast<float>(StockRound1(step));
}

void Stock::Float() {
    const double c = save.currentPrice;
    const double n = save.nextPrice;
    const StockRange& small = so->smallValFloatingArea;
    // The mean leans towards the target. With bounds of -0.1 and 0.1 and a factor of 0.5, a target
    // above the price gives a mean of 0.05.
    const double mean = (n > c ? small.y : small.x) * so->GaussianMeanFactor;
    double rate = StockRound3(
        MyMath::NextGaussian(static_cast<float>(mean), so->GaussianVariance, small.x, small.y) +
        1.0);
    double p = c * rate;
    if (p >= so->stockMaxPrice) {
        p = so->stockMaxPrice;
        // The rate is taken again from the capped price, so the status reflects the real move: 98
        // times 1.1 capped at 100 is a rate of 1.02, not limit-up.
        rate = StockRound3(p / c);
    } else if (p <= so->stockMinPrice) {
        p = so->stockMinPrice;
        rate = StockRound3(p / c);
    }
    const double price = StockRound1(p);
    save.currentPrice = static_cast<float>(price);
    status = StatusOf(rate);
    // Once the price reaches or passes the target a new one is drawn. This has to follow the price
    // update, since SetNextPrice starts from the current price.
    if ((c > n && price <= n) || (c < n && price >= n)) SetNextPrice();
    auto& h = save.historyPrice;
    const std::size_t keep = static_cast<std::size_t>(std::max(1, so->historyPriceListLength));
    // Leaves room for the entry about to be added: with 30 kept and 30 present, the oldest one
    // goes.
    if (h.size() >= keep) h.erase(h.begin(), h.begin() + static_cast<long>(h.size() - keep + 1));
    h.push_back(save.currentPrice);
    // Raised last, so listeners see the new price, status and history together.
    FloatEvent.Raise();
}

// Takes a change, not a new total; the result stays between 0 and the int maximum.
void Stock::SetBuyCount(int delta) {
    save.buyCount = std::max(0, ClampToInt(static_cast<long long>(save.buyCount) + delta));
    BuyCountChangeEvent.Raise();
}

// ---- the controller ----

void StockController::Create(engine::Engine& e) {
    if (ins) return;  // a second controller does nothing
    auto& obj = engine::CreateKeptObject(e, "StockController");
    ins = &obj.AddComponent<StockController>();
}

void StockController::Build(const std::vector<Stock::Save>& saved) {
    // Destroys the earlier Stock objects, so pointers to them held elsewhere end here.
    stocks.clear();
    if (!so) return;
    for (const StockSo& data : so->stocks) {
        auto s = std::make_unique<Stock>();
        // Points into the catalogue's own list, which must therefore stay put while the stocks
        // exist.
        s->data = &data;
        s->so = so;
        // The catalogue decides which stocks exist and in what order. If an id was saved twice,
        // the first record wins.
        auto it = std::find_if(saved.begin(), saved.end(),
                               [&](const Stock::Save& r) { return r.id == data.id; });
        if (it != saved.end()) {
            s->save = *it;
            auto& h = s->save.historyPrice;
            const std::size_t keep = static_cast<std::size_t>(so->historyPriceListLength);
            if (h.size() > keep) h.erase(h.begin(), h.begin() + static_cast<long>(h.size() - keep));
            // PreviousPrice relies on the current price being the last entry, so a history that
            // ends differently gets it added.
            if (h.empty() || h.back() != s->save.currentPrice) h.push_back(s->save.currentPrice);
            if (s->save.buyCount > so->tradeMaxVolume) s->save.buyCount = so->tradeMaxVolume;
            // The status is not saved but worked out from the last two prices: 11.0 after 10.0 is
            // a rate of 1.1.
            const float before = s->PreviousPrice();
            s->status = before > 0 ? s->StatusOf(StockRound3(s->save.currentPrice / before))
                                   : StockSo::Status::normal;
            if (s->save.nextPrice <= 0) s->SetNextPrice();
        } else {
            s->save.id = data.id;
            s->save.currentPrice = data.startVal;
            s->save.historyPrice.push_back(data.startVal);
            s->SetNextPrice();
        }
        stocks.push_back(std::move(s));
    }
    for (const auto& r : saved)
        if (!so->Find(r.id))
            engine::Log::Error("/Stock.kvs: stock: \"" + r.id + "\" is no longer traded; its " +
                               std::to_string(r.buyCount) + " shares are dropped");
}

void StockController::LoadFromSlot() {
    if (!ins) return;
    ins->so = StockControllerSO::ins;
    // The callback reads the records only for the damage notes this makes; its result is dropped,
    // and the real read follows below.
    KvsOperation::InitCacheFile(g_stockFile, KvsOperation::KvsStockFile(),
                                [](const engine::KvsFile& f) { (void)StockRead(f); });
    ins->Build(g_stockFile ? StockRead(*g_stockFile) : std::vector<Stock::Save>{});
    // The handler goes through ins and checks it, so a tick after the controller is gone does
    // nothing.
    ins->daily_ = TickOrder::Daily(DailyWork::stocks).Add([] {
        if (ins) ins->FloatAll();
    });
}

bool StockController::Save() {
    // Without a controller there is nothing to write, which counts as success.
    if (!ins) return true;
    const std::string path = KvsOperation::KvsStockFile();
    KvsOperation::InitCacheFile(g_stockFile, path);
    engine::Json list = engine::Json::array();
    for (const auto& s : ins->stocks) list.push_back(StockSaveJson(s->save));
    g_stockFile->SaveJson(saveKey, std::move(list));
    return KvsOperation::Save(g_stockFile, path);
}

void StockController::Destroy() {
    if (ins) {
        // The daily subscription goes before the stocks it would move.
        ins->daily_.Reset();
        ins->stocks.clear();
    }
    ins = nullptr;
    g_stockFile.reset();
}

void StockController::OnDestroy() {
    daily_.Reset();
    if (ins == this) ins = nullptr;
}

void StockController::FloatAll() {
    for (auto& s : stocks) s->Float();
}

Stock* StockController::Find(const std::string& id) const {
    for (const auto& s : stocks)
        if (s->save.id == id) return s.get();
    return nullptr;
}

long long StockController::TotalVal() const {
    // Each holding is capped to an int, but their sum may exceed one.
    long long total = 0;
    for (const auto& s : stocks) total += s->save.GetCurrentTotalVal();
    return total;
}

int StockController::LotAmount(long long typed, int available) {
    if (typed <= 0 || available <= 0) return 0;
    long long a = typed;
    // Rounds to the nearest lot, ties to the even one: 26 gives 30, 25 gives 20 and 4 gives 0. The
    // cap comes afterwards, so 60 with 57 available gives 57, an odd lot.
    if (a % 10 != 0) a = 10 * static_cast<long long>(std::nearbyint(static_cast<double>(a) / 10.0));
    return static_cast<int>(std::min<long long>(available, a));
}

long long StockController::TradePrice(const Stock& s, int amount) {
    // Multiplies before dividing, so only the final fraction is lost: 7 shares at 12.3 cost 861 /
    // 10 = 86.
    return StockTenths(s.save.currentPrice) * amount / 10;
}

bool StockController::Buy(Stock& s, int amount) {
    if (s.status == StockSo::Status::limitUP) {
        WarningController::Warn(s.so->limitUpCantBuyStr);
        return false;
    }
    // The amount is cut to the room left before the price is computed, so only shares actually
    // received are charged.
    amount = std::min(amount, s.so->tradeMaxVolume - s.save.buyCount);
    if (amount <= 0) return false;
    const long long price = TradePrice(s, amount);
    if (!PropertyController::JudgeIfHaveEnoughMoney(ClampToInt(price))) return false;
    // Reached only after the money check, so a refusal changes nothing. The share event fires
    // here, before the money is taken.
    s.SetBuyCount(amount);
    PropertyController::SetMoney(ClampToInt(-price));
    return true;
}

bool StockController::Sell(Stock& s, int amount) {
    if (s.status == StockSo::Status::limitDown) {
        WarningController::Warn(s.so->limitFallCantSellStr);
        return false;
    }
    // Cutting to the holding first means only shares that exist are paid for.
    amount = std::min(amount, s.save.buyCount);
    if (amount <= 0) return false;
    const long long price = TradePrice(s, amount);
    s.SetBuyCount(-amount);
    PropertyController::SetMoney(ClampToInt(price));
    return true;
}

int StockController::StockCount() const {
    return static_cast<int>(stocks.size());
}

std::string StockController::StockName(int index) const {
    if (index < 0 || index >= StockCount()) return {};
    return stocks[static_cast<std::size_t>(index)]->data->sname;
}

// Tells which way the daily moves currently lean, as Float compares the same two values; false for
// a bad index.
bool StockController::NextAboveCurrent(int index) const {
    if (index < 0 || index >= StockCount()) return false;
    const auto& s = stocks[static_cast<std::size_t>(index)]->save;
    return s.nextPrice > s.currentPrice;
}

}  // namespace lifesim
