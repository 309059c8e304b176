// The shop counter, the shop panel, its goods buttons and colour choices.
#include "shops/StallCanvas.h"

#include <algorithm>
#include <cmath>

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourUi.h"
#include "clothing/ClothData.h"
#include "clothing/PlayerCloth.h"
#include "clothing/PlayerClothSO.h"
#include "core/PropertyController.h"
#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Subsystem.h"
#include "items/GamePropsController.h"
#include "items/ItemData.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"

namespace lifesim {

// Carries a visit to a shop from the counter to the purchase. StallGO tests the opening hours and
// hands its record to the one StallCanvas; OpenShop sets the header, and BuildGoods fills the
// buttons a frame later. A tap on a button sets ChoosedGoods and opens the detail, where the
// slider sets propCount or the swatches fill choosedMats; Buy works from these. CloseShop takes a
// try-on off and removes the buttons. The panel and its buttons point into the shop catalogue
// without owning it, so the records must outlive an open shop.
StallCanvas* StallCanvas::ins = nullptr;

namespace {

using ui::AddButton;
using ui::AddPanel;
using ui::AddText;

// A local static is built at the first call, so it exists whenever the first counter registers.
std::vector<StallGO*>& Counters() {
    static std::vector<StallGO*> all;
    return all;
}

// Without a clothes save the character counts as a boy, which decides the garments ListedGoods
// shows.
PlayerGender CharacterGender() {
    return PlayerCloth::clothSave ? PlayerCloth::clothSave->gender : PlayerGender::boy;
}

// Null for a missing kind and for one that is no garment, so callers need one test for both.
const GamePropsClothDataBase* Garment(const GamePropsDataBase* kind) {
    return kind && kind->IsCloth() ? dynamic_cast<const GamePropsClothDataBase*>(kind) : nullptr;
}

// Today's hours as the header shows them: 营业时间：7:00~23:00.
std::string HoursToday(const ShopData& shop) {
    std::string t = "营业时间：";
    // A shop that does not use opening hours leaves d null and so reads 全天, open all day.
    const ObjectShowTime::Day* d = shop.ifUseOpenDuring ? shop.OpenDuring.GetDay() : nullptr;
    if (!d || d->if24h || d->sceneOpenHour.empty()) return t + "全天";
    if (!d->ifShow) return t + "今日休息";
    // Several spans are joined by a space: (7, 12) and (14, 23) give 7:00~12:00 14:00~23:00.
    for (std::size_t i = 0; i < d->sceneOpenHour.size(); ++i) {
        if (i) t += " ";
        t += std::to_string(d->sceneOpenHour[i].first) + ":00~" +
             std::to_string(d->sceneOpenHour[i].second) + ":00";
    }
    return t;
}

}  // namespace

// ---- counter ----

const std::vector<StallGO*>& StallGO::All() {
    return Counters();
}

void StallGO::Awake() {
    Counters().push_back(this);
}

void StallGO::OnDestroy() {
    // The destructor erases as well; the second erase finds nothing and changes nothing, so both
    // may run.
    std::erase(Counters(), this);
}

// A scene torn down whole may skip OnDestroy.
StallGO::~StallGO() {
    std::erase(Counters(), this);
}

// An empty answer means that the hours do not forbid opening. It does not promise that OpenStall
// succeeds, which also needs a record and the panel.
std::string StallGO::WhyClosed() const {
    if (!data || !data->ifUseOpenDuring) return {};
    return data->OpenDuring.WhyClosed().value_or("");
}

// True means that the panel was opened, not that the goods are listed: they appear when BuildGoods
// has run.
bool StallGO::OpenStall() {
    if (!data || !StallCanvas::ins) return false;
    if (data->ifUseOpenDuring && !GameTime::IfDuring(data->OpenDuring)) return false;
    StallCanvas::ins->OpenShop(data);
    return true;
}

// ---- goods button ----

StallGoods& StallGoods::Create(engine::GameObject& parent, const std::string& name,
                               StallCanvas& canvas) {
    auto& obj = parent.CreateChild(name);
    auto& g = obj.AddComponent<StallGoods>();
    g.canvas = &canvas;
    g.thisBtn = &obj.AddComponent<engine::Button>();
    g.thisBtn->SetStyleClass("beh-row name-figure shop-goods");
    g.NameText = &AddText(obj, "Name", "", "nf-name");
    g.PriceLabel = &AddText(obj, "Price", "", "small nf-figure");
    StallGoods* self = &g;
    g.thisBtn->onClick.AddForever([self] { self->Choose(); });
    return g;
}

void StallGoods::Fill(const ShopData::Prop& row) {
    // Points at the row inside ShopData::props, so that list must not change while the button is
    // in use.
    data = &row;
    icon = row.prop->icon;
    NameText->SetText(row.prop->propName);
    PriceLabel->SetText(std::to_string(row.price) + "元");
    thisBtn->SetIcon(icon);
    thisBtn->SetText("");
}

void StallGoods::Choose() {
    if (!canvas || !data) return;
    // Set before the detail opens, because OpenDetailPanel and everything it fills read the choice
    // from the canvas.
    canvas->ChoosedGoods = this;
    canvas->OpenDetailPanel();
}

// ---- panel ----

StallCanvas& StallCanvas::Create(::engine::Engine& e) {
    auto& canvasObj = ::engine::CreateKeptObject(e, std::string(StallIds::Canvas));
    canvasObj.AddComponent<::engine::Canvas>();
    auto& panelObj = canvasObj.CreateChild("Shop");
    panelObj.AddComponent<::engine::Panel>();
    const SheetLayout sheet = SheetLayout::Build(panelObj, "shop");
    auto& c = canvasObj.AddComponent<StallCanvas>();
    c.panel = &panelObj;
    StallCanvas* self = &c;
    // Closing from outside goes through CloseShop too, so a try-on is taken off instead of the
    // panel merely being hidden.
    panelObj.AddComponent<UIStopPlayer>().close = [self] { self->CloseShop(); };

    c.TitleText = &AddText(*sheet.header, "Title", "", "title");
    c.HoursText = &AddText(*sheet.header, "Hours", "", "small shop-hours");
    auto& close = AddButton(*sheet.header, "Close", "关闭");
    close.SetIcon("close");
    close.onClick.AddForever([self] { self->CloseShop(); });

    c.GoodsContent = &AddPanel(*sheet.rows, "Goods", "grid 3", "shop-goods-grid");

    // The detail of the chosen goods.
    c.HintText = &AddText(*sheet.controls, "Hint", "点击商品查看详情", "small shop-hint");
    auto& detail = AddPanel(*sheet.controls, "Detail", "column", "shop-detail");
    c.DetailPanel = &detail;
    auto& head = AddPanel(detail, "Head", "row", "shop-detail-head");
    c.IconIMG = &head.CreateChild("Icon").AddComponent<::engine::Image>();
    c.IconIMG->SetStyleClass("shop-icon");
    c.NameText = &AddText(head, "Name", "", "shop-name");
    c.PriceText = &AddText(head, "Price", "", "shop-price");
    c.IntroText = &AddText(detail, "Intro", "", "small shop-intro");
    auto& info = AddPanel(detail, "Info", "row", "shop-info");
    AddText(info, "QualityLabel", "保质期", "small");
    c.QualityPeroidText = &AddText(info, "Quality", "", "small");
    c.ShowBehaviorDataBtn = &AddButton(info, "Behaviour", "效果", "small");
    c.ShowBehaviorDataBtn->SetIcon("info");
    c.ShowBehaviorDataBtn->onClick.AddForever([self] { self->CheckBehaviorData(); });

    c.NormalBuyPanel = &AddPanel(detail, "NormalBuy", "column", "shop-buy");
    c.CountSlider = &c.NormalBuyPanel->CreateChild("Count").AddComponent<::engine::Slider>();
    // A starting range only; ShowBasicInfo sets the limits of the chosen kind.
    c.CountSlider->SetRange(1, 10, true);
    c.CountSlider->onValueChanged.AddForever([self](float v) { self->SlideCount(v); });
    c.SlideCountText = &AddText(*c.NormalBuyPanel, "CountText", "", "small shop-count");

    c.MatPanel = &AddPanel(detail, "Mats", "column", "shop-mats");
    c.AllMatContent = &AddPanel(*c.MatPanel, "Rows", "column", "shop-mat-rows");

    c.BuyButton = &AddButton(*sheet.buttons, "Buy", "购买", "primary");
    c.BuyButton->onClick.AddForever([self] { self->Buy(); });
    // Stays disabled until OpenDetailPanel runs, so nothing can be bought before a choice.
    c.BuyButton->SetInteractable(false);

    detail.SetActive(false);
    panelObj.SetActive(false);
    return c;
}

void StallCanvas::Awake() {
    // The first canvas keeps the role, and OnDestroy clears ins only when it is that one.
    if (!ins) ins = this;
    // Leaving a scene closes the shop (and takes a try-on off).
    sceneLeave_ =
        engine().scenes().SceneUnloading().Add([this](const std::string&) { CloseShop(); });
}

void StallCanvas::OnDestroy() {
    // The scene handler captures this, so it is removed before the canvas goes away.
    sceneLeave_.Reset();
    if (ins == this) ins = nullptr;
}

bool StallCanvas::IsOpen() const {
    return panel && panel->ActiveSelf();
}

// Sets everything but the goods at once; these follow in BuildGoods. A null record is ignored and
// leaves the panel as it was.
void StallCanvas::OpenShop(const ShopData* shop) {
    if (!shop) return;
    data = shop;
    ready_ = false;
    ChoosedGoods = nullptr;
    TitleText->SetText(shop->name);
    // A clothes shop stands aside so that the try-on shows on the avatar.
    if (auto* root = panel->GetComponent<engine::Panel>()) {
        std::string cls = root->StyleClass();
        const std::string mark = " shop-cloth";
        // The mark is taken out before it may be added again, so it does not pile up over repeated
        // clothes shops, and an ordinary shop after one loses it.
        if (auto at = cls.find(mark); at != std::string::npos) cls.erase(at, mark.size());
        if (shop->IsCloth()) cls += mark;
        root->SetStyleClass(cls);
    }
    GoodsContent->GetComponent<engine::Panel>()->SetLayout(shop->IsCloth() ? "grid 1" : "grid 3");
    HoursText->SetText(HoursToday(*shop));
    DetailPanel->SetActive(false);
    HintText->gameObject().SetActive(true);
    BuyButton->SetInteractable(false);
    panel->SetActive(true);
    engine().PlaySound(OpenShopClip);
    StartCoroutine(BuildGoods());
}

// Leaves out rows without a kind, kinds not in use and, in a clothes shop, garments for the other
// gender. The pointers lead into data->props and hold as long as that record.
std::vector<const ShopData::Prop*> StallCanvas::ListedGoods() const {
    std::vector<const ShopData::Prop*> out;
    if (!data) return out;
    const PlayerGender gender = CharacterGender();
    for (const ShopData::Prop& row : data->props) {
        if (!row.prop || !row.prop->ifUse) continue;
        if (data->IsCloth()) {
            const GamePropsClothDataBase* g = Garment(row.prop);
            // A garment for both genders is never listed.
            if (!g || g->gender != gender) continue;
        }
        out.push_back(&row);
    }
    return out;
}

engine::Co StallCanvas::BuildGoods() {
    co_await engine::NextFrame{};
    if (!data) co_return;
    // The colour rows are made before ready_ is set, so that ShowMatPanel finds them when a
    // garment is chosen.
    if (data->IsCloth()) InitialClothMat();
    const auto rows = ListedGoods();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Buttons that already exist are filled again, and new ones are made only past the end of
        // the list. With 12 buttons and 9 rows, 0 to 8 are filled and 9 to 11 are hidden below.
        if (i >= goods.size())
            goods.push_back(&StallGoods::Create(*GoodsContent, "G" + std::to_string(i), *this));
        goods[i]->gameObject().SetActive(true);
        goods[i]->Fill(*rows[i]);
    }
    for (std::size_t i = rows.size(); i < goods.size(); ++i)
        goods[i]->gameObject().SetActive(false);
    // Set last, so that whoever waits for Ready sees the whole list.
    ready_ = true;
}

