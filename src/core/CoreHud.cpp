// HUD and status screen, built in code under one canvas.
#include "core/CoreHud.h"

#include "core/DifficultyToggle.h"
#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/PropertyCommonUI.h"
#include "core/PropertyController.h"
#include "core/PropertyInfoPanel.h"
#include "core/TimeStopIcon.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "ui/GlobalConfirmCanvas.h"

namespace lifesim {

void HudPanel::OnEnable() {
    Refresh();
    ListenWhileEnabled(GameTime::Event1.Add([this] { Refresh(); }));
}

void HudPanel::Refresh() {
    if (clock) {
        int mi, h, d, mo, y, wd;
        GameTime::CalculateTime(GameTime::AllMinute, mi, h, d, mo, y, wd);
        auto two = [](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
        std::string text = SmallTimeStr;
        for (auto [key, value] : {std::pair{"{0}", two(h)}, std::pair{"{1}", two(mi)}})
            if (auto at = text.find(key); at != std::string::npos) text.replace(at, 3, value);
        clock->SetText(text);
    }
    if (date) date->SetText(GameTime::CalculateTimeReturnDateFormat2(GameTime::AllMinute));
}

void StatusPanel::Awake() {
    // Esc closes the screen when it is the top panel (an info card above it goes first).
    if (auto* stop = gameObject().GetComponent<UIStopPlayer>()) stop->close = [this] { Close(); };
}

void StatusPanel::Open() {
    gameObject().SetActive(true);
}

void StatusPanel::Close() {
    if (auto* info = PropertyInfoPanel::Of(gameObject()); info && info->IsOpen()) info->Close();
    gameObject().SetActive(false);
}

bool StatusPanel::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

namespace {

engine::Text& AddText(engine::GameObject& parent, const char* name, const std::string& text,
                      const char* cls = "") {
    auto& t = parent.CreateChild(name).AddComponent<engine::Text>();
    t.SetText(text);
    if (*cls) t.SetStyleClass(cls);
    return t;
}

// One row of the status screen: a button (tap for the info card) with icon, name and value.
void AddRow(engine::GameObject& list, lifesim::Property& p) {
    auto& row = list.CreateChild(p.ID());
    auto& b = row.AddComponent<engine::Button>();
    b.SetStyleClass("card");
    b.SetLayout("row");
    row.AddComponent<PropertyCommonUI>(&p.Record());
}

// A HUD chip: icon and value only.
void AddChip(engine::GameObject& hud, lifesim::Property* p) {
    if (!p) return;
    auto& chip = hud.CreateChild(p->ID());
    auto& b = chip.AddComponent<engine::Button>();
    b.SetStyleClass("small");
    b.SetLayout("row");
    chip.SetActive(false);
    auto& ui = chip.AddComponent<PropertyCommonUI>(&p->Record(), false);
    // On the dark HUD: its own white text, a light red in caution.
    ui.cautionTextColor = "#ff8a75";
    ui.colorsSet = true;
    chip.SetActive(true);
}

}  // namespace

engine::GameObject& CreateCoreHud(engine::Engine& engine) {
    auto& canvasObj = engine.Create("HudCanvas");
    engine.DontDestroyOnLoad(canvasObj);
    canvasObj.AddComponent<engine::Canvas>();

    // HUD.
    auto& hudObj = canvasObj.CreateChild("Hud");
    auto& hudPanel = hudObj.AddComponent<engine::Panel>();
    hudPanel.SetStyleClass("hud");
    hudPanel.SetAnchor("top-left");
    hudPanel.SetLayout("row");
    auto& icon = hudObj.CreateChild("ClockIcon").AddComponent<engine::Image>();
    icon.SetIcon("clock");
    auto& clock = AddText(hudObj, "Clock", "08:00", "title");
    auto& date = AddText(hudObj, "Date", "", "small");
    auto* pc = PropertyController::Property;
    if (pc) {
        AddChip(hudObj, pc->Money);
        AddChip(hudObj, pc->Action);
    }
    auto& statusBtn = hudObj.CreateChild("StatusBtn").AddComponent<engine::Button>();
    statusBtn.SetText("状态");
    statusBtn.SetIcon("user");
    CreateDiffcultyTip(hudObj);

    // Status screen (hidden until the button opens it).
    auto& statusObj = canvasObj.CreateChild("Status");
    statusObj.SetActive(false);
    auto& statusPanelW = statusObj.AddComponent<engine::Panel>();
    statusPanelW.SetStyleClass("fullscreen");
    statusPanelW.SetAnchor("full");
    statusPanelW.SetLayout("column");
    // Like every full-screen panel it freezes the avatar: the stick and the keys do not walk.
    statusObj.AddComponent<UIStopPlayer>();
    auto& status = statusObj.AddComponent<StatusPanel>();
    statusObj.AddComponent<TimeStopIcon>();
    auto& header = statusObj.CreateChild("Header");
    header.AddComponent<engine::Panel>().SetLayout("row");
    AddText(header, "Title", "角色状态", "title");
    AddText(header, "Hint", "点一项查看说明 · 查看时时间暂停", "small");
    auto& close = header.CreateChild("Close").AddComponent<engine::Button>();
    close.SetText("关闭");
    close.SetIcon("close");
    close.onClick.AddForever([&status] { status.Close(); });

    // One scrolling body, so a short phone screen scrolls through both groups.
    auto& body = statusObj.CreateChild("Body");
    body.AddComponent<engine::ScrollList>().SetLayout("column");
    AddText(body, "PropsTitle", "属性", "small");
    auto& props = body.CreateChild("Props");
    props.AddComponent<engine::Panel>().SetLayout("grid 4");
    AddText(body, "IllsTitle", "健康", "small");
    auto& ills = body.CreateChild("Ills");
    ills.AddComponent<engine::Panel>().SetLayout("grid 4");
    if (pc) {
        for (auto& p : pc->AllProperty)
            AddRow(p->Record().pType == PropertyTypeEnum::疾病 ? ills : props, *p);
    }

    PropertyInfoPanel::Create(canvasObj);

    auto& hud = hudObj.AddComponent<HudPanel>();
    hud.clock = &clock;
    hud.date = &date;
    hud.status = &status;
    hud.Refresh();
    statusBtn.onClick.AddForever([&status] { status.Open(); });
    return canvasObj;
}

}  // namespace lifesim
