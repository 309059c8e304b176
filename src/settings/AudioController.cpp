// The shared effect player, self-removing sound objects and the background music.
#include "settings/AudioController.h"

#include <algorithm>

#include "core/GameTime.h"
#include "engine/Engine.h"
#include "engine/Scenes.h"
#include "settings/AudioData.h"

namespace lifesim {

// Sends one-shot effects and background music to the engine, with the audio bank deciding which
// effects exist and which tune a scene gets. BGMusic plays nothing itself: it publishes a clip, a
// target volume and a ramp time, then steps its own volume_ in Update so that it knows when the
// fade-out has ended and the clip may change. Scene loads only leave a name in pendingScene_,
// which the next Update looks up unless ForScene has cleared it.
AudioController* AudioController::ins = nullptr;
BGMusic* BGMusic::ins = nullptr;

void AudioController::Awake() {
    if (!ins) ins = this;
}

void AudioController::OnDestroy() {
    if (ins == this) ins = nullptr;
}

void AudioController::Play(const std::string& clip, float volume) {
    if (clip.empty() || !AudioBankData::Global().HasEffect(clip)) return;
    engine::Engine* e = engine::Engine::Current();
    if (!e) return;
    e->PlaySound(clip, volume, "sound");
    ++played_;
}

void AudioGo::Start() {
    length_ = AudioBankData::Global().EffectSeconds(clip);
    AudioController::Play(clip, volume);
}

void AudioGo::Update(float dt) {
    elapsed_ += dt;
    // Both limits must pass: a 0.4 second clip keeps its object for 1 second, a 3 second clip for
    // 3.
    if (elapsed_ >= 1.0f && elapsed_ >= length_) gameObject().Destroy();
}

void BGMusic::Awake() {
    // A second instance never subscribes to scene loads, and its OnDestroy leaves the first one in
    // place.
    if (ins) return;
    ins = this;
    loaded_ = engine().scenes().SceneLoaded().Add(
        [this](const std::string& scene) { OnSceneLoaded(scene); });
}

void BGMusic::OnDestroy() {
    if (ins != this) return;
    ins = nullptr;
    loaded_ = {};
}

void BGMusic::Publish(float toVolume, float ramp) {
    engine().SetMusic({clip_, toVolume, ramp});
}

void BGMusic::Run(const std::string& newMusic) {
    if (newMusic == target_) return;
    target_ = newMusic;
    if (newMusic == clip_) {
        // Called back to the clip still on the source: it only fades back, from where it is.
        phase_ = Phase::FadingIn;
        // The ramp covers only the distance left: at volume 0.4 with a changeTime of 0.5 it lasts
        // 0.3 seconds.
        Publish(1.0f, changeTime * (1.0f - volume_));
        return;
    }
    phase_ = Phase::FadingOut;
    Publish(0.0f, changeTime * volume_);
}

void BGMusic::Update(float dt) {
    if (!pendingScene_.empty()) {
        const auto& tunes = AudioBankData::Global().sceneTunes;
        auto it = tunes.find(pendingScene_);
        pendingScene_.clear();
        if (it != tunes.end()) ForScene(it->second.music, it->second.city);
    }
    if (haveScene_ && city_ && GameTime::TimeForTheGame && GameTime::hour != lastHour_) {
        lastHour_ = GameTime::hour;
        Run(Pick());
    }
    // A changeTime of zero or less finishes a fade in one update instead of dividing by zero.
    const float step = changeTime > 0.0f ? dt / changeTime : 1.0f;
    if (phase_ == Phase::FadingOut) {
        volume_ = std::max(0.0f, volume_ - step);
        if (volume_ > 0.0f) return;
        clip_ = target_;
        if (clip_.empty()) {
            phase_ = Phase::Idle;
            Publish(0.0f, 0.0f);
            return;
        }
        ++starts_;
        phase_ = Phase::FadingIn;
        Publish(1.0f, changeTime);
        clipStarted_.Raise(clip_);
    } else if (phase_ == Phase::FadingIn) {
        volume_ = std::min(1.0f, volume_ + step);
        if (volume_ >= 1.0f) phase_ = Phase::Idle;
    }
}

std::string BGMusic::Pick() const {
    const AudioBankData& bank = AudioBankData::Global();
    if (city_ && GameTime::TimeForTheGame && bank.NightHour(GameTime::hour)) return bank.nightTune;
    return sceneMusic_;
}

void BGMusic::ForScene(const std::string& sceneMusic, bool city) {
    pendingScene_.clear();
    forSceneFrame_ = engine().FrameCount();
    sceneMusic_ = sceneMusic;
    city_ = city;
    haveScene_ = true;
    // Storing the current hour stops Update from picking again until it changes; -1 forces a pick
    // once the game's time runs.
    lastHour_ = GameTime::TimeForTheGame ? GameTime::hour : -1;
    Run(Pick());
}

void BGMusic::OnSceneLoaded(const std::string& scene) {
    // A record that spoke while this scene was being set up wins over the fallback.
    if (forSceneFrame_ == engine().FrameCount()) return;
    pendingScene_ = scene;
}

}  // namespace lifesim
