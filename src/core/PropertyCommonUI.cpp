// Property display: name, icon, value, caution colour, info panel on tap.
#include "core/PropertyCommonUI.h"

#include "core/GlobalData.h"
#include "core/MyMath.h"
#include "core/PropertyController.h"
#include "core/PropertyInfoPanel.h"
#include "engine/Ui.h"

namespace lifesim {

namespace {
// Shows one property through child widgets and keeps its text and caution colour in step with the
// value. Awake finds or creates the widgets and must run before OnEnable, which uses the icon
// without a check. Each enable refills the widgets, subscribes Refresh to value changes and
// connects a tap to the info panel.
template <class W>
W* ChildWidget(engine::GameObject& parent, const char* name) {
    engine::GameObject* o = parent.Find(name);
    if (!o) o = &parent.CreateChild(name);
    if (auto* w = o->GetComponent<W>()) return w;
    return &o->AddComponent<W>();
}
}  // namespace

void PropertyCommonUI::Awake() {
    icon_ = ChildWidget<engine::Image>(gameObject(), "Icon");
    if (showName) name_ = ChildWidget<engine::Text>(gameObject(), "Name");
    value_ = ChildWidget<engine::Text>(gameObject(), "Value");
    if (data) property = PropertyController::GetProperty(data);
    if (!colorsSet && GlobalData::ins) {
        cautionTextColor = GlobalData::ins->cautionTextColor;
        normalTextColor = GlobalData::ins->normalTextColor;
    }
}

void PropertyCommonUI::OnEnable() {
    if (!data) return;
    // Looks again in case the controller was not there yet during Awake.
    if (!property) property = PropertyController::GetProperty(data);
    if (name_) name_->SetText(data->dataName);
    icon_->SetIcon(data->icon);
    icon_->SetColor(data->iconColor);
    Refresh();
    if (property)
        ListenWhileEnabled(property->ValueChangeEvent1.Add([this](int, int) { Refresh(); }));
    if (auto* b = gameObject().GetComponent<engine::Button>()) {
        // Captured by value, so the tap opens the record set at enable time even if `data` changes
        // afterwards.
        const PropertyDataBase* rec = data;
        ListenWhileEnabled(b->onClick.Add(
            [this, rec] { PropertyInfoPanel::Open(*rec, PropertyInfoPanel::Of(gameObject())); }));
    }
}

void PropertyCommonUI::Refresh() {
    // May be called before Awake has made the value widget.
    if (!property || !value_) return;
    value_->SetText(MyMath::SymbolNumber2(property->finalValue));
    if (data->ifShowCaution)
        value_->SetColor(property->ifInCautionStatus ? cautionTextColor : normalTextColor);
}

}  // namespace lifesim
