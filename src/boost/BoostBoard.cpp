// The boosting board's rows and their two areas.
#include "boost/BoostBoard.h"

#include <cstdio>

#include "behaviours/Computer.h"
#include "boost/PowerLeveler.h"
#include "engine/Engine.h"
#include "games/BuildInGameController.h"
#include "games/GamePanels.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/ObjRef.h"
#include "ui/WidgetBuild.h"

namespace lifesim {

// Shows the boosting orders as rows on one board under the computer screen. EnsureBoostBoard
// builds it, and has to run before Open, which does nothing without a board. Open rebuilds the
// rows from the controller's orders and listens for list changes; disabling the board drops both.
// Each row repaints itself on its order's events, and its buttons take the order or open the
// game's play action. Whatever moves or removes an order ends in Rebuild, so row pointers are
// short-lived.
BoostBoard* BoostBoard::ins = nullptr;

namespace {

// Tells whether the board's object still exists. BoostBoard does not clear `ins` when destroyed,
// so the static entry points test this before they use it.
ObjRef g_boardRef;

std::string OneDecimal(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// One shared flag is enough: needs of 6 match a machine with flags 2, but not one with flags 1.
// Without a computer the flags are 0 and nothing runs.
bool RunsHere(const PLOrder& o) {
    const BuildInGame* g = o.Game();
    const int flags = Computer::ins ? ComputerFlags(Computer::ins->Type) : 0;
    return g && g->GetData() && (g->GetData()->needComputer & flags) != 0;
}

}  // namespace

// ---- PLOrderRow ----

void PLOrderRow::Bind(PLOrder& o) {
    // Meant to be called once per row, after its widgets are set: subscriptions are added, not
    // replaced, and Refresh writes to the widgets unchecked.
    order = &o;
    subs_.push_back(o.SetCompleteAction.Add([this] { Refresh(); }));
    subs_.push_back(o.SetCountDownAction.Add([this] { Refresh(); }));
    // The pointer is cleared first, so that Refresh and the button handlers do nothing if this row
    // is still reached after its order is gone.
    subs_.push_back(o.DeleteAction.Add([this] {
        order = nullptr;
        if (BoostBoard::ins) BoostBoard::ins->Rebuild();
    }));
    Refresh();
}

void PLOrderRow::Refresh() {
    const PowerLevelerSo* so = PowerLevelerSo::ins;
    if (!order || !so) return;
    const BuildInGame* g = order->Game();
    gameText->SetText(g && g->GetData() ? g->GetData()->gName : order->gameID);
    priceText->SetText("¥" + std::to_string(order->price));
    // The ability rating compares the player's proficiency in the game with the order's; an
    // unresolved game counts as 0.
    const auto* a = so->Ability(g ? g->proficiency : 0, order->proficiency);
    proficiencyText->SetText(std::to_string(order->proficiency) + "/" +
                             (a ? "<color=#" + a->color + ">" + a->str + "</color>" : ""));
    countDownText->SetText(std::to_string(order->countDown) + "时");
    // The countdown has a different full length before and after taking. With a full length of 48
    // and 12 left, the bar stands at 0.25; a length of 0 leaves it empty.
    const int full = order->ifOrder ? so->CDAfterGet : so->CDBeforeGet;
    countDownBar->SetValue(full > 0 ? static_cast<float>(order->countDown) / full : 0.0f, false);
    completeText->SetText(OneDecimal(order->completeRate) + "%");
    // The rate is a percentage while the bar runs from 0 to 1, so 45 becomes 0.45.
    completeBar->SetValue(order->completeRate / 100.0f, false);
    takeBtn->gameObject().SetActive(!order->ifOrder);
    playBtn->gameObject().SetActive(order->ifOrder);
    const bool here = RunsHere(*order);
    takeBtn->SetInteractable(here);
    playBtn->SetInteractable(here);
    if (auto* p = gameObject().GetComponent<engine::Panel>())
        p->SetColor("#" +
                    (order->ifOrder ? so->prefabMainColor_getOrder : so->prefabMainColor_normal));
}

void PLOrderRow::GetOrder() {
    // Checked again because the machine's type may differ from the one seen at the last Refresh.
    if (!order || !RunsHere(*order)) return;
    // A taken order belongs in the other area, hence the rebuild. It destroys this row, so nothing
    // may follow it here.
    if (order->GetOrder() && BoostBoard::ins) BoostBoard::ins->Rebuild();
}

void PLOrderRow::Play() {
    if (!order || !order->ifOrder || !RunsHere(*order)) return;
    BuildInGame* g = order->Game();
    const BuildInGameController* c = BuildInGameController::ins;
    if (!g || !c) return;
    // The order may expire or the row go before the action is confirmed.
    PLOrder* o = order;
    GameInfoPanel::Open(
        *g, c->playGameData,
        [o](BuildInGame&, int i) {
            // The captured order is only compared by address until it is found among the live
            // ones. Returning straight from Play also ends the loop, so changes Play makes to the
            // list cannot upset it.
            if (!PowerLevelerController::ins) return;
            for (auto& p : PowerLevelerController::ins->pLOrders)
                if (p.get() == o) return o->Play(i);
        },
        false);
    if (GameInfoPanel::ins) GameInfoPanel::ins->OpenBehavior();
}

// Orders can outlive their rows, and the handlers hold `this`.
void PLOrderRow::OnDestroy() {
    subs_.clear();
}

// ---- BoostBoard ----

void BoostBoard::Open() {
    if (!g_boardRef) ins = nullptr;
    if (!ins) return;
    ins->gameObject().SetActive(true);
    ins->Rebuild();
    // Subscribed only while open; changes made in the meantime are picked up by the rebuild above
    // at the next opening.
    if (PowerLevelerController::ins)
        ins->changed_ = PowerLevelerController::ins->OrdersChanged.Add([] {
            if (BoostBoard::ins) BoostBoard::ins->Rebuild();
        });
}

bool BoostBoard::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

void BoostBoard::Close() {
    gameObject().SetActive(false);
}

void BoostBoard::OnDisable() {
    changed_.Reset();
    Clear();
    // Disabling the computer screen also ends up here. Switching the board itself off keeps it
    // from reappearing when the screen is shown again.
    gameObject().SetActive(false);
}

// The pointers hold only until the next Rebuild or Clear.
std::vector<PLOrderRow*> BoostBoard::Rows() const {
    return rows_;
}

void BoostBoard::Clear() {
    static int gone = 0;
    for (PLOrderRow* r : rows_) {
        r->order = nullptr;
        // A unique name keeps an old row that lingers from being found as "Order0" once the new
        // rows reuse those names.
        r->gameObject().SetName("_gone" + std::to_string(gone++));
        r->gameObject().Destroy();
    }
    rows_.clear();
}

void BoostBoard::Rebuild() {
    Clear();
    const auto* c = PowerLevelerController::ins;
    emptyText->gameObject().SetActive(!c || c->pLOrders.empty());
    if (!c) return;
    // One count runs across both areas, so a row's number is its order's place in the controller's
    // list.
    int i = 0;
    for (const auto& o : c->pLOrders) {
        engine::GameObject& area = o->ifOrder ? *acceptedArea : *offeredArea;
        auto& obj = ui::AddPanel(area, "Order" + std::to_string(i++), "row", "card boost-row");
        auto& row = obj.AddComponent<PLOrderRow>();
        row.gameText = &ui::AddText(obj, "Game", "");
        row.priceText = &ui::AddText(obj, "Price", "");
        row.proficiencyText = &ui::AddText(obj, "Proficiency", "", "small");
        auto& cd = ui::AddPanel(obj, "CountDown", "column");
        row.countDownText = &ui::AddText(cd, "Text", "", "small");
        row.countDownBar = &cd.CreateChild("Bar").AddComponent<engine::Slider>();
        row.countDownBar->SetRange(0, 1, false);
        row.countDownBar->SetInteractable(false);
        row.countDownBar->SetStyleClass("gauge");
        auto& done = ui::AddPanel(obj, "Complete", "column");
        row.completeText = &ui::AddText(done, "Text", "", "small");
        row.completeBar = &done.CreateChild("Bar").AddComponent<engine::Slider>();
        row.completeBar->SetRange(0, 1, false);
        row.completeBar->SetInteractable(false);
        row.completeBar->SetStyleClass("gauge");
        PLOrderRow* rp = &row;
        row.takeBtn = &ui::AddButton(obj, "Take", "接单");
        row.takeBtn->onClick.AddForever([rp] { rp->GetOrder(); });
        row.playBtn = &ui::AddButton(obj, "Play", "代练");
        row.playBtn->onClick.AddForever([rp] { rp->Play(); });
        // Comes last, since its Refresh needs every widget above.
        row.Bind(*o);
        rows_.push_back(&row);
    }
}

BoostBoard& BoostBoard::Create(engine::GameObject& parent) {
    auto& root = ui::AddPanel(parent, "Boost", "column", "card boost-board");
    root.AddComponent<UIStopPlayer>();
    auto& b = root.AddComponent<BoostBoard>();
    ins = &b;
    BoostBoard* self = &b;
    root.GetComponent<UIStopPlayer>()->close = [self] { self->Close(); };
    auto& header = ui::AddPanel(root, "Header", "row");
    ui::AddText(header, "Title", "练级帮", "title");
    ui::AddButton(header, "Back", "返回").onClick.AddForever([self] { self->Close(); });
    auto& scroll = root.CreateChild("List");
    scroll.AddComponent<engine::ScrollList>().SetLayout("column");
    ui::AddText(scroll, "AcceptedTitle", "已接订单", "small");
    b.acceptedArea = &ui::AddPanel(scroll, "Accepted", "column");
    ui::AddText(scroll, "OfferedTitle", "可接订单", "small");
    b.offeredArea = &ui::AddPanel(scroll, "Offered", "column");
    b.emptyText = &ui::AddText(scroll, "Empty", "现在还没有新的代练订单。", "small");
    root.SetActive(false);
    return b;
}

void EnsureBoostBoard(engine::Engine& engine) {
    if (!g_boardRef) BoostBoard::ins = nullptr;
    if (BoostBoard::ins) return;
    // As a child of the computer screen the board goes away with it; the check above then lets a
    // new one be built.
    g_boardRef = &BoostBoard::Create(Computer::Ensure(engine).gameObject()).gameObject();
}

void CloseBoostBoard() {
    if (!g_boardRef) BoostBoard::ins = nullptr;
    if (BoostBoard::ins) BoostBoard::ins->Close();
}

}  // namespace lifesim
