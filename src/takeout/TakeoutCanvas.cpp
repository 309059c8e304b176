// The courier app's pages.
#include "takeout/TakeoutCanvas.h"

#include <algorithm>

#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Subsystem.h"
#include "phone/PhoneCanvas.h"
#include "takeout/TakeoutController.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"

namespace lifesim {

// Builds and runs the courier app: a registration page, the order list and a dialog for quitting,
// all on one canvas kept across scenes. BuildTakeoutScreens makes the widgets once, and Open then
// picks the page by whether the player is registered. Orders reach the list in two ways, through
// UpdateOrderEvent and through a coroutine that adds the existing ones a frame after opening. Each
// row listens to its own order and redraws itself, while the canvas's `rows` decides duplicates
// and the empty note, so every path that adds or drops a row must keep it current.
TakeoutCanvas* TakeoutCanvas::ins = nullptr;

namespace {

using ui::AddButton;
using ui::AddPanel;
using ui::AddText;

struct TakeoutSheet {
    engine::GameObject* obj = nullptr;
    SheetLayout layout;
};

// The same `close` goes to UIStopPlayer and to the header button, so both ways out do the same
// work. The sheet starts hidden, and the caller fills its layout afterwards.
template <class Fn>
TakeoutSheet TakeoutMakeSheet(engine::GameObject& canvas, const char* name, const char* title,
                              Fn close) {
    TakeoutSheet s;
    s.obj = &canvas.CreateChild(name);
    s.obj->AddComponent<engine::Panel>();
    s.layout = SheetLayout::Build(*s.obj, "takeout");
    s.obj->AddComponent<UIStopPlayer>().close = close;
    AddText(*s.layout.header, "Title", title, "title");
    auto& closeBtn = AddButton(*s.layout.header, "Close", "关闭");
    closeBtn.SetIcon("close");
    closeBtn.onClick.AddForever(close);
    s.obj->SetActive(false);
    return s;
}

// Null while no controller exists, so callers test the result before reading a price or count.
const TakeoutControllerSo* TakeoutCanvasSo() {
    return TakeoutController::ins ? TakeoutController::ins->so : nullptr;
}

}  // namespace

// ---- a row ----

void TakeoutOrderRow::Bind(TakeoutOrder& o) {
    // A borrowed pointer: it is cleared when the order is deleted or the rows are destroyed, and
    // Refresh and Take do nothing once it is null.
    order = &o;
    getSub_ = o.getOrderTimerEvent.Add([this] { Refresh(); });
    deliverySub_ = o.deliveryTimerEvent.Add([this] { Refresh(); });
    // The food collected: the row's progress text follows.
    goodsSub_ = o.GoodsGetEvent.Add([this](TakeoutOrder*) { Refresh(); });
    TakeoutOrderRow* self = this;
    // The order is going away, so the pointer is cleared first. The row leaves `rows` before the
    // summary is refreshed, because the empty note depends on that list: deleting the last order
    // must find it empty. Destroying the object comes last.
    deleteSub_ = o.deleteAction.Add([self] {
        self->order = nullptr;
        if (TakeoutCanvas::ins) {
            auto& rows = TakeoutCanvas::ins->rows;
            rows.erase(std::remove(rows.begin(), rows.end(), self), rows.end());
            TakeoutCanvas::ins->RefreshSummary();
        }
        self->gameObject().Destroy();
    });
    Refresh();
}

void TakeoutOrderRow::Refresh() {
    if (!order) return;
    const TakeoutOrder& o = *order;
    const std::string stallName = o.GetGetInfo() ? o.GetGetInfo()->fullName : "";
    const std::string guestName = o.GetDeliverInfo() ? o.GetDeliverInfo()->fullName : "";
    getTimer->SetText(std::to_string(o.GetOrderTimer) + "分");
    stall->SetText(stallName);
    guest->SetText(guestName);
    deliveryTimer->SetText(std::to_string(o.DeliveryOrderTimer) + "分");
    price->SetText(std::to_string(o.orderPrice) + "元");
    // An order on offer shows the take button; a taken one shows its progress and route instead.
    // Any status other than noget and getGood is shown as being delivered.
    const bool offered = o.status == TakeoutOrder::Status::noget;
    takeBtn->gameObject().SetActive(offered);
    status->gameObject().SetActive(!offered);
    route->gameObject().SetActive(!offered);
    if (!offered) {
        const bool fetching = o.status == TakeoutOrder::Status::getGood;
        status->SetText(fetching ? "取货中……" : "送货中……");
        // While fetching, the route names the stall and then the guest; afterwards only the guest
        // is left.
        route->SetText(fetching ? "前往 " + stallName + " → " + guestName : "前往 " + guestName);
    }
}

// A tap counts only while the order is still on offer, so a row whose order has moved on or gone
// ignores it.
void TakeoutOrderRow::Take() {
    if (!order || order->status != TakeoutOrder::Status::noget) return;
    order->Take();
    engine().PlaySound("coin");
    Refresh();
    if (TakeoutCanvas::ins) TakeoutCanvas::ins->RefreshSummary();
}

// DestroyRows also calls this by hand before destroying the object, so it must stand being run
// more than once.
void TakeoutOrderRow::OnDestroy() {
    getSub_.Reset();
    deliverySub_.Reset();
    goodsSub_.Reset();
    deleteSub_.Reset();
}

// ---- the app ----

void TakeoutCanvas::Awake() {
    // The first canvas keeps the slot, and OnDestroy clears it only for that one, so a second
    // canvas cannot unhook the first.
    if (!ins) ins = this;
}

void TakeoutCanvas::OnDestroy() {
    newOrder_.Reset();
    if (ins == this) ins = nullptr;
}

// The quit dialog does not count, as it lies over the main page. The null tests cover a canvas
// whose pages are not built yet.
bool TakeoutCanvas::IsOpen() const {
    return (registerPage && registerPage->ActiveSelf()) || (mainPage && mainPage->ActiveSelf());
}

TakeoutOrderRow* TakeoutCanvas::RowOf(const TakeoutOrder* o) const {
    for (TakeoutOrderRow* r : rows)
        if (r->order == o) return r;
    return nullptr;
}

// Drops old rows and the old subscription first, so opening twice doubles nothing. ready_ turns
// true at once on the registration page, but on the main page only after the rows are added.
void TakeoutCanvas::Open() {
    if (!ins || !TakeoutController::ins) return;
    TakeoutCanvas& c = *ins;
    c.DestroyRows();
    c.newOrder_.Reset();
    c.ready_ = false;
    if (!TakeoutController::Registered()) {
        const TakeoutControllerSo* so = TakeoutCanvasSo();
        if (so)
            c.registerNote->SetText("注册骑手需缴纳押金" + std::to_string(so->registerPrice) +
                                    "元，完成" + std::to_string(so->orderCountExitReg) +
                                    "单后可退出并退还押金。\n在城市中会随机收到外卖订单。");
        c.mainPage->SetActive(false);
        c.registerPage->SetActive(true);
        c.ready_ = true;
        return;
    }
    c.ShowMain();
}

// The page must be active before the coroutine starts, since AddRowsNextFrame gives up on a hidden
// one. Subscribing now means an order that arrives during the wait gets its row at once.
void TakeoutCanvas::ShowMain() {
    registerPage->SetActive(false);
    mainPage->SetActive(true);
    RefreshSummary();
    newOrder_ = TakeoutController::ins->UpdateOrderEvent.Add([this](TakeoutOrder* o) {
        if (o) AddRow(*o);
    });
    StartCoroutine(AddRowsNextFrame());
}

engine::Co TakeoutCanvas::AddRowsNextFrame() {
    co_await engine::NextFrame{};
    // The app may have been closed or the game ended during the frame's wait, so both are tested
    // again.
    if (!TakeoutController::ins || !mainPage->ActiveSelf()) co_return;
    // A copy, so the loop is unaffected if the controller's list changes while rows are added. The
    // RowOf test below skips orders that already got a row from the event, or from another run of
    // this coroutine after a quick reopening.
    const auto orders = TakeoutController::ins->save.orders;
    for (const auto& o : orders)
        if (!RowOf(o.get())) AddRow(*o);
    RefreshSummary();
    ready_ = true;
}

// The static serial keeps counting across openings, so row names do not repeat within a run. Every
// widget pointer must be set before Bind, which ends in a Refresh that uses them all.
void TakeoutCanvas::AddRow(TakeoutOrder& o) {
    static int serial = 0;
    auto& obj = AddPanel(*rowsHolder, "Order" + std::to_string(serial++), "row", "takeout-row");
    auto& row = obj.AddComponent<TakeoutOrderRow>();
    auto& left = AddPanel(obj, "Where", "column", "takeout-where");
    row.stall = &AddText(left, "Stall", "", "takeout-stall");
    row.guest = &AddText(left, "Guest", "", "small takeout-guest");
    row.route = &AddText(left, "Route", "", "small takeout-route");
    auto& times = AddPanel(obj, "Times", "column", "takeout-times");
    auto& g = AddPanel(times, "Get", "row", "takeout-time");
    AddText(g, "Label", "接单剩余", "small");
    row.getTimer = &AddText(g, "Value", "", "takeout-num");
    auto& d = AddPanel(times, "Delivery", "row", "takeout-time");
    AddText(d, "Label", "送达时限", "small");
    row.deliveryTimer = &AddText(d, "Value", "", "takeout-num");
    row.price = &AddText(obj, "Price", "", "takeout-price");
    row.takeBtn = &AddButton(obj, "Take", "接单", "primary");
    row.status = &AddText(obj, "Status", "", "takeout-status");
    TakeoutOrderRow* rp = &row;
    row.takeBtn->onClick.AddForever([rp] { rp->Take(); });
    row.Bind(o);
    rows.push_back(&row);
    engine().PlaySound("pop");
    RefreshSummary();
}

// Subscriptions are dropped and the order cleared before Destroy, so no order event can reach a
// row on its way out.
void TakeoutCanvas::DestroyRows() {
    for (TakeoutOrderRow* r : rows) {
        r->OnDestroy();
        r->order = nullptr;
        r->gameObject().Destroy();
    }
    rows.clear();
}

void TakeoutCanvas::RefreshSummary() {
    if (!TakeoutController::ins || !summary) return;
    const TakeoutControllerSo* so = TakeoutCanvasSo();
    summary->SetText("已完成订单 " +
                     std::to_string(TakeoutController::ins->save.completeOrderCount) +
                     " 单 · 押金 " + std::to_string(so ? so->registerPrice : 0) + " 元");
    // Counts rows, not saved orders, so callers must update `rows` before calling this.
    emptyNote->gameObject().SetActive(rows.empty());
}

// The deposit is taken only after the registration and money tests pass. ShowMain comes before
// StartUpdateOrder so that the list is already listening when the first order is raised.
void TakeoutCanvas::Register() {
    const TakeoutControllerSo* so = TakeoutCanvasSo();
    if (!so || !TakeoutController::ins || TakeoutController::Registered()) return;
    if (!PropertyController::JudgeIfHaveEnoughMoney(so->registerPrice)) return;
    PropertyController::SetMoney(-so->registerPrice);
    TakeoutController::SetSignUpStutas(SignUpStutas::yes);
    ShowMain();
    TakeoutController::StartUpdateOrder();
}

void TakeoutCanvas::OpenExitRegisterPanel() {
    const TakeoutControllerSo* so = TakeoutCanvasSo();
    if (!so || !TakeoutController::ins) return;
    const int done = TakeoutController::ins->save.completeOrderCount;
    quitText->SetText("已完成订单数\n" + std::to_string(done) + "/" +
                      std::to_string(so->orderCountExitReg));
    // With 10 orders needed, 9 done shows 9/10 and leaves the button off; the tenth turns it on.
    quitConfirm->SetInteractable(done >= so->orderCountExitReg);
    quitPanel->SetActive(true);
}

// Tests the count again rather than relying on the button's state. The deposit goes back and the
// sign-up state is cleared before Open, which therefore lands on the registration page.
void TakeoutCanvas::CancelRegister() {
    const TakeoutControllerSo* so = TakeoutCanvasSo();
    if (!so || !TakeoutController::Registered()) return;
    if (TakeoutController::ins->save.completeOrderCount < so->orderCountExitReg) return;
    PropertyController::SetMoney(so->registerPrice);
    TakeoutController::SetSignUpStutas(SignUpStutas::no);
    // The list stops listening and its rows go before the controller cancels, so nothing it does
    // to its orders reaches them.
    newOrder_.Reset();
    DestroyRows();
    TakeoutController::CancelRegister();
    CloseQuitPanel();
    Open();
}

void TakeoutCanvas::CloseQuitPanel() {
    if (quitPanel) quitPanel->SetActive(false);
}

// Can be called when already closed: the row list is then empty and the pages are simply hidden
// again. A coroutine still waiting finds the main page hidden and adds no rows.
void TakeoutCanvas::Close() {
    newOrder_.Reset();
    DestroyRows();
    CloseQuitPanel();
    if (registerPage) registerPage->SetActive(false);
    if (mainPage) mainPage->SetActive(false);
}

// Creates the canvas and its sheets, each hidden until Open or the exit button shows it. The
// buttons hold a plain pointer to the TakeoutCanvas component, which sits on the same canvas
// object as they do.
void BuildTakeoutScreens(engine::Engine& e) {
    auto& canvas = engine::CreateKeptObject(e, std::string(TakeoutIds::Canvas));
    canvas.AddComponent<engine::Canvas>();
    auto& app = canvas.AddComponent<TakeoutCanvas>();
    TakeoutCanvas* ap = &app;

    TakeoutSheet reg = TakeoutMakeSheet(canvas, "Register", "跑腿侠", [ap] { ap->Close(); });
    app.registerPage = reg.obj;
    app.registerNote = &AddText(*reg.layout.controls, "Note", "", "takeout-note");
    app.registerBtn = &AddButton(*reg.layout.buttons, "Register", "注册骑手", "primary");
    app.registerBtn->onClick.AddForever([ap] { ap->Register(); });

    TakeoutSheet main = TakeoutMakeSheet(canvas, "Main", "跑腿侠", [ap] { ap->Close(); });
    app.mainPage = main.obj;
    app.summary = &AddText(*main.layout.controls, "Summary", "", "takeout-summary");
    AddText(*main.layout.controls, "Hint",
            "在城市中会随机收到订单，接单后前往取餐点取餐，再送到顾客处。", "small takeout-hint");
    app.rowsHolder = &AddPanel(*main.layout.rows, "Orders", "column", "takeout-orders");
    // Shares the holder with the order rows but is not in `rows`, so DestroyRows leaves it in
    // place.
    app.emptyNote = &AddText(*app.rowsHolder, "Empty", "暂无订单", "small takeout-empty");
    app.exitBtn = &AddButton(*main.layout.buttons, "Exit", "退出骑手");
    app.exitBtn->onClick.AddForever([ap] { ap->OpenExitRegisterPanel(); });

    // Its close hides only this dialog, so backing out returns to the order list, while the other
    // two sheets close the whole app.
    TakeoutSheet quit =
        TakeoutMakeSheet(canvas, "Quit", "退出骑手", [ap] { ap->CloseQuitPanel(); });
    app.quitPanel = quit.obj;
    app.quitText = &AddText(*quit.layout.controls, "Count", "", "takeout-quit-count");
    AddText(*quit.layout.controls, "Note", "退出后押金将退还，已完成订单数清零。", "small");
    auto& cancel = AddButton(*quit.layout.buttons, "Cancel", "取消");
    cancel.onClick.AddForever([ap] { ap->CloseQuitPanel(); });
    app.quitConfirm = &AddButton(*quit.layout.buttons, "Confirm", "确认退出", "primary");
    app.quitConfirm->onClick.AddForever([ap] { ap->CancelRegister(); });

    PhoneCanvas::RegisterApp(std::string(TakeoutIds::AppId), "跑腿侠",
                             [] { TakeoutCanvas::Open(); });
}

void CloseTakeoutScreens() {
    if (TakeoutCanvas::ins) TakeoutCanvas::ins->Close();
}

}  // namespace lifesim
