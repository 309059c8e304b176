// The behaviour panel: opening one frame late, the maps and the food profit factor, the rows of
// the four containers, the duration bar, confirming in its fixed order, and closing.
#include "behaviours/Behavior.h"

#include <cmath>
#include <utility>

#include "behaviours/BehaviourCatalog.h"
#include "behaviours/BehaviourUi.h"
#include "core/CharacterCopy.h"
#include "core/GameServices.h"
#include "core/GameTime.h"
#include "core/MyMath.h"
#include "core/Property.h"
#include "core/PropertyController.h"
#include "core/PropertyInfoPanel.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "ui/BehaviorHooks.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/PanelMotion.h"
#include "ui/WidgetBuild.h"

namespace lifesim {

// Shows one behaviour record, previews what each duration would do, and carries it out when
// confirmed. Open stores the request and starts Build, which a frame later fills the maps and
// rows; the bar then leads through ScrollForUI to RefreshStep, which recomputes the visible
// results. Confirm packs the same state into a BehaviorOperation, queries it, executes it and
// closes. `data`, `ready_` and `closing_` tell the stages apart. An opener must add its hooks to
// the static events and set MyAnim before calling, because Open takes them over and empties them.
Behavior* Behavior::ins = nullptr;
engine::Event<int> Behavior::OtherBehavior;
engine::Event<> Behavior::EventAfterBehavior;

namespace {

const BehaviourPanelSo& Look() {
    static const BehaviourPanelSo defaults;
    // Falls back to a default look while no catalogue is loaded. The default is static because a
    // reference to it is returned.
    return BehaviourCatalog::ins ? BehaviourCatalog::ins->panel : defaults;
}

engine::Text& AddText(engine::GameObject& parent, const char* name, const char* cls = "") {
    auto& t = parent.CreateChild(name).AddComponent<engine::Text>();
    if (*cls) t.SetStyleClass(cls);
    return t;
}

using ui::AddPanel;

// Good-is-high properties want positive changes; good-is-low ones the other way round.
const char* ColorClass(const PropertyDataBase& rec, int amount) {
    if (amount == 0) return "zero";
    bool good = rec.ifPostiveValue ? amount > 0 : amount < 0;
    return good ? "good" : "bad";
}

const std::string& ColorOf(const std::string& cls) {
    const auto& look = Look();
    if (cls == "good") return look.positiveValueColor;
    if (cls == "bad") return look.nagtiveValueColor;
    // Every class other than "good" and "bad" ends here, including "zero".
    return look.zeroColor;
}

}  // namespace

void Behavior::Awake() {
    // The first panel claims `ins` and provides the hook. A further instance leaves both alone,
    // and OnDestroy makes the matching test before it withdraws them.
    if (!ins) {
        ins = this;
        // Interface components that wait for the next confirmed behaviour hear the real hook.
        BehaviorHooks::Provide(&EventAfterBehavior);
    }
    // Esc closes the panel when it is the top one (its info card is a panel of its own).
    if (auto* stop = gameObject().GetComponent<UIStopPlayer>()) stop->close = [this] { Close(); };
    // The panel never outlives the scene its opener lives in.
    sceneLeave_ =
        engine().scenes().SceneUnloading().Add([this](const std::string&) { CloseAtOnce(); });
}

void Behavior::OnDestroy() {
    // Only the owner clears the shared events, so destroying another instance cannot drop hooks
    // meant for the live panel.
    if (ins == this) {
        ins = nullptr;
        BehaviorHooks::Provide(nullptr);
        OtherBehavior.Clear();
        EventAfterBehavior.Clear();
    }
    openingOther_.Clear();
    openingAfter_.Clear();
    // These callbacks capture this object, so their subscriptions are released before it goes.
    advance_.Reset();
    sceneLeave_.Reset();
    slider_.Reset();
    confirmClick_.Reset();
    closeClick_.Reset();
}

int Behavior::BarSteps() const {
    // Never below 2, because the bar's listener divides by BarSteps() - 1.
    return std::max(2, Look().barSteps);
}

bool Behavior::IsOpen() const {
    // While the closing motion plays the object is still active, so closing_ is what makes it
    // count as closed. Between Open and Build the panel already counts as open, although Confirm
    // refuses until ready_ is set.
    return gameObject().ActiveInHierarchy() && !closing_ && data != nullptr;
}

void Behavior::RenewBehaviorDataAndUI(const BehaviorData* behaviorData, bool ifShowConfirmBtn,
                                      const std::vector<BehaviorExtraProperty>* extraproperty) {
    Open(behaviorData, ifShowConfirmBtn, nullptr, extraproperty);
}

void Behavior::RenewBehaviorDataAndUI(const BehaviorData* behaviorData, bool ifShowConfirmBtn,
                                      const BehaviorOtherAction& action,
                                      const std::vector<BehaviorExtraProperty>* extraproperty) {
    Open(behaviorData, ifShowConfirmBtn, &action, extraproperty);
}

void Behavior::Open(const BehaviorData* behaviorData, bool ifShowConfirmBtn,
                    const BehaviorOtherAction* action,
                    const std::vector<BehaviorExtraProperty>* extraproperty) {
    // Both refusals come before any state is touched, so a panel that is already open keeps its
    // record and hooks.
    if (!behaviorData) {
        engine::Log::Error("the behaviour panel was asked to open without a record");
        return;
    }
    if (behaviorData->time.empty()) {
        engine::Log::Error("behaviour \"" + behaviorData->ID +
                           "\" has no durations and cannot be shown on the panel");
        return;
    }
    usedItem_.clear();
    const BehaviorWithItem& with = behaviorData->withItem;
    const auto& bagCount = GameServices::Current().bagCount;
    // With the item in the bag the richer record replaces the plain one for the whole opening. The
    // item is remembered in usedItem_ and travels with the operation, whose Query can then report
    // it gone.
    if (with.record && bagCount && bagCount(with.item) > 0) {
        behaviorData = with.record;
        usedItem_ = with.item;
    }
    // A closing motion may still be running from an earlier Close. It is dropped and closing_ is
    // reset, which leaves FinishClosing nothing to hide: with closing_ false it returns before
    // SetActive(false).
    if (motion_) engine().tweens().Kill(motion_);
    motion_ = 0;
    closing_ = false;
    // A Build still waiting from an earlier opening would otherwise run on the new record with the
    // old confirm-button choice. Of two openings in one frame, only the last one builds.
    StopAllCoroutines();
    ready_ = false;
    if (confirmBtn) confirmBtn->SetInteractable(false);
    // Every opening starts from its own hooks: what an earlier opening left is dropped, what the
    // opener added just now is taken.
    openingOther_.Clear();
    openingOther_.Swap(OtherBehavior);
    openingAfter_.Clear();
    openingAfter_.Swap(EventAfterBehavior);
    // Taken and emptied in one step, so the next opening does not inherit this animation.
    anim_ = std::exchange(MyAnim, std::string());
    otherAction = action ? *action : BehaviorOtherAction();
    hasOtherAction = action != nullptr;
    allExtraProperty = extraproperty ? *extraproperty : std::vector<BehaviorExtraProperty>();
    const auto& look = Look();
    if (!look.OpenClip.empty()) engine().PlaySound(look.OpenClip);
    gameObject().SetActive(true);
    if (auto* w = gameObject().GetComponent<engine::Widget>(); w && look.motionSeconds > 0)
        engine().tweens().PlayMotion(*w, look.openMotion, look.motionSeconds);
    data = behaviorData;
    stale_ = false;
    // The clock event only raises a flag. RefreshStep works on a fresh copy of the character, so
    // Update does it at most once a frame however often the event fires.
    advance_ = GameTime::Event1.Add([this] { stale_ = true; });
    StartCoroutine(Build(ifShowConfirmBtn));
}

void Behavior::Update(float) {
    // Until Build has finished the flag stays raised, so a clock change during the wait is still
    // served by a later Update.
    if (!stale_ || !ready_ || !data) return;
    stale_ = false;
    RefreshStep();
}

double Behavior::ProfitFactor(const BehaviorData& d) const {
    // Anything but food, or a character without the constipation property, keeps the full factor
    // of 1.0. Otherwise the curve's value is rounded to two decimals and held at 0 or above: 0.567
    // becomes 56.7, then 57, then 0.57, and a negative value becomes 0.
    if (d.behaviorType != BehaviorDataType::食物) return 1.0;
    auto* pc = PropertyController::Property;
    if (!pc || !pc->constipation) return 1.0;
    double f = static_cast<double>(
        Look().profitCurve.Evaluate(static_cast<float>(pc->constipation->finalValue)));
    f = std::nearbyint(f * 100.0) / 100.0;  // two decimals, halves to even
    return f < 0 ? 0.0 : f;
}

std::string Behavior::ProfitText(double factor) {
    // The factor has two decimals already; rounding keeps 0.57 from showing as 56%.
    return std::to_string(static_cast<long long>(std::llround(factor * 100.0))) + "%";
}

std::string Behavior::NeedTimeStr(const BehaviorData& d) {
    // Equal hours mean no limit. With 8 and 20 the text reads "8点至20点".
    if (d.startTime == d.endTime) return "无时间限制";
    return std::to_string(d.startTime) + "点至" + std::to_string(d.endTime) + "点";
}

std::string Behavior::TimeStr(const BehaviorData& d, int step) {
    int amount = 0;
    // A step outside the list shows a duration of 0 instead of reading past the end. The printed
    // amount stays in the record's own unit, while the end time is worked out in minutes through
    // StepMinutes.
    if (step >= 0 && step < static_cast<int>(d.time.size()))
        amount = d.time[static_cast<std::size_t>(step)];
    return "时长：" + std::to_string(amount) + (d.ifHourUnit ? "时" : "分") + "（" +
           GameTime::CalculateTimeReturnHourMinute(GameTime::AllMinute + d.StepMinutes(step)) +
           "）";
}

engine::Co Behavior::Build(bool ifShowConfirmBtn) {
    co_await engine::NextFrame{};
    // A close during the waited frame clears the record, which leaves nothing to build.
    if (!data) co_return;
    showConfirm_ = ifShowConfirmBtn;
    // Only food opened for real is scaled; a preview without the confirm button shows 100%.
    if (ifShowConfirmBtn) {
        // Both factors get the same value. BuildMaps scales illnesses with the property factor as
        // well, so the two texts must stay equal to match the amounts.
        dataProfit_property = dataProfit_ill = ProfitFactor(*data);
        if (profitArea) profitArea->SetActive(true);
        if (profitText_property) profitText_property->SetText(ProfitText(dataProfit_property));
        if (profitText_ill) profitText_ill->SetText(ProfitText(dataProfit_ill));
    } else {
        dataProfit_property = dataProfit_ill = 1.0;
        if (profitArea) profitArea->SetActive(false);
    }
    BuildMaps();
    LayoutRows();
    if (nameText) nameText->SetText(data->behName);
    if (confirmBtn) confirmBtn->gameObject().SetActive(ifShowConfirmBtn);
    // A bar already at 0 may report no change when set to 0 again, so the step is shown directly.
    // With a single duration the bar is hidden and its old value does not matter, since
    // ScrollForUI(0) selects step 0 by itself.
    if (data->time.size() < 2 || (scrollbar && scrollbar->Value() == 0)) {
        ScrollForUI(0);
    } else if (scrollbar) {
        scrollbar->SetValue(0);  // its listener shows step 0
    }
    // Set last: from here on Confirm and Update may use the maps and the chosen step.
    ready_ = true;
    if (confirmBtn) confirmBtn->SetInteractable(true);
}

void Behavior::BuildMaps() {
    // Each amount is kept in two forms. AllPDic_final holds it scaled by the profit factor only,
    // for the character copy and the operation; AllPDic and its two halves hold it after the
    // property's addValueRate as well, for display in the rows.
    AllPDic_final.clear();
    AllPDic.clear();
    AllPDic_p.clear();
    AllPDic_ill.clear();
    AllPConsDic.clear();
    AllPConsDic_p.clear();
    AllPConsDic_i.clear();
    // Integer percent: the factor has two decimals, so this is trunc(factor × v) without the
    // float noise that would turn 0.57 × 100 into 56.
    const long long pct = std::llround(dataProfit_property * 100.0);
    for (const auto& e : data->allP) {
        Property* p = PropertyController::GetProperty(e.property);
        // A property that cannot be found is left out, so positions in these maps need not match
        // positions in the record. Rows follow the maps, not the record.
        if (!p) continue;
        const bool upIsGood = p->Record().ifPostiveValue;
        PComVals apply = e;
        PComVals show = e;
        for (std::size_t i = 0; i < e.values.size(); ++i) {
            const int v = e.values[i];
            int scaled = v;
            // Only changes for the better shrink with the factor; harm stays whole. At 57 percent,
            // +10 on a good-is-high property becomes 570 / 100 = 5, while -10 stays -10. On a
            // good-is-low property it is the -10 that becomes -5. The product is formed in long
            // long so that a large amount cannot overflow before it is clamped.
            if (v != 0 && ((upIsGood && v > 0) || (!upIsGood && v < 0)))
                scaled = ClampToInt(static_cast<long long>(v) * pct / 100);
            apply.values[i] = scaled;
            show.values[i] = Property::HandleAddValue(scaled, p->addValueRate);
        }
        AllPDic_final.emplace_back(p, apply);
        AllPDic.emplace_back(p, show);
        if (p->Record().pType == PropertyTypeEnum::疾病)
            AllPDic_ill.emplace_back(p, show);
        else
            AllPDic_p.emplace_back(p, show);
    }
    // Thresholds are taken as authored; the profit factor does not touch them.
    for (const auto& c : data->allC) {
        Property* p = PropertyController::GetProperty(c.property);
        if (!p) continue;
        AllPConsDic.emplace_back(p, c);
        if (p->Record().pType == PropertyTypeEnum::疾病)
            AllPConsDic_i.emplace_back(p, c);
        else
            AllPConsDic_p.emplace_back(p, c);
    }
}

// Brings the container to exactly n rows, reusing those present together with their click
// handlers. Rows are removed from the back and a new one is named by the current count, so the
// names run Row0 to Row(n-1) without gaps. ShowInfo depends on this, because it turns the number
// in a row's id back into a map index.
std::vector<engine::GameObject*> Behavior::EnsureRows(engine::GameObject& container,
                                                      std::size_t n) {
    std::vector<engine::GameObject*> rows;
    for (auto& ch : container.Children())
        if (ch->Name().rfind("Row", 0) == 0) rows.push_back(ch.get());
    while (rows.size() > n) {
        // Renamed first: it lives until the frame ends, and a new row may take its name.
        rows.back()->SetName("_gone");
        rows.back()->Destroy();
        rows.pop_back();
    }
    while (rows.size() < n) {
        auto& row = container.CreateChild("Row" + std::to_string(rows.size()));
        auto& b = row.AddComponent<engine::Button>();
        b.SetLayout("column");
        b.SetStyleClass("beh-row");
        row.CreateChild("Icon").AddComponent<engine::Image>();
        AddText(row, "Name", "small");
        AddText(row, "Value");
        engine::GameObject* self = &row;
        b.onClick.AddForever(
            [this, self] { ShowInfo(self->GetComponent<engine::Widget>()->Id()); });
        rows.push_back(&row);
    }
    return rows;
}

void Behavior::LayoutRows() {
    struct Section {
        engine::GameObject* box;
        std::size_t n;
    };
    const Section sections[] = {{PropertyContent, AllPDic_p.size()},
                                {IllContent, AllPDic_ill.size()},
                                {ConditionContent, AllPConsDic.size()},
                                {extraContent, allExtraProperty.size()}};
    for (const auto& s : sections) {
        if (!s.box) continue;
        EnsureRows(*s.box, s.n);
        // A section with nothing in it hides with its title.
        s.box->SetActive(s.n > 0);
        // The title is found by name beside its box, for example IllContentTitle for IllContent.
        if (auto* title = s.box->Parent()->Find(s.box->Name() + "Title")) title->SetActive(s.n > 0);
    }
    const bool several = data->time.size() > 1;
    // For a single duration the whole area is hidden, so the marks below can stay as an earlier
    // record left them.
    if (ScrollChooseArea) ScrollChooseArea->SetActive(several);
    if (several && stepMarks) {
        // One tappable mark per duration under the bar.
        std::vector<engine::GameObject*> marks;
        for (auto& ch : stepMarks->Children())
            if (ch->Name().rfind("Mark", 0) == 0) marks.push_back(ch.get());
        while (marks.size() > data->time.size()) {
            marks.back()->SetName("_gone");
            marks.back()->Destroy();
            marks.pop_back();
        }
        while (marks.size() < data->time.size()) {
            const int index = static_cast<int>(marks.size());
            auto& m = stepMarks->CreateChild("Mark" + std::to_string(index));
            auto& b = m.AddComponent<engine::Button>();
            b.SetStyleClass("small");
            // A mark moves the bar instead of choosing the step itself, so the bar's listener
            // remains the one path to ScrollForUI and the two cannot disagree.
            b.onClick.AddForever([this, index] {
                if (scrollbar) scrollbar->SetValue(static_cast<float>(index));
            });
            marks.push_back(&m);
        }
        // Marks are reused between records, so their labels are rewritten at each layout: both the
        // amounts and the unit may have changed.
        for (std::size_t i = 0; i < marks.size(); ++i)
            marks[i]->GetComponent<engine::Button>()->SetText(std::to_string(data->time[i]) +
                                                              (data->ifHourUnit ? "时" : "分"));
    }
    if (NeedTimeText) NeedTimeText->SetText(NeedTimeStr(*data));
}

void Behavior::FillRow(engine::GameObject& row, const RowView& v) {
    auto* b = row.GetComponent<engine::Button>();
    b->SetStyleClass("beh-row " + v.colorClass);
    if (auto* icon = row.Find("Icon")) {
        auto* img = icon->GetComponent<engine::Image>();
        img->SetIcon(v.icon);
        // An icon without a colour of its own takes the row's good, bad or zero colour.
        img->SetColor(v.iconColor.empty() ? v.color : v.iconColor);
    }
    if (auto* n = row.Find("Name")) n->GetComponent<engine::Text>()->SetText(v.name);
    if (auto* t = row.Find("Value")) {
        auto* text = t->GetComponent<engine::Text>();
        text->SetText(v.text);
        text->SetColor(v.color);
    }
}

void Behavior::ScrollForUI(float v) {
    if (!data) return;
    // A hair of slack: whole bar steps arrive as fractions, and 3/4 must not truncate to 2.
    int step = static_cast<int>(std::trunc(static_cast<double>(BarSteps() - 1) * v + 1e-4));
    // The bar has BarSteps() positions whatever the record offers, so positions beyond the last
    // duration settle on it. With 5 bar steps and a StepCount() of 3, the far end gives (5 - 1) ×
    // 1 = 4, which is clamped to 2.
    scrollValue = std::clamp(step, 0, data->StepCount() - 1);
    RefreshStep();
}

void Behavior::RefreshStep() {
    if (!data) return;
    const int step = scrollValue;
    const auto& look = Look();
    if (TimeText) TimeText->SetText(TimeStr(*data, step));
    rowViews_.clear();

    // The results come from a copy of the character that takes the step the way confirming does:
    // the clock's advance first, with every buff that ticks during it, then each amount in the
    // record's order.
    CharacterCopy copy;
    if (!data->time.empty()) copy.Advance(data->StepMinutes(step), data->ifChangeSleep);
    for (const auto& [p, vals] : AllPDic_final) {
        // A record may list fewer amounts than durations. A missing amount changes nothing on the
        // copy, and its row shows 0.
        if (step >= static_cast<int>(vals.values.size())) continue;
        if (Property* c = copy.Get(p))
            c->SetBasicValue(vals.values[static_cast<std::size_t>(step)]);
    }

    auto changeRows = [&](engine::GameObject* box, const PropertyValsMap& map) {
        if (!box) return;
        // Row i belongs to map entry i, the pairing that ShowInfo relies on when a row is tapped.
        auto rows = EnsureRows(*box, map.size());
        for (std::size_t i = 0; i < map.size(); ++i) {
            const auto& [p, vals] = map[i];
            const auto& rec = p->Record();
            const int shown = step < static_cast<int>(vals.values.size())
                                  ? vals.values[static_cast<std::size_t>(step)]
                                  : 0;
            RowView v;
            v.id = rows[i]->GetComponent<engine::Widget>()->Id();
            v.name = rec.dataName;
            v.icon = rec.icon;
            v.iconColor = rec.iconColor;
            v.hasResult = true;
            // The copy has been through the clock's advance and the step's other amounts, so the
            // result can differ from today's value plus this row's amount. Without a copied
            // property the formula below starts from the live value and covers this row's amount
            // alone.
            if (const Property* c = copy.Get(p)) {
                v.result = c->finalValue;
            } else {
                // Bounded as SetBasicValue bounds it: the live upper bound, the record's lower.
                const int stored = Property::ShowFurtureVal(p->basicValue, shown, p->addValueRate,
                                                            p->maxVal, rec.minValue);
                v.result = Property::FinalValueFormula(stored, p->extraValue, p->rate);
            }
            v.text = MyMath::SymbolNumber(shown) + "\n<color=#BABABA><size=11>(" +
                     std::to_string(v.result) + ")</size></color>";
            v.colorClass = ColorClass(rec, shown);
            v.color = ColorOf(v.colorClass);
            FillRow(*rows[i], v);
            rowViews_.push_back(std::move(v));
        }
    };
    changeRows(PropertyContent, AllPDic_p);
    changeRows(IllContent, AllPDic_ill);

    if (ConditionContent) {
        auto rows = EnsureRows(*ConditionContent, AllPConsDic.size());
        for (std::size_t i = 0; i < AllPConsDic.size(); ++i) {
            const auto& [p, judge] = AllPConsDic[i];
            const int threshold = step < static_cast<int>(judge.values.size())
                                      ? judge.values[static_cast<std::size_t>(step)]
                                      : 0;
            RowView v;
            v.id = rows[i]->GetComponent<engine::Widget>()->Id();
            v.name = p->Record().dataName;
            v.icon = p->Record().icon;
            v.iconColor = p->Record().iconColor;
            v.text = std::string(MyMath::ReturnSymbol(judge.symbol)) + std::to_string(threshold);
            // Judged on the live property and not on the copy: what counts is the character before
            // the step, not after it.
            v.colorClass =
                PropertyController::JudgeIfHaveEnoughValue(p, judge.symbol, threshold, false)
                    ? "good"
                    : "bad";
            v.color = ColorOf(v.colorClass);
            FillRow(*rows[i], v);
            rowViews_.push_back(std::move(v));
        }
    }
    if (extraContent) {
        auto rows = EnsureRows(*extraContent, allExtraProperty.size());
        for (std::size_t i = 0; i < allExtraProperty.size(); ++i) {
            const auto& e = allExtraProperty[i];
            const int amount = step < static_cast<int>(e.value.size())
                                   ? e.value[static_cast<std::size_t>(step)]
                                   : 0;
            RowView v;
            v.id = rows[i]->GetComponent<engine::Widget>()->Id();
            v.name = e.name;
            v.icon = look.extraIcon;
            v.text = MyMath::SymbolNumber(amount);
            // An extra line has no property record that could tell good from bad, so its colour is
            // fixed. Its iconColor is not set, which lets FillRow give the icon the same colour.
            v.colorClass = "good";
            v.color = look.positiveValueColor;
            FillRow(*rows[i], v);
            rowViews_.push_back(std::move(v));
        }
    }
}

std::vector<Behavior::RowView> Behavior::Rows(const engine::GameObject* container) const {
    std::vector<RowView> out;
    if (!container) return out;
    for (const auto& v : rowViews_) {
        // Row ids are "<container id>/RowN".
        auto* w = container->GetComponent<engine::Widget>();
        if (!w) continue;
        // The "/Row" part belongs to the prefix so that a container whose id merely begins with
        // this one's id does not match.
        const std::string prefix = w->Id() + "/Row";
        if (v.id.rfind(prefix, 0) == 0) out.push_back(v);
    }
    return out;
}

void Behavior::ShowInfo(const std::string& rowId) {
    if (!propertyInfoPanel) return;
    // The card tells what the property is, as the status screen's card does; the row itself
    // already shows the amount and the result.
    auto recordOf = [&](engine::GameObject* box, auto const& map) -> const PropertyDataBase* {
        if (!box) return nullptr;
        auto* w = box->GetComponent<engine::Widget>();
        const std::string prefix = w ? w->Id() + "/Row" : std::string();
        if (prefix.empty() || rowId.rfind(prefix, 0) != 0) return nullptr;
        std::size_t i = 0;
        try {
            // The digits after the prefix are the map index: an id ending in "/Row12" gives 12.
            // Text that is not a number makes stoul throw, and an index past the end is caught
            // below; either way there is no record.
            i = std::stoul(rowId.substr(prefix.size()));
        } catch (...) {
            return nullptr;
        }
        return i < map.size() ? &map[i].first->Record() : nullptr;
    };
    // Extra rows are not looked up in any map, so for them the record stays null and the card
    // falls back to the row's own name and text.
    const PropertyDataBase* rec = recordOf(PropertyContent, AllPDic_p);
    if (!rec) rec = recordOf(IllContent, AllPDic_ill);
    if (!rec) rec = recordOf(ConditionContent, AllPConsDic);
    // The card opens only for a row that has a current view. ClearState empties the views, so a
    // tap while the panel is closing does nothing.
    for (const auto& v : rowViews_) {
        if (v.id != rowId) continue;
        if (propertyInfoPanel->title)
            propertyInfoPanel->title->SetText(rec ? rec->dataName : v.name);
        // An extra line has no record: its amount is all there is to tell.
        propertyInfoPanel->Show(rec ? rec->intro : v.text);
        propertyInfoPanel->gameObject().SetActive(true);
        return;
    }
}

void Behavior::ConfirmForBtn() {
    Confirm();
}

// Copies the state and moves nothing, because a refused Query must leave the panel ready for
// another try. The hooks are left out for the same reason: Confirm hands them over only once Query
// has passed. The record is passed as a pointer and must outlive the operation.
void Behavior::BuildOperation(BehaviorOperation& op) const {
    op.data = data;
    op.step = scrollValue;
    op.conditions = AllPConsDic;
    op.effects = AllPDic_final;
    op.otherAction = otherAction;
    op.hasOtherAction = hasOtherAction;
    op.anim = anim_;
    op.usedItem = usedItem_;
}

bool Behavior::Confirm() {
    if (!data || !ready_) return false;
    BehaviorOperation op;
    BuildOperation(op);
    if (!op.Query(true)) {
        // The unit the richer version needs went while the panel was open: nothing happens.
        if (op.itemGone) Close();
        return false;  // otherwise refused with its warning: the panel stays open, hooks and all
    }
    // The hooks go with the operation: whatever the advance closes, they still run.
    op.otherBehavior[0].Swap(openingOther_);
    op.otherBehavior[1].Swap(OtherBehavior);
    op.afterBehavior[0].Swap(openingAfter_);
    op.afterBehavior[1].Swap(EventAfterBehavior);
    op.Execute();
    // If executing has already closed the panel, this takes Close's early path and only clears the
    // state again.
    Close();
    return true;
}

void Behavior::ClearState() {
    // The shared events are cleared too, so hooks that were added but not yet taken by Open are
    // lost on any Close. An opener must therefore add its hooks after closing, not before.
    OtherBehavior.Clear();
    EventAfterBehavior.Clear();
    openingOther_.Clear();
    openingAfter_.Clear();
    advance_.Reset();
    stale_ = false;
    dataProfit_property = dataProfit_ill = 1.0;
    allExtraProperty.clear();
    MyAnim.clear();
    anim_.clear();
    scrollValue = 0;
    otherAction = BehaviorOtherAction();
    hasOtherAction = false;
    usedItem_.clear();
    // The maps hold plain pointers to the character's properties, so they are dropped here instead
    // of being kept until the next opening.
    AllPDic_final.clear();
    AllPDic.clear();
    AllPDic_p.clear();
    AllPDic_ill.clear();
    AllPConsDic.clear();
    AllPConsDic_p.clear();
    AllPConsDic_i.clear();
    rowViews_.clear();
    data = nullptr;
}

void Behavior::Close() {
    // A hidden panel, or one already closing, does not start a second motion. The state is still
    // cleared, since hooks may have been added in the meantime.
    if (!gameObject().ActiveSelf() || closing_) {
        ClearState();
        return;
    }
    StopAllCoroutines();
    // Cleared before the motion starts: the widgets keep their last texts while they leave the
    // screen, and with no record Update and Confirm do nothing.
    ClearState();
    ready_ = false;
    if (confirmBtn) confirmBtn->SetInteractable(false);
    if (propertyInfoPanel && propertyInfoPanel->IsOpen()) propertyInfoPanel->Close();
    // Must be set before FinishClosing can run, because that function returns without hiding the
    // panel when closing_ is false.
    closing_ = true;
    const auto& look = Look();
    auto* w = gameObject().GetComponent<engine::Widget>();
    if (w && look.motionSeconds > 0) {
        motion_ = engine().tweens().PlayMotion(*w, ReverseMotion(look.openMotion),
                                               look.motionSeconds, [this] {
                                                   // Forgotten first, so that FinishClosing does not
                                                   // kill the very motion whose end is calling it.
                                                   motion_ = 0;
                                                   FinishClosing();
                                               });
    } else {
        FinishClosing();
    }
}

void Behavior::CloseAtOnce() {
    // Close may start a motion; FinishClosing then ends it and hides the panel within the same
    // call. A panel already in its closing motion skips Close and is hidden directly. One that
    // closed without a motion has closing_ false by then, so the second call changes nothing.
    if (IsOpen()) Close();
    FinishClosing();
}

void Behavior::FinishClosing() {
    if (motion_) engine().tweens().Kill(motion_);
    motion_ = 0;
    if (!closing_) return;
    closing_ = false;
    gameObject().SetActive(false);
}

void Behavior::PlaySceneFlash(const std::string& color) {
    engine::GameObject* canvas = BehaviourUiCanvas();
    if (!canvas) return;
    // The running number gives each flash its own name, so several can fade at once. Each one
    // destroys itself when its fade of 1.2 seconds ends.
    static unsigned counter = 0;
    auto& obj = canvas->CreateChild("Flash" + std::to_string(++counter));
    auto& p = obj.AddComponent<engine::Panel>();
    p.SetAnchor("full");
    p.SetStyleClass("flash");
    p.SetColor(color);
    engine::GameObject* self = &obj;
    obj.engine().tweens().PlayMotion(p, "fadeOut", 1.2f, [self] { self->Destroy(); });
}

Behavior& Behavior::Create(engine::GameObject& canvas) {
    // Built shown, so that every part wakes now (and is told when it is destroyed), then hidden.
    auto& root = canvas.CreateChild("Behavior");
    root.AddComponent<engine::Panel>();
    // The kit's landscape sheet: rows beside the duration control, the buttons always on screen.
    const SheetLayout sheet = SheetLayout::Build(root, "behaviour");
    // Added before Behavior, whose Awake looks for it on the same object to attach the Esc
    // handler.
    root.AddComponent<UIStopPlayer>();
    auto& b = root.AddComponent<Behavior>();

    auto& header = *sheet.header;
    b.nameText = &AddText(header, "Name", "title");

    b.profitArea = &AddPanel(header, "Profit", "row", "small");
    AddText(*b.profitArea, "Label", "small").SetText("收益系数");
    b.profitText_property = &AddText(*b.profitArea, "profitText_property");
    b.profitText_ill = &AddText(*b.profitArea, "profitText_ill");
    b.closeBtn = &header.CreateChild("Close").AddComponent<engine::Button>();
    b.closeBtn->SetIcon("close");
    b.closeBtn->SetText("关闭");

    struct Box {
        const char* name;
        const char* title;
        engine::GameObject** out;
    };
    for (const Box& box : {Box{"PropertyContent", "属性变化", &b.PropertyContent},
                           Box{"IllContent", "健康变化", &b.IllContent},
                           Box{"ConditionContent", "需要满足", &b.ConditionContent},
                           Box{"extraContent", "额外收获", &b.extraContent}})
        *box.out = &SheetLayout::AddRowGroup(*sheet.rows, box.name, box.title, 4);

    auto& controls = *sheet.controls;
    // What the chosen step takes: its duration and end time, large, above the bar.
    b.TimeText = &AddText(controls, "TimeText", "title step-value");

    b.ScrollChooseArea = &AddPanel(controls, "ScrollChooseArea", "column");
    b.scrollbar = &b.ScrollChooseArea->CreateChild("scrollbar").AddComponent<engine::Slider>();
    // One position per bar step, from 0 to BarSteps() - 1; the marks below use the same positions
    // as their index.
    b.scrollbar->SetRange(0, static_cast<float>(b.BarSteps() - 1), true);
    b.stepMarks = &AddPanel(*b.ScrollChooseArea, "Marks",
                            ("grid " + std::to_string(b.BarSteps())).c_str(), "small");

    auto& hours = AddPanel(controls, "Hours", "row");
    hours.CreateChild("Icon").AddComponent<engine::Image>().SetIcon("clock");
    AddText(hours, "Label", "small").SetText("可进行时段");
    b.NeedTimeText = &AddText(hours, "NeedTimeText", "small");

    auto& buttons = *sheet.buttons;
    auto& cancel = buttons.CreateChild("Cancel").AddComponent<engine::Button>();
    cancel.SetText("取消");
    b.confirmBtn = &buttons.CreateChild("Confirm").AddComponent<engine::Button>();
    b.confirmBtn->SetText("确认");
    b.confirmBtn->SetStyleClass("primary");
    b.confirmBtn->SetInteractable(false);

    Behavior* self = &b;
    // Turns the bar's position into the fraction that ScrollForUI expects. With 5 steps `last` is
    // 4, so position 3 arrives as 0.75 and comes back out as step 3.
    const float last = static_cast<float>(b.BarSteps() - 1);
    b.slider_ =
        b.scrollbar->onValueChanged.Add([self, last](float v) { self->ScrollForUI(v / last); });
    b.confirmClick_ = b.confirmBtn->onClick.Add([self] { self->ConfirmForBtn(); });
    b.closeClick_ = b.closeBtn->onClick.Add([self] { self->Close(); });
    cancel.onClick.AddForever([self] { self->Close(); });

    root.SetActive(false);
    // The info card of a tapped row sits above the panel.
    b.propertyInfoPanel = &PropertyInfoPanel::Create(canvas);
    return b;
}

}  // namespace lifesim