void StallCanvas::InitialClothMat() {
    if (ifInitialClothMat) return;
    const PlayerClothSO* so = PlayerCloth::Catalogue();
    if (!so) return;
    // Set only once the clothes catalogue is there, so that without one the next clothes shop
    // tries again. Afterwards the rows are kept, since they depend on the catalogue and not on the
    // shop.
    ifInitialClothMat = true;
    for (int r = 0; r < kMatRows; ++r) {
        auto& rowObj = AllMatContent->CreateChild("Row" + std::to_string(r));
        auto& group = rowObj.AddComponent<engine::ToggleGroup>();
        group.SetLayout("row");
        group.SetStyleClass("shop-mat-row");
        AllMatContentToggle.push_back(&group);
        std::vector<StallMatChoice*> choices;
        for (std::size_t m = 0; m < so->AllClothMats.size(); ++m) {
            auto& cObj = rowObj.CreateChild("M" + std::to_string(m));
            auto& toggle = cObj.AddComponent<engine::Toggle>();
            toggle.SetStyleClass("shop-swatch");
            toggle.SetGroup(&group);
            auto& dot = cObj.CreateChild("Colour").AddComponent<engine::Panel>();
            dot.SetStyleClass("shop-swatch-dot");
            dot.SetColor(so->AllClothMats[m].mat.color);
            auto& choice = cObj.AddComponent<StallMatChoice>();
            choice.matIndex = r;
            // Points into the catalogue's list. The rows are built once, so that list must stay in
            // place as long as the panel is used.
            choice.mat = &so->AllClothMats[m];
            choice.toggle = &toggle;
            StallMatChoice* cp = &choice;
            // Choosing another swatch also switches the former one off; that event is ignored, and
            // only the one switched on sets the colour.
            toggle.onValueChanged.AddForever([this, cp](bool on) {
                if (on) ChooseMat(*cp);
            });
            choices.push_back(&choice);
        }
        matChoices.push_back(std::move(choices));
    }
}

