// The stock market: eight authored stocks moving once a game day towards hidden targets, marked
// limit-up or limit-down on large moves, and the character's holdings bought and sold in lots of
// ten. One controller for the whole game, kept across scenes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/GameServices.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "stocks/StockData.h"

namespace engine {
class ConsoleCommands;
class Engine;
class KvsFile;
}  // namespace engine

namespace lifesim {

// Halves to even, as the market's prices are kept.
double StockRound1(double v);
double StockRound3(double v);

class Stock {
public:
    struct Save {
        std::string id;
        float currentPrice = 0;
        float nextPrice = 0;
        int buyCount = 0;
        std::vector<float> historyPrice;  // oldest first, the last is currentPrice

        // trunc(buyCount × currentPrice at one decimal), in tenths so 18.3 × 10 is 183.
        int GetCurrentTotalVal() const;
    };

    const StockSo* data = nullptr;
    const StockControllerSO* so = nullptr;
    Save save;
    StockSo::Status status = StockSo::Status::normal;
    engine::Event<> BuyCountChangeEvent;
    engine::Event<> FloatEvent;

    void Float();
    void SetNextPrice();
    void SetBuyCount(int delta);
    // The status a move by `rate` gives.
    StockSo::Status StatusOf(double rate) const;
    // The day before's price, or a negative number without one.
    float PreviousPrice() const;
};

class StockController : public engine::Component, public StockNewsSource {
public:
    static StockController* ins;
    static constexpr const char* saveKey = "stock";

    const StockControllerSO* so = nullptr;
    std::vector<std::unique_ptr<Stock>> stocks;  // authored order

    static void Create(engine::Engine& e);
    // Reads "/Stock.kvs" of the current slot and builds every authored stock.
    static void LoadFromSlot();
    [[nodiscard]] static bool Save();
    static void Destroy();
    // Builds the market from saved records (the slot's or a test's): authored stocks in list
    // order, new ones at their start value; records of stocks no longer authored are dropped.
    void Build(const std::vector<Stock::Save>& saved);
    // The daily move of every stock.
    void FloatAll();
    Stock* Find(const std::string& id) const;
    // The sum of every holding's value, in 64 bits.
    long long TotalVal() const;

    // The trading rules the panel and the console share.
    // An amount typed: rounded to lots of ten (halves to even) and capped by `available`.
    static int LotAmount(long long typed, int available);
    // trunc(price at one decimal × amount), in 64 bits.
    static long long TradePrice(const Stock& s, int amount);
    // Buys `amount` shares: false (with the warning) at limit-up, without the money, or 0.
    static bool Buy(Stock& s, int amount);
    static bool Sell(Stock& s, int amount);

    // The TV's finance news.
    int StockCount() const override;
    std::string StockName(int index) const override;
    bool NextAboveCurrent(int index) const override;

    void OnDestroy() override;

private:
    engine::Subscription daily_;
};

void RegisterStocksConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
