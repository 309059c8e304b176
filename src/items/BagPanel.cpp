// The bag panels, their rows, the detail panel with its lines, and every button rule of the four
// bag modes.
#include "items/BagPanel.h"

#include <algorithm>
#include <limits>

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourUi.h"
#include "clothing/ClothData.h"
#include "clothing/PlayerCloth.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"
#include "world/PlayerMoveWays.h"
#include "world/WorldData.h"

namespace lifesim {

// Set by Create and cleared when that panel is destroyed, so it is null outside a game and users
// must check it.
MyBagBase* PlayerBag::ins = nullptr;

namespace {

using ui::AddButton;
using ui::AddPanel;

engine::Text& AddText(engine::GameObject& parent, const std::string& name, const char* cls = "") {
    auto& t = parent.CreateChild(name).AddComponent<engine::Text>();
    t.SetStyleClass(cls);
    return t;
}

// Brings a product worked out in long long back to int, stopping at the limits instead of
// wrapping. With a 32-bit int, a price of 2000000 times 2000 units gives 2147483647.
int Clamp(long long v) {
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

const char* BagModeCaption(BagFunction f) {
    switch (f) {
        case BagFunction::回收:
            return "回收";
        case BagFunction::储存:
            return "储存";
        case BagFunction::取回:
            return "取回";
        case BagFunction::使用:
            return "使用";
    }
    // Reached only by a value outside the enum, which is shown as plain use.
    return "使用";
}

// The order here is the order of the tabs on screen, of AllBagToggles and of the console's tab
// index. The first entry is the tab a panel opens on.
const std::vector<BagTab>& BagTabs() {
    static const std::vector<BagTab> kTabs{
        {PropType::food, "食物", "food"},         {PropType::ingredient, "食材", "ingredient"},
        {PropType::medicine, "药物", "medicine"}, {PropType::other, "其他", "other"},
        {PropType::vehicle, "载具", "vehicle"},   {PropType::cloth, "服装", "cloth"},
    };
    return kTabs;
}

// ---- line ----

PropSonSlot& PropSonSlot::Create(engine::GameObject& parent, const std::string& name) {
    // Makes the widgets alone. The line has no record until Initial runs, and that must come
    // before anything reads prop.
    auto& obj = AddPanel(parent, name, "row", "bag-line");
    auto& line = obj.AddComponent<PropSonSlot>();
    line.ChoosedIMG = &obj.CreateChild("Mark").AddComponent<engine::Panel>();
    line.ChoosedIMG->SetStyleClass("bag-mark");
    line.CheckBox = &obj.CreateChild("CheckBox").AddComponent<engine::Toggle>();
    line.CheckBox->SetStyleClass("bag-check");
    line.CountDownArea = &AddPanel(obj, "CountDown", "row", "bag-quality");
    line.QualityPeriodText = &AddText(*line.CountDownArea, "Text", "small");
    line.QualityPeriodBar = &line.CountDownArea->CreateChild("Bar").AddComponent<engine::Slider>();
    line.QualityPeriodBar->SetRange(0, 1, false);
    // The slider serves as a bar here, so the player must not be able to drag it.
    line.QualityPeriodBar->SetInteractable(false);
    line.ClothMatArea = &AddPanel(obj, "Colors", "row", "bag-colors");
    for (int i = 0; i < kSwatches; ++i) {
        auto& sw =
            line.ClothMatArea->CreateChild("C" + std::to_string(i)).AddComponent<engine::Panel>();
        sw.SetStyleClass("bag-swatch");
        line.ClothColorIMG.push_back(&sw);
    }
    line.UseIntervalBG = &AddPanel(obj, "Interval", "row", "bag-interval");
    AddText(*line.UseIntervalBG, "Label", "small").SetText("冷却中");
    line.UseIntervalImage = &line.UseIntervalBG->CreateChild("Fill").AddComponent<engine::Slider>();
    line.UseIntervalImage->SetRange(0, 1, false);
    line.UseIntervalImage->SetInteractable(false);
    return line;
}

// Ties the line to one record: first back to a neutral look, then the look for the kind, then the
// subscriptions that keep it current.
void PropSonSlot::Initial(const std::shared_ptr<GamePropsBase>& record, BagSlotDetailInfo& info) {
    prop = record;
    info_ = &info;
    // Drops the subscriptions to an earlier record, so a line bound again does not answer to both.
    subs_.clear();
    // Reset.
    CheckBox->SetInteractable(true);
    CheckBox->SetIsOn(false, false);
    UseIntervalBG->SetActive(false);
    CountDownArea->SetActive(true);
    ClothMatArea->SetActive(false);
    Highlight(false);
    UseIntervalImage->SetValue(1, false);

    const GamePropsDataBase& kind = *prop->data;
    if (!kind.IsCloth()) {
        RefreshQuality();
        subs_.push_back(prop->QualityPeriodChangeEvent.Add([this] { RefreshQuality(); }));
    } else {
        CountDownArea->SetActive(false);
        ClothMatArea->SetActive(true);
        const ClothPropsSaveData* cs = prop->ClothSave();
        // Without cloth data n is 0, so the loop hides every swatch and does not touch cs.
        std::size_t n = cs ? cs->GetMaterials().size() : 0;
        for (std::size_t i = 0; i < ClothColorIMG.size(); ++i) {
            // An empty material slot hides its own swatch and leaves the others in place.
            // Materials past the last swatch are not shown.
            const bool shown = i < n && cs->GetMaterials()[i];
            ClothColorIMG[i]->gameObject().SetActive(shown);
            if (shown) ClothColorIMG[i]->SetColor(cs->GetMaterials()[i]->color);
        }
    }
    // Cooldown matters only for using an item, so the other modes leave the area hidden.
    if (GamePropsController::CurrentBagStatus == BagFunction::使用) ShowInterval();

    if (kind.IsCloth()) {
        // The present state is read once, and the event keeps the mark right when the piece is put
        // on or taken off while the panel is open.
        Highlight(prop->GetIfMakeUp());
        subs_.push_back(prop->SetMakeUpAction.Add([this](bool worn) { Highlight(worn); }));
    } else if (kind.type == PropType::vehicle) {
        Highlight(prop->GetIfVehicleLoaded());
        subs_.push_back(prop->LoadVehicleEvent.Add([this](bool on) { Highlight(on); }));
        subs_.push_back(prop->UnLoadVehicleEvent.Add([this](bool on) { Highlight(on); }));
    }
    subs_.push_back(prop->CountValueZeroEvent.Add([this] { Remove(); }));
    // Added after the reset above, so clearing the box cannot reach Tick as if the player had done
    // it.
    subs_.push_back(CheckBox->onValueChanged.Add([this](bool on) {
        if (info_) info_->Tick(*this, on);
    }));
}

// Shows the cooldown of the kind, not of this one record, so it does nothing unless the kind has
// an entry in the controller's list.
void PropSonSlot::ShowInterval() {
    if (!prop) return;
    auto* entry = GamePropsController::FindIntervalProp(prop->data->ID);
    if (!entry) return;
    UseIntervalBG->SetActive(true);
    // A base of zero or less counts as 1 to keep the division below valid.
    const float base =
        entry->basicUseInterval > 0 ? static_cast<float>(entry->basicUseInterval) : 1;
    // The timer holds what is left, so the bar fills as it runs down: 45 left of 60 gives 0.25.
    UseIntervalImage->SetValue(1.0f - static_cast<float>(entry->timer) / base, false);
}

// The figure is the record's remaining value, while the bar compares it with the full value in the
// bag open now. It runs again on each quality change of the record.
void PropSonSlot::RefreshQuality() {
    const GamePropsDataBase& kind = *prop->data;
    if (kind.ifHaveQualityPeriod) {
        QualityPeriodText->SetText(std::to_string(prop->saveData->qualityPeriodValue) + "时");
        // The rate belongs to the storage, so the bar depends on which panel is open. With no bag
        // open it stays 1.
        int rate = 1;
        if (auto* c = GamePropsController::ins; c && c->CurrentOpenBag && c->CurrentOpenBag->bag)
            rate = c->CurrentOpenBag->bag->QualityPeriodRate();
        // An initial value of 24 at rate 3 makes 72 the full bar, so a record at 36 shows half. A
        // full value of zero gives an empty bar instead of a division by zero.
        const long long full = static_cast<long long>(kind.qualityPeriodInitialValue) * rate;
        QualityPeriodBar->SetValue(
            full > 0
                ? static_cast<float>(prop->saveData->qualityPeriodValue) / static_cast<float>(full)
                : 0.0f,
            false);
    } else {
        QualityPeriodText->SetText("永久");
        QualityPeriodBar->SetValue(1, false);
    }
}

void PropSonSlot::Highlight(bool on) {
    highlighted_ = on;
    ChoosedIMG->SetColor(on ? ChoosedColor : NormalColor);
}

// Takes the line out when its record reaches zero. The flag is set first, so neither a second call
// nor OnDestroy raises DeleteEvent again, and listeners get the pointer before Destroy is called.
void PropSonSlot::Remove() {
    if (removed_) return;
    removed_ = true;
    subs_.clear();
    gameObject().SetActive(false);
    DeleteEvent.Raise(this);
    gameObject().Destroy();
}

// Covers a line destroyed by another path than Remove, so listeners still learn that their pointer
// is no longer good.
void PropSonSlot::OnDestroy() {
    subs_.clear();
    if (!removed_) {
        removed_ = true;
        DeleteEvent.Raise(this);
    }
}

// ---- row ----

BagSlot& BagSlot::Create(engine::GameObject& parent, const std::string& name) {
    auto& obj = parent.CreateChild(name);
    auto& slot = obj.AddComponent<BagSlot>();
    slot.button = &obj.AddComponent<engine::Button>();
    slot.button->SetStyleClass("beh-row name-figure bag-row");
    slot.NameText = &AddText(obj, "Name", "nf-name");
    slot.CountText = &AddText(obj, "Count", "nf-figure bag-row-count");
    BagSlot* self = &slot;
    // The button sits on the same object as the row, so a handler that is not removed goes
    // together with the row it points to.
    slot.button->onClick.AddForever([self] { self->OnClick(); });
    return slot;
}

// Gives the row one kind and its records in one storage. Rows are reused from tab to tab, so
// whatever belonged to the former kind is replaced, beginning with its subscriptions. The kind
// must not be null.
void BagSlot::Bind(const GamePropsDataBase* kind,
                   std::vector<std::shared_ptr<GamePropsBase>> records,
                   const std::string& storageName, BagSlotDetailInfo* detail) {
    Release();
    data = kind;
    props = std::move(records);
    storage = storageName;
    bagSlotDetailInfo = detail;
    NameText->SetText(kind->propName);
    button->SetIcon(kind->icon);
    button->SetText("");
    // A stack keeps its number in one record, so following the first is enough. Other kinds hold
    // one record per unit, and each of them can change the row's count.
    if (kind->ifCanOverlap && !props.empty()) {
        auto first = props.front();
        subs_.push_back(first->CountValueChangeEvent.Add([this] { RefreshCount(); }));
        subs_.push_back(first->CountValueZeroEvent.Add([this] { Gone(); }));
    } else {
        for (const auto& p : props)
            subs_.push_back(p->CountValueChangeEvent.Add([this] {
                // Asks the controller afresh which records are left in this storage, since a unit
                // may have been used up or moved elsewhere.
                props = GamePropsController::FindProps(data->ID, storage);
                // Gone takes the row down, so the handler must stop there and not refresh it.
                if (props.empty()) {
                    Gone();
                    return;
                }
                RefreshCount();
            }));
    }
    RefreshCount();
}

void BagSlot::Release() {
    subs_.clear();
}

// A stack of 12 is one record and gives 12; three coats are three records and give 3.
int BagSlot::Count() const {
    if (!data || props.empty()) return 0;
    if (data->ifCanOverlap) return props.front()->Count();
    return static_cast<int>(props.size());
}

void BagSlot::RefreshCount() {
    CountText->SetText(std::to_string(Count()));
}

void BagSlot::OnClick() {
    if (props.empty() || !bagSlotDetailInfo) return;
    bagSlotDetailInfo->ShowData(*this);
}

// Takes the row out after its last unit. The panel's list and the detail panel both hold plain
// pointers to the row, so they are told before it is destroyed.
void BagSlot::Gone() {
    Release();
    props.clear();
    if (owner) owner->ForgetRow(this);
    // The detail may be showing another row by now, and that one must stay open.
    if (bagSlotDetailInfo && bagSlotDetailInfo->propSlot == this) bagSlotDetailInfo->RowGone();
    gameObject().SetActive(false);
    gameObject().Destroy();
}

// ---- detail panel ----

void BagSlotDetailInfo::Wire() {
    // Has to run once, after the widgets are assigned: a null widget is passed over, and a second
    // run would make each click act twice.
    BagSlotDetailInfo* self = this;
    if (ChooseAllButton) ChooseAllButton->onClick.AddForever([self] { self->ChooseAll(); });
    if (UnChooseAllButton) UnChooseAllButton->onClick.AddForever([self] { self->UnChooseAll(); });
    if (DropButton) DropButton->onClick.AddForever([self] { self->DropOnclick(); });
    if (CommonButton)
        CommonButton->onClick.AddForever([self] {
            // The action is looked up at the click, so SetCommon can change what the button does
            // without adding another handler.
            if (self->common_) self->common_();
        });
    if (ConfirmButton)
        ConfirmButton->onClick.AddForever([self] {
            if (self->confirm_) self->confirm_();
        });
    if (SelectedCountSlider)
        SelectedCountSlider->onValueChanged.AddForever([self](float v) { self->Scroll(v); });
}

// The confirmation and behaviour callbacks can outlast this panel. They hold alive_ weakly and
// look at it before touching the panel.
void BagSlotDetailInfo::OnDestroy() {
    *alive_ = false;
    subs_.clear();
}

bool BagSlotDetailInfo::Shown() const {
    return gameObject().ActiveInHierarchy();
}

// Switches the detail to another row. The lines themselves come a frame later in Build, and until
// then Ready is false.
void BagSlotDetailInfo::ShowData(BagSlot& slot) {
    if (ConfirmPanel) ConfirmPanel->SetActive(false);
    // Must come before the new records are taken, because it empties records_ as well.
    ClearLines();
    propSlot = &slot;
    kind_ = slot.data;
    // A copy, so Build works from the records as they were at the touch and does not need the row.
    records_ = slot.props;
    ready_ = false;
    gameObject().SetActive(true);
    StartCoroutine(Build());
}

// Order matters here: the totals and buttons read the finished lines, and the delete handlers are
// added once the whole list stands.
engine::Co BagSlotDetailInfo::Build() {
    co_await engine::NextFrame{};
    const GamePropsDataBase& kind = *kind_;
    int i = 0;
    for (const auto& rec : records_) {
        // A record can run out in the frame between the touch and the build, and it then gets no
        // line.
        if (rec->Count() <= 0) continue;
        auto& line = PropSonSlot::Create(*Lines, "Line" + std::to_string(i++));
        line.Initial(rec, *this);
        allPropSonSlot.push_back(&line);
    }
    NameText->SetText(kind.propName);
    IntroText->SetText(kind.Intro());
    PerWeightText->SetText("（" + std::to_string(kind.weight) + "）");
    PerSoldPriceText->SetText("（" + std::to_string(kind.soldPrice) + "）");
    RefreshTotals();
    // BtnInitial sets the caption and action for the mode. ButtonJudge then disables both buttons,
    // as nothing is ticked yet.
    BtnInitial();
    ButtonJudge();
    if (kind.ifCanOverlap) {
        if (!allPropSonSlot.empty())
            subs_.push_back(allPropSonSlot.front()->prop->CountValueChangeEvent.Add([this] {
                RefreshTotals();
                AfterBehavior();
            }));
    }
    for (PropSonSlot* line : allPropSonSlot)
        subs_.push_back(line->DeleteEvent.Add([this, overlap = kind.ifCanOverlap](PropSonSlot* l) {
            // The line leaves both lists before the buttons and totals are worked out again,
            // otherwise they would still count it.
            std::erase(allPropSonSlot, l);
            std::erase(choosedProps, l);
            // When a stack's single line goes, its row goes too, and RowGone takes care of the
            // panel.
            if (overlap) return;
            ButtonJudge();
            RefreshTotals();
        }));
    ready_ = true;
}

// The null propSlot is the mark that the delayed hide looks for. ShowData sets it again if another
// row is touched in between.
void BagSlotDetailInfo::RowGone() {
    propSlot = nullptr;
    StartCoroutine(HideUnlessShownAgain());
}

// The last unit went from inside one of this panel's own handlers, so the panel waits a frame
// before taking them down; touching another row meanwhile keeps it open.
engine::Co BagSlotDetailInfo::HideUnlessShownAgain() {
    co_await engine::NextFrame{};
    if (!propSlot && Shown()) Hide();
}

// Subscriptions go first: destroyed lines raise DeleteEvent, and that handler would erase from
// allPropSonSlot while this loop walks it.
void BagSlotDetailInfo::ClearLines() {
    subs_.clear();
    for (PropSonSlot* l : allPropSonSlot) {
        l->gameObject().SetActive(false);
        l->gameObject().Destroy();
    }
    allPropSonSlot.clear();
    choosedProps.clear();
    records_.clear();
}

// Leaves the panel empty as well as hidden, so no pointer to a row or line remains for later
// calls.
void BagSlotDetailInfo::Hide() {
    ClearLines();
    propSlot = nullptr;
    kind_ = nullptr;
    ready_ = false;
    if (ConfirmPanel) ConfirmPanel->SetActive(false);
    // The two action buttons stand outside the detail object, so hiding it does not hide them and
    // they must be disabled here.
    if (DropButton) DropButton->SetInteractable(false);
    if (CommonButton) CommonButton->SetInteractable(false);
    gameObject().SetActive(false);
}

// A stack counts its units, other kinds count their lines. Four lines of weight 3 give a total of
// 12, and no lines give zeros.
void BagSlotDetailInfo::RefreshTotals() {
    if (!kind_) return;
    int count = 0;
    if (!allPropSonSlot.empty())
        count = kind_->ifCanOverlap ? allPropSonSlot.front()->prop->Count()
                                    : static_cast<int>(allPropSonSlot.size());
    CountText->SetText(std::to_string(count));
    TotalWeightText->SetText(std::to_string(Clamp(1LL * kind_->weight * count)));
    SoldPriceText->SetText(std::to_string(Clamp(1LL * kind_->soldPrice * count)));
}

// Caption and action are set together to keep what the button says in step with what it does. The
// console also picks its action by this caption.
void BagSlotDetailInfo::SetCommon(std::string caption, std::function<void()> action) {
    CommonBtnT = std::move(caption);
    CommonButton->SetText(CommonBtnT);
    common_ = std::move(action);
}

// Sets the starting caption and action for the bag mode. Outside use mode a stack first asks how
// many, while other kinds act on the ticked lines at once.
void BagSlotDetailInfo::BtnInitial() {
    if (!kind_) return;
    const bool overlap = kind_->ifCanOverlap;
    switch (GamePropsController::CurrentBagStatus) {
        case BagFunction::使用:
            if (kind_->IsCloth())
                SetCommon("装扮", [this] { ClothMakeUp(); });
            else if (kind_->type == PropType::vehicle)
                SetCommon("登录", [this] { LoadVehicle(); });
            else
                SetCommon("使用", [this] { UseBehaviorOnclick(); });
            break;
        case BagFunction::储存:
            SetCommon("储存", [this, overlap] { overlap ? StoreAndOpenPanel() : Store(); });
            break;
        case BagFunction::取回:
            SetCommon("取回", [this, overlap] { overlap ? GetBackAndOpenPanel() : GetBack(); });
            break;
        case BagFunction::回收:
            SetCommon("回收", [this, overlap] { overlap ? SellAndOpenPanel() : Sell(); });
            break;
    }
}

// Decides what the ticked lines allow, after every tick and every removed line. In use mode each
// broken rule adds a blocker: two ticked foods give one blocker, so the use button is disabled
// while drop stays on.
void BagSlotDetailInfo::ButtonJudge() {
    if (!kind_) return;
    if (choosedProps.empty()) {
        DropButton->SetInteractable(false);
        CommonButton->SetInteractable(false);
        return;
    }
    bool worn = false;
    if (GamePropsController::CurrentBagStatus == BagFunction::使用) {
        int blockers = 0;
        if (kind_->IsCloth()) {
            for (PropSonSlot* l : choosedProps) {
                if (l->prop->GetIfMakeUp()) {
                    // The caption follows the last ticked piece looked at. With several ticked the
                    // mix does not matter, since the button is disabled below.
                    SetCommon("卸掉", [this] { RemoveCloth(); });
                    worn = true;
                    const auto* cd = l->prop->ClothData();
                    // A worn piece marked as not removable keeps the remove button disabled.
                    if (cd && !cd->IfCanRemove) ++blockers;
                } else {
                    SetCommon("装扮", [this] { ClothMakeUp(); });
                }
            }
        }
        // Using, wearing and loading act on the first ticked line alone, so a second tick blocks
        // them.
        if (choosedProps.size() >= 2) {
            ++blockers;
        } else if (kind_->type == PropType::vehicle) {
            SetCommon("登录", [this] { LoadVehicle(); });
        } else if (!kind_->IsCloth()) {
            const auto& rec = choosedProps.front()->prop;
            // Without behaviour data there is nothing to open, so such a kind cannot be used from
            // the bag.
            if (!kind_->behaviorData) {
                ++blockers;
            } else {
                // Food with quality value 0 is blocked, and with 1 it can still be used.
                if (kind_->ifHaveQualityPeriod && rec->saveData->qualityPeriodValue < 1) ++blockers;
                // The cooldown counts per kind, so another record of the same kind is blocked as
                // well.
                if (kind_->useInterval > 0 && GamePropsController::FindIntervalProp(kind_->ID))
                    ++blockers;
            }
        }
        // Worn cloth has to be taken off before it can be dropped.
        DropButton->SetInteractable(!worn);
        CommonButton->SetInteractable(blockers == 0);
        return;
    }
    // When storing, taking back or selling, one worn piece among the ticked lines disables both
    // buttons for the whole selection.
    if (kind_->IsCloth())
        for (PropSonSlot* l : choosedProps) worn = worn || l->prop->GetIfMakeUp();
    DropButton->SetInteractable(!worn);
    CommonButton->SetInteractable(!worn);
}

// Keeps choosedProps in the order of ticking with no line twice. Its front, which the single-item
// actions use, is the earliest line still ticked.
void BagSlotDetailInfo::Tick(PropSonSlot& line, bool on) {
    auto it = std::find(choosedProps.begin(), choosedProps.end(), &line);
    if (on && it == choosedProps.end()) choosedProps.push_back(&line);
    if (!on && it != choosedProps.end()) choosedProps.erase(it);
    ButtonJudge();
}

void BagSlotDetailInfo::ChooseAll() {
    // Each box reports to Tick through its own event, which fills choosedProps. The loop walks a
    // copy, so a handler that changes the line list cannot upset it.
    for (PropSonSlot* l : std::vector<PropSonSlot*>(allPropSonSlot)) l->CheckBox->SetIsOn(true);
}

void BagSlotDetailInfo::UnChooseAll() {
    for (PropSonSlot* l : std::vector<PropSonSlot*>(allPropSonSlot)) l->CheckBox->SetIsOn(false);
}

// Ends an action by closing the count panel and clearing the ticks. A stack's count event calls it
// too, so it has to bear being run twice for one action.
void BagSlotDetailInfo::AfterBehavior() {
    if (ConfirmPanel) ConfirmPanel->SetActive(false);
    UnChooseAll();
    ButtonJudge();
}

// Shared pointers keep the records alive while an action empties them, and the copy is unaffected
// when lines drop out of choosedProps on the way.
std::vector<std::shared_ptr<GamePropsBase>> BagSlotDetailInfo::TickedRecords() const {
    std::vector<std::shared_ptr<GamePropsBase>> out;
    for (PropSonSlot* l : choosedProps) out.push_back(l->prop);
    return out;
}

// The weight of what is about to move: a stack of weight 2 with 5 on the slider gives 10, and
// three ticked units of weight 2 give 6.
int BagSlotDetailInfo::GetChoosedWeight() const {
    if (!kind_) return 0;
    const long long n =
        kind_->ifCanOverlap ? selectCount : static_cast<long long>(choosedProps.size());
    return Clamp(kind_->weight * n);
}

MyBag* BagSlotDetailInfo::PlayerAccount() const {
    return GamePropsController::defaultPlayerBag.get();
}

// Removes the ticked units or, for a stack, the number on the slider. A slider at zero removes
// nothing but still plays the sound and closes the count panel.
void BagSlotDetailInfo::Drop() {
    if (!kind_) return;
    auto ticked = TickedRecords();
    if (!kind_->ifCanOverlap) {
        // A record that does not stack is a single unit, so -1 empties it and its zero event takes
        // the line away.
        for (auto it = ticked.rbegin(); it != ticked.rend(); ++it) (*it)->SetCount(-1);
    } else if (selectCount != 0 && !ticked.empty()) {
        ticked.front()->SetCount(-selectCount);
    }
    engine().PlaySound(DropClip);
    AfterBehavior();
}

void BagSlotDetailInfo::Sell() {
    if (!kind_) return;
    auto ticked = TickedRecords();
    if (kind_->ifCanOverlap) {
        if (selectCount != 0 && !ticked.empty()) {
            // The slider's number times the price of one unit: 3 at 15 pass on 45.
            PropertyController::SetMoney(Clamp(1LL * selectCount * kind_->soldPrice));
            ticked.front()->SetCount(-selectCount);
        }
    } else {
        PropertyController::SetMoney(
            Clamp(static_cast<long long>(ticked.size()) * kind_->soldPrice));
        // The payment above is worked out for the whole selection first, then the units go one by
        // one.
        for (auto it = ticked.rbegin(); it != ticked.rend(); ++it) (*it)->SetCount(-1);
    }
    engine().PlaySound(DropClip);
    AfterBehavior();
}

// Moves the selection from this panel's bag into the open storage. It needs a kind, an open
// storage and a source account, and otherwise changes nothing.
void BagSlotDetailInfo::Store() {
    auto* c = GamePropsController::ins;
    MyBagBase* inv = c ? c->CurrentOpenInventory : nullptr;
    MyBag* from = owner ? owner->bag : nullptr;
    if (!kind_ || !inv || !from) {
        engine::Log::Info("the bag has no storage open to store into");
        return;
    }
    // The storage's account is made on demand, so it must exist before its space is asked for.
    inv->NewBag();
    // The whole selection is weighed at once: if it does not fit, nothing moves, and the ticks
    // stay for the player to reduce.
    if (!inv->bag->JudgeBagSpace(GetChoosedWeight())) return;
    auto ticked = TickedRecords();
    if (!kind_->ifCanOverlap) {
        for (auto it = ticked.rbegin(); it != ticked.rend(); ++it)
            GamePropsController::MoveItem(*it, 1, *from, *inv->bag);
    } else if (selectCount != 0 && !ticked.empty()) {
        GamePropsController::MoveItem(ticked.front(), selectCount, *from, *inv->bag);
    }
    engine().PlaySound(DropClip);
    AfterBehavior();
}

// The way back from Store, into the player's own account. The storage's account must exist
// already, as the records shown here come out of it.
void BagSlotDetailInfo::GetBack() {
    auto* c = GamePropsController::ins;
    MyBagBase* inv = c ? c->CurrentOpenInventory : nullptr;
    MyBag* to = PlayerAccount();
    if (!kind_ || !inv || !inv->bag || !to) {
        engine::Log::Info("the bag has no storage open to take back from");
        return;
    }
    if (!to->JudgeBagSpace(GetChoosedWeight())) return;
    auto ticked = TickedRecords();
    if (!kind_->ifCanOverlap) {
        for (auto it = ticked.rbegin(); it != ticked.rend(); ++it)
            GamePropsController::MoveItem(*it, 1, *inv->bag, *to);
    } else if (selectCount != 0 && !ticked.empty()) {
        GamePropsController::MoveItem(ticked.front(), selectCount, *inv->bag, *to);
    }
    engine().PlaySound(DropClip);
    AfterBehavior();
}

// Opens the behaviour panel for the first ticked record and leaves callbacks for when the
// behaviour is done. Both the bag panel and the record may be gone by then, so each callback
// checks before it acts.
void BagSlotDetailInfo::UseBehaviorOnclick() {
    if (!kind_ || choosedProps.empty() || !kind_->behaviorData) return;
    std::shared_ptr<GamePropsBase> rec = choosedProps.front()->prop;
    std::weak_ptr<bool> alive = alive_;
    PropSonSlot* line = choosedProps.front();
    // Held weakly, so a waiting callback does not keep a record alive that has left the bag
    // meanwhile.
    std::weak_ptr<GamePropsBase> weakRec = rec;
    if (!Behavior::ins) CreateBehaviourUi(engine());
    if (!Behavior::ins) return;
    // Nothing is used up unless the player confirms on the behaviour panel.
    Behavior::EventAfterBehavior.AddForever([weakRec] {
        if (auto r = weakRec.lock()) r->UsedAfterBehavior();
    });
    Behavior::EventAfterBehavior.AddForever([this, alive] {
        if (alive.lock() && *alive.lock()) AfterBehavior();
    });
    if (kind_->useInterval != 0)
        Behavior::EventAfterBehavior.AddForever([this, alive, line] {
            auto a = alive.lock();
            if (!a || !*a) return;
            // The line may have been destroyed since, so its pointer is only compared with the
            // current lines and is not followed unless it is found.
            if (std::find(allPropSonSlot.begin(), allPropSonSlot.end(), line) !=
                allPropSonSlot.end())
                line->ShowInterval();
        });
    Behavior::ins->RenewBehaviorDataAndUI(kind_->behaviorData, true);
}

void BagSlotDetailInfo::ClothMakeUp() {
    if (choosedProps.empty()) return;
    PlayerCloth::Wear(choosedProps.front()->prop);
    engine().PlaySound(makeUpClip);
    // Clearing the tick also disables the buttons through Tick, so the caption is chosen anew at
    // the next tick.
    UnChooseAll();
}

void BagSlotDetailInfo::RemoveCloth() {
    if (choosedProps.empty()) return;
    const auto* cd = choosedProps.front()->prop->ClothData();
    if (!cd) return;
    // Takes off by cloth type, not by record: whatever the player wears of that type is what goes.
    PlayerCloth::TakeOff(cd->cType);
    engine().PlaySound(clothRemoveClip);
    UnChooseAll();
}

void BagSlotDetailInfo::LoadVehicle() {
    if (!kind_ || choosedProps.empty()) return;
    std::shared_ptr<GamePropsBase> rec = choosedProps.front()->prop;
    // A rider keeps riding, now on the new vehicle.
    PlayerMoveWayDB* cur = PlayerMoveWays::Current();
    // Noted before the new vehicle is loaded, so it tells how the player was moving until now.
    const bool riding = cur && cur->type == PlayerMoveWayType::载具;
    PlayerMoveWayDB* way = WorldData::ins ? WorldData::ins->Way(kind_->PlayerMoveWayDB) : nullptr;
    // If there is no world data or no matching way, the message falls back to the item's own name.
    WarningController::Warn("以成功登录" + (way ? way->name : kind_->propName) +
                            "到载具按钮中，请点击按钮使用。");
    rec->LoadVehicle();
    if (riding) PlayerMoveWays::Choose(PlayerMoveWayType::载具);
    AfterBehavior();
}

// A stack is confirmed through the count panel and single units through the global prompt. Where
// that prompt does not exist, the drop happens at once.
void BagSlotDetailInfo::DropOnclick() {
    if (!kind_ || choosedProps.empty()) return;
    if (kind_->ifCanOverlap) {
        DropAndOpenPanel();
        return;
    }
    if (!GlobalConfirmCanvas::ins) {
        Drop();
        return;
    }
    // The prompt belongs to another canvas and can be answered after this panel is gone, hence the
    // check in the callback.
    std::weak_ptr<bool> alive = alive_;
    GlobalConfirmCanvas::ins->Open(
        [this, alive] {
            if (auto a = alive.lock(); a && *a) Drop();
        },
        dropConfirmStr, dropConfirmContent);
}

void BagSlotDetailInfo::DropAndOpenPanel() {
    OpenConfirmPanel("丢弃", [this] { Drop(); });
}
void BagSlotDetailInfo::SellAndOpenPanel() {
    OpenConfirmPanel("回收", [this] { Sell(); });
}
void BagSlotDetailInfo::StoreAndOpenPanel() {
    OpenConfirmPanel("储存", [this] { Store(); });
}
void BagSlotDetailInfo::GetBackAndOpenPanel() {
    OpenConfirmPanel("取回", [this] { GetBack(); });
}

// Asks how many of the stack the given action should take. The action is kept until the confirm
// button runs it, and each opening replaces the one before.
void BagSlotDetailInfo::OpenConfirmPanel(const std::string& title, std::function<void()> action) {
    if (allPropSonSlot.empty()) return;
    ConfirmTitleText->SetText(title);
    const int count = std::max(0, allPropSonSlot.front()->prop->Count());
    // The stack's own count is the upper end, so the slider cannot ask for more than there is.
    SelectedCountSlider->SetRange(0, static_cast<float>(count), true);
    SelectedCountSlider->SetValue(1, false);
    // Called directly so that selectCount and the text match the starting position, even if the
    // player confirms without moving the slider.
    Scroll(SelectedCountSlider->Value());
    confirm_ = std::move(action);
    ConfirmPanel->SetActive(true);
}

bool BagSlotDetailInfo::CountPanelOpen() const {
    // The count panel can be switched on while the detail around it is hidden, so both are tested.
    return ConfirmPanel && ConfirmPanel->ActiveSelf() && gameObject().ActiveInHierarchy();
}

// Turns the slider position into selectCount, the number that every stack action reads. With 4 of
// 10 chosen, a price of 15 shows 60 when selling, and a weight of 2 shows 8 in the other modes.
void BagSlotDetailInfo::Scroll(float value) {
    selectCount = static_cast<int>(value);
    if (!kind_) return;
    const int count = allPropSonSlot.empty() ? 0 : allPropSonSlot.front()->prop->Count();
    std::string text = "选择数量：" + std::to_string(selectCount) + "/" + std::to_string(count);
    if (GamePropsController::CurrentBagStatus == BagFunction::回收)
        text += "\n选择金额：" + std::to_string(Clamp(1LL * kind_->soldPrice * selectCount));
    else
        text += "\n选择重量：" + std::to_string(Clamp(1LL * kind_->weight * selectCount));
    SelectedCountText->SetText(text);
}

// ---- tabs and panels ----

void MyBagToggle::InitialContent() {
    // Rebuilds the rows for this tab by reusing those already there, dropping the surplus and
    // adding what is missing.
    if (!bag || !bag->Content) return;
    // The kinds of this tab in this bag, one group per kind in order of first appearance.
    std::vector<const GamePropsDataBase*> kinds;
    // Runs parallel to kinds. Records of coat, hat, coat give the kinds coat and hat with groups
    // of two and one.
    std::vector<std::vector<std::shared_ptr<GamePropsBase>>> groups;
    for (const auto& rec : GamePropsController::allOwnedProps) {
        // The controller keeps the records of different storages in one list, so the storage name
        // picks out this panel's own.
        if (rec->data->type != DisplayType || rec->saveData->storage != bag->storageName) continue;
        auto it = std::find(kinds.begin(), kinds.end(), rec->data);
        if (it == kinds.end()) {
            kinds.push_back(rec->data);
            groups.emplace_back();
            groups.back().push_back(rec);
        } else {
            groups[static_cast<std::size_t>(it - kinds.begin())].push_back(rec);
        }
    }
    auto& rows = bag->rows;
    // Surplus rows go from the end: five rows for three kinds lose the last two, and the first
    // three are bound again.
    while (rows.size() > kinds.size()) {
        BagSlot* r = rows.back();
        rows.pop_back();
        // Stops the row's handlers at once, so a later change to its old records cannot reach a
        // row on its way out.
        r->Release();
        r->gameObject().SetActive(false);
        r->gameObject().Destroy();
    }
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i == rows.size()) {
            // Names stay unique while rows come and go.
            static std::uint64_t made = 0;
            auto& row = BagSlot::Create(*bag->Content, "Row" + std::to_string(++made));
            row.owner = bag;
            rows.push_back(&row);
        }
        rows[i]->gameObject().SetActive(true);
        // The group is moved into the row and is not read here again.
        rows[i]->Bind(kinds[i], std::move(groups[i]), bag->storageName, bag->bagSlotDetailInfo);
    }
    // The rows may now stand for other kinds, so the detail must not go on showing the former one.
    if (bag->bagSlotDetailInfo) bag->bagSlotDetailInfo->Hide();
}

// Builds the whole panel hidden, for the player's bag and for storages alike. The result has no
// account yet: PlayerBag::Create assigns one, or NewBag makes one at the first opening.
MyBagBase& MyBagBase::Build(engine::GameObject& canvasObj, const std::string& title,
                            const std::string& storage, const BagSo* so) {
    const bool player = storage == GamePropsController::DefaltbagStoragePlace;
    auto& panelObj = canvasObj.CreateChild(player ? "Bag" : "Storage");
    panelObj.AddComponent<engine::Panel>();
    const SheetLayout sheet = SheetLayout::Build(panelObj, "bag");
    auto& b = panelObj.AddComponent<MyBagBase>();
    b.panel = &panelObj;
    b.storageName = storage;
    b.data = so;
    MyBagBase* self = &b;
    // Gives the player-stopping component the same way to close the panel as the close button has.
    panelObj.AddComponent<UIStopPlayer>().close = [self] { self->Close(); };

    b.TitleText = &AddText(*sheet.header, "Title", "title");
    b.TitleText->SetText(title);
    b.StorageLimitText = &AddText(*sheet.header, "Load", "bag-load");
    AddButton(*sheet.header, "Clear", "清理变质", "small").onClick.AddForever([self] {
        self->DeleteAllNoQualityProps();
    });
    auto& close = AddButton(*sheet.header, "Close", "关闭");
    close.SetIcon("close");
    close.onClick.AddForever([self] { self->Close(); });

    // Tabs over the rows.
    auto& tabsObj = sheet.rows->CreateChild("Tabs");
    auto& group = tabsObj.AddComponent<engine::ToggleGroup>();
    group.SetLayout("row");
    group.SetStyleClass("bag-tabs");
    for (const BagTab& t : BagTabs()) {
        auto& tObj = tabsObj.CreateChild(t.name);
        auto& toggle = tObj.AddComponent<engine::Toggle>();
        toggle.SetText(t.caption);
        toggle.SetGroup(&group);
        auto& tab = tObj.AddComponent<MyBagToggle>();
        tab.bag = self;
        tab.toggle = &toggle;
        tab.DisplayType = t.type;
        MyBagToggle* tp = &tab;
        toggle.onValueChanged.AddForever([tp](bool on) {
            // The tab being left reports too, and it must not rebuild the rows.
            if (!on) return;
            // Counted so that OpenFirstTab can tell whether a tab was picked during its wait.
            ++tp->bag->tabSwitches_;
            tp->InitialContent();
        });
        b.AllBagToggles.push_back(&tab);
    }
    b.Content = &AddPanel(*sheet.rows, "Content", "grid 3", "bag-content");

    // The detail panel.
    auto& detailObj = AddPanel(*sheet.controls, "Detail", "column", "bag-detail");
    auto& head = AddPanel(detailObj, "Head", "row", "bag-detail-head");
    auto& d = detailObj.AddComponent<BagSlotDetailInfo>();
    d.owner = self;
    d.NameText = &AddText(head, "Name", "bag-name");
    d.CountText = &AddText(head, "Count", "small");
    d.IntroText = &AddText(detailObj, "Intro", "small bag-intro");
    auto& nums = AddPanel(detailObj, "Numbers", "row", "bag-numbers");
    AddText(nums, "WeightLabel", "small").SetText("重量");
    d.PerWeightText = &AddText(nums, "PerWeight", "small");
    d.TotalWeightText = &AddText(nums, "TotalWeight", "small");
    AddText(nums, "PriceLabel", "small").SetText("回收价");
    d.PerSoldPriceText = &AddText(nums, "PerSoldPrice", "small");
    d.SoldPriceText = &AddText(nums, "SoldPrice", "small");
    d.Lines = &AddPanel(detailObj, "Lines", "column", "bag-lines");
    auto& picks = AddPanel(detailObj, "Picks", "row", "bag-picks");
    d.ChooseAllButton = &AddButton(picks, "ChooseAll", "全选", "small");
    d.UnChooseAllButton = &AddButton(picks, "UnChooseAll", "全不选", "small");
    // The two action buttons sit in the sheet's footer, always on screen.
    d.DropButton = &AddButton(*sheet.buttons, "Drop", "丢弃");
    d.CommonButton = &AddButton(*sheet.buttons, "Common", "使用", "primary");
    d.DropButton->SetInteractable(false);
    d.CommonButton->SetInteractable(false);

    // The count panel.
    d.ConfirmPanel = &AddPanel(detailObj, "CountPanel", "column", "bag-count");
    d.ConfirmTitleText = &AddText(*d.ConfirmPanel, "Title", "bag-name");
    d.SelectedCountSlider = &d.ConfirmPanel->CreateChild("Slider").AddComponent<engine::Slider>();
    d.SelectedCountText = &AddText(*d.ConfirmPanel, "Text", "small");
    auto& countBtns = AddPanel(*d.ConfirmPanel, "Buttons", "row", "bag-count-buttons");
    // Cancelling hides the count panel and leaves the ticks as they were.
    AddButton(countBtns, "Cancel", "取消", "small").onClick.AddForever([dp = &d] {
        if (dp->ConfirmPanel) dp->ConfirmPanel->SetActive(false);
    });
    d.ConfirmButton = &AddButton(countBtns, "Confirm", "确定", "small primary");
    // The detail's own wiring, now that every part exists.
    d.Wire();
    d.ConfirmPanel->SetActive(false);
    detailObj.SetActive(false);
    b.bagSlotDetailInfo = &d;
    panelObj.SetActive(false);
    return b;
}

// Makes the account once. A panel that was given the player's account keeps it and leaves own_
// empty. Without bag data the limit is 0.
void MyBagBase::NewBag() {
    if (bag) return;
    const int limit = data ? data->basicStorageLimit : 0;
    own_ = std::make_unique<MyBag>(storageName, limit, data);
    bag = own_.get();
    bag->GetAllProps();
}

void MyBagBase::SetBagStorageText() {
    if (!StorageLimitText || !bag) return;
    StorageLimitText->SetText(std::to_string(bag->currentStorage) + "/" +
                              std::to_string(bag->storageLimit));
}

// Also used to open a panel again after Close. The account comes first, because the load text and
// the subscription both read it.
void MyBagBase::Open() {
    NewBag();
    SetBagStorageText();
    // Assigning over the old subscription keeps a second opening from adding another.
    loadSub_ = bag->storageChangeEvent.Add([this] { SetBagStorageText(); });
    panel->SetActive(true);
    // The quality bars take their rate from this bag, and the console finds the panel here, so it
    // must be set before the rows are filled.
    if (auto* c = GamePropsController::ins) c->CurrentOpenBag = this;
    StartCoroutine(OpenFirstTab(tabSwitches_));
}

engine::Co MyBagBase::OpenFirstTab(int switchesAtOpen) {
    co_await engine::NextFrame{};
    // If the counter was 4 at opening and is 5 now, a tab has been chosen meanwhile, and the
    // default must not replace it.
    if (tabSwitches_ == switchesAtOpen) OpenTab(0);
}

void MyBagBase::OpenTab(std::size_t index) {
    if (index >= AllBagToggles.size()) return;
    MyBagToggle* tab = AllBagToggles[index];
    // Closing the panel leaves its toggle on but destroys the rows. On the next opening the toggle
    // would not change, so the content is filled directly.
    if (tab->toggle->IsOn())
        tab->InitialContent();
    else
        tab->toggle->SetIsOn(true);
}

MyBagToggle* MyBagBase::CurrentTab() const {
    for (MyBagToggle* t : AllBagToggles)
        if (t->toggle->IsOn()) return t;
    return nullptr;
}

// Empties and hides the panel but keeps its account for the next opening. CurrentOpenBag is left
// as it is, which is why users of it also ask IsOpen.
void MyBagBase::Close() {
    loadSub_.Reset();
    // Hidden, the rows go.
    for (BagSlot* r : rows) {
        r->Release();
        r->gameObject().SetActive(false);
        r->gameObject().Destroy();
    }
    rows.clear();
    // The detail may still point to one of the rows just destroyed, and Hide clears that pointer.
    if (bagSlotDetailInfo) bagSlotDetailInfo->Hide();
    if (panel) panel->SetActive(false);
}

bool MyBagBase::IsOpen() const {
    return panel && panel->ActiveInHierarchy();
}

// Takes the pointer out of the list and nothing more; the row destroys itself in Gone.
void MyBagBase::ForgetRow(BagSlot* row) {
    std::erase(rows, row);
}

void MyBagBase::DeleteAllNoQualityProps() {
    // Collected first and emptied afterwards, because emptying a record can change the owned list
    // while it is being walked.
    std::vector<std::shared_ptr<GamePropsBase>> spoiled;
    // Covers this storage across its tabs, not just the tab on screen. Kinds without a quality
    // period are left alone.
    for (const auto& rec : GamePropsController::allOwnedProps)
        if (rec->saveData->storage == storageName && rec->data->ifHaveQualityPeriod &&
            rec->saveData->qualityPeriodValue == 0)
            spoiled.push_back(rec);
    // Taking off the full count removes the record's units in one step: a stack of 7 gets -7.
    for (const auto& rec : spoiled) rec->SetCount(-rec->Count());
}

void MyBagBase::OnDestroy() {
    loadSub_.Reset();
    for (BagSlot* r : rows) r->Release();
    rows.clear();
    if (auto* c = GamePropsController::ins) {
        // Cleared only where they point to this panel, so another panel opened later keeps its
        // place.
        if (c->CurrentOpenInventory == this) c->CurrentOpenInventory = nullptr;
        if (c->CurrentOpenBag == this) c->CurrentOpenBag = nullptr;
    }
    if (PlayerBag::ins == this) PlayerBag::ins = nullptr;
}

// Makes the player's panel under its own canvas. The controller's default bag has to exist by now
// for the panel and the rest of the game to work on one account.
MyBagBase& PlayerBag::Create(engine::GameObject& owner) {
    auto& canvasObj = owner.CreateChild(std::string(BagIds::Canvas));
    canvasObj.AddComponent<engine::Canvas>();
    const BagSo* so = GamePropsController::ins ? &GamePropsController::ins->defaultBagSo : nullptr;
    MyBagBase& b =
        MyBagBase::Build(canvasObj, "背包", GamePropsController::DefaltbagStoragePlace, so);
    // Borrowed, not owned: the controller holds the account, and NewBag leaves it alone because it
    // is already set.
    b.bag = GamePropsController::defaultPlayerBag.get();
    ins = &b;
    return b;
}

void PlayerBag::OpenFromHud() {
    if (!ins) return;
    // The mode stays from the last use of any bag, so it is set back before opening; lines and
    // buttons read it when a row is touched.
    GamePropsController::CurrentBagStatus = BagFunction::使用;
    ins->Open();
}

}  // namespace lifesim
