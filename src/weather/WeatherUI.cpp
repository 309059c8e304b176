// The weather display.
#include "weather/WeatherUI.h"

#include "engine/Engine.h"
#include "engine/Ui.h"

namespace lifesim {

// Builds the weather row on a canvas of its own that outlives scene changes, and fills it from
// WeatherController's record. Create sets the widget pointers before it first calls GetWeather;
// after that the static calls reach the display through ins and do nothing while there is none.
WeatherUI* WeatherUI::ins = nullptr;

const char* WeatherUI::GetWeatherSprite(WeatherType type) {
    return type == WeatherType::雨天 ? "rain" : "sun";
}

void WeatherUI::GetWeather() {
    const WeatherFormat& w = WeatherController::Weather;
    // The widget pointers start null and are tested one by one, so a missing widget does not keep
    // the others from being filled.
    if (todayIcon) todayIcon->SetIcon(GetWeatherSprite(w.Today));
    if (tomorrowIcon) tomorrowIcon->SetIcon(GetWeatherSprite(w.Nextday));
    if (todayText) todayText->SetText(std::string("今") + WeatherController::ShortName(w.Today));
    if (tomorrowText)
        tomorrowText->SetText(std::string("明") + WeatherController::ShortName(w.Nextday));
}

void WeatherUI::SetShown(bool shown) {
    // This switches the panel that carries the component; the canvas above it stays active.
    if (ins && ins->gameObject().ActiveSelf() != shown) ins->gameObject().SetActive(shown);
}

void WeatherUI::OnDestroy() {
    // Destroying a display that is no longer the current one must not clear the pointer to its
    // successor.
    if (ins == this) ins = nullptr;
}

engine::GameObject& WeatherUI::Create(engine::Engine& engine) {
    auto& canvasObj = engine.Create("WeatherCanvas");
    engine.DontDestroyOnLoad(canvasObj);
    canvasObj.AddComponent<engine::Canvas>();
    auto& panelObj = canvasObj.CreateChild("Weather");
    auto& panel = panelObj.AddComponent<engine::Panel>();
    panel.SetStyleClass("hud small weather");
    panel.SetAnchor("top-right");
    panel.SetLayout("row");
    // The pointers come in by reference, so each call fills two of the component's fields
    // directly.
    auto day = [&panelObj](const char* name, engine::Image*& icon, engine::Label*& text) {
        auto& item = panelObj.CreateChild(name);
        item.AddComponent<engine::Panel>().SetLayout("row");
        icon = &item.CreateChild("Icon").AddComponent<engine::Image>();
        text = &item.CreateChild("Text").AddComponent<engine::Text>();
        text->SetStyleClass("small");
    };
    auto& ui = panelObj.AddComponent<WeatherUI>();
    day("Today", ui.todayIcon, ui.todayText);
    day("Tomorrow", ui.tomorrowIcon, ui.tomorrowText);
    ins = &ui;
    ui.GetWeather();
    return canvasObj;
}

}  // namespace lifesim