void StallCanvas::ChooseMat(StallMatChoice& choice) {
    // choosedMats is sized for the chosen garment and can be shorter than the number of rows, so a
    // swatch of an unused row is dropped here.
    if (choice.matIndex < 0 || choice.matIndex >= static_cast<int>(choosedMats.size())) return;
    choosedMats[static_cast<std::size_t>(choice.matIndex)] = choice.mat;
    Preview();
}

void StallCanvas::OpenDetailPanel() {
    if (!ChoosedGoods || !ChoosedGoods->data) return;
    HintText->gameObject().SetActive(false);
    DetailPanel->SetActive(true);
    BuyButton->SetInteractable(true);
    ShowBasicInfo();
}

// Needs ChoosedGoods and its row to be set, which OpenDetailPanel tests before the call.
void StallCanvas::ShowBasicInfo() {
    const ShopData::Prop& row = *ChoosedGoods->data;
    const GamePropsDataBase& kind = *row.prop;
    NameText->SetText(kind.propName);
    PriceText->SetText(std::to_string(row.price));
    IntroText->SetText(kind.Intro());
    const int lo = std::max(0, kind.buyMinCount);
    // hi is raised to lo at least, so the range is never upside down: a minimum of 5 with a
    // maximum of 3 gives 5 to 5. SlideCount and BuyCount derive their limits the same way, since
    // std::clamp requires lo <= hi.
    const int hi = std::max(lo, kind.oneTimeBuyMaxCount);
    CountSlider->SetRange(static_cast<float>(lo), static_cast<float>(hi), true);
    CountSlider->SetValue(static_cast<float>(lo), false);
    QualityPeroidText->SetText(kind.ifHaveQualityPeriod
                                   ? std::to_string(kind.qualityPeriodInitialValue) + "时"
                                   : std::string("永久"));
    ShowBehaviorDataBtn->SetInteractable(kind.behaviorData != nullptr);
    // Hidden when the kind has no icon, or the picture of the goods chosen before would remain.
    IconIMG->gameObject().SetActive(!kind.icon.empty());
    if (!kind.icon.empty()) IconIMG->SetIcon(kind.icon);
    if (data && data->IsCloth()) {
        NormalBuyPanel->SetActive(false);
        MatPanel->SetActive(true);
        // The count slider is hidden: propCount keeps what it last held, and Buy takes one.
        ShowMatPanel();
    } else {
        NormalBuyPanel->SetActive(true);
        MatPanel->SetActive(false);
        CountSlider->SetValue(static_cast<float>(lo), false);
        // Called directly so that propCount, the count text and the total start from lo for the
        // new goods, whatever the slider held before.
        SlideCount(static_cast<float>(lo));
    }
}

