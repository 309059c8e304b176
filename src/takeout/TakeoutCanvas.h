// 跑腿侠, the courier app on the phone: the registration page, the main page with one row per
// order (countdowns, restaurant, customer, price, the take button or the order's progress and
// route), and the quit panel with the completed-order count.
#pragma once

#include <memory>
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

class TakeoutOrder;

struct TakeoutIds {
    static constexpr std::string_view Canvas = "TakeoutCanvas";
    static constexpr std::string_view AppId = "takeout";
};

class TakeoutOrderRow : public engine::Component {
public:
    TakeoutOrder* order = nullptr;
    engine::Text *getTimer = nullptr, *stall = nullptr, *guest = nullptr, *deliveryTimer = nullptr,
                 *price = nullptr, *status = nullptr, *route = nullptr;
    engine::Button* takeBtn = nullptr;

    void Bind(TakeoutOrder& o);
    void Refresh();
    // The take button.
    void Take();
    void OnDestroy() override;

private:
    engine::Subscription getSub_, deliverySub_, goodsSub_, deleteSub_;
};

class TakeoutCanvas : public engine::Component {
public:
    static TakeoutCanvas* ins;
    engine::GameObject *registerPage = nullptr, *mainPage = nullptr, *quitPanel = nullptr;
    engine::GameObject* rowsHolder = nullptr;
    engine::Text *registerNote = nullptr, *summary = nullptr, *emptyNote = nullptr,
                 *quitText = nullptr;
    engine::Button *registerBtn = nullptr, *exitBtn = nullptr, *quitConfirm = nullptr;
    std::vector<TakeoutOrderRow*> rows;

    static void Open();
    void Register();
    void OpenExitRegisterPanel();
    void CancelRegister();
    void Close();
    void CloseQuitPanel();
    bool IsOpen() const;
    bool Ready() const { return ready_; }
    // The row of an order, or null.
    TakeoutOrderRow* RowOf(const TakeoutOrder* o) const;
    void RefreshSummary();

    void Awake() override;
    void OnDestroy() override;

private:
    friend void BuildTakeoutScreens(engine::Engine&);
    void ShowMain();
    void AddRow(TakeoutOrder& o);
    void DestroyRows();
    engine::Co AddRowsNextFrame();
    engine::Subscription newOrder_;
    bool ready_ = false;
};

void BuildTakeoutScreens(engine::Engine& e);
void CloseTakeoutScreens();

}  // namespace lifesim
