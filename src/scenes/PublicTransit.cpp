// The taxi panel, its rows and the ride.
#include "scenes/PublicTransit.h"

#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "scenes/TheScene.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/WarningController.h"

namespace lifesim {

// Carries a taxi trip from the stand's tip to the scene change. The tip opens one shared panel,
// which fills its rows a frame later from the current scene's routes; a tapped row asks for
// confirmation and runs a ride that checks everything before it takes the fare and the time. The
// panel then locks its buttons, holds back other scene changes and, a second later or as soon as
// it is disabled, starts the row's own change. Rows are reused and hidden rather than destroyed,
// because the panel outlives scenes.
PublicTransitCanvas* PublicTransitCanvas::ins = nullptr;

// The lower bound is included and the upper is not: hours 6 and 21 pay price_Day, hours 22 and 5
// pay price_Night.
int TaxiFareAt(const SceneSoData::PublicTransic& route, int hour) {
    return hour >= 6 && hour < 22 ? route.price_Day : route.price_Night;
}

// ---- TaxiRide ----

bool TaxiRide::Query(bool warn) const {
    // The destination first, as its door would say it: nothing is paid for a ride to a place
    // that would turn the character away.
    if (target_.ClosedByRain()) {
        if (warn) WarningController::Warn(kRainClosedText);
        return false;
    }
    if (!target_.OpenNow(warn)) return false;
    auto* pc = PropertyController::Property;
    if (!pc || !pc->Money) return false;
    // Added as long long because two large int amounts could overflow, then capped before the cast
    // back: 2,000,000,000 + 500,000,000 is asked for as 999,999,999.
    const long long total = static_cast<long long>(fare_) + AdvanceCharges::Money(minutes_);
    return PropertyController::JudgeIfHaveEnoughValue(
        pc->Money, MyMathSymbol::greaterEqual,
        static_cast<int>(std::min<long long>(total, 999'999'999)), warn);
}

// Checks nothing itself and relies on Query having passed. Only the fare is subtracted here,
// although Query also counted what the minutes cost.
void TaxiRide::Execute() {
    PropertyController::SetMoney(-fare_);
    if (GameTime::TimeForTheGame) GameTime::TimeForTheGame->SetTime(minutes_);
}

// ---- TaxiStop ----

void TaxiStop::OnTip() {
    PublicTransitController::Open();
}

// ---- PublicTransitRow ----

void PublicTransitRow::Awake() {
    // RowAt assigns button only after adding this component, so an Awake that runs while it is
    // being added has to find the button on the object. That is why RowAt adds the Button first.
    if (!button) button = gameObject().GetComponent<engine::Button>();
    if (button) click_ = button->onClick.Add([this] { Ask(); });
}

// Fills a new or reused row, so it must overwrite whatever an earlier route left. Without a route
// from the current scene, the fare and minutes fall back to those of an empty route.
void PublicTransitRow::Show(const SceneSoData& targetScenedata, SceneSoData::PublicTransicType) {
    target = &targetScenedata;
    const SceneSoData* here = TheScene::ins ? TheScene::ins->data : nullptr;
    const SceneSoData::PublicTransic* r = here ? here->RouteTo(targetScenedata.sceneName) : nullptr;
    route = r ? *r : SceneSoData::PublicTransic{};
    if (change) {
        // The arrival point and the destination are set now; Leave later only has to start the
        // change.
        change->nextScenePosStr = targetScenedata.TaxiStopPlaceStr;
        change->nextScenedata = &targetScenedata;
    }
    if (button) button->SetIcon(targetScenedata.icon);
    if (nameText) nameText->SetText(targetScenedata.sceneShowName);
    if (infoText)
        infoText->SetText(std::to_string(GetPriceByTime()) + "元 " + std::to_string(route.minute) +
                          "分钟");
}

// Worked out from the clock on each call and not stored: a row filled at hour 21 but confirmed at
// hour 22 is charged the night fare.
int PublicTransitRow::GetPriceByTime() const {
    return TaxiFareAt(route, GameTime::hour);
}

void PublicTransitRow::Ask() {
    if (!target || (canvas && !canvas->Interactable())) return;
    const std::string question = "打车前往" + target->sceneShowName + "？\n" +
                                 std::to_string(GetPriceByTime()) + "元 " +
                                 std::to_string(route.minute) + "分钟";
    // The ride waits for the dialog's callback; when there is no dialog, it starts unconfirmed.
    if (GlobalConfirmCanvas* dialog = GlobalConfirmCanvas::ins) {
        dialog->Open([this] { Go(); }, "前往", question);
        return;
    }
    Go();
}

bool PublicTransitRow::Go() {
    // A missing change is caught before the ride runs, since a paid ride could not leave without
    // it.
    if (!target || !change) return false;
    TaxiRide ride(*target, GetPriceByTime(), route.minute);
    if (!ride.Run()) return false;
    engine().PlaySound("door");
    if (canvas) canvas->Depart(*this);
    return true;
}

// ---- PublicTransitCanvas ----

void PublicTransitCanvas::Awake() {
    ins = this;
    if (auto* stop = gameObject().GetComponent<UIStopPlayer>()) stop->close = [this] { Close(); };
}

void PublicTransitCanvas::OnDestroy() {
    // Only the panel that ins points to clears it, so destroying an older panel cannot unhook a
    // newer one.
    if (ins == this) ins = nullptr;
}

void PublicTransitCanvas::Open(SceneSoData::PublicTransicType ptType) {
    gameObject().SetActive(true);
    // Lifts the lock that Depart set; after a successful ride nothing else does.
    SetInteractable(true);
    // Leaving the scene closes it (bound once: the panel outlives scenes).
    if (!sceneLeave_.Active()) sceneLeave_ = TheScene::SceneDisableEvent.Add([this] { Close(); });
    StartCoroutine(BuildRows(ptType));
}

void PublicTransitCanvas::Close() {
    gameObject().SetActive(false);
}

bool PublicTransitCanvas::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

void PublicTransitCanvas::SetInteractable(bool on) {
    // Remembered as well as applied, because BuildRows has to give the same state to rows that do
    // not exist yet.
    interactable_ = on;
    for (PublicTransitRow* r : rows)
        if (r->button) r->button->SetInteractable(on);
    if (closeBtn) closeBtn->SetInteractable(on);
}

// Returns row i, making it when the pool is too short. A new row goes to the end, so i may be at
// most rows.size(); BuildRows ensures this by counting up from 0.
PublicTransitRow& PublicTransitCanvas::RowAt(std::size_t i) {
    if (i < rows.size()) return *rows[i];
    auto& obj = routes->CreateChild("Row" + std::to_string(i));
    auto& b = obj.AddComponent<engine::Button>();
    b.SetStyleClass("card");
    b.SetLayout("row");
    auto& name = obj.CreateChild("Name").AddComponent<engine::Text>();
    name.SetStyleClass("title");
    auto& info = obj.CreateChild("Info").AddComponent<engine::Text>();
    info.SetStyleClass("small");
    auto& change = obj.AddComponent<ChangeScene>();
    change.tipIcon = "taxi";
    change.sound.clear();  // its door sounded when the ride was paid
    auto& row = obj.AddComponent<PublicTransitRow>();
    row.button = &b;
    row.nameText = &name;
    row.infoText = &info;
    row.change = &change;
    row.canvas = this;
    rows.push_back(&row);
    return row;
}

engine::Co PublicTransitCanvas::BuildRows(SceneSoData::PublicTransicType ptType) {
    co_await engine::NextFrame{};
    // Counts only routes whose target is known, so skipped routes leave no gaps among the rows.
    std::size_t used = 0;
    if (const SceneSoData* here = TheScene::ins ? TheScene::ins->data : nullptr;
        here && routes && ptType == SceneSoData::PublicTransicType::taxi) {
        for (const auto& r : here->TaxiRoute) {
            if (!r.targetScene) continue;
            PublicTransitRow& row = RowAt(used++);
            row.gameObject().SetActive(true);
            row.Show(*r.targetScene, ptType);
        }
    }
    // Rows left from a scene with more routes are hidden: with five rows made and three used, rows
    // 3 and 4 go.
    for (std::size_t i = used; i < rows.size(); ++i) rows[i]->gameObject().SetActive(false);
    // Applies the panel's current state to rows just created, including a change made during the
    // frame's wait.
    SetInteractable(interactable_);
    engine().PlaySound("confirm");
}

void PublicTransitCanvas::Depart(PublicTransitRow& row) {
    SetInteractable(false);
    // The ride is paid: no door may start another change while the taxi leaves.
    MySceneLoader::SetPending(true);
    // Set before the listeners and the wait, so that a panel disabled during either still finds
    // the ride it has to finish.
    departing_ = &row;
    Departed.Raise(row);
    StartCoroutine(LeaveAfter(&row));
}

engine::Co PublicTransitCanvas::LeaveAfter(PublicTransitRow* row) {
    co_await engine::Seconds{1.0f};
    Leave(*row);
}

void PublicTransitCanvas::Leave(PublicTransitRow& row) {
    // Cleared before the change starts: leaving the scene closes this panel, and OnDisable would
    // otherwise call Leave a second time.
    departing_ = nullptr;
    // The hold that Depart placed on scene changes must go before the taxi asks for its own.
    MySceneLoader::SetPending(false);
    // A change refused now (the place closed while the taxi drove) costs the fare and the time.
    if (!row.change->LoadTransation()) SetInteractable(true);
}

void PublicTransitCanvas::OnDisable() {
    // Closed while a paid taxi waits (Esc): it leaves now rather than never.
    if (departing_) Leave(*departing_);
}

// ---- PublicTransitController ----

engine::GameObject& PublicTransitController::Create(engine::Engine& engine) {
    auto& canvasObj = engine.Create(std::string(TaxiIds::Canvas));
    engine.DontDestroyOnLoad(canvasObj);
    canvasObj.AddComponent<engine::Canvas>();
    auto& root = canvasObj.CreateChild("Taxi");
    root.SetActive(false);
    root.AddComponent<engine::Panel>();
    const SheetLayout sheet = SheetLayout::Build(root, "taxi");
    root.AddComponent<UIStopPlayer>();
    auto& title = sheet.header->CreateChild("Title").AddComponent<engine::Text>();
    title.SetStyleClass("title");
    title.SetText("打车");
    auto& close = sheet.header->CreateChild("Close").AddComponent<engine::Button>();
    close.SetText("关闭");
    close.SetIcon("close");
    auto& routes = SheetLayout::AddRowGroup(*sheet.rows, "Routes", "目的地", 1);
    auto& canvas = root.AddComponent<PublicTransitCanvas>();
    canvas.routes = &routes;
    canvas.closeBtn = &close;
    close.onClick.AddForever([&canvas] { canvas.Close(); });
    // The root was made inactive before the component was added, so Awake may not have run yet;
    // without this line Open could find no panel.
    PublicTransitCanvas::ins = &canvas;
    return canvasObj;
}

void PublicTransitController::Open() {
    if (!PublicTransitCanvas::ins) return;
    PublicTransitCanvas::ins->Open(SceneSoData::PublicTransicType::taxi);
}

void RegisterTaxiComponents(engine::ComponentRegistry& registry) {
    registry.Register("TaxiStop", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& t = obj.AddComponent<TaxiStop>();
        r.Opt("tipText", t.tipText);
        r.Opt("tipIcon", t.tipIcon);
    });
}

}  // namespace lifesim