void StallCanvas::CheckBehaviorData() {
    if (!ChoosedGoods || !ChoosedGoods->data || !ChoosedGoods->data->prop->behaviorData) return;
    // The behaviour panel is made at first need, and ins is tested again because nothing can be
    // shown if none was created.
    if (!Behavior::ins) CreateBehaviourUi(engine());
    if (!Behavior::ins) return;
    // Information only: no confirm button.
    Behavior::ins->RenewBehaviorDataAndUI(ChoosedGoods->data->prop->behaviorData, false);
}

// Turns the slider's value into propCount and shows the totals for it. With limits 1 to 10 and a
// price of 25, a value of 3.7 is cut to 3 and shows 75; a NaN gives 1.
void StallCanvas::SlideCount(float slideValue) {
    if (!ChoosedGoods || !ChoosedGoods->data) return;
    const ShopData::Prop& row = *ChoosedGoods->data;
    const int lo = std::max(0, row.prop->buyMinCount);
    const int hi = std::max(lo, row.prop->oneTimeBuyMaxCount);
    // A value from outside the slider's range is kept inside it (before the cast: a float out
    // of int's range has no whole part to take).
    const float v = std::isfinite(slideValue)
                        ? std::clamp(slideValue, static_cast<float>(lo), static_cast<float>(hi))
                        : static_cast<float>(lo);
    // Clamped again as whole numbers because a large limit can round up as a float: 16777219
    // becomes 16777220 and is brought back here.
    propCount = std::clamp(static_cast<int>(v), lo, hi);
    // Widened before multiplying, so that a large count times a large price does not overflow an
    // int.
    const long long price = static_cast<long long>(propCount) * row.price;
    const long long weight = static_cast<long long>(propCount) * row.prop->weight;
    SlideCountText->SetText("选择数量：" + std::to_string(propCount) + "\n价格：" +
                            std::to_string(price) + " 重量：" + std::to_string(weight));
    PriceText->SetText(std::to_string(price));
}

