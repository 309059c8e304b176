// The main interface over every game scene, added to the HUD's canvas: the scene title, the
// three movement-way buttons, the lower-right buttons (bag, settings, save, map) and the
// property info panel. The clock, the date, the property read-outs and the status button are
// the HUD's ("HudCanvas/Hud/...").
// Widget ids: "HudCanvas/SceneName", "HudCanvas/Ways/Walk", "HudCanvas/Ways/Run",
// "HudCanvas/Ways/Vehicle", "HudCanvas/LowerRight/Bag", ".../Setting", ".../Save", ".../Map", and
// those subsystems add.
#pragma once

#include <functional>
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

class BasicCanvas : public engine::Component {
public:
    static BasicCanvas* Go;
    static engine::Event<> InitialEvent;
    // The minimap's switch (the light's minimap sets it; until then the button only flips ifmap).
    static std::function<void(bool on)> setMiniMapOn;

    engine::GameObject* Panel = nullptr;  // everything shown over a scene
    engine::GameObject* LowerRightBtns = nullptr;
    engine::GameObject* Ways = nullptr;
    engine::Text* SceneNameT = nullptr;
    engine::Button* SettingBtn = nullptr;
    engine::Button* SaveBtn = nullptr;
    engine::Button* BagBtn = nullptr;
    engine::Button* MapBtn = nullptr;
    engine::Toggle* RunBtn = nullptr;
    bool ifmap = false;
    bool mapAvailable = false;

    // Builds the interface on the HUD's canvas and sets it up (Initial).
    static engine::GameObject* Create(engine::Engine& e);
    void Initial();
    void OnDestroy() override;

    // Scene start and leave.
    static void Open(const std::string& title = "");
    static void Close();
    static bool IsOpen();
    // A subsystem's own lower-right button ("HudCanvas/LowerRight/<name>"), made once: a second
    // call with the same name returns the first button. Null while there is no interface.
    static engine::Button* AddLowerRightButton(const std::string& name, const std::string& text,
                                               const std::string& icon);
    // Shows or hides the lower-right buttons (hidden while furniture is placed).
    static void InDecorate(bool val);
    // Each scene start: the map button only in a city scene with a minimap.
    static void SetMapAvailable(bool citySceneWithMap);
    static void SwitchMap();

    // The save button: the whole-game save with the manual-save message.
    void Save();
    void OpenPlayerBag();
    void ChangeRunBtnStatus(bool status);
    void SetToWalk();
    void SetToWalkAnimation();
    void OpenPropertyInfoPanel(const std::string& name, const std::string& intro);
};

// On a scene that is no game place (the engine's demo, tool scenes): the way buttons and the
// lower-right buttons stay hidden while it is loaded; the HUD stays.
class HideMainInterface : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace lifesim
