// A game scene's own control (its record, start and leave, closing time), the entrances the
// avatar arrives at, the scene changes doors and taxis make, and the loading scene's loader that
// moves its bar, saves the game and opens the destination.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "behaviours/BehaviorGo.h"
#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Scenes.h"
#include "engine/Ui.h"
#include "scenes/SceneData.h"

namespace lifesim {

class ChangeScene;
class PostionForEntrance;

class TheScene : public engine::Component {
public:
    static TheScene* ins;
    // The record of the scene last started, read by saving.
    static const SceneSoData* dataToSave;
    static constexpr const char* SceneNameSaveKey = "SceneWhenLeave";
    // The scene has started / is being left.
    static engine::Event<> SceneAwakeEvent;
    static engine::Event<> SceneDisableEvent;

    const SceneSoData* data = nullptr;
    std::string dataName;  // as authored

    // The clock moved: a place that closed sends the character out through its first entrance.
    void JudgeTime();
    // The scene change used at closing time (the first entrance's), or null.
    ChangeScene* ExitChange() const { return exit_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // A game started while this scene was already open (a script's or a tool's first scene): the
    // new game's avatar and interface meet the scene as if it had just opened.
    static void JoinStartedGame(engine::Engine& e);

    static void ResetStatics();
    // The scene records are gone (content cleared): nothing may point into them any more.
    static void ForgetRecords();

private:
    void Leave();

    engine::Subscription clock_;
    ChangeScene* exit_ = nullptr;
    bool left_ = false;
    bool sentOut_ = false;
};

class PostionForEntrance : public engine::Component {
public:
    enum class PFEtype : int { normal = 0, city = 1 };

    std::string PostionStr;
    bool IfPassByCanEnter = false;
    PFEtype doortype = PFEtype::normal;
    const SceneSoData* nextSceneData = nullptr;

    // The entrance to arrive at in the next scene; replaced by the next door or taxi used.
    static std::string postionStrGlobal;
    // This scene's entrances in registration order, its city doors, and the ones passers-by use.
    static std::vector<PostionForEntrance*> AllPositionInScene;
    static std::vector<PostionForEntrance*> AllSceneDoorPos;
    static std::vector<PostionForEntrance*> PassByDoors;

    // The arrival point: the first entrance when no name is wanted, else the last one registered
    // with that name; null (logged) when the scene has none of that name.
    static PostionForEntrance* GetEntranceTransform();
    static void ClearLists();

    void Awake() override;
    void OnDestroy() override;
};

class ChangeScene : public engine::Component, public TipAction {
public:
    std::string nextSceneName;
    std::string nextScenePosStr;
    const SceneSoData* nextScenedata = nullptr;  // overrides nextSceneName when set
    bool flash = false;                          // a flash before leaving, with its half second
    std::string tipText;
    std::string tipIcon = "door";
    std::string sound = "door";  // played as the change goes through
    // A door whose way in another part decides (a house's panel): its tip calls this instead.
    std::function<void()> gate;
    // Goes in through what the gate opened (walking by script); false when it offers no way in.
    std::function<bool()> gateEnter;

    // Raised just before an in-game scene change starts.
    static engine::Event<> LoadEvent;

    // The program flow's changes, each through a loading scene.
    static constexpr const char* StartScene = "Start";
    static constexpr const char* StartLoadingScene = "TransitionForStart";
    static constexpr const char* CreationScene = "InitialCharacter";
    // Whether the game the next loading scene's initialiser makes is a new one.
    static bool newGameNext;
    // A new slot (its key from the current file time; nothing written yet) and on to character
    // creation, or straight to a new game's first scene where the program has no creation scene.
    static bool NewGame(engine::Engine& e);
    // Creation is done: on to the new game's first scene.
    static bool FinishInitialCharacter(engine::Engine& e);
    // The game of `slotKey`, in the scene it remembers.
    static bool LoadGame(engine::Engine& e, const std::string& slotKey, const std::string& scene);
    // To the start page through its own loading scene, which saves and ends a running game.
    static bool LoadStartPage(engine::Engine& e);
    static void QuitGame(engine::Engine& e);
    // Opens `loadingScene` on its way to `destination`; false (logged) when it cannot open.
    static bool Go(engine::Engine& e, const std::string& destination,
                   const std::string& loadingScene, bool moveOnArrival);

    // Through an entrance or a taxi: refused (with the warning) when the target is closed by
    // rain or by its hours; else the change goes through the loading scene. True when it goes.
    bool LoadTransation();
    // Hands the destination to the loader and opens the loading scene `sceneName`.
    void Load(const std::string& sceneName);
    // The scene this change leads to.
    std::string Destination() const;

    std::string TipText() const override { return tipText; }
    std::string TipIcon() const override { return tipIcon; }
    std::string TipId() const override { return "Door"; }
    void OnTip() override {
        if (gate)
            gate();
        else
            LoadTransation();
    }

private:
    engine::Co FlashThenLoad(std::string sceneName);
};

// The loader of the loading scene: the saving note, a random tip and animation, the bar moving
// toward the background load's progress at most `progressAnimationMultiplier` per second, the
// whole-game save once the bar is full, then the destination.
class MySceneLoader : public engine::Component {
public:
    static constexpr float progressAnimationMultiplier = 0.5f;
    // Where the next loading scene goes.
    static std::string destination;
    // True from the moment a change is asked for until the destination is active.
    static bool Busy();

    engine::Slider* bar = nullptr;
    engine::Text* tipText = nullptr;
    engine::Text* savingNote = nullptr;
    engine::Image* animation = nullptr;

    float Shown() const { return shown_; }
    const std::string& Tip() const { return tip_; }
    const std::string& Anim() const { return anim_; }

    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

    static void ResetStatics();
    // Marks a change as asked for (the loading scene itself is not up yet).
    static void SetPending(bool pending);
    // Work of the loading scene that must end before the destination opens (the initialiser,
    // the way back to the start page) holds it; the loader neither saves nor goes on until
    // every hold is released.
    static void Hold();
    static void Release();
    static int Holds();

private:
    static bool GameRunning();

    std::shared_ptr<engine::AsyncSceneLoad> op_;
    float shown_ = 0;
    bool started_ = false;
    bool saved_ = false;
    std::string tip_, anim_;
};

// Where the avatar is met on a scene change: kept in one place so the avatar's own calls are
// easy to follow as the avatar grows.
struct SceneArrival {
    // Hides the avatar while the scene is left (shrunk to nothing, no gravity).
    static void HideAvatar();
    // Shows it again at `pos` facing `yawDeg`, gravity on.
    static void PlaceAvatar(const glm::vec3& pos, float yawDeg);
    // The main interface's title and map when a scene starts, and its closing when one is left.
    static void OpenInterface(const SceneSoData* data);
    static void CloseInterface();
    // Whether the next scene start moves the avatar: not the first scene of a started or loaded
    // game, where the avatar is made at its saved place.
    static bool moveOnArrival;
};

void RegisterSceneComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