// The count that Buy charges for and hands over; 0 when nothing is chosen. For ordinary goods
// propCount is held to the limits of the chosen kind once more.
int StallCanvas::BuyCount() const {
    if (!ChoosedGoods || !ChoosedGoods->data) return 0;
    // A garment costs its price once, whatever the slider held last.
    if (data && data->IsCloth()) return 1;
    const GamePropsDataBase& kind = *ChoosedGoods->data->prop;
    const int lo = std::max(0, kind.buyMinCount);
    const int hi = std::max(lo, kind.oneTimeBuyMaxCount);
    return std::clamp(propCount, lo, hi);
}

// Room and money are tested before either is changed, so a false return has taken no money and
// added no goods. The order matters: charging before the bag test would cost money for goods that
// do not fit.
bool StallCanvas::Buy() {
    if (!IsOpen() || !ChoosedGoods || !ChoosedGoods->data) return false;
    MyPlayerBag* bag = GamePropsController::defaultPlayerBag.get();
    if (!bag || !GamePropsController::ins) return false;
    const ShopData::Prop& row = *ChoosedGoods->data;
    const GamePropsDataBase* kind = row.prop;
    const int count = BuyCount();
    // The weight of the whole count must fit; there is no partial purchase.
    if (!bag->JudgeBagSpace(count * kind->weight)) return false;
    const int total = count * row.price;
    // Free goods skip the money altogether and can be had even when no PropertyController exists.
    if (row.price != 0) {
        auto* pc = PropertyController::Property;
        if (!pc || !PropertyController::JudgeIfHaveEnoughValue(pc->Money, total, true))
            return false;
        // The total is passed as a negative amount, to be taken off the player's money.
        PropertyController::SetMoney(-total);
    }
    std::string message;
    if (kind->IsCloth()) {
        std::vector<std::string> ids;
        // A slot without a colour still adds an entry, so that the position in ids remains the
        // slot number.
        for (const MyMat* m : choosedMats) ids.push_back(m ? m->ID : std::string());
        GamePropsController::AddItem(kind, bag, ids);
        message = "已购买1" + kind->propName + "，自动放入背包。";
    } else {
        GamePropsController::AddItem(kind, count, bag);
        message = "已购买" + std::to_string(count) + kind->propName + "，自动放入背包。";
    }
    // The console's shop.buy reads this record after it sees purchaseCount rise, so both change
    // only once the goods have been added.
    lastPurchase = {kind->propName, count, row.price != 0 ? total : 0};
    ++purchaseCount;
    WarningController::Info(message);
    engine().PlaySound(buyClip);
    return true;
}

