// The homes' panels.
#include "housing/HouseCanvas.h"

#include <cstdio>

#include "core/GameServices.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "engine/Subsystem.h"
#include "housing/HouseController.h"
#include "phone/PhoneCanvas.h"
#include "scenes/TheScene.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"
#include "world/BasicCanvas.h"

namespace lifesim {

// Four panels share one kept canvas: the house sheet shown at a door, the list of homes for sale,
// the room card and the paint panel. BuildHouseScreens has to run first, since it creates the
// widgets and fills the pointers the other methods use. A button calls a method that tests the
// house's status and the player's money, moves the money, changes the House and then redraws from
// it. The panels keep only record pointers and find the House again through HouseController by ID.
// The paint panel works on the room itself: it tries colours there and puts the remembered ones
// back on leaving.
HouseCanvas* HouseCanvas::ins = nullptr;
LianjiaCanvas* LianjiaCanvas::ins = nullptr;
RoomInfoPenal* RoomInfoPenal::ins = nullptr;
WallPaintPanel* WallPaintPanel::ins = nullptr;

namespace {

using ui::AddButton;
using ui::AddPanel;
using ui::AddText;

// What one HouseMakeSheet call built. The pointers own nothing: the objects belong to the canvas,
// and the builder copies the pointers into its panel component.
struct HouseSheet {
    engine::GameObject* obj = nullptr;
    SheetLayout layout;
    engine::Text* title = nullptr;
};

// `close` is any callable that can be copied. It is stored twice, so what it captures must live as
// long as the sheet does.
template <class Fn>
HouseSheet HouseMakeSheet(engine::GameObject& canvas, const char* name, const char* title, Fn close,
                          const char* cls = "house") {
    HouseSheet s;
    s.obj = &canvas.CreateChild(name);
    s.obj->AddComponent<engine::Panel>();
    s.layout = SheetLayout::Build(*s.obj, cls);
    // UIStopPlayer and the close button get the same callable, so both run the panel's own closing
    // code. For the paint panel that is ExitPaint, which also restores the room's colours.
    s.obj->AddComponent<UIStopPlayer>().close = close;
    s.title = &AddText(*s.layout.header, "Title", title, "title");
    auto& closeBtn = AddButton(*s.layout.header, "Close", "关闭");
    closeBtn.SetIcon("close");
    closeBtn.onClick.AddForever(close);
    s.obj->SetActive(false);
    return s;
}

// A label and its value on one line of the rows column.
engine::Text& HouseField(engine::GameObject& parent, const char* name, const char* label) {
    // Only the value text is returned. A caller that wants to hide the whole line, label included,
    // goes through its Parent(), as HouseCanvas::Refresh does.
    auto& row = AddPanel(parent, name, "row", "house-field");
    AddText(row, "Label", label, "small");
    return AddText(row, "Value", "", "house-value");
}

// Can be null while no controller exists, so callers test it before use.
HouseController* HC() {
    return HouseController::ins;
}

std::string HouseDate(int minutes) {
    return GameTime::CalculateTimeReturnDateFormat(minutes);
}

// #rrggbb between two colours.
std::string HouseLerpColor(const std::string& a, const std::string& b, float t) {
    // Channel i is the two hex digits from position 1 + 2 * i: in "#ff8000", i = 1 reads "80",
    // which is 128. A string that is not seven characters long counts as black. One that is must
    // hold hex digits, since std::stoi throws when it can read no number.
    auto part = [](const std::string& c, int i) {
        return c.size() == 7 ? std::stoi(c.substr(1 + 2 * i, 2), nullptr, 16) : 0;
    };
    // Room for '#', six digits and the terminator. That fits while t stays within 0 to 1, which
    // keeps each channel at two digits.
    char out[8];
    int v[3];
    // Adding 0.5 before the cast rounds to the nearest step. From "#000000" to "#ff0000" at t =
    // 0.25, red is 63.75 + 0.5, cut to 64, giving "#400000".
    for (int i = 0; i < 3; ++i)
        v[i] = static_cast<int>(
            static_cast<float>(part(a, i)) +
            (static_cast<float>(part(b, i)) - static_cast<float>(part(a, i))) * t + 0.5f);
    std::snprintf(out, sizeof out, "#%02x%02x%02x", v[0], v[1], v[2]);
    return out;
}

}  // namespace

// ---- the house panel ----

void HouseCanvas::Awake() {
    // The first instance keeps the place, and a second one leaves it alone. OnDestroy therefore
    // clears `ins` only when it points to the object being destroyed.
    if (!ins) ins = this;
    // Hidden whenever a scene is left.
    leave_ = TheScene::SceneDisableEvent.Add([this] { Hide(); });
}

void HouseCanvas::OnDestroy() {
    // The subscribed lambda holds `this`, so it is dropped before the component goes.
    leave_.Reset();
    if (ins == this) ins = nullptr;
}

// Null when no record is open, there is no controller or the ID is unknown. Callers handle all
// three cases alike.
House* HouseCanvas::TheHouse() const {
    return record && HC() ? HC()->GetHouseByID(record->ID) : nullptr;
}

void HouseCanvas::Open(const HouseSoData& rec, ChangeScene* door) {
    if (!ins) return;
    ins->record = &rec;
    // The door is kept by ID, not by pointer, so Enter can find out whether it still exists. 0
    // means the panel was opened without a door.
    ins->doorId = door ? door->gameObject().Id() : 0;
    ins->panel->SetActive(true);
    ins->Refresh();
}

// The status decides the buttons. A 空房 home offers renting, and buying if IfCanBuy; a 已租房 home
// offers entering and moving out; a 已购买 home offers entering, and selling if IfCanBuy. Without a
// house the widgets stay as they were.
void HouseCanvas::Refresh() {
    House* h = TheHouse();
    if (!h || !record) return;
    const HouseStatus s = h->Status;
    rentBtn->gameObject().SetActive(s == HouseStatus::空房);
    buyBtn->gameObject().SetActive(s == HouseStatus::空房 && record->IfCanBuy);
    enterBtn->gameObject().SetActive(s != HouseStatus::空房);
    outRentBtn->gameObject().SetActive(s == HouseStatus::已租房);
    sellBtn->gameObject().SetActive(s == HouseStatus::已购买 && record->IfCanBuy);
    title->SetText(record->hName);
    status->SetText(HouseStatusName(s));
    rent->SetText(std::to_string(record->initialHouseRentPrice) + "/月");
    // The parent is the whole row, so the label disappears together with its value.
    price->gameObject().Parent()->SetActive(record->IfCanBuy);
    price->SetText(std::to_string(h->buyPrice));
    sellPrice->gameObject().Parent()->SetActive(s == HouseStatus::已购买 && record->IfCanBuy);
    // The same figure as the price row, because SellHouse pays out the current buyPrice.
    sellPrice->SetText(std::to_string(h->buyPrice));
    nextRent->gameObject().Parent()->SetActive(s == HouseStatus::已租房);
    nextRent->SetText(HouseDate(h->PayRentTime));
    intro->SetText(record->Intro);
    picture->SetText(record->imageShowInCanvas);
}

void HouseCanvas::BuyHouse() {
    House* h = TheHouse();
    // The status as it is now, not as the panel last showed it.
    if (!h || !record || !record->IfCanBuy || h->Status != HouseStatus::空房) return Refresh();
    // Too little money ends the purchase here, before anything has changed.
    if (!PropertyController::JudgeIfHaveEnoughMoney(h->buyPrice)) return;
    // SetMoney takes a signed change: a price of 300 is passed as -300 here, and as +300 when
    // selling.
    PropertyController::SetMoney(-h->buyPrice);
    h->Buy();
    Refresh();
    engine().PlaySound("coin");
    WarningController::Warn("已成功购买：" + record->hName);
}

void HouseCanvas::RentHouse() {
    House* h = TheHouse();
    if (!h || !record || h->Status != HouseStatus::空房) return Refresh();
    if (!PropertyController::JudgeIfHaveEnoughMoney(record->initialHouseRentPrice)) return;
    // The first rent is paid on signing and comes from the record, not from the House, whose
    // buyPrice serves only buying and selling.
    PropertyController::SetMoney(-record->initialHouseRentPrice);
    h->Rent();
    Refresh();
    engine().PlaySound("coin");
    WarningController::Warn("已支付租金！30天后将再次自动扣取租金！");
}

void HouseCanvas::OutRent() {
    House* h = TheHouse();
    // Only a rented home can be given up. In any other status the click just redraws the panel,
    // and this method itself moves no money.
    if (!h || h->Status != HouseStatus::已租房) return Refresh();
    h->OutRent();
    Refresh();
    WarningController::Warn("已退租！");
}

void HouseCanvas::SellHouse() {
    House* h = TheHouse();
    if (!h || !record || !record->IfCanBuy || h->Status != HouseStatus::已购买) return Refresh();
    // The price is read before Sell() runs, so nothing that call does to the House can alter the
    // sum paid.
    PropertyController::SetMoney(h->buyPrice);
    h->Sell();
    Refresh();
    engine().PlaySound("coin");
    WarningController::Warn("已售出！");
}

bool HouseCanvas::Enter() {
    House* h = TheHouse();
    // An empty home cannot be entered. The redraw brings the buttons back in line with the status.
    if (!h || h->Status == HouseStatus::空房) {
        Refresh();
        return false;
    }
    // The door may have gone since the panel opened. A missing object or a missing ChangeScene
    // gives false and leaves the panel up.
    engine::GameObject* door = doorId ? engine().FindById(doorId) : nullptr;
    ChangeScene* change = door ? door->GetComponent<ChangeScene>() : nullptr;
    if (!change) return false;
    // The panel is hidden before the load is asked for, so it is closed even if LoadTransation
    // returns false.
    Hide();
    return change->LoadTransation();
}

void HouseCanvas::Hide() {
    if (panel) panel->SetActive(false);
}

// ---- the real-estate app ----

void LianjiaCanvas::Awake() {
    if (!ins) ins = this;
}

void LianjiaCanvas::OnDestroy() {
    if (ins == this) ins = nullptr;
}

bool LianjiaCanvas::Open() {
    if (!ins || !HC() || !HC()->houseControllerSo) return false;
    // Outside the hours set in the data the app refuses before anything is shown.
    if (!HC()->houseControllerSo->LianjiaOpenDuring.JudgeShow()) return false;
    ins->panel->SetActive(true);
    ins->RowTexts();
    ins->Refresh();
    // The rows are built one frame later, on the first opening. The two calls above serve later
    // openings, when the rows exist but the statuses may have changed.
    ins->StartCoroutine(ins->FillNextFrame());
    return true;
}

engine::Co LianjiaCanvas::FillNextFrame() {
    co_await engine::NextFrame{};
    // Tested after the wait, so two openings within one frame cannot build the list twice: the
    // second coroutine finds the rows already there.
    if (!HC() || !rows.empty()) co_return;
    for (auto& [d, h] : HC()->AllHouses) {
        if (!d->IfCanBuy) continue;
        auto& obj = rowsHolder->CreateChild(d->ID);
        auto& t = obj.AddComponent<engine::Toggle>();
        t.SetStyleClass("house-row");
        t.SetGroup(group);
        // The handler outlives this loop, so it captures the record pointer by value.
        const HouseSoData* rec = d;
        t.onValueChanged.AddForever([this, rec](bool on) { Choose(on, rec); });
        rows.push_back({d, &t});
    }
    RowTexts();
    Refresh();
}

void LianjiaCanvas::RowTexts() {
    if (!HC()) return;
    // Reads each status afresh. Refresh does not touch the rows, so this has to be called after
    // every purchase or sale.
    for (Row& r : rows)
        if (House* h = HC()->GetHouseByID(r.record->ID))
            r.toggle->SetText(r.record->hName + " · " + HouseStatusName(h->Status));
}

// Works whichever toggle reports first. With A selected and B clicked, B's "on" may come before
// A's "off"; the late "off" then finds `selected` at B and leaves it. Switching the chosen row off
// leaves nothing selected.
void LianjiaCanvas::Choose(bool on, const HouseSoData* record) {
    if (on)
        selected = record;
    else if (selected == record)
        selected = nullptr;
    Refresh();
}

void LianjiaCanvas::Refresh() {
    House* h = selected && HC() ? HC()->GetHouseByID(selected->ID) : nullptr;
    // With nothing selected both prices read "0" and neither button can be pressed.
    if (!h) {
        purchasePrice->SetText("0");
        currentPrice->SetText("0");
        buyBtn->SetInteractable(false);
        soldBtn->SetInteractable(false);
        return;
    }
    // The price once paid has a meaning only while the home is owned; otherwise "0" is shown.
    purchasePrice->SetText(h->Status == HouseStatus::已购买 ? std::to_string(h->buyPrice_history)
                                                            : "0");
    currentPrice->SetText(std::to_string(h->buyPrice));
    // A rented home enables neither button: buying needs 空房 and selling needs 已购买.
    buyBtn->SetInteractable(h->Status == HouseStatus::空房);
    soldBtn->SetInteractable(h->Status == HouseStatus::已购买);
}

void LianjiaCanvas::Buy() {
    House* h = selected && HC() ? HC()->GetHouseByID(selected->ID) : nullptr;
    // The comma runs RowTexts first and Refresh second, so a status that changed behind the list
    // is corrected in both places and no money moves.
    if (!h || h->Status != HouseStatus::空房) return RowTexts(), Refresh();
    if (!PropertyController::JudgeIfHaveEnoughMoney(h->buyPrice)) return;
    PropertyController::SetMoney(-h->buyPrice);
    h->Buy();
    RowTexts();
    engine().PlaySound("coin");
    WarningController::Warn("已成功购买：" + selected->hName);
    // Comes after Buy(), so the buttons swap: buying goes off and selling comes on for the same
    // row.
    Refresh();
}

void LianjiaCanvas::Sold() {
    House* h = selected && HC() ? HC()->GetHouseByID(selected->ID) : nullptr;
    if (!h || h->Status != HouseStatus::已购买) return RowTexts(), Refresh();
    // Pays the current price, not the one in buyPrice_history: a home bought at 100 and now at 120
    // brings in 120.
    PropertyController::SetMoney(h->buyPrice);
    h->Sell();
    RowTexts();
    engine().PlaySound("coin");
    WarningController::Warn("已售出！");
    Refresh();
}

void LianjiaCanvas::Close() {
    if (panel) panel->SetActive(false);
}

// ---- the room card ----

void RoomInfoPenal::Awake() {
    if (!ins) ins = this;
}

void RoomInfoPenal::OnDestroy() {
    if (ins == this) ins = nullptr;
}

void RoomInfoPenal::Open() {
    // The card describes the room the player is in, so without a room and its saved house it does
    // not open.
    if (!ins || !MyRoom::ins || !MyRoom::ins->saveData) return;
    ins->panel->SetActive(true);
    ins->Fill();
}

void RoomInfoPenal::Fill() {
    MyRoom* room = MyRoom::ins;
    if (!room || !room->saveData || !room->housedata) return;
    const House& h = *room->saveData;
    comfort->SetText(std::to_string(h.comfortableValue));
    clean->SetText(std::to_string(h.cleanValue));
    // An owned home has no due date. Any other status shows the next rent time with the rent on a
    // second line.
    if (h.Status == HouseStatus::已购买)
        tenure->SetText("已购买");
    else
        tenure->SetText("到期 " + HouseDate(h.PayRentTime) + "\n租金 " +
                        std::to_string(room->housedata->initialHouseRentPrice));
}

void RoomInfoPenal::Close() {
    if (panel) panel->SetActive(false);
}

// ---- the paint panel ----

void WallPaintPanel::Awake() {
    if (!ins) ins = this;
}

void WallPaintPanel::OnDestroy() {
    if (ins == this) ins = nullptr;
}

bool WallPaintPanel::Open() {
    // Painting needs both the current room, for its surfaces, and the controller's data, for the
    // colours.
    if (!ins || !MyRoom::ins || !MyRoom::ins->housedata || !HC() || !HC()->houseControllerSo)
        return false;
    WallPaintPanel& p = *ins;
    const HouseControllerSo& so = *HC()->houseControllerSo;
    const HouseSoData& d = *MyRoom::ins->housedata;
    // Swatches once; the tabs are the room's own surfaces.
    if (p.swatches.empty()) {
        for (std::size_t i = 0; i < so.allHouseMats.size(); ++i) {
            // A chip of the colour above its name, which is the choice.
            auto& cell =
                AddPanel(*p.swatchHolder, "S" + std::to_string(i), "column", "house-swatch-cell");
            AddPanel(cell, "Chip", "row", "house-chip")
                .GetComponent<engine::Panel>()
                ->SetColor(so.allHouseMats[i].color);
            auto& obj = cell.CreateChild("Pick");
            auto& t = obj.AddComponent<engine::Toggle>();
            t.SetText(so.allHouseMats[i].name);
            t.SetStyleClass("house-swatch");
            t.SetGroup(p.swatchGroup);
            const int index = static_cast<int>(i);
            WallPaintPanel* self = &p;
            t.onValueChanged.AddForever([self, index](bool on) {
                // Only switching on counts. The "off" from the swatch that lost the choice is
                // ignored.
                if (on) self->ChooseSwatch(index);
            });
            p.swatches.push_back(&t);
        }
    }
    // The tabs are rebuilt on each opening, as another room may have other surfaces. Each one
    // leaves the group before its object is destroyed.
    for (engine::Toggle* t : p.tabs) {
        t->SetGroup(nullptr);
        t->gameObject().Destroy();
    }
    p.tabs.clear();
    // Keeps counting across openings, so new tabs never share a name with those just destroyed.
    // With two surfaces the first opening makes T0_0 and T1_1, the next T0_2 and T1_3.
    static int serial = 0;
    for (std::size_t i = 0; i < d.matFormats.size(); ++i) {
        auto& obj =
            p.tabsHolder->CreateChild("T" + std::to_string(i) + "_" + std::to_string(serial++));
        auto& t = obj.AddComponent<engine::Toggle>();
        t.SetText(d.matFormats[i].fname);
        t.SetStyleClass("house-tab");
        t.SetGroup(p.tabGroup);
        const int index = static_cast<int>(i);
        WallPaintPanel* self = &p;
        t.onValueChanged.AddForever([self, index](bool on) {
            if (on) self->ChooseTab(index);
        });
        p.tabs.push_back(&t);
    }
    // Must be taken before ChooseTab runs, because that writes `remembered` back onto the room.
    p.remembered = MyRoom::ins->CurrentColors();
    // -1 means no tab or no colour; ChooseSwatch and Paint refuse to work without a tab.
    p.activeTab = -1;
    p.previewed = -1;
    p.panel->SetActive(true);
    p.paintBtn->SetInteractable(false);
    if (!p.tabs.empty()) p.ChooseTab(0);
    p.StartCoroutine(p.FirstTabNextFrame());
    return true;
}

engine::Co WallPaintPanel::FirstTabNextFrame() {
    co_await engine::NextFrame{};
    // Does nothing when Open has already made tab 0 the active one, or when the panel was closed
    // during the wait.
    if (IsOpen() && !tabs.empty() && activeTab != 0) tabs[0]->SetIsOn(true);
}

void WallPaintPanel::ShowRemembered() {
    if (!MyRoom::ins) return;
    // The position in `remembered` is the surface slot. Writing every slot back removes a preview
    // wherever it was.
    for (std::size_t i = 0; i < remembered.size(); ++i)
        MyRoom::ins->ChangeRoomMat(static_cast<int>(i), remembered[i]);
}

void WallPaintPanel::MarkInUse() {
    // With inUse at -1 no index matches, so no swatch carries the mark.
    for (std::size_t i = 0; i < swatches.size(); ++i)
        swatches[i]->SetStyleClass(static_cast<int>(i) == inUse ? "house-swatch in-use"
                                                                : "house-swatch");
}

void WallPaintPanel::ChooseTab(int index) {
    MyRoom* room = MyRoom::ins;
    if (!room || !room->housedata || !room->saveData || !HC() || index < 0 ||
        index >= static_cast<int>(room->housedata->matFormats.size()))
        return;
    const HouseControllerSo& so = *HC()->houseControllerSo;
    // Two indexes are at work: `index` counts the tabs, while f.matIndex is the slot on the room
    // that the tab paints.
    const HouseMatFormat& f = room->housedata->matFormats[static_cast<std::size_t>(index)];
    activeTab = index;
    // Open calls this method directly, without a click, so the toggle has to be brought into line
    // with activeTab.
    if (!tabs[static_cast<std::size_t>(index)]->IsOn())
        tabs[static_cast<std::size_t>(index)]->SetIsOn(true, false);
    priceText->SetText(std::to_string(f.paintPrice));
    // Takes an unpaid preview off the surface of the tab just left.
    ShowRemembered();
    // The saved key is looked up in the palette to find the colour now on this surface. It stays
    // -1 when the slot has no key or the palette does not hold it.
    inUse = -1;
    const auto& keys = room->saveData->RoomMatsKey;
    if (f.matIndex < static_cast<int>(keys.size()))
        for (std::size_t i = 0; i < so.allHouseMats.size(); ++i)
            if (so.allHouseMats[i].key == keys[static_cast<std::size_t>(f.matIndex)])
                inUse = static_cast<int>(i);
    MarkInUse();
    // Starting from the colour in use means Paint refuses until a different swatch is picked.
    previewed = inUse;
    if (inUse >= 0) swatches[static_cast<std::size_t>(inUse)]->SetIsOn(true, false);
    paintBtn->SetInteractable(false);
    // One blink at a time: a tab chosen while another surface is still blinking starts none of its
    // own.
    if (!blinking && f.matIndex < static_cast<int>(remembered.size()))
        StartCoroutine(Blink(f.matIndex, remembered[static_cast<std::size_t>(f.matIndex)]));
}

// `color` is taken by value because the coroutine runs on after ChooseTab returns, and
// `remembered` may be replaced meanwhile.
engine::Co WallPaintPanel::Blink(int slot, std::string color) {
    blinking = true;
    co_await engine::NextFrame{};
    constexpr int steps = 8;  // per blink: to red and back
    for (int loop = 0; loop < looptime && IsOpen(); ++loop) {
        for (int s = 1; s <= steps && IsOpen(); ++s) {
            // Rises to 1 at half way and falls back to 0: with 8 steps, s = 1 gives 0.25, s = 4
            // gives full red, s = 6 gives 0.5 and s = 8 the surface's own colour.
            const float t = s <= steps / 2 ? static_cast<float>(s) / (steps / 2)
                                           : static_cast<float>(steps - s) / (steps / 2);
            // Tested on every step, since the room can go away during a wait.
            if (MyRoom::ins) MyRoom::ins->ChangeRoomMat(slot, HouseLerpColor(color, "#ff0000", t));
            // The steps share the interval, so one full blink takes blinkInterval seconds.
            co_await engine::Seconds{blinkInterval / steps};
        }
    }
    // Cleared before the early exit below, or a panel closed in mid-blink could never blink again.
    blinking = false;
    if (!IsOpen() || !MyRoom::ins) co_return;
    // The blink over: what the player looks at again, with the preview on its surface.
    ShowRemembered();
    // Uses the tab active now, which may not be the one that blinked, as the player can switch
    // during the waits.
    if (previewed >= 0 && activeTab >= 0 && HC() && MyRoom::ins->housedata)
        MyRoom::ins->ChangeRoomMat(
            MyRoom::ins->housedata->matFormats[static_cast<std::size_t>(activeTab)].matIndex,
            HC()->houseControllerSo->allHouseMats[static_cast<std::size_t>(previewed)].color);
}

void WallPaintPanel::ChooseSwatch(int index) {
    MyRoom* room = MyRoom::ins;
    if (!room || !room->housedata || !HC() || activeTab < 0 || index < 0 ||
        index >= static_cast<int>(HC()->houseControllerSo->allHouseMats.size()))
        return;
    // This is a preview only: nothing is charged or saved until Paint.
    previewed = index;
    const int slot = room->housedata->matFormats[static_cast<std::size_t>(activeTab)].matIndex;
    room->ChangeRoomMat(
        slot, HC()->houseControllerSo->allHouseMats[static_cast<std::size_t>(index)].color);
    // Going back to the colour already on the wall turns the button off again.
    paintBtn->SetInteractable(previewed != inUse);
}

bool WallPaintPanel::Paint() {
    MyRoom* room = MyRoom::ins;
    // Painting the colour already in use is refused, so the player is never charged for no change.
    if (!room || !room->housedata || !HC() || activeTab < 0 || previewed < 0 || previewed == inUse)
        return false;
    const HouseMatFormat& f = room->housedata->matFormats[static_cast<std::size_t>(activeTab)];
    if (!PropertyController::JudgeIfHaveEnoughMoney(f.paintPrice)) return false;
    PropertyController::SetMoney(-f.paintPrice);
    // Saving goes by the palette key, while the previews pass the colour itself.
    room->ChangeRoomMatAndSave(
        f.matIndex, HC()->houseControllerSo->allHouseMats[static_cast<std::size_t>(previewed)].key);
    engine().PlaySound("swoosh");
    // The brush strokes at the avatar.
    if (auto& anim = GameServices::Current().playAnim) anim("wave");
    inUse = previewed;
    MarkInUse();
    paintBtn->SetInteractable(false);
    // The new paint becomes part of what ShowRemembered restores. Without this, leaving the panel
    // would show the old colour again.
    remembered = room->CurrentColors();
    return true;
}

void WallPaintPanel::ExitPaint() {
    // A closed panel is left alone, so colours remembered from an earlier opening are not written
    // onto the present room.
    if (!panel || !panel->ActiveSelf()) return;
    ShowRemembered();
    panel->SetActive(false);
}

// ---- doors and the counter ----

void HouseEntrance::Start() {
    auto* change = gameObject().GetComponent<ChangeScene>();
    if (!change) {
        engine::Log::Error("HouseEntrance on \"" + gameObject().Path() + "\": no door beside it");
        return;
    }
    HouseEntrance* self = this;
    // Both hooks are set on the ChangeScene of the same object. `gate` opens the house panel, and
    // `gateEnter` succeeds only while that panel is open and its own Enter accepts.
    change->gate = [self] { self->Enter(); };
    change->gateEnter = [] {
        return HouseCanvas::ins && HouseCanvas::ins->IsOpen() && HouseCanvas::ins->Enter();
    };
}

// Opens the panel for this door's house; going through the door is left to HouseCanvas::Enter.
void HouseEntrance::Enter() {
    const HouseControllerSo* so = HC() ? HC()->houseControllerSo : nullptr;
    const HouseSoData* rec = so ? so->FindHouse(house) : nullptr;
    if (!rec) {
        engine::Log::Error("HouseEntrance on \"" + gameObject().Path() + "\": no house \"" + house +
                           "\"");
        return;
    }
    // The door goes along so that the panel can later load the scene behind it.
    HouseCanvas::Open(*rec, gameObject().GetComponent<ChangeScene>());
}

// ---- building ----

void BuildHouseScreens(engine::Engine& e) {
    // All four components sit on this one object and their sheets are its children. That is why
    // the button handlers below can hold plain pointers to the components.
    auto& canvas = engine::CreateKeptObject(e, std::string(HouseIds::Canvas));
    canvas.AddComponent<engine::Canvas>();

    auto& hc = canvas.AddComponent<HouseCanvas>();
    HouseCanvas* hp = &hc;
    HouseSheet house = HouseMakeSheet(canvas, "House", "", [hp] { hp->Hide(); });
    hc.panel = house.obj;
    hc.title = house.title;
    auto& rows = *house.layout.rows;
    hc.picture = &AddText(rows, "Picture", "", "small house-picture");
    hc.picture->gameObject().SetActive(false);
    hc.status = &HouseField(rows, "StatusField", "状态");
    hc.rent = &HouseField(rows, "RentField", "租金");
    hc.price = &HouseField(rows, "PriceField", "房价");
    hc.sellPrice = &HouseField(rows, "SellPriceField", "售价");
    hc.nextRent = &HouseField(rows, "NextRentField", "下次交租");
    hc.intro = &AddText(*house.layout.controls, "Intro", "", "small house-intro");
    auto& b = *house.layout.buttons;
    hc.rentBtn = &AddButton(b, "Rent", "租房", "primary");
    hc.rentBtn->onClick.AddForever([hp] { hp->RentHouse(); });
    hc.buyBtn = &AddButton(b, "Buy", "购买", "primary");
    hc.buyBtn->onClick.AddForever([hp] { hp->BuyHouse(); });
    hc.enterBtn = &AddButton(b, "Enter", "进入", "primary");
    hc.enterBtn->onClick.AddForever([hp] { (void)hp->Enter(); });
    hc.outRentBtn = &AddButton(b, "OutRent", "退租");
    hc.outRentBtn->onClick.AddForever([hp] { hp->OutRent(); });
    hc.sellBtn = &AddButton(b, "Sell", "出售");
    hc.sellBtn->onClick.AddForever([hp] { hp->SellHouse(); });

    auto& lj = canvas.AddComponent<LianjiaCanvas>();
    LianjiaCanvas* lp = &lj;
    HouseSheet app = HouseMakeSheet(canvas, "Lianjia", "栖居找房", [lp] { lp->Close(); });
    lj.panel = app.obj;
    lj.rowsHolder = &app.layout.rows->CreateChild("Houses");
    lj.group = &lj.rowsHolder->AddComponent<engine::ToggleGroup>();
    lj.group->SetLayout("column");
    // Lets a click on the chosen row clear the choice, the case in which Choose sets `selected` to
    // null.
    lj.group->allowSwitchOff = true;
    lj.purchasePrice = &HouseField(*app.layout.controls, "PurchasePrice", "购入价");
    lj.currentPrice = &HouseField(*app.layout.controls, "CurrentPrice", "现价");
    lj.buyBtn = &AddButton(*app.layout.buttons, "Buy", "购买", "primary");
    lj.buyBtn->onClick.AddForever([lp] { lp->Buy(); });
    lj.soldBtn = &AddButton(*app.layout.buttons, "Sold", "出售");
    lj.soldBtn->onClick.AddForever([lp] { lp->Sold(); });

    auto& ri = canvas.AddComponent<RoomInfoPenal>();
    RoomInfoPenal* rp = &ri;
    HouseSheet room = HouseMakeSheet(canvas, "Room", "房间", [rp] { rp->Close(); });
    ri.panel = room.obj;
    ri.comfort = &HouseField(*room.layout.rows, "Comfort", "舒适度");
    ri.clean = &HouseField(*room.layout.rows, "Clean", "干净度");
    ri.tenure = &HouseField(*room.layout.rows, "Tenure", "住房");
    auto& paintOpen = AddButton(*room.layout.buttons, "Paint", "刷墙", "primary");
    paintOpen.onClick.AddForever([rp] {
        // The card closes first, so the two panels are not open together.
        rp->Close();
        WallPaintPanel::Open();
    });

    auto& wp = canvas.AddComponent<WallPaintPanel>();
    WallPaintPanel* pp = &wp;
    HouseSheet paint = HouseMakeSheet(
        canvas, "Paint", "刷墙", [pp] { pp->ExitPaint(); }, "house house-paint");
    wp.panel = paint.obj;
    wp.tabsHolder = &paint.layout.rows->CreateChild("Tabs");
    wp.tabGroup = &wp.tabsHolder->AddComponent<engine::ToggleGroup>();
    wp.tabGroup->SetLayout("row");
    wp.swatchHolder = &paint.layout.rows->CreateChild("Swatches");
    wp.swatchGroup = &wp.swatchHolder->AddComponent<engine::ToggleGroup>();
    wp.swatchGroup->SetLayout("row wrap");
    wp.priceText = &HouseField(*paint.layout.controls, "Price", "价格");
    wp.paintBtn = &AddButton(*paint.layout.buttons, "Apply", "粉刷", "primary");
    wp.paintBtn->onClick.AddForever([pp] { (void)pp->Paint(); });

    PhoneCanvas::RegisterApp(std::string(HouseIds::AppId), "栖居找房",
                             [] { (void)LianjiaCanvas::Open(); });
}

void CloseHouseScreens() {
    if (HouseCanvas::ins) HouseCanvas::ins->Hide();
    if (LianjiaCanvas::ins) LianjiaCanvas::ins->Close();
    if (RoomInfoPenal::ins) RoomInfoPenal::ins->Close();
    // ExitPaint rather than a plain hide, so an unpaid preview is taken off the walls as well.
    if (WallPaintPanel::ins) WallPaintPanel::ins->ExitPaint();
}

void ShowRoomButton() {
    engine::Button* b =
        BasicCanvas::AddLowerRightButton(std::string(HouseIds::RoomButton), "房间", "home");
    if (!b) return;
    // The tag records that the handler is in place. Without it, repeated calls that get the same
    // button back would each add another one.
    if (!b->gameObject().HasTag("house-room-button")) {
        b->gameObject().AddTag("house-room-button");
        b->onClick.AddForever([] { RoomInfoPenal::Open(); });
    }
    // The button is offered only while the player is in a room.
    b->gameObject().SetActive(MyRoom::ins != nullptr);
}

void RegisterHouseCanvasComponents(engine::ComponentRegistry& registry) {
    registry.Register("HouseEntrance", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& h = obj.AddComponent<HouseEntrance>();
        // The name can be checked only once the house data exists. Before that it is accepted
        // here, and an unknown house is logged when the door is used.
        if (r.Get("house", h.house) && HouseControllerSo::ins &&
            !HouseControllerSo::ins->FindHouse(h.house))
            r.Fail("house", "names no house \"" + h.house + "\"");
    });
    registry.Register("LianjiaCounter", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& c = obj.AddComponent<LianjiaCounter>();
        r.Opt("tipText", c.tipText);
    });
}

}  // namespace lifesim
