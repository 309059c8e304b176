// The street stall's panel, its rows, its guests and their haggling.
#include "stall/GroundStall.h"

#include <algorithm>
#include <charconv>

#include "behaviours/BehaviourDialog.h"
#include "core/GameTime.h"
#include "core/MyMath.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Subsystem.h"
#include "engine/Tween.h"
#include "save/KvsOperation.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"
#include "weather/WeatherController.h"

namespace lifesim {

// Runs the player's street stall: goods are bought wholesale, put on the shelf at a typed price,
// and sold to guests who arrive on a timer. Opening the panel builds the rows once from the data
// and the save file, loads the popularity Hot, and starts the guest timer. Update then drives
// arrivals, departures, drift and the forced close. A guest buys, walks off or haggles; a haggle
// pauses arrivals until the dialogue's operations or Update settle it. Stock and Hot live in
// memory during play and reach the file through Write, on leaving, pausing or quitting.
GroundStallCanvas* GroundStallCanvas::ins = nullptr;

namespace {

using ui::AddButton;
using ui::AddPanel;
using ui::AddText;

// Both ends included.
int StallUniform(int a, int b) {
    // Range leaves out its upper end for whole numbers, hence b + 1: StallUniform(3, 7) can give
    // 7.
    return engine::Random::Global().Range(a, b + 1);
}

// A typed whole number; false for anything else (blank, "1.5", "12a", past the int range).
bool StallParseTyped(const std::string& text, int& out) {
    // Spaces around the number are forgiven, so " 12 " reads as 12. A minus sign also parses, so
    // callers must check the range themselves.
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Parsing must succeed and also reach the end of the text: "12a" stops at the a and is
    // refused, though out already holds 12. Callers must not use out after false.
    return ec == std::errc() && end == s.data() + s.size();
}

// Takes a pointer to member, so the controller is looked up at each call and a missing one gives
// null instead of a crash.
lifesim::Property* StallProp(lifesim::Property* PropertyController::*field) {
    auto* pc = PropertyController::Property;
    return pc ? pc->*field : nullptr;
}

const GroundStallData* StallData() {
    return GroundStallData::ins;
}

}  // namespace

// Builds the table once and shares it between haggles. The operations look the guest up when they
// run instead of capturing one, so a table that outlives a guest never holds a dangling pointer,
// and without a haggling guest they do nothing.
engine::DialogueOperations& StallDialogueOperations() {
    static engine::DialogueOperations ops = [] {
        engine::DialogueOperations o;
        auto guest = []() -> GroundStallGuest* {
            return GroundStallCanvas::ins ? GroundStallCanvas::ins->Haggling() : nullptr;
        };
        o.Add("stall.showFlowContent", [guest](const engine::Json&) {
            if (GroundStallGuest* g = guest()) g->ShowFlowContent();
        });
        o.Add("stall.agree", [guest](const engine::Json&) {
            if (GroundStallGuest* g = guest()) g->AgreeFlow();
        });
        o.Add("stall.disagree", [guest](const engine::Json&) {
            if (GroundStallGuest* g = guest()) g->DisagreeFlow();
        });
        return o;
    }();
    return ops;
}

// ---- rows ----

bool GroundStallStuff::Buy() {
    // Multiplied in long long because price times batch size can pass the int range. A price of 30
    // with a batch of 10 costs 300 and adds 10 to Count. The new count stays in memory until
    // Write.
    const long long cost = static_cast<long long>(ThisStuff.Price) * ThisStuff.Wholesale;
    if (!PropertyController::JudgeIfHaveEnoughMoney(ClampToInt(cost))) return false;
    PropertyController::SetMoney(-ClampToInt(cost));
    ThisStuff.Count = ClampToInt(static_cast<long long>(ThisStuff.Count) + ThisStuff.Wholesale);
    RefreshCount();
    if (auto* e = engine::Engine::Current()) e->PlaySound("coin");
    return true;
}

// Checks run from the row's own stock to the typed numbers to the whole shelf, and nothing changes
// until all have passed. Shelving does not lower ThisStuff.Count: SaleCount marks how much of the
// stock is on offer, and Sale lowers both.
bool GroundStallStuff::OnShelf() {
    // Refusing a row already on the shelf keeps it from entering AllOnSaleStuff twice, which would
    // count its units double in ShelvedUnits.
    if (IfOnShelf || !MainCanvas) return false;
    if (ThisStuff.Count <= 0) {
        WarningController::Warn("请先批发一些该物品");
        return false;
    }
    int price = 0, count = 0;
    if (!StallParseTyped(priceInput ? priceInput->Text() : "", price) ||
        !StallParseTyped(countInput ? countInput->Text() : "", count)) {
        WarningController::Warn("售价和数量请填写整数");
        return false;
    }
    const int maxPrice = StallData() ? StallData()->maxSalePrice : 9999;
    if (price < 1 || price > maxPrice) {
        WarningController::Warn("售价需在1到" + std::to_string(maxPrice) + "￥之间");
        return false;
    }
    if (count <= 0 || count > ThisStuff.Count) {
        WarningController::Warn("上架数量需在1到" + std::to_string(ThisStuff.Count) + "之间");
        return false;
    }
    // The limit covers all rows together: with 8 units already on offer and 5 typed here, 13 is
    // compared with MaxStuffCount.
    if (static_cast<long long>(count) + MainCanvas->ShelvedUnits() >
        GroundStallCanvas::MaxStuffCount) {
        WarningController::Warn("最多只能上架" + std::to_string(GroundStallCanvas::MaxStuffCount) +
                                "个物品");
        return false;
    }
    IfOnShelf = true;
    SalePrice = price;
    SaleCount = count;
    if (priceInput) priceInput->gameObject().SetActive(false);
    if (countInput) countInput->gameObject().SetActive(false);
    if (priceText) {
        priceText->SetText(std::to_string(SalePrice) + "￥");
        priceText->gameObject().SetActive(true);
    }
    if (saleCountText) {
        saleCountText->SetText(std::to_string(SaleCount));
        saleCountText->gameObject().SetActive(true);
    }
    if (onShelfButton) onShelfButton->gameObject().SetActive(false);
    if (offShelfButton) offShelfButton->gameObject().SetActive(true);
    if (auto* e = engine::Engine::Current()) e->PlaySound("pop");
    MainCanvas->AllOnSaleStuff.push_back(this);
    MainCanvas->RefreshShelf();
    return true;
}

// The silent way off the shelf, shared by OffShelf, opening, leaving and a sold-out row. It can be
// called on a row that is not shelved, since the erase then finds nothing. No stock has to be
// given back because shelving never took any from Count. SaleCount keeps its old value, so read it
// for offered units only while IfOnShelf is set.
void GroundStallStuff::ShowOffShelf() {
    IfOnShelf = false;
    if (priceInput) priceInput->gameObject().SetActive(true);
    if (countInput) countInput->gameObject().SetActive(true);
    if (priceText) priceText->gameObject().SetActive(false);
    if (saleCountText) saleCountText->gameObject().SetActive(false);
    if (onShelfButton) onShelfButton->gameObject().SetActive(true);
    if (offShelfButton) offShelfButton->gameObject().SetActive(false);
    if (MainCanvas) {
        auto& list = MainCanvas->AllOnSaleStuff;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        MainCanvas->RefreshShelf();
    }
}

void GroundStallStuff::OffShelf() {
    ShowOffShelf();
    if (auto* e = engine::Engine::Current()) e->PlaySound("swoosh");
}

void GroundStallStuff::RefreshCount() {
    if (countText) countText->SetText("拥有数量：" + std::to_string(ThisStuff.Count));
}

// ---- guests ----

std::string GroundStallGuest::FlowContent() const {
    return "客人想买" + std::to_string(StuffCount) + "个" + StuffName +
           "，但是觉得太贵了，希望能便宜点，降价到每个" + std::to_string(AcceptMaxStuffPrice) +
           "￥，是否同意？";
}

// The chart's text is replaced at run time because the goods, count and offer differ from guest to
// guest.
void GroundStallGuest::ShowFlowContent() {
    if (BehaviourDialog::ins && BehaviourDialog::ins->Runner())
        BehaviourDialog::ins->Runner()->SetSayOverride(FlowContent());
}

// Settles the haggle at the guest's own offer, not at SalePrice: 3 units at an offer of 12 bring
// in 36. The answered flag makes a second answer do nothing, so the money cannot be paid twice.
void GroundStallGuest::AgreeFlow() {
    GroundStallCanvas* c = GroundStallCanvas::ins;
    if (answered || !c || !StuffToBuy) return;
    answered = true;
    const long long total = static_cast<long long>(AcceptMaxStuffPrice) * StuffCount;
    bubble = "客人购买了" + std::to_string(StuffCount) + "个" + StuffName + "。收银" +
             std::to_string(total) + "￥";
    c->Sale(*StuffToBuy, StuffCount, total);
    c->HandleHot(StallUniform(10, 20));
    // A haggling guest waits with leaveIn at -1, which Update skips. A positive time puts the
    // guest back on the ordinary countdown to removal.
    leaveIn = GroundStallCanvas::AnsweredGuestStay;
    if (view)
        if (auto* t = view->GetComponent<engine::Text>()) t->SetText(bubble);
    c->StartGuestCome();
}

// Reached from the dialogue's refusal and from Update when the dialogue has closed unanswered. It
// needs only the copied StuffName, so unlike AgreeFlow it does not ask for a row. Arrivals,
// stopped when the haggle began, start again here.
void GroundStallGuest::DisagreeFlow() {
    GroundStallCanvas* c = GroundStallCanvas::ins;
    if (answered || !c) return;
    answered = true;
    bubble = "客人没有买" + StuffName + "，失望地离开了";
    c->HandleHot(-StallUniform(25, 40));
    leaveIn = GroundStallCanvas::AnsweredGuestStay;
    if (view)
        if (auto* t = view->GetComponent<engine::Text>()) t->SetText(bubble);
    c->StartGuestCome();
}

// ---- the panel ----

std::string GroundStallCanvas::WhyClosed() {
    const GroundStallData* d = StallData();
    if (!d) return "摊位暂时不能使用";
    // The opening hour is included and the closing hour is not: with 8 and 20 the stall opens at 8
    // and is closed at 20. openHour must be the smaller one, as a span over midnight such as 20 to
    // 4 would count as closed at every hour.
    if (GameTime::hour < d->openHour || GameTime::hour >= d->closeHour) return d->closedText;
    if (WeatherController::IsRainToday()) return d->rainText;
    return {};
}

// Runs once until Forget clears built_. If the data or the box is missing it returns with built_
// still false, so a later opening tries again.
void GroundStallCanvas::BuildRows() {
    const GroundStallData* d = StallData();
    if (built_ || !d || !rowsBox) return;
    const std::string path = KvsOperation::KvsGroundStallFile();
    KvsOperation::InitCacheFile(file_, path);
    bool wrote = false;
    for (const auto& f : d->stuff) {
        auto row = std::make_unique<GroundStallStuff>();
        row->ThisStuff = f;
        row->MainCanvas = this;
        const engine::Json* v = file_->Find(f.Key);
        // A key the file does not have yet is entered as 0. A negative or non-integer value is
        // logged and reset the same way, so one bad entry does not stop the other rows from
        // loading.
        if (!v) {
            file_->Save(f.Key, 0);
            wrote = true;
        } else if (v->is_number_integer() && v->get<long long>() >= 0) {
            row->ThisStuff.Count = ClampToInt(v->get<long long>());
        } else {
            engine::Log::Error(path + ": " + f.Key + ": a damaged count; the stall holds none");
            file_->Save(f.Key, 0);
            wrote = true;
        }
        // The widget name uses the part of the key after keystring. Each key must be at least as
        // long as that prefix, or substr throws.
        const std::string n = f.Key.substr(std::string(keystring).size());
        auto& r = AddPanel(*rowsBox, "Row" + n, "row", "stall-row");
        row->row = &r;
        AddText(r, "Name", f.Name, "stall-name");
        row->countText = &AddText(r, "Count", "", "small stall-count");
        AddText(r, "Price", "批发单价：" + std::to_string(f.Price) + "￥", "small stall-price");
        row->buyButton = &AddButton(r, "Buy", "批发×" + std::to_string(f.Wholesale));
        auto& pin = r.CreateChild("SalePrice");
        row->priceInput = &pin.AddComponent<engine::InputField>();
        row->priceInput->SetPlaceholder("售价");
        row->priceInput->SetCharacterLimit(6);
        row->priceInput->SetStyleClass("stall-input");
        auto& cin = r.CreateChild("SaleCount");
        row->countInput = &cin.AddComponent<engine::InputField>();
        row->countInput->SetPlaceholder("数量");
        row->countInput->SetCharacterLimit(3);
        row->countInput->SetStyleClass("stall-input");
        row->priceText = &AddText(r, "SalePriceText", "", "stall-onsale");
        row->saleCountText = &AddText(r, "SaleCountText", "", "stall-onsale");
        row->onShelfButton = &AddButton(r, "OnShelf", "上架", "primary");
        row->offShelfButton = &AddButton(r, "OffShelf", "下架");
        // The handlers keep the raw row pointer. It stays valid when the unique_ptr moves into
        // AllStuff, and when that vector grows, because the row itself does not move.
        GroundStallStuff* rp = row.get();
        row->buyButton->onClick.AddForever([rp] { rp->Buy(); });
        row->onShelfButton->onClick.AddForever([rp] { rp->OnShelf(); });
        row->offShelfButton->onClick.AddForever([rp] { rp->OffShelf(); });
        row->RefreshCount();
        AllStuff.push_back(std::move(row));
    }
    if (wrote && !KvsOperation::Save(file_, path))
        engine::Log::Error(path + ": the stall's stock could not be written");
    built_ = true;
}

void GroundStallCanvas::LoadHot() {
    const std::string path = KvsOperation::KvsGroundStallFile();
    KvsOperation::InitCacheFile(file_, path);
    const std::string today = GameTime::TimeFormatYMD_Current();
    const engine::Json* rec = file_->Find(HotKeyString);
    bool ok = false;
    if (rec && rec->is_object()) {
        const auto h = rec->find("Hot");
        const auto t = rec->find("LastGroundStallTime");
        if (h != rec->end() && h->is_number_integer() && t != rec->end() && t->is_string()) {
            int y = 0, m = 0, d = 0;
            GameTime::ReturnTime(t->get<std::string>(), y, m, d);
            // A date that does not parse leaves month or day at 0, and the whole record is then
            // rejected, since the days away could not be worked out from it.
            if (m != 0 && d != 0) {
                Hot.Hot = ClampToInt(std::clamp<long long>(h->get<long long>(), 0, MaxHot));
                Hot.LastGroundStallTime = t->get<std::string>();
                ok = true;
            }
        }
        if (!ok) engine::Log::Error(path + ": Hot: a damaged record; the stall starts unknown");
    }
    if (!ok) {
        Hot = {0, today};
        file_->SaveJson(HotKeyString, {{"Hot", 0}, {"LastGroundStallTime", today}});
        if (!KvsOperation::Save(file_, path))
            engine::Log::Error(path + ": the stall's record could not be written");
    }
    int y = 0, m = 0, d = 0;
    GameTime::ReturnTime(Hot.LastGroundStallTime, y, m, d);
    const int days = GameTime::SubTractDay(y, m, d, GameTime::year, GameTime::month, GameTime::day);
    // One subtraction over all the days away: not compounded day by day.
    const double lost = static_cast<double>(days) * 0.2 * Hot.Hot;
    // Each day away costs a fifth of the stored Hot: 500 after two days loses 200 and leaves 300,
    // and from five days on nothing is left.
    Hot.Hot = std::max(0, ClampToInt(static_cast<long long>(Hot.Hot) - ClampToInt(lost)));
}

// Opening again while open changes nothing and returns true. Hours and rain are not checked here
// but in GroundStallGo::OnTip, so another caller must ask WhyClosed itself.
bool GroundStallCanvas::OpenGroundStallCanvas() {
    if (open_) return true;
    if (!StallData() || !panel) return false;
    if (!PropertyController::JudgeIfHaveEnoughValue(StallProp(&PropertyController::Action), 1,
                                                    true))
        return false;
    BuildRows();
    // Leave schedules a tween that hides the panel after its slide. Reopening before it ends must
    // cancel it, or the panel would vanish while the stall is open.
    if (auto* e = engine::Engine::Current()) e->tweens().KillAll(*panel);
    panel->SetActive(true);
    if (auto* w = panel->GetComponent<engine::Panel>()) w->SetMotion("slideInBottom", 0.3f);
    open_ = true;
    for (auto& r : AllStuff) r->ShowOffShelf();
    AllOnSaleStuff.clear();
    // Must come before StartGuestCome, because the first guest's wait is worked out from Hot.
    LoadHot();
    ShowHot();
    RefreshShelf();
    closeTimer_ = 0;
    driftTimer_ = 0;
    StartGuestCome();
    return true;
}

void GroundStallCanvas::Leave() {
    if (!open_) return;
    // Cleared first, so Update and a repeated Leave return at once while the rest is taken down.
    open_ = false;
    StopGuestCome();
    // An unanswered haggle is dropped without DisagreeFlow, so packing up costs no Hot.
    if (haggling_ && !haggling_->answered && BehaviourDialog::ins) BehaviourDialog::ins->StopAll();
    haggling_ = nullptr;
    while (!guests.empty()) RemoveGuest(guests.size() - 1);
    for (auto& r : AllStuff) r->ShowOffShelf();
    AllOnSaleStuff.clear();
    // The date has to be set before Write, as the next LoadHot counts the days away from it.
    Hot.LastGroundStallTime = GameTime::TimeFormatYMD_Current();
    if (!Write())
        engine::Log::Error(KvsOperation::KvsGroundStallFile() + ": the stall could not be written");
    if (auto* w = panel ? panel->GetComponent<engine::Panel>() : nullptr) {
        w->SetMotion("slideOutBottom", HideAfter);
        engine::GameObject* p = panel;
        if (auto* e = engine::Engine::Current())
            e->tweens().To(*p, HideAfter, {}, [p] { p->SetActive(false); });
        else
            p->SetActive(false);
    }
}

void GroundStallCanvas::StartGuestCome() {
    guestLoop_ = true;
    guestWait_ = NextGuestWait();
}

void GroundStallCanvas::StopGuestCome() {
    guestLoop_ = false;
}

// More Hot shortens the wait: 0 gives 16, 500 gives 11. Hours 0 to 6 multiply it by 4 and hours 7
// to 16 by 1.5, so 500 at hour 10 gives 16.5; from 17 to 23 it is unchanged.
float GroundStallCanvas::GuestWaitBase(int hot, int hour) {
    float base = 15.0f - (static_cast<float>(hot) * 0.01f - 1.0f);
    if (hour >= 0 && hour <= 6)
        base *= 4.0f;
    else if (hour >= 7 && hour <= 16)
        base *= 1.5f;
    return base;
}

float GroundStallCanvas::NextGuestWait() const {
    const float base = GuestWaitBase(Hot.Hot, GameTime::hour);
    // The wait varies by up to 4 either way but not below 5. Rain multiplies after that floor, so
    // a rainy wait is at least 20.
    float wait = std::max(5.0f, engine::Random::Global().Range(base - 4.0f, base + 4.0f));
    if (WeatherController::IsRainToday()) wait *= 4.0f;
    return wait;
}

// Changes to Hot during play pass through here, which keeps it within 0 and MaxHot: at 5, a loss
// of 12 leaves 0.
void GroundStallCanvas::HandleHot(int delta) {
    Hot.Hot =
        static_cast<int>(std::clamp<long long>(static_cast<long long>(Hot.Hot) + delta, 0, MaxHot));
    ShowHot();
}

void GroundStallCanvas::ShowHot() {
    if (hotBar) hotBar->SetValue(static_cast<float>(Hot.Hot), false);
    if (hotText) hotText->SetText("人气：" + std::to_string(Hot.Hot));
}

int GroundStallCanvas::ShelvedUnits() const {
    long long n = 0;
    for (const auto* r : AllOnSaleStuff) n += r->SaleCount;
    return ClampToInt(n);
}

// Accepts the full key or the part after keystring; null when no row matches.
GroundStallStuff* GroundStallCanvas::Find(std::string_view key) const {
    for (const auto& r : AllStuff)
        if (r->ThisStuff.Key == key ||
            r->ThisStuff.Key == std::string(keystring) + std::string(key))
            return r.get();
    return nullptr;
}

void GroundStallCanvas::RefreshShelf() {
    if (shelfText)
        shelfText->SetText("货架：" + std::to_string(ShelvedUnits()) + "/" +
                           std::to_string(MaxStuffCount));
}

// The total is passed in because a haggled sale is paid at the offer and a plain one at SalePrice.
// A row whose last offered unit goes is taken off the shelf, even if more stock remains in Count.
void GroundStallCanvas::Sale(GroundStallStuff& row, int n, long long total) {
    row.ThisStuff.Count = std::max(0, ClampToInt(static_cast<long long>(row.ThisStuff.Count) - n));
    row.RefreshCount();
    row.SaleCount -= n;
    if (row.saleCountText) row.saleCountText->SetText(std::to_string(row.SaleCount));
    if (row.SaleCount <= 0) row.ShowOffShelf();
    RefreshShelf();
    if (auto* e = engine::Engine::Current()) e->PlaySound("coin");
    PropertyController::SetMoney(ClampToInt(total));
}

GroundStallGuest& GroundStallCanvas::GuestCome() {
    auto g = std::make_unique<GroundStallGuest>();
    // Drawn by weight over every row, on the shelf or not.
    long long total = 0;
    for (const auto& r : AllStuff) total += r->ThisStuff.SaleRate;
    // The draw is compared with a running sum of the weights. With weights 3 and 2, a draw of 2
    // takes the first row (3 > 2) and a draw of 3 the second (5 > 3). The last row is the
    // fallback.
    const int draw = engine::Random::Global().Range(1, ClampToInt(total));
    long long sum = 0;
    GroundStallStuff* row = AllStuff.empty() ? nullptr : AllStuff.back().get();
    for (const auto& r : AllStuff) {
        sum += r->ThisStuff.SaleRate;
        if (sum > draw) {
            row = r.get();
            break;
        }
    }
    GroundStallGuest& guest = *g;
    guests.push_back(std::move(g));
    guest.leaveIn = GuestStay;
    if (!row) {
        guest.bubble = "客人四处看了看，离开了";
        AddGuestView(guest);
        return guest;
    }
    const GroundStallStuffFormat& f = row->ThisStuff;
    guest.StuffToBuy = row;
    guest.StuffName = f.Name;
    guest.StuffCount = StallUniform(1, std::max(1, f.MaxBuyCount));
    // A guest cannot ask for more than is on offer, so Sale never takes SaleCount below zero here.
    if (row->SaleCount < guest.StuffCount) guest.StuffCount = row->SaleCount;
    // The most this guest will pay starts at the wholesale price and stays under 2.5 times it: 10
    // to 24 for a price of 10.
    guest.AcceptMaxStuffPrice =
        engine::Random::Global().Range(f.Price, ClampToInt(static_cast<double>(f.Price) * 2.5));
    if (!row->IfOnShelf) {
        guest.bubble = "客人想购买" + f.Name + "，但是没有";
        // Goods that are not on the shelf cost a little Hot, so offering more kinds avoids these
        // losses.
        HandleHot(-StallUniform(3, 7));
    } else if (guest.AcceptMaxStuffPrice >= row->SalePrice) {
        // The guest pays the asked price, not the most they would accept: 3 units at 18 bring in
        // 54 even if they would go to 20.
        const long long t = static_cast<long long>(guest.StuffCount) * row->SalePrice;
        guest.bubble = "客人购买了" + std::to_string(guest.StuffCount) + "个" + f.Name + "。收银" +
                       std::to_string(t) + "￥";
        Sale(*row, guest.StuffCount, t);
        HandleHot(StallUniform(5, 10));
    } else if (engine::Random::Global().Value() < 0.6f) {
        guest.bubble = "客人看了一眼" + f.Name + "，觉得价格太贵了";
        HandleHot(-StallUniform(10, 20));
    } else {
        // Arrivals stop so that a second haggle cannot begin while this one is open; AgreeFlow and
        // DisagreeFlow start them again.
        StopGuestCome();
        guest.IfNormal = false;
        guest.leaveIn = -1;
        guest.bubble = guest.FlowContent();
        // Set before the chart runs, since the dialogue operations find their guest through the
        // canvas.
        haggling_ = &guest;
        const GroundStallData* d = StallData();
        if (BehaviourDialog::ins && d && d->haggle)
            BehaviourDialog::ins->RunChart(*d->haggle, StallDialogueOperations(), {}, "讲价");
    }
    AddGuestView(guest);
    return guest;
}

void GroundStallCanvas::AddGuestView(GroundStallGuest& g) {
    if (!guestsBox) return;
    auto& v = guestsBox->CreateChild("Guest" + std::to_string(++nextGuestId_));
    auto& t = v.AddComponent<engine::Text>();
    t.SetText(g.bubble);
    t.SetStyleClass(g.IfNormal ? "stall-bubble" : "stall-bubble stall-haggle");
    g.view = &v;
    if (guestHint) guestHint->gameObject().SetActive(false);
}

// Compares before clearing haggling_, because an answered guest may leave while a newer one is
// haggling. The pointer must go before the erase frees the guest.
void GroundStallCanvas::RemoveGuest(std::size_t i) {
    GroundStallGuest* g = guests[i].get();
    if (g == haggling_) haggling_ = nullptr;
    if (g->view) {
        g->view->SetName("_gone");
        g->view->Destroy();
    }
    guests.erase(guests.begin() + static_cast<std::ptrdiff_t>(i));
    if (guests.empty() && guestHint) guestHint->gameObject().SetActive(true);
}

void GroundStallCanvas::Update(float dt) {
    if (!open_) return;
    closeTimer_ += dt;
    // A long frame is made up in whole steps and the rest is carried over: a dt of 2.5 gives two
    // checks and keeps 0.5. When Action has run out the stall closes, and the return keeps the
    // remaining steps off a closed stall.
    while (closeTimer_ >= 1.0f) {
        closeTimer_ -= 1.0f;
        lifesim::Property* action = StallProp(&PropertyController::Action);
        if (action && action->finalValue <= 0) {
            Leave();
            return;
        }
    }
    driftTimer_ += dt;
    while (driftTimer_ >= DriftEvery) {
        driftTimer_ -= DriftEvery;
        HandleHot(StallUniform(-10, 10));
    }
    // A haggling dialogue closed without an answer counts as a refusal.
    if (haggling_ && !haggling_->answered &&
        (!BehaviourDialog::ins || !BehaviourDialog::ins->IsOpen()))
        haggling_->DisagreeFlow();
    // Walks backwards because RemoveGuest erases from the vector; the guests still to be visited
    // keep their indices.
    for (std::size_t i = guests.size(); i-- > 0;) {
        GroundStallGuest& g = *guests[i];
        if (g.leaveIn < 0) continue;
        g.leaveIn -= dt;
        if (g.leaveIn <= 0) RemoveGuest(i);
    }
    if (guestLoop_) {
        guestWait_ -= dt;
        if (guestWait_ <= 0) {
            GuestCome();
            // Asked again because GuestCome may have stopped the loop for a haggle.
            if (guestLoop_) guestWait_ = NextGuestWait();
        }
    }
}

bool GroundStallCanvas::Write() {
    // Before the rows are built there is nothing to save, so this counts as success. That lets the
    // pause and quit handlers call it at any time.
    if (!built_) return true;
    const std::string path = KvsOperation::KvsGroundStallFile();
    KvsOperation::InitCacheFile(file_, path);
    for (const auto& r : AllStuff) file_->Save(r->ThisStuff.Key, r->ThisStuff.Count);
    // The date is empty until LoadHot has run; skipping the record then keeps the stored Hot from
    // being overwritten with defaults.
    if (!Hot.LastGroundStallTime.empty())
        file_->SaveJson(HotKeyString,
                        {{"Hot", Hot.Hot}, {"LastGroundStallTime", Hot.LastGroundStallTime}});
    return KvsOperation::Save(file_, path);
}

// Drops everything held in memory without writing it, so a caller that wants the current stock
// kept must call Write first. The next opening builds the rows again from the file.
void GroundStallCanvas::Forget() {
    open_ = false;
    guestLoop_ = false;
    haggling_ = nullptr;
    while (!guests.empty()) RemoveGuest(guests.size() - 1);
    AllOnSaleStuff.clear();
    for (auto& r : AllStuff)
        if (r->row) {
            r->row->SetName("_gone");
            r->row->Destroy();
        }
    AllStuff.clear();
    Hot = {};
    file_.reset();
    built_ = false;
    if (panel) panel->SetActive(false);
}

void GroundStallCanvas::OnDestroy() {
    // The pause and quit handlers hold a raw pointer to this canvas, so their subscriptions must
    // not outlive it.
    appSubs_.clear();
    if (ins == this) ins = nullptr;
}

// Makes the hidden panel without goods rows; those come with the first opening, through BuildRows.
// The panel's close action and the leave button both go through Leave, so either way saves the
// stall.
GroundStallCanvas& GroundStallCanvas::Build(engine::Engine& e) {
    auto& canvas = engine::CreateKeptObject(e, "GroundStallCanvas");
    canvas.AddComponent<engine::Canvas>();
    auto& c = canvas.AddComponent<GroundStallCanvas>();
    ins = &c;
    GroundStallCanvas* cp = &c;
    auto& root = canvas.CreateChild("Stall");
    root.AddComponent<engine::Panel>();
    SheetLayout s = SheetLayout::Build(root, "stall");
    root.AddComponent<UIStopPlayer>().close = [cp] { cp->Leave(); };
    c.panel = &root;
    AddText(*s.header, "Title", "摆摊", "title");
    c.hotText = &AddText(*s.header, "HotText", "人气：0", "stall-hot-text");
    auto& bar = s.header->CreateChild("Hot");
    c.hotBar = &bar.AddComponent<engine::Slider>();
    c.hotBar->SetRange(0, MaxHot, true);
    c.hotBar->SetInteractable(false);
    c.hotBar->SetStyleClass("stall-hot gauge");
    c.shelfText = &AddText(*s.header, "Shelf", "", "small stall-shelf");
    // The guests' line sits above the goods: the rows need the sheet's whole width.
    s.controls->SetActive(false);
    auto& guestsBox = AddPanel(*s.rows, "Guests", "row", "stall-guests");
    c.guestsBox = &guestsBox;
    c.guestHint = &AddText(guestsBox, "Hint", "等待客人光临……", "small stall-hint");
    c.rowsBox = &AddPanel(*s.rows, "Goods", "column", "stall-goods");
    auto& hawk = AddButton(*s.buttons, "Hawk", "吆喝");
    hawk.onClick.AddForever([cp] { cp->CryWare(); });
    auto& leave = AddButton(*s.buttons, "Leave", "收摊", "primary");
    leave.onClick.AddForever([cp] { cp->Leave(); });
    root.SetActive(false);
    c.appSubs_.push_back(e.AppPaused().Add([cp] { cp->Write(); }));
    c.appSubs_.push_back(e.AppQuitting().Add([cp] { cp->Write(); }));
    return c;
}

void GroundStallCanvas::CryWare() {
    if (!open_) return;
    lifesim::Property* action = StallProp(&PropertyController::Action);
    if (!PropertyController::JudgeIfHaveEnoughValue(action, 5, true)) return;
    PropertyController::Set(-5, action, BaseDataValueEnum::基础值);
    PropertyController::Set(3, StallProp(&PropertyController::Tire), BaseDataValueEnum::基础值);
    lifesim::Property* talk = StallProp(&PropertyController::Talk);
    // Hot rises by the Talk value held between 50 and 200: 30 gives 50, 120 gives 120, 300 gives
    // 200. A missing Talk counts as 0 and gives 50.
    HandleHot(std::clamp(talk ? talk->finalValue : 0, 50, 200));
    const GroundStallData* d = StallData();
    if (d && !d->hawkLines.empty())
        WarningController::Info(d->hawkLines[static_cast<std::size_t>(
            engine::Random::Global().Range(0, static_cast<int>(d->hawkLines.size())))]);
}

// ---- the stall in the world ----

void GroundStallGo::OnTip() {
    const std::string why = GroundStallCanvas::WhyClosed();
    if (!why.empty()) {
        WarningController::Warn(why);
        return;
    }
    if (GroundStallCanvas::ins) GroundStallCanvas::ins->OpenGroundStallCanvas();
}

}  // namespace lifesim
