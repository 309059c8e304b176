// The character's own screens: the HUD (clock, date, money, stamina and the 状态 button) and the
// full-screen status screen that lists all 33 values and stops the clock while it is open.
#pragma once

#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

class StatusPanel;

class HudPanel : public engine::Component {
public:
    engine::Text* clock = nullptr;
    engine::Text* date = nullptr;
    StatusPanel* status = nullptr;
    // The clock's format: {0} the hour, {1} the minute, both with two digits.
    std::string SmallTimeStr = "{0}:{1}";

    void OnEnable() override;
    void Refresh();
};

class StatusPanel : public engine::Component {
public:
    void Open();
    void Close();
    bool IsOpen() const;

    void Awake() override;
};

// Builds the canvas "HudCanvas" with the HUD, the status screen (hidden) and the property info
// panel, as a game-lifetime object. Widget ids: "HudCanvas/Hud/Clock", "HudCanvas/Hud/Date",
// "HudCanvas/Hud/StatusBtn", "HudCanvas/Hud/DiffcultyTip", "HudCanvas/Status/Header/Close",
// "HudCanvas/Status/Body/Props/<field>", "HudCanvas/Status/Body/Ills/<field>",
// "HudCanvas/PropertyInfo/Body".
engine::GameObject& CreateCoreHud(engine::Engine& engine);

}  // namespace lifesim
