// The settings panel: quality, music and effect volumes, camera distance and sensitivity, and in
// a game the way out of a stuck spot and back to the start page. Built once for the program on
// a kept canvas, in the landscape sheet of the interface kit.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Scenes.h"
#include "engine/Ui.h"

namespace lifesim {

// What the panel and the start page ask of the program that runs games (the wiring fills it).
struct GameFlow {
    // The whole-game save (changeIfSave: block saves until the program comes back; ifWarn: tell
    // the player how it went).
    static inline std::function<bool(bool changeIfSave, bool ifWarn)> saveGame;
    static inline std::function<void()> endGame;  // tears the running game down
    static inline std::function<bool()> gameRunning;
    static inline std::function<bool()> continueGame;  // newest saved game, or a new one
    static inline std::function<bool()> newGame;
    static void Clear();
};

// Stable widget ids of the panel, for the client, the console and the tests.
struct SettingIds {
    static constexpr std::string_view Canvas = "SettingCanvas";
    // The main interface's settings button opens the panel in a game.
    static constexpr std::string_view OpenBtn = "HudCanvas/LowerRight/Setting";
    static constexpr std::string_view Panel = "SettingCanvas/Setting";
    static constexpr std::string_view Close = "SettingCanvas/Setting/Header/Close";
    static constexpr std::string_view Save = "SettingCanvas/Setting/Buttons/Save";
};

// One part of the panel; on the start page only those with ifShowInStartPage are shown.
class SettingFrag : public engine::Component {
public:
    bool ifShowInStartPage = true;
};

class Setting : public engine::Component {
public:
    static Setting* ins;
    // Raised at the first opening, before the fragments are collected: the place to add one.
    static inline engine::Event<Setting&> AddFragEvent;

    engine::Slider* cameraViewSlider = nullptr;
    engine::Slider* musicSlider = nullptr;
    engine::Slider* soundEffectSlider = nullptr;
    engine::Slider* renderScaleSlider = nullptr;
    engine::Slider* camSensiValueSlider = nullptr;
    engine::Text* countDownText = nullptr;
    engine::Button* backToNormalBtn = nullptr;
    engine::Button* backToStartBtn = nullptr;
    int countDownForFlash = 60;
    std::vector<SettingFrag*> frags;

    // Builds the canvas with its (hidden) panel, kept across scenes.
    static Setting& Create(engine::Engine& engine);
    // The main interface's settings button.
    static void OpenInGame();

    void Awake() override;
    void OnDestroy() override;
    void Update(float dt) override;

    void Open(bool ifStartPage);
    void Close();
    bool IsOpen() const;
    // A fragment of its own: a titled group in the panel's left or right column.
    engine::GameObject& AddFrag(const std::string& name, const std::string& title,
                                bool ifShowInStartPage, bool rightColumn);

    void ViewSlider(float onvalue);
    void SetRenderScale(float value);
    void SetMusicVolume(float volume);
    void SetSoundEffectVolume(float volume);
    void SetCamSensi(float val);
    void Save();
    // Moves the avatar to a random entrance of the scene, then counts down before the next try.
    void BackToNormalPlace();
    // Saves the game, tears it down on the next frame and opens the start page.
    void BackToStart();
    int CountDownLeft() const { return countLeft_; }

private:
    engine::Co CountDown();
    engine::Co LeaveGame();
    void ShowQuality(int level);

    engine::GameObject* panel_ = nullptr;
    engine::GameObject* left_ = nullptr;
    engine::GameObject* right_ = nullptr;
    engine::Text* qualityName_ = nullptr;
    bool fragsCollected_ = false;
    bool startPage_ = false;
    int countLeft_ = 0;
    // Where the avatar stood when the scene began: the stuck avatar's way out when the scene
    // names no entrances.
    bool watchStart_ = false;
    bool haveStartPlace_ = false;
    glm::vec3 startPos_{0.0f};
    float startYaw_ = 0.0f;
    engine::Subscription loaded_;
};

// The start page's menu (scene "Start"): continue the newest game, start a new one, settings.
class StartPage : public engine::Component {
public:
    static StartPage* ins;
    // The page's fixed view of its scene.
    glm::vec3 cameraPos{0.0f, 3.0f, -9.0f};
    glm::vec3 cameraLook{0.0f, 1.5f, 0.0f};
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Leaves the start page into a game; false (with a warning) when it could not start.
    bool Continue();
    bool NewGame();
};

void RegisterSettingComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
