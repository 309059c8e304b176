// 梧桐证券, the trading screens: the market list with one row per stock (price, the day's change
// in its colour, the limit badge, room left, shares held, their value), the closed-day panel at
// weekends, the trading panel with lot steps, and the price chart of a stock's recent days. The
// same screens open at the bank's terminal, on a computer and on the phone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"

namespace engine {
class Engine;
}

namespace lifesim {

class Stock;

struct StockIds {
    static constexpr std::string_view Canvas = "StockCanvas";
    static constexpr std::string_view AppId = "stocks";
    static constexpr std::string_view Window = "stocks";
};

class StockRow : public engine::Component {
public:
    Stock* stock = nullptr;
    engine::Button* pick = nullptr;
    engine::Text *price = nullptr, *change = nullptr, *badge = nullptr, *room = nullptr,
                 *held = nullptr, *value = nullptr;

    void Bind(Stock& s);
    void Refresh();
    void OnDestroy() override;

private:
    engine::Subscription buySub_, floatSub_;
};

class StockCanvasTradePanel : public engine::Component {
public:
    enum class Mode { buy, sell };
    engine::GameObject* panel = nullptr;
    engine::Text *title = nullptr, *available = nullptr, *amountLabel = nullptr,
                 *amountText = nullptr, *priceText = nullptr;
    engine::InputField* input = nullptr;
    engine::Button* confirm = nullptr;
    Stock* stock = nullptr;
    Mode mode = Mode::buy;
    int availableCount = 0;
    int amount = 0;
    long long price = 0;

    bool OpenBuy(Stock& s);
    bool OpenSell(Stock& s);
    // The typed text: a whole number of shares, rounded to lots and capped; bad text is refused.
    void Input(const std::string& text);
    // A lot step button: the amount moves by `delta` shares, within 0 and what is available.
    void Step(int delta);
    void ConfirmBuy();
    void ConfirmSell();
    void Close();
    bool IsOpen() const;

private:
    void Show(Mode m, const std::string& titleText, int avail, const char* label);
    void SetAmount(int a);
};

class StockGraphPanel : public engine::Component {
public:
    engine::GameObject* panel = nullptr;
    engine::Text* title = nullptr;
    engine::Chart* chart = nullptr;
    Stock* stock = nullptr;
    // The points are filled this long after opening (real time).
    static constexpr float kFillDelay = 0.3f;

    void Open(Stock& s);
    void Close();
    bool IsOpen() const;
    // The series "main": the newest price at x = 0, each older day at the next x.
    static void Fill(engine::Chart& chart, const Stock& s);

private:
    engine::Co FillLater();
};

class StockCanvas : public engine::Component {
public:
    static StockCanvas* ins;
    engine::GameObject *market = nullptr, *closed = nullptr, *rowsHolder = nullptr;
    engine::Text *total = nullptr, *chosenText = nullptr;
    engine::Button *chartBtn = nullptr, *buyBtn = nullptr, *sellBtn = nullptr;
    StockCanvasTradePanel* trade = nullptr;
    StockGraphPanel* graph = nullptr;
    std::vector<StockRow*> rows;
    Stock* chosen = nullptr;

    static void Open();
    void Close();
    bool IsOpen() const;
    bool Ready() const { return ready_; }
    void Choose(Stock* s);
    void JudgeBtns();
    void CalculateTotalVal();
    void OpenStockGraphPanel();
    void OpenBuy();
    void OpenSell();
    StockRow* RowOf(const Stock* s) const;
    // Rows were built for another game's market: they go.
    void Forget();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Co BuildRowsNextFrame();
    void Unsubscribe();
    std::vector<engine::Subscription> totalSubs_;
    bool ready_ = false;
};

void BuildStockScreens(engine::Engine& e);
void CloseStockScreens();

}  // namespace lifesim
