// A small real-time countdown (3, 2, 1, 开始!) independent of the game clock: one number a second
// with a tick sound, then an end text, then an object switched and another removed.
#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

class CountDown : public engine::Component {
public:
    engine::GameObject* rootGo = nullptr;
    bool acitveRootGoAfterCountDown = true;
    int CountDownNumber = 3;
    engine::Text* CountDownText = nullptr;
    std::string countDownTextAfterCountDown = "开始！";
    int countDownTextAfterCountDownDuration = 1;
    engine::GameObject* DestroyGoAfterCountDown = nullptr;
    bool ifDontDestroyOnLoad = false;
    std::string CountDownClip = "tick";
    std::string StartClip = "start";
    // Authored scenes name the objects by path from this object; they are found when it wakes.
    std::string rootGoPath, countDownTextPath, destroyGoPath;

    void StartCountDown();
    bool Running() const { return running_; }

    void Awake() override;
    void OnDisable() override { running_ = false; }

private:
    engine::Co Run();
    void ShowText(const std::string& s);

    bool running_ = false;
};

}  // namespace lifesim
