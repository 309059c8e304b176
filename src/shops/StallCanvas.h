// The shops in the scenes: the counter that opens its shop within the opening hours, the one
// shop panel of the whole game with its goods buttons, the detail of the chosen goods, the
// count slider of an ordinary shop and the colour rows and try-on of a clothes shop.
#pragma once

#include <string>
#include <vector>

#include "behaviours/BehaviorGo.h"
#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "shops/ShopData.h"

namespace engine {
class ComponentRegistry;
class Engine;
}  // namespace engine

namespace lifesim {

struct MyMat;
class StallCanvas;

// Stable widget ids of the shop panel.
struct StallIds {
    static constexpr std::string_view Canvas = "StallCanvas";
    static constexpr std::string_view Panel = "StallCanvas/Shop";
};

// A shop counter in a scene.
class StallGO : public engine::Component, public TipAction {
public:
    const ShopData* data = nullptr;
    std::string tipText = "购物";
    std::string tipIcon = "bag";

    // Opens the shop when it is open now; false when it is closed (the hours' warning is shown
    // when the record asks for it).
    bool OpenStall();
    // The closed-hours text of now, empty while open.
    std::string WhyClosed() const;

    // The counters of the scenes now loaded, in the order they started.
    static const std::vector<StallGO*>& All();

    ~StallGO() override;
    void Awake() override;
    void OnDestroy() override;

    std::string TipText() const override { return tipText; }
    std::string TipIcon() const override { return tipIcon; }
    std::string TipId() const override { return "Stall"; }
    void OnTip() override { OpenStall(); }
};

// One goods button.
class StallGoods : public engine::Component {
public:
    const ShopData::Prop* data = nullptr;
    engine::Text* NameText = nullptr;
    engine::Text* PriceLabel = nullptr;
    engine::Button* thisBtn = nullptr;
    std::string icon;
    StallCanvas* canvas = nullptr;

    static StallGoods& Create(engine::GameObject& parent, const std::string& name,
                              StallCanvas& canvas);
    void Fill(const ShopData::Prop& row);
    // Makes this goods the panel's chosen goods.
    void Choose();
};

// One colour of a colour row.
class StallMatChoice : public engine::Component {
public:
    int matIndex = 0;
    const MyMat* mat = nullptr;
    engine::Toggle* toggle = nullptr;
};

class StallCanvas : public engine::Component {
public:
    static StallCanvas* ins;

    const ShopData* data = nullptr;
    engine::GameObject* panel = nullptr;
    engine::Text* TitleText = nullptr;
    engine::Text* HoursText = nullptr;
    engine::GameObject* GoodsContent = nullptr;
    std::vector<StallGoods*> goods;
    engine::Slider* CountSlider = nullptr;
    StallGoods* ChoosedGoods = nullptr;
    engine::GameObject* DetailPanel = nullptr;
    engine::Text* NameText = nullptr;
    engine::Text* PriceText = nullptr;
    engine::Text* IntroText = nullptr;
    engine::Text* QualityPeroidText = nullptr;
    engine::Text* SlideCountText = nullptr;
    engine::Button* ShowBehaviorDataBtn = nullptr;
    engine::Image* IconIMG = nullptr;
    engine::Text* HintText = nullptr;  // shown until goods are chosen
    int propCount = 0;
    engine::GameObject* NormalBuyPanel = nullptr;
    engine::GameObject* MatPanel = nullptr;
    engine::GameObject* AllMatContent = nullptr;
    std::vector<engine::ToggleGroup*> AllMatContentToggle;
    std::vector<std::vector<StallMatChoice*>> matChoices;  // per row, in catalogue order
    std::vector<const MyMat*> choosedMats;
    bool ifInitialClothMat = false;
    engine::Button* BuyButton = nullptr;
    std::string OpenShopClip = "open";
    std::string buyClip = "coin";

    // What the last purchase took, for the console and the tests.
    struct Purchase {
        std::string name;
        int count = 0;
        int paid = 0;
    };
    Purchase lastPurchase;
    int purchaseCount = 0;

    // Colour rows built for garments with up to this many colour slots.
    static constexpr int kMatRows = 4;

    // Builds the one panel (hidden), kept for the whole run.
    static StallCanvas& Create(engine::Engine& engine);

    void OpenShop(const ShopData* shop);
    void CloseShop();
    bool IsOpen() const;
    // The goods list of the open shop is built.
    bool Ready() const { return ready_; }
    void OpenDetailPanel();
    void ShowBasicInfo();
    void CheckBehaviorData();
    void SlideCount(float slideValue);
    // True when something was bought.
    bool Buy();
    void ShowMatPanel();
    void Preview();
    // The count a purchase takes now: one garment in a clothes shop, else the chosen count kept
    // within the kind's limits.
    int BuyCount() const;
    // The goods rows the open shop lists for this character, in record order.
    std::vector<const ShopData::Prop*> ListedGoods() const;

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Co BuildGoods();
    void InitialClothMat();
    void ChooseMat(StallMatChoice& choice);
    void ClearGoods();

    bool ready_ = false;
    engine::Subscription sceneLeave_;
};

void RegisterStallComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
