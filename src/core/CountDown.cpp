// The countdown sequence.
#include "core/CountDown.h"

#include "engine/Engine.h"
#include "engine/Ui.h"

namespace lifesim {

// Runs a countdown as a coroutine. Awake fills the object pointers that are still null from their
// authored paths, StartCountDown launches Run, and Run changes the text, plays the sounds and
// finally switches one object and destroys another.
void CountDown::Awake() {
    engine::GameObject& self = gameObject();
    auto find = [&self](const std::string& path) -> engine::GameObject* {
        if (path.empty()) return nullptr;
        if (path == ".") return &self;
        return self.Find(path);
    };
    if (!rootGo) rootGo = find(rootGoPath);
    if (!DestroyGoAfterCountDown) DestroyGoAfterCountDown = find(destroyGoPath);
    if (!CountDownText)
        if (auto* o = find(countDownTextPath)) CountDownText = o->GetComponent<engine::Text>();
    if (ifDontDestroyOnLoad) engine().DontDestroyOnLoad(gameObject());
}

void CountDown::StartCountDown() {
    running_ = true;
    StartCoroutine(Run());
}

void CountDown::ShowText(const std::string& s) {
    if (CountDownText) CountDownText->SetText(s);
}

engine::Co CountDown::Run() {
    // n is only the number shown, while step counts the seconds. With 3, the text starts at 3 and
    // becomes 2 and 1 with the tick clip; the third second plays the start clip, and its 0 is
    // replaced at once by the end text.
    int n = CountDownNumber;
    ShowText(std::to_string(n));
    for (int step = 0; step < CountDownNumber; ++step) {
        co_await engine::Seconds{1.0f};
        bool last = step == CountDownNumber - 1;
        const std::string& clip = last ? StartClip : CountDownClip;
        if (!clip.empty()) engine().PlaySound(clip);
        --n;
        ShowText(std::to_string(n));
    }
    ShowText(countDownTextAfterCountDown);
    if (countDownTextAfterCountDownDuration > 0)
        co_await engine::Seconds{static_cast<float>(countDownTextAfterCountDownDuration)};
    if (rootGo) rootGo->SetActive(acitveRootGoAfterCountDown);
    if (DestroyGoAfterCountDown) DestroyGoAfterCountDown->Destroy();
    running_ = false;
}

}  // namespace lifesim
