// The splash page, the start page's loading scene and the game's initialiser.
#include "start/StartFlow.h"

#include "core/GameFlow.h"
#include "core/GameTime.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "save/KvsOperation.h"
#include "scenes/TheScene.h"

namespace lifesim {

bool TransitionForStart::ifSetting = false;
bool Initial::IfInitaled = false;

namespace {

bool Running() {
    return GameFlow::gameRunning && GameFlow::gameRunning();
}

}  // namespace

// ---- Splash ----

void Splash::Start() {
    engine().SetTargetFrameRate(60);
    StartCoroutine(Run());
}

engine::Co Splash::Run() {
    if (seconds > 0.0f) co_await engine::Seconds{seconds};
    co_await engine::NextFrame{};
    if (!ChangeScene::LoadStartPage(engine()))
        engine::Log::Error("the splash page could not go on to the start page");
}

// ---- TransitionForStart ----

void TransitionForStart::Awake() {
    // Held from the first frame: the loader must not open the page before the game is gone.
    MySceneLoader::Hold();
    holding_ = true;
}

void TransitionForStart::Start() {
    Initial::IfInitaled = false;
    StartCoroutine(Run());
}

engine::Co TransitionForStart::Run() {
    if (Running()) {
        GameTime::StopTime();
        // Saved now, once and for good: nothing may write the slot between this save and the
        // teardown.
        if (GameFlow::saveGame && !GameFlow::saveGame(true, false))
            engine::Log::Error("the game left for the start page could not be saved completely");
        co_await engine::NextFrame{};
        if (GameFlow::endGame) GameFlow::endGame();
        ++gamesLeft;
    }
    // One service a frame, in the order of the program's subsystems; none once they stand.
    while (GameFlow::bootStep && !GameFlow::bootStep()) co_await engine::NextFrame{};
    ifSetting = true;
    done_ = true;
    if (holding_) {
        holding_ = false;
        MySceneLoader::Release();
    }
}

void TransitionForStart::OnDestroy() {
    if (holding_) MySceneLoader::Release();
    holding_ = false;
}

// ---- Initial ----

void Initial::Start() {
    if (IfInitaled || (Running() && !(GameFlow::creating && GameFlow::creating()))) {
        // The game stands (or was started another way): it only waits while this is shown.
        IfInitaled = true;
        GameTime::StopTime();
        return;
    }
    if (!Running()) {
        newGame_ = ChangeScene::newGameNext;
        if (!GameFlow::beginGame ||
            !GameFlow::beginGame(KvsOperation::CurrentSaveKey, ChangeScene::newGameNext)) {
            engine::Log::Error("the game of slot \"" + KvsOperation::CurrentSaveKey +
                               "\" could not begin");
            return;
        }
        ChangeScene::newGameNext = false;
    }
    MySceneLoader::Hold();
    holding_ = true;
    StartCoroutine(Create());
}

engine::Co Initial::Create() {
    // One creation step a frame, while the loading bar is shown.
    do {
        co_await engine::NextFrame{};
    } while (GameFlow::stepCreation && !GameFlow::stepCreation());
    // A new game that skips character creation gets what a new game gets at once; creation
    // gives it when confirmed.
    if (newGame_ && MySceneLoader::destination != ChangeScene::CreationScene &&
        GameFlow::newGameHooks)
        GameFlow::newGameHooks();
    GameTime::StopTime();
    holding_ = false;
    MySceneLoader::Release();
}

void Initial::OnDestroy() {
    if (holding_) MySceneLoader::Release();
    holding_ = false;
    if (!Running()) return;
    IfInitaled = true;
    GameTime::ContinueTime();
}

}  // namespace lifesim