// Gives the chosen garment its colour rows and the first colour in each. With 3 rows built and a
// garment of 2 slots, choosedMats gets 2 entries, rows 0 and 1 are shown and row 2 is hidden.
void StallCanvas::ShowMatPanel() {
    const GamePropsClothDataBase* g =
        ChoosedGoods && ChoosedGoods->data ? Garment(ChoosedGoods->data->prop) : nullptr;
    // Limited by the rows that were built, and 0 when there is no garment, so the slots cannot
    // outnumber the rows.
    const int m = g ? std::min(g->go.MatCount(), static_cast<int>(matChoices.size())) : 0;
    // Sized before the toggles below are touched, because their handler leads to ChooseMat, which
    // refuses a slot outside this list. The nulls also drop the colours of the garment chosen
    // before.
    choosedMats.assign(static_cast<std::size_t>(m), nullptr);
    for (std::size_t r = 0; r < matChoices.size(); ++r) {
        engine::GameObject& rowObj = AllMatContentToggle[r]->gameObject();
        const bool shown = static_cast<int>(r) < m;
        rowObj.SetActive(shown);
        if (!shown || matChoices[r].empty()) continue;
        StallMatChoice& first = *matChoices[r].front();
        // A swatch left on by an earlier garment would not change when set on again, so ChooseMat
        // is called directly; otherwise the toggle's handler calls it.
        if (first.toggle->IsOn())
            ChooseMat(first);
        else
            first.toggle->SetIsOn(true);
    }
}

void StallCanvas::Preview() {
    if (!ChoosedGoods || !ChoosedGoods->data) return;
    // ShowMatPanel fills the slots one after another, and the avatar is dressed only when the last
    // has its colour: with 2 slots the first call returns here and the second goes on.
    for (const MyMat* m : choosedMats)
        if (!m) return;
    const GamePropsClothDataBase* g = Garment(ChoosedGoods->data->prop);
    if (!g) return;
    std::vector<const ClothMaterial*> mats;
    for (const MyMat* m : choosedMats) mats.push_back(&m->mat);
    // A try-on: the avatar shows it, nothing is owned or worn.
    PlayerCloth::MakeUpCloth(PlayerCloth::AvatarStructure(), g->cType, &g->go, mats);
}

void StallCanvas::ClearGoods() {
    for (StallGoods* g : goods) {
        g->gameObject().SetActive(false);
        g->gameObject().Destroy();
    }
    goods.clear();
    // It pointed at one of the buttons just destroyed.
    ChoosedGoods = nullptr;
}

// Does nothing when the shop is closed already, so the close button, a scene change and the end of
// a game may all call it. data keeps the last record afterwards: IsOpen tells whether a shop is
// open, not data.
void StallCanvas::CloseShop() {
    if (!IsOpen()) return;
    // The real outfit again, after any try-on.
    if (data && data->IsCloth()) PlayerCloth::MakeUpAllDefalt(PlayerCloth::AvatarStructure());
    ClearGoods();
    ready_ = false;
    panel->SetActive(false);
}

void RegisterStallComponents(engine::ComponentRegistry& registry) {
    registry.Register("StallGO", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& s = obj.AddComponent<StallGO>();
        std::string id;
        r.Get("data", id);
        r.Opt("tipText", s.tipText);
        r.Opt("tipIcon", s.tipIcon);
        // Without an installed catalogue the counter is made with no record, and OpenStall then
        // refuses; with one, an unknown shop is reported as an error in the scene's data.
        if (const ShopCatalog* c = ShopCatalog::ins) {
            s.data = c->Find(id);
            if (!s.data) r.Fail("data", "unknown shop \"" + id + "\"");
        }
    });
}

}  // namespace lifesim
