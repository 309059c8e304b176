// The stock market's descriptor: its record, the controller kept across scenes, the screens
// (terminal, computer window, phone app), the TV's finance news and the console.
#include "stocks/StocksSubsystem.h"

#include "behaviours/Computer.h"
#include "core/GameServices.h"
#include "engine/Scenes.h"
#include "stocks/StockCanvas.h"
#include "stocks/StockController.h"
#include "stocks/StockData.h"
#include "stocks/StockTerminal.h"

namespace lifesim {

namespace {

// The TV asks through this while a market runs.
class StockNewsOfMarket : public StockNewsSource {
public:
    // `ins` is looked up on every call, because this object exists even when no market does. The
    // count is then 0, which leaves the caller no index to ask about.
    int StockCount() const override {
        return StockController::ins ? StockController::ins->StockCount() : 0;
    }
    std::string StockName(int index) const override {
        return StockController::ins ? StockController::ins->StockName(index) : std::string();
    }
    // Without a market the && stops early, and the answer is false.
    bool NextAboveCurrent(int index) const override {
        return StockController::ins && StockController::ins->NextAboveCurrent(index);
    }
};

// Has static lifetime because GameServices is handed its address.
StockNewsOfMarket g_stockNews;

}  // namespace

void StockTerminal::OnTip() {
    StockCanvas::Open();
}

// Built on the first call and shared afterwards. The fields are designated initialisers, so they
// must stay in the order Subsystem declares them.
const engine::Subsystem& StocksSubsystem() {
    static const engine::Subsystem kStocks{
        .name = "stocks",
        .catalogues = {&StockCatalogue()},
        .components =
            [](engine::ComponentRegistry& registry) {
                registry.Register("StockTerminal",
                                  [](engine::GameObject& obj, engine::JsonReader& r) {
                                      // The tip's text and icon can be set per scene object; the
                                      // component's own values are the starting point.
                                      auto& t = obj.AddComponent<StockTerminal>();
                                      r.Opt("tipText", t.tipText);
                                      r.Opt("tipIcon", t.tipIcon);
                                  });
            },
        .commands = RegisterStocksConsole,
        .boot =
            [](engine::Engine& e) {
                BuildStockScreens(e);
                // The computer window and the bank's terminal both go through StockCanvas::Open,
                // so they lead to the same screens.
                Computer::RegisterWindow(std::string(StockIds::Window),
                                         [] { StockCanvas::Open(); });
            },
        .controllers =
            {
                {.name = "StockController",
                 .create = [](engine::Engine& e) -> engine::GameObject* {
                     StockController::Create(e);
                     // Create returns nothing, so the object is fetched through `ins`, which may
                     // be null.
                     return StockController::ins ? &StockController::ins->gameObject() : nullptr;
                 },
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     // Fills the controller that the create step made, so there is no new object
                     // to return.
                     StockController::LoadFromSlot();
                     return nullptr;
                 },
                 .save = StockController::Save,
                 .reset = StockController::Destroy},
            },
        .provide = [] { GameServices::Current().stockMarket = &g_stockNews; },
        .endGame = CloseStockScreens,
        .reset =
            [] {
                // A reset can come when no canvas exists. An existing one is told to forget and
                // close, not destroyed.
                if (StockCanvas::ins) {
                    StockCanvas::ins->Forget();
                    StockCanvas::ins->Close();
                }
            },
    };
    return kStocks;
}

}  // namespace lifesim
