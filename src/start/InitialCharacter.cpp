// A point row of character creation.
#include "start/InitialCharacter.h"

#include "core/Property.h"
#include "core/PropertyData.h"
#include "start/ChooseGenderCanvas.h"
#include "start/InitialCharacterData.h"

namespace lifesim {

namespace {

// Lets the player move one property by single steps paid from the screen's shared pool. Both
// directions follow one scheme: clickVal counts the paid steps away from the initial value and
// never drops below 0, and `value` is the points those steps cost. Where higher is better Add pays
// and Minus refunds; where lower is better the two swap. A click checks the button rule, then Step
// updates the row and the pool, and FinalSet hands the result to the property.
engine::Text& AddText(engine::GameObject& parent, const std::string& name, const char* cls) {
    auto& t = parent.CreateChild(name).AddComponent<engine::Text>();
    t.SetStyleClass(cls);
    return t;
}

engine::Button& AddButton(engine::GameObject& parent, const std::string& name, const char* text) {
    auto& b = parent.CreateChild(name).AddComponent<engine::Button>();
    b.SetText(text);
    b.SetStyleClass("create-step");
    return b;
}

}  // namespace

void InitialPropertySetting::InitialP(Property* property, ChooseGenderCanvas* mainC) {
    p = property;
    mainC_ = mainC;
    const CreationSo& so = CreationSo::Global();
    Color_1 = so.Color_1;
    Color_3 = so.Color_3;
    Color_5 = so.Color_5;
    value = 0;
    clickVal = 0;

    engine::GameObject& row = gameObject();
    auto& head = row.CreateChild("Head");
    head.AddComponent<engine::Panel>().SetLayout("row");
    nameT = &AddText(head, "Name", "create-name");
    auto& bg = head.CreateChild("Cost");
    NeedPointBG = &bg.AddComponent<engine::Panel>();
    NeedPointBG->SetStyleClass("create-cost");
    NeedPointT = &AddText(bg, "Text", "small");
    IntroT = &AddText(row, "Intro", "small create-intro");

    auto& steps = row.CreateChild("Steps");
    steps.AddComponent<engine::Panel>().SetLayout("row");
    minusBtn = &AddButton(steps, "Minus", "－");
    valueT = &AddText(steps, "Value", "create-value");
    addBtn = &AddButton(steps, "Add", "＋");
    // The row's buttons live as long as the row.
    addBtn->onClick.AddForever([this] { AddP(); });
    minusBtn->onClick.AddForever([this] { MinusP(); });

    // Without a property the widgets exist but stay blank, and RefreshButtons disables both
    // buttons.
    if (!p) return;
    const int cost = Cost();
    // Only costs of 5 and 3 have their own colour; any other cost gets Color_1.
    NeedPointBG->SetColor(cost == 5 ? Color_5 : cost == 3 ? Color_3 : Color_1);
    NeedPointT->SetText(std::to_string(cost) + "点/级");
    IntroT->SetText(p->Record().intro);
    RefreshTexts();
}

int InitialPropertySetting::Cost() const {
    return p ? p->Record().initialNeedPoint : 0;
}

bool InitialPropertySetting::HigherIsBetter() const {
    return !p || p->Record().ifPostiveValue;
}

int InitialPropertySetting::GetCurrentVal() const {
    if (!p) return 0;
    const int initial = p->CPdata->initialValue;
    // With an initial value of 5 and two paid steps this gives 7, or 3 where lower is better.
    return HigherIsBetter() ? initial + clickVal : initial - clickVal;
}

bool InitialPropertySetting::AddAllowed(int pointsLeft) const {
    if (!p) return false;
    const auto& rec = p->Record();
    const int cur = GetCurrentVal();
    if (HigherIsBetter()) return pointsLeft >= Cost() && cur != rec.maxValue;
    // Where lower is better, Add only takes back paid steps, so it needs no points and stops at
    // the initial value: from 5 it is off, after one Minus to 4 it is on.
    return cur != p->CPdata->initialValue && cur != rec.maxValue;
}

bool InitialPropertySetting::MinusAllowed(int pointsLeft) const {
    if (!p) return false;
    const auto& rec = p->Record();
    const int cur = GetCurrentVal();
    if (HigherIsBetter()) return cur != p->CPdata->initialValue && cur != rec.minValue;
    // The paying direction where lower is better, so here the points and the lower limit decide.
    return pointsLeft >= Cost() && cur != rec.minValue;
}

void InitialPropertySetting::Step(int spend, int dir) {
    // The pool is asked first: a spend it refuses leaves the row as it was.
    if (!mainC_ || !mainC_->CanSetPointP(-spend)) return;
    // The row changes before the pool because SetPointP refreshes the buttons, and those rules
    // read the new clickVal.
    value += spend;
    clickVal += dir;
    RefreshTexts();
    mainC_->SetPointP(-spend);
}

void InitialPropertySetting::AddP() {
    // Checked again here, since AddP can also be called without going through the button.
    if (!mainC_ || !AddAllowed(mainC_->propertyPoint)) return;
    if (HigherIsBetter())
        Step(Cost(), +1);
    else
        Step(-Cost(), -1);
}

void InitialPropertySetting::MinusP() {
    if (!mainC_ || !MinusAllowed(mainC_->propertyPoint)) return;
    if (HigherIsBetter())
        Step(-Cost(), -1);
    else
        Step(Cost(), +1);
}

void InitialPropertySetting::FinalSet() {
    if (!p || clickVal == 0) return;
    // Passes the signed change, not the resulting value: two paid steps give 2, or -2 where lower
    // is better.
    p->SetBasicValue(HigherIsBetter() ? clickVal : -clickVal);
}

void InitialPropertySetting::RefreshButtons(int pointsLeft) {
    if (addBtn) addBtn->SetInteractable(AddAllowed(pointsLeft));
    if (minusBtn) minusBtn->SetInteractable(MinusAllowed(pointsLeft));
}

void InitialPropertySetting::RefreshTexts() {
    if (!p) return;
    if (nameT) nameT->SetText(p->Record().dataName + "(" + std::to_string(GetCurrentVal()) + ")");
    // Shows points spent, not steps: two steps at cost 3 show 6.
    if (valueT) valueT->SetText(std::to_string(value));
}

}  // namespace lifesim
