// The engine: owns the object tree (the loaded scene and the objects that survive scene changes),
// the input queue, the clock of real time, the camera, sounds to play, and the one frame function.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Random.h"

namespace engine {

class Http;
class Physics;
class Widget;
class Scenes;
class TweenRunner;

struct CameraState {
    glm::vec3 pos{0.0f, 5.0f, -8.0f};
    glm::vec3 look{0.0f};
    float fov = 55.0f;
};

struct SceneLook {
    std::string name;
    std::string sky = "#9fc4e0";
    std::string fog = "#d7dde0";
    float ambient = 0.6f;
    float sun = 0.9f;
};

// The background music as the client should play it: one looping tune, its gain (before the
// player's music volume) and the seconds over which the client moves to that gain.
struct MusicState {
    std::string id;  // empty: silence
    float volume = 1.0f;
    float ramp = 0.0f;
};

struct SoundCue {
    std::string id;
    std::string channel = "sound";  // sound or music
    float volume = 1.0f;
};

class Engine {
public:
    explicit Engine(std::uint64_t seed = 1);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // The engine of the running game (one at a time); tests create one per test.
    static Engine* Current() { return current_; }

    // Advances the world by dt seconds of real time (see the order at its definition).
    void Step(float dt);
    // Runs frames at 60 per second until Quit(); `afterFrame` lets the server hook in. While
    // `clockRuns` answers false, frames still take input but advance no time (nobody is watching).
    void Run(const std::function<void()>& afterFrame,
             const std::function<bool()>& clockRuns = nullptr);
    void Quit() { quit_ = true; }
    bool QuitRequested() const { return quit_; }

    double Time() const { return time_; }
    float DeltaTime() const { return dt_; }
    std::uint64_t FrameCount() const { return frame_; }

    GameObject& SceneRoot() { return *sceneRoot_; }
    GameObject& PersistentRoot() { return *persistentRoot_; }
    // A new object at the top of the scene (or under `parent`).
    GameObject& Create(std::string name, GameObject* parent = nullptr);
    // Moves a top-level object to the objects that survive scene changes.
    void DontDestroyOnLoad(GameObject& obj);
    GameObject* FindById(std::uint32_t id) const;
    // First object with that name, scene before persistent objects, active or not.
    GameObject* FindByName(std::string_view name) const;

    Widget* FindWidget(std::string_view id);
    std::vector<Widget*> AllWidgets();

    InputQueue& Inputs() { return inputs_; }
    InputState& InputNow() { return inputState_; }
    // Applies one event now (the frame's drain calls it; tests may too).
    void Apply(const InputEvent& e);
    Event<const InputEvent&>& UnhandledInput() { return unhandledInput_; }
    Event<const std::string&>& KeyPressed() { return keyPressed_; }

    // App notifications: pause, resume, quit (from the page's visibility and from signals). Only a
    // real change is raised: a pause while paused, or a second quit before a resume, is not. The
    // app events of one frame's input raise at most one pause-or-quit between them (both save).
    Event<>& AppPaused() { return appPaused_; }
    Event<>& AppResumed() { return appResumed_; }
    Event<>& AppQuitting() { return appQuitting_; }
    void NotifyApp(const std::string& state);
    bool Paused() const { return paused_; }

    Random& Rng() { return random_; }
    Physics& physics() { return *physics_; }
    Scenes& scenes() { return *scenes_; }
    TweenRunner& tweens() { return *tweens_; }
    // Requests off the game thread; their results arrive during Step.
    Http& http() { return *http_; }

    CameraState& Camera() { return camera_; }
    void SetCamera(const CameraState& c);
    bool CameraDirty() const { return cameraDirty_; }
    SceneLook& Look() { return look_; }
    void SetLook(const SceneLook& l);
    bool LookDirty() const { return lookDirty_; }
    std::uint32_t AvatarId() const { return avatarId_; }
    void SetAvatar(GameObject* avatar);

    // A named block of state the client reads as a whole (a scene's lighting, the minimap);
    // published only when its value changes.
    void SetChannel(const std::string& name, Json value);
    const std::map<std::string, Json>& Channels() const { return channels_; }
    void ClearChannel(const std::string& name);

