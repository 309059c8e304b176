// Sound effects through one shared one-shot player, objects that sound once and remove
// themselves, and the background music that fades out, switches and fades back in.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"

namespace lifesim {

// The shared one-shot player: every effect of the game goes through it (overlaps allowed).
class AudioController : public engine::Component {
public:
    static AudioController* ins;

    void Awake() override;
    void OnDestroy() override;

    // Plays the effect once at the effects volume; an empty or unknown clip is ignored.
    static void Play(const std::string& clip, float volume = 1.0f);
    // Effects played since the program started (for the console and the tests).
    static int Played() { return played_; }

private:
    inline static int played_ = 0;
};

// An object with its own sound: plays `clip` when it starts and removes itself once at least a
// second has gone by and the clip is silent.
class AudioGo : public engine::Component {
public:
    std::string clip;
    float volume = 1.0f;

    void Start() override;
    void Update(float dt) override;

private:
    float elapsed_ = 0.0f;
    float length_ = 0.0f;
};

// The one background-music source of the program.
class BGMusic : public engine::Component {
public:
    static BGMusic* ins;
    float changeTime = 0.5f;  // seconds of each fade

    void Awake() override;
    void OnDestroy() override;
    void Update(float dt) override;

    // Switches to `newMusic` ("" for silence): nothing when the source already has it, else the
    // volume fades to 0, the new clip is set and played, and the volume fades back.
    void Run(const std::string& newMusic);
    // A scene's start: its record's music, or the night tune over a city's own tune in the
    // night hours (and back at dawn while the scene lasts).
    void ForScene(const std::string& sceneMusic, bool city);

    const std::string& Clip() const { return clip_; }      // what the source holds
    const std::string& Target() const { return target_; }  // what it is heading for
    float SourceVolume() const { return volume_; }         // 0..1 before the music volume
    int ClipStarts() const { return starts_; }             // clips set and played so far
    // Raised when a clip is set on the source and played.
    engine::Event<const std::string&>& ClipStarted() { return clipStarted_; }

private:
    enum class Phase { Idle, FadingOut, FadingIn };
    void Publish(float toVolume, float ramp);
    std::string Pick() const;
    void OnSceneLoaded(const std::string& scene);

    std::string clip_, target_;
    float volume_ = 1.0f;
    Phase phase_ = Phase::Idle;
    int starts_ = 0;
    engine::Event<const std::string&> clipStarted_;
    // The scene's own music and whether it is a city (the night tune may cover it).
    std::string sceneMusic_;
    bool city_ = false;
    bool haveScene_ = false;
    int lastHour_ = -1;
    // A scene that opened without a record giving its music: the authored fallback applies on
    // the next frame unless a record spoke first.
    std::string pendingScene_;
    std::uint64_t forSceneFrame_ = ~std::uint64_t{0};
    engine::Subscription loaded_;
};

}  // namespace lifesim
