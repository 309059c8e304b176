// The main interface, built in code on the HUD's canvas.
#include "world/BasicCanvas.h"

#include "core/GameServices.h"
#include "core/PropertyInfoPanel.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "ui/WarningController.h"
#include "world/PlayerAvatar.h"
#include "world/PlayerMoveWays.h"

namespace lifesim {

// Builds the main interface under the HUD's canvas and shows or hides its widgets in groups.
// Create makes the groups and buttons and ends in Initial, which makes the first instance
// reachable as Go; Open, Close and the map methods work through Go and return early without it.
// Bag, settings, save and map clicks are handed to functions set elsewhere, each tested before the
// call, so a button whose function is not set does nothing.
BasicCanvas* BasicCanvas::Go = nullptr;
engine::Event<> BasicCanvas::InitialEvent;
std::function<void(bool on)> BasicCanvas::setMiniMapOn;

namespace {

// Each button gets a child object of its own, so that one can be hidden without the rest, as the
// map button is.
engine::Button& AddButton(engine::GameObject& parent, const char* name, const char* text,
                          const char* icon) {
    auto& b = parent.CreateChild(name).AddComponent<engine::Button>();
    b.SetText(text);
    b.SetIcon(icon);
    b.SetStyleClass("small");
    return b;
}

// The way may be null: the vehicle button starts without one, and so do walking and running when
// there is no WorldData.
PlayerMoveWayBtn& AddWayButton(engine::GameObject& group, engine::ToggleGroup& toggles,
                               const char* name, const char* text, PlayerMoveWayDB* way) {
    auto& obj = group.CreateChild(name);
    auto& t = obj.AddComponent<engine::Toggle>();
    t.SetText(text);
    t.SetStyleClass("small");
    t.SetGroup(&toggles);
    auto& btn = obj.AddComponent<PlayerMoveWayBtn>();
    btn.db = way;
    btn.JudgeIcon();
    return btn;
}

}  // namespace

engine::GameObject* BasicCanvas::Create(engine::Engine& e) {
    engine::GameObject* canvas = e.FindByName("HudCanvas");
    // The name alone is not enough, the object must also carry a Canvas. The test comes before
    // anything is created, so a failure leaves no half-built interface behind.
    if (!canvas || !canvas->GetComponent<engine::Canvas>()) {
        engine::Log::Error("the main interface needs the HUD's canvas \"HudCanvas\"");
        return nullptr;
    }
    // One object holds the component; the widgets hang straight under the canvas so that each
    // group is placed on the screen by its own anchor.
    auto& holder = canvas->CreateChild("BasicCanvas");
    auto& bc = holder.AddComponent<BasicCanvas>();
    // May be null when the canvas has no such child; Open and Close test it before use.
    bc.Panel = canvas->Find("Hud");

    auto& title = canvas->CreateChild("SceneName");
    bc.SceneNameT = &title.AddComponent<engine::Text>();
    bc.SceneNameT->SetAnchor("top");
    bc.SceneNameT->SetStyleClass("title scene-title");
    // Hidden until Open brings a title that is not empty.
    title.SetActive(false);

    auto& ways = canvas->CreateChild("Ways");
    bc.Ways = &ways;
    // The three buttons act as one choice.
    auto& toggles = ways.AddComponent<engine::ToggleGroup>();
    toggles.SetAnchor("right");
    toggles.SetLayout("column");
    toggles.SetStyleClass("hud");
    WorldData* d = WorldData::ins;
    PlayerMoveWays::walkBtn =
        &AddWayButton(ways, toggles, "Walk", "步行", d ? d->WalkWay() : nullptr);
    PlayerMoveWays::runBtn = &AddWayButton(ways, toggles, "Run", "跑步", d ? d->RunWay() : nullptr);
    PlayerMoveWays::vehicleBtn = &AddWayButton(ways, toggles, "Vehicle", "载具", nullptr);
    // Kept apart from the button so that ChangeRunBtnStatus can set the toggle directly.
    bc.RunBtn = PlayerMoveWays::runBtn->thisToggle;

    auto& lower = canvas->CreateChild("LowerRight");
    bc.LowerRightBtns = &lower;
    auto& lowerPanel = lower.AddComponent<engine::Panel>();
    lowerPanel.SetAnchor("bottom-right");
    lowerPanel.SetLayout("row");
    lowerPanel.SetStyleClass("hud");
    bc.BagBtn = &AddButton(lower, "Bag", "背包", "bag");
    bc.SettingBtn = &AddButton(lower, "Setting", "设置", "settings");
    bc.SaveBtn = &AddButton(lower, "Save", "保存", "save");
    bc.MapBtn = &AddButton(lower, "Map", "地图", "map");
    // Hidden until SetMapAvailable reports a scene with a map.
    bc.MapBtn->gameObject().SetActive(false);
    // The click handlers keep this pointer, so the component has to live as long as its buttons
    // can be clicked.
    BasicCanvas* self = &bc;
    bc.BagBtn->onClick.AddForever([self] { self->OpenPlayerBag(); });
    bc.SettingBtn->onClick.AddForever([] {
        // Looked up at the click, so a function set after the interface was built is still found.
        if (const auto& open = GameServices::Current().openSettings) open();
    });
    bc.SaveBtn->onClick.AddForever([self] { self->Save(); });
    bc.MapBtn->onClick.AddForever([] { SwitchMap(); });

    // Comes last because it raises InitialEvent, and by then the widgets its listeners may want
    // exist.
    bc.Initial();
    return &holder;
}

engine::Button* BasicCanvas::AddLowerRightButton(const std::string& name, const std::string& text,
                                                 const std::string& icon) {
    if (!Go || !Go->LowerRightBtns) return nullptr;
    // A name already in use gives back the existing button with its old text and icon, so asking
    // twice adds no duplicate. Callers must expect null when there is no interface yet.
    if (engine::GameObject* had = Go->LowerRightBtns->Find(name))
        return had->GetComponent<engine::Button>();
    return &AddButton(*Go->LowerRightBtns, name.c_str(), text.c_str(), icon.c_str());
}

void BasicCanvas::Initial() {
    // A later instance does not replace the first, but it still runs the two steps below.
    if (!Go) Go = this;
    PlayerMoveWays::InitialPlayerMoveWayBtn(PlayerController::kvs.playerMoveWayDBID);
    InitialEvent.Raise();
}

void BasicCanvas::OnDestroy() {
    // Only the registered instance clears Go; the end of another one leaves the interface in use
    // reachable.
    if (Go == this) Go = nullptr;
}

void BasicCanvas::Open(const std::string& title) {
    if (!Go) return;
    for (engine::GameObject* o : {Go->Panel, Go->Ways, Go->LowerRightBtns})
        if (o) o->SetActive(true);
    if (Go->SceneNameT) {
        Go->SceneNameT->SetText(title);
        // An empty title hides the label, so the name of the scene before does not stay on the
        // screen.
        Go->SceneNameT->gameObject().SetActive(!title.empty());
    }
}

void BasicCanvas::Close() {
    if (!Go) return;
    for (engine::GameObject* o : {Go->Panel, Go->Ways, Go->LowerRightBtns})
        if (o) o->SetActive(false);
    if (Go->SceneNameT) Go->SceneNameT->gameObject().SetActive(false);
}

bool BasicCanvas::IsOpen() {
    // The ways group stands for the whole interface here, so the answer is also false while
    // HideMainInterface has hidden it.
    return Go && Go->Ways && Go->Ways->ActiveSelf();
}

void BasicCanvas::InDecorate(bool val) {
    // True shows the lower right buttons and false hides them; the ways and the HUD's panel are
    // not touched.
    if (Go && Go->LowerRightBtns) Go->LowerRightBtns->SetActive(val);
}

void BasicCanvas::SetMapAvailable(bool citySceneWithMap) {
    if (!Go) return;
    // ifmap, the player's own choice, is left as it is: with it on, a scene without a map sends
    // false to the minimap, and the next one with a map sends true.
    Go->mapAvailable = citySceneWithMap;
    if (Go->MapBtn) Go->MapBtn->gameObject().SetActive(citySceneWithMap);
    // Coming back to a city with the map on shows it again without a tap.
    if (setMiniMapOn) setMiniMapOn(citySceneWithMap && Go->ifmap);
}

void BasicCanvas::SwitchMap() {
    // Without a map the choice is not flipped either, so it cannot change unseen.
    if (!Go || !Go->mapAvailable) return;
    Go->ifmap = !Go->ifmap;
    if (setMiniMapOn) setMiniMapOn(Go->ifmap);
}

void BasicCanvas::Save() {
    if (const auto& save = GameServices::Current().manualSave) save();
}

void BasicCanvas::OpenPlayerBag() {
    if (const auto& open = GameServices::Current().openBag) open();
}

void BasicCanvas::ChangeRunBtnStatus(bool status) {
    if (RunBtn) RunBtn->SetIsOn(status);
}

void BasicCanvas::SetToWalk() {
    PlayerMoveWays::SetToWalk();
}

void BasicCanvas::SetToWalkAnimation() {
    PlayerMove* p = PlayerMove::PlayerIns;
    WorldData* d = WorldData::ins;
    // The walking way supplies both the animation and its speed, so without it, the player or the
    // world data there is nothing to play.
    if (!p || !d || !d->WalkWay()) return;
    p->SetTrigger(d->Anim(d->WalkWay()->moveAnimation), d->WalkWay()->waySpeed);
}

void BasicCanvas::OpenPropertyInfoPanel(const std::string& name, const std::string& intro) {
    PropertyInfoPanel* panel = PropertyInfoPanel::Of(gameObject());
    if (!panel) return;
    // The title label is optional and skipped when missing, while a missing panel ends the call
    // above.
    if (panel->title) panel->title->SetText(name);
    panel->Show(intro);
    panel->gameObject().SetActive(true);
}

// Unlike Close, this leaves the HUD's panel and the scene title showing.
void HideMainInterface::OnEnable() {
    if (!BasicCanvas::Go) return;
    for (engine::GameObject* o : {BasicCanvas::Go->Ways, BasicCanvas::Go->LowerRightBtns})
        if (o) o->SetActive(false);
}

void HideMainInterface::OnDisable() {
    // Tested again because the interface may have been destroyed since OnEnable.
    if (!BasicCanvas::Go) return;
    for (engine::GameObject* o : {BasicCanvas::Go->Ways, BasicCanvas::Go->LowerRightBtns})
        if (o) o->SetActive(true);
}

}  // namespace lifesim