    void PlaySound(std::string id, float volume = 1.0f, std::string channel = "sound");
    // Two-channel mixer: the player's volumes for "music" and "sound".
    float Volume(const std::string& channel) const;
    void SetVolume(const std::string& channel, float v);
    const MusicState& Music() const { return music_; }
    void SetMusic(const MusicState& m);
    // The graphics quality level the client draws at (0 lowest).
    int Quality() const { return quality_; }
    void SetQuality(int level);
    // The authored sounds and tunes, as the client synthesizes them (a JSON object, sent with
    // every snapshot); empty until set.
    const std::string& AudioBank() const { return audioBank_; }
    void SetAudioBank(std::string json) { audioBank_ = std::move(json); }

    // For the publisher: what changed since the last TakeChanges().
    struct Changes {
        std::vector<std::uint32_t> dirty;
        std::vector<std::uint32_t> gone;
        std::vector<SoundCue> sounds;
        std::vector<std::string> channels;  // names whose value changed (or went)
        bool camera = false;
        bool look = false;
        bool avatar = false;
        bool volumes = false;  // the mixer or the quality level
        bool music = false;
    };
    Changes TakeChanges();

    // Internal bookkeeping used by GameObject and Component.
    std::uint32_t NextObjectId() { return ++lastId_; }
    void Register(GameObject* obj);
    void Unregister(GameObject* obj);
    void QueueDirty(GameObject* obj);
    void QueueDestroy(GameObject* obj);
    void QueueStart(Component* c);
    void RegisterCoroutines(Component* c);
    void TreeChanged() { widgetIndexDirty_ = true; }
    void FlushDestroyed();
    void DestroyAll();  // tears the whole tree down (end of a game)

private:
    void ApplyDrained(const std::vector<InputEvent>& events);
    void RunStarts();
    void RunCoroutines();
    void RebuildWidgetIndex();

    static Engine* current_;

    Random random_;
    std::uint32_t lastId_ = 0;
    std::unique_ptr<GameObject> sceneRoot_;
    std::unique_ptr<GameObject> persistentRoot_;
    std::unordered_map<std::uint32_t, GameObject*> byId_;
    std::vector<GameObject*> pendingDestroy_;
    struct ComponentRef {
        Component* c;
        std::weak_ptr<char> alive;
    };
    std::vector<ComponentRef> pendingStart_;
    std::vector<ComponentRef> withCoroutines_;
    std::unordered_map<std::string, Widget*> widgetIndex_;
    bool widgetIndexDirty_ = true;

    InputQueue inputs_;
    InputState inputState_;
    Event<const InputEvent&> unhandledInput_;
    Event<const std::string&> keyPressed_;
    Event<> appPaused_, appResumed_, appQuitting_;
    bool paused_ = false;
    bool quitRaised_ = false;  // until the next resume
    std::size_t unknownWidgetDrops_ = 0;
    std::string firstUnknownWidget_;

    std::unique_ptr<Physics> physics_;
    std::unique_ptr<Scenes> scenes_;
    std::unique_ptr<TweenRunner> tweens_;
    std::unique_ptr<Http> http_;

    CameraState camera_;
    bool cameraDirty_ = true;
    SceneLook look_;
    bool lookDirty_ = true;
    std::map<std::string, Json> channels_;
    std::vector<std::string> channelsDirty_;
    std::uint32_t avatarId_ = 0;
    bool avatarDirty_ = true;
    std::map<std::string, float> volumes_{{"music", 0.8f}, {"sound", 1.0f}};
    bool volumesDirty_ = false;
    MusicState music_;
    bool musicDirty_ = false;
    int quality_ = 1;
    std::string audioBank_;

    std::vector<std::uint32_t> dirty_;
    std::vector<std::uint32_t> gone_;
    std::vector<SoundCue> sounds_;

    double time_ = 0;
    float dt_ = 0;
    std::uint64_t frame_ = 0;
    float fixedAccum_ = 0;
    bool quit_ = false;
    bool tearingDown_ = false;
};

}  // namespace engine
