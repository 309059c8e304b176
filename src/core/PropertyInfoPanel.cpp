// The property info card.
#include "core/PropertyInfoPanel.h"

#include "core/PropertyData.h"
#include "engine/Ui.h"
#include "ui/GlobalConfirmCanvas.h"

namespace lifesim {

// Builds, fills and hides the card that shows a property's name and description. Create assembles
// the hidden element tree, Open writes the texts before activating it, and both the Close button
// and the UIStopPlayer hook end in Close, which only deactivates the object so it can be opened
// again. The static pointer holds the first panel to wake and is the fallback when a canvas has no
// card of its own.
PropertyInfoPanel* PropertyInfoPanel::ins = nullptr;

void PropertyInfoPanel::Awake() {
    if (!ins) ins = this;
    if (auto* stop = gameObject().GetComponent<UIStopPlayer>()) stop->close = [this] { Close(); };
}

void PropertyInfoPanel::OnDestroy() {
    // Only the registered panel clears the pointer; destroying another canvas's card leaves it
    // alone.
    if (ins == this) ins = nullptr;
}

void PropertyInfoPanel::Show(const std::string& text) {
    if (body) body->SetText(text);
}

void PropertyInfoPanel::Open(const PropertyDataBase& data) {
    Open(data, ins);
}

PropertyInfoPanel* PropertyInfoPanel::Of(const engine::GameObject& obj) {
    // The walk starts at the object itself and stops at the nearest canvas. If that canvas holds
    // no card, outer canvases are not tried and the shared panel is returned, which may be null;
    // Open accepts that and does nothing.
    const engine::GameObject* canvas = &obj;
    while (canvas && !canvas->GetComponent<engine::Canvas>()) canvas = canvas->Parent();
    if (canvas)
        if (auto* own = canvas->GetComponentInChildren<PropertyInfoPanel>(true)) return own;
    return ins;
}

void PropertyInfoPanel::Open(const PropertyDataBase& data, PropertyInfoPanel* panel) {
    if (!panel) return;
    if (panel->title) panel->title->SetText(data.dataName);
    panel->Show(data.intro);
    panel->gameObject().SetActive(true);
}

void PropertyInfoPanel::Close() {
    gameObject().SetActive(false);
}

bool PropertyInfoPanel::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

PropertyInfoPanel& PropertyInfoPanel::Create(engine::GameObject& canvas) {
    auto& root = canvas.CreateChild("PropertyInfo");
    auto& panel = root.AddComponent<engine::Panel>();
    panel.SetStyleClass("card");
    panel.SetAnchor("center");
    panel.SetLayout("column");
    // A panel of its own: drawn above the screen it was opened from, and the first Esc closes it.
    root.AddComponent<UIStopPlayer>();
    // Added after UIStopPlayer because Awake looks for that component on this object and silently
    // skips the close hook when it is absent.
    auto& info = root.AddComponent<PropertyInfoPanel>();

    auto& t = root.CreateChild("Title").AddComponent<engine::Text>();
    t.SetStyleClass("title");
    info.title = &t;
    auto& b = root.CreateChild("Body").AddComponent<engine::Text>();
    info.body = &b;
    auto& close = root.CreateChild("Close").AddComponent<engine::Button>();
    close.SetText("知道了");
    close.SetStyleClass("primary");
    close.onClick.AddForever([&info] { info.Close(); });
    root.SetActive(false);
    return info;
}

}  // namespace lifesim
