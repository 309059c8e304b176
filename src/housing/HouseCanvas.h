// The homes' panels: the house panel at each home's door (rent, buy, enter, give up, sell), the
// real-estate app 栖居找房 on the phone and at the agency's counter, the room card shown inside a
// home, and the paint panel with its surface tabs, swatches, preview and red blink.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "behaviours/BehaviorGo.h"
#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"

namespace engine {
class ComponentRegistry;
class Engine;
}  // namespace engine

namespace lifesim {

struct HouseSoData;
class House;
class ChangeScene;

struct HouseIds {
    static constexpr std::string_view Canvas = "HouseCanvas";
    static constexpr std::string_view Panel = "HouseCanvas/House";
    static constexpr std::string_view Lianjia = "HouseCanvas/Lianjia";
    static constexpr std::string_view Room = "HouseCanvas/Room";
    static constexpr std::string_view Paint = "HouseCanvas/Paint";
    static constexpr std::string_view AppId = "lianjia";
    static constexpr std::string_view RoomButton = "Room";
};

class HouseCanvas : public engine::Component {
public:
    static HouseCanvas* ins;
    engine::GameObject* panel = nullptr;
    engine::Text *title = nullptr, *status = nullptr, *rent = nullptr, *price = nullptr,
                 *sellPrice = nullptr, *nextRent = nullptr, *intro = nullptr, *picture = nullptr;
    engine::Button *rentBtn = nullptr, *buyBtn = nullptr, *enterBtn = nullptr,
                   *outRentBtn = nullptr, *sellBtn = nullptr;
    const HouseSoData* record = nullptr;
    std::uint32_t doorId = 0;  // the door the panel was opened at

    // Opens at a door: the door's change leads in.
    static void Open(const HouseSoData& record, ChangeScene* door);
    void Refresh();
    void BuyHouse();
    void RentHouse();
    void OutRent();
    void SellHouse();
    // Goes in through the door the panel was opened at; false when the house is not the player's.
    bool Enter();
    void Hide();
    bool IsOpen() const { return panel && panel->ActiveSelf(); }
    House* TheHouse() const;

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Subscription leave_;
};

class LianjiaCanvas : public engine::Component {
public:
    static LianjiaCanvas* ins;
    engine::GameObject* panel = nullptr;
    engine::GameObject* rowsHolder = nullptr;
    engine::ToggleGroup* group = nullptr;
    engine::Text *purchasePrice = nullptr, *currentPrice = nullptr;
    engine::Button *buyBtn = nullptr, *soldBtn = nullptr;
    struct Row {
        const HouseSoData* record = nullptr;
        engine::Toggle* toggle = nullptr;
    };
    std::vector<Row> rows;
    const HouseSoData* selected = nullptr;

    // Opens only within the agency's hours (the hours say why otherwise).
    static bool Open();
    void Choose(bool on, const HouseSoData* record);
    void Refresh();
    void Buy();
    void Sold();
    void Close();
    bool IsOpen() const { return panel && panel->ActiveSelf(); }
    void RowTexts();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Co FillNextFrame();
};

// The room card: comfort, cleanliness and the tenure of the home the avatar is in.
class RoomInfoPenal : public engine::Component {
public:
    static RoomInfoPenal* ins;
    engine::GameObject* panel = nullptr;
    engine::Text *comfort = nullptr, *clean = nullptr, *tenure = nullptr;

    static void Open();
    void Fill();
    void Close();
    bool IsOpen() const { return panel && panel->ActiveSelf(); }

    void Awake() override;
    void OnDestroy() override;
};

class WallPaintPanel : public engine::Component {
public:
    static WallPaintPanel* ins;
    static constexpr float blinkInterval = 0.8f;
    static constexpr int looptime = 4;

    engine::GameObject* panel = nullptr;
    engine::GameObject* tabsHolder = nullptr;
    engine::GameObject* swatchHolder = nullptr;
    engine::ToggleGroup *tabGroup = nullptr, *swatchGroup = nullptr;
    engine::Text* priceText = nullptr;
    engine::Button* paintBtn = nullptr;
    std::vector<engine::Toggle*> tabs;      // one per surface of the room
    std::vector<engine::Toggle*> swatches;  // one per palette colour
    int activeTab = -1;
    int previewed = -1;                   // palette index
    int inUse = -1;                       // palette index stored for the active surface
    std::vector<std::string> remembered;  // the room's colours per slot
    bool blinking = false;

    static bool Open();
    void ChooseTab(int index);
    void ChooseSwatch(int index);
    // Pays the active surface's price and stores the previewed colour; false when refused.
    bool Paint();
    void ExitPaint();
    bool IsOpen() const { return panel && panel->ActiveSelf(); }

    void Awake() override;
    void OnDestroy() override;

private:
    void ShowRemembered();
    void MarkInUse();
    engine::Co Blink(int slot, std::string color);
    engine::Co FirstTabNextFrame();
};

// A home's door: its tip opens the house panel; the door's own change leads in from there.
class HouseEntrance : public engine::Component {
public:
    std::string house;  // the house's ID
    void Start() override;
    void Enter();
};

// The agency's counter: the same panel as the phone's app, in the same hours.
class LianjiaCounter : public engine::Component, public TipAction {
public:
    std::string tipText = "查看房源";
    std::string TipText() const override { return tipText; }
    std::string TipIcon() const override { return "home"; }
    std::string TipId() const override { return "Lianjia"; }
    void OnTip() override { LianjiaCanvas::Open(); }
};

void BuildHouseScreens(engine::Engine& e);
void CloseHouseScreens();
// Each scene start: the room button shows only in a home's room.
void ShowRoomButton();
void RegisterHouseCanvasComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
