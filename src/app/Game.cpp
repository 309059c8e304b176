// Wiring of the engine, the subsystems of the one list and their console commands, and the
// running game's start, save and end.
#include "app/Game.h"

#include <cstdlib>
#include <filesystem>

#include "app/Balance.h"
#include "app/GameContext.h"
#include "app/ScriptConsole.h"
#include "app/Subsystems.h"
#include "core/GameFlow.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "engine/Ui.h"
#include "save/KvsOperation.h"
#include "save/SaveSlots.h"
#include "scenes/SceneController.h"
#include "scenes/TheScene.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace fs = std::filesystem;

using engine::ConsoleResult;

// Wires one engine, the console and the running game together, and lends the game to GameFlow
// through callbacks. GameSubsystems() drives each stage: components and commands here, catalogues
// in LoadContent, boot functions in BootStep, and the running game in GameContext. running_ is the
// state nearly every method turns on: null means no game, and the starting methods tear the old
// game down before making another. The commands and callbacks hold `this`, so the object must stay
// where it is.
Game::Game(GameOptions options) : options_(std::move(options)) {
    engine_ = std::make_unique<engine::Engine>(options_.seed);
    engine::KvsStore::SetRoot(options_.dataDir);
    engine_->scenes().SetContentDir(options_.contentDir);
    for (const auto* s : GameSubsystems())
        if (s->components) s->components(engine_->scenes().Registry());
    RegisterEngineConsole(console_, *engine_);
    for (const auto* s : GameSubsystems())
        if (s->commands) s->commands(console_, *engine_);
    RegisterBalanceConsole(console_);

    // Starting, reloading and saving a game.
    auto needGame = [] {
        return ConsoleResult::Error("no game is running (game.new or game.load)");
    };
    // The key is taken by value because `reload` passes CurrentSaveKey itself, which StartGame
    // then assigns. A failed start still costs the game that was running, since StartGame ends it
    // first.
    auto startOn = [this](std::string key, bool newGame) {
        if (!StartGame(key, newGame)) return ConsoleResult::Error("the game could not start");
        return ConsoleResult::Answer(engine::Json{{"slot", KvsOperation::CurrentSaveKey}});
    };
    console_.Register("game.new", "game.new", [startOn](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("game.new takes no arguments");
        return startOn(KvsOperation::NewSaveKey(), true);
    });
    console_.Register("game.load", "game.load KEY",
                      [startOn](const std::vector<std::string>& args) {
                          if (args.size() != 1) return ConsoleResult::Error("usage: game.load KEY");
                          // Checked before startOn, so a refused key leaves the running game
                          // untouched.
                          if (!SaveSlots::Accept(args[0], "load"))
                              return ConsoleResult::Error("no saved game \"" + args[0] + "\"");
                          return startOn(args[0], false);
                      });
    console_.Register("reload", "reload",
                      [this, startOn, needGame](const std::vector<std::string>& args) {
                          if (!args.empty())
                              return ConsoleResult::Error("reload takes no arguments");
                          if (!GameRunning()) return needGame();
                          // Unsaved changes are dropped, as when the program is killed: `save`
                          // first to keep them.
                          return startOn(KvsOperation::CurrentSaveKey, false);
                      });
    console_.Register("save", "save", [this, needGame](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("save takes no arguments");
        if (!GameRunning()) return needGame();
        switch (running_->SaveGame(false, false)) {
            case SaveOutcome::Failed:
                return ConsoleResult::Error("the game could not be saved");
            case SaveOutcome::Skipped:
                // A skipped save is an error here, so a script never takes it for a written file;
                // ifSaved picks which of the two reasons is told.
                return ConsoleResult::Error(SaveInFinal::ifSaved
                                                ? "saving waits until the game is back from the "
                                                  "background (app resume)"
                                                : "nothing to save: the game has no avatar yet");
            case SaveOutcome::Saved:
                break;
        }
        return ConsoleResult::Answer(engine::Json{{"saved", KvsOperation::CurrentSaveKey}});
    });

    console_.Register(
        "scene.load", "scene.load NAME", [this](const std::vector<std::string>& args) {
            if (args.size() != 1) return ConsoleResult::Error("scene.load takes a scene name");
            // Asked separately from Load so that an unknown name and a scene that fails to open
            // get different answers.
            if (!engine_->scenes().HasScene(args[0]))
                return ConsoleResult::Error("no scene \"" + args[0] + "\"");
            if (!engine_->scenes().Load(args[0]))
                return ConsoleResult::Error("scene \"" + args[0] + "\" could not be opened");
            // One frame is run before answering, so the next command meets a scene that has
            // already been stepped.
            engine_->Step(kScriptFrame);
            return ConsoleResult::Answer({{"scene", args[0]}});
        });
    // The settings' way back to the start page and the start page's way into a game.
    GameFlow::saveGame = [this](bool changeIfSave, bool ifWarn) {
        return SaveGame(changeIfSave, ifWarn);
    };
    GameFlow::endGame = [this] { EndGame(); };
    GameFlow::gameRunning = [this] { return GameRunning(); };
    GameFlow::beginGame = [this](const std::string& key, bool newGame) {
        return BeginGame(key, newGame);
    };
    GameFlow::stepCreation = [this] { return StepCreation(); };
    GameFlow::creating = [this] { return Creating(); };
    GameFlow::newGameHooks = [this] { NewGameHooks(); };
    GameFlow::loadStartPage = [this] { ChangeScene::LoadStartPage(*engine_); };
    GameFlow::bootStep = [this] { return BootStep(); };

    console_.Register("messages", "messages", [](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("messages takes no arguments");
        // Begun as an array, so that with no message on screen the answer is an empty list and not
        // null.
        engine::Json list = engine::Json::array();
        for (const auto& m : WarningController::OnScreen())
            list.push_back({{"style", MessageStyleName(m.style)}, {"text", m.text}});
        return ConsoleResult::Answer({{"messages", list}});
    });
}

// The callbacks go first, as they point into this object; then the running game, while the engine
// it was started on still exists; the engine's objects go last. Nothing is saved here: that is
// Shutdown's part.
Game::~Game() {
    GameFlow::Clear();
    EndGame();
    engine_->DestroyAll();
}

bool Game::LoadContent(engine::DataErrors& errors) {
    // Every catalogue reads, then all resolve, then all check; then the scenes, whose components
    // refer to records.
    std::vector<const engine::Catalogue*> catalogues;
    for (const auto* s : GameSubsystems())
        catalogues.insert(catalogues.end(), s->catalogues.begin(), s->catalogues.end());
    engine::LoadCatalogues(catalogues, options_.contentDir, errors);
    if (options_.checkScenes) engine_->scenes().CheckAll(errors);
    // Judges the whole list, so errors already in it when the call began also make this false.
    return errors.Empty();
}

void Game::BootServices() {
    while (!BootStep()) {
    }
}

// Runs at most one boot function per call and answers true once none is left. With subsystems A
// (boot), B (none) and C (boot), the first call boots A, passes over B and answers false; the
// second boots C and answers true, with no empty call after it.
bool Game::BootStep() {
    if (booted_) return true;
    const auto& all = GameSubsystems();
    // True on the first call only, because that call either moves the index on or finishes
    // booting; the listeners are therefore added once.
    if (bootNext_ == 0) {
        // A hidden page and a closed one both leave the game in the background; the program's
        // own close is Shutdown's.
        engine_->AppPaused().AddForever([this] { (void)Background(); });
        engine_->AppQuitting().AddForever([this] { (void)Background(); });
        engine_->AppResumed().AddForever([this] { ComeBack(); });
    }
    while (bootNext_ < all.size() && !all[bootNext_]->boot) ++bootNext_;
    // The index moves on before the function runs, so a boot that throws is not run again by the
    // next step.
    if (bootNext_ < all.size()) all[bootNext_++]->boot(*engine_);
    while (bootNext_ < all.size() && !all[bootNext_]->boot) ++bootNext_;
    booted_ = bootNext_ >= all.size();
    return booted_;
}

// The game must start before the scene is chosen, because FirstScene asks the running game. If the
// start fails, no scene is opened.
bool Game::Boot(const std::string& firstScene, bool startGame) {
    BootServices();
    if (startGame && !StartOrContinue()) return false;
    return engine_->scenes().Load(firstScene.empty() ? FirstScene() : firstScene);
}

// Opens the splash scene alone; services and game are left to the callbacks bootStep and
// beginGame.
bool Game::BootStartFlow() {
    return engine_->scenes().Load(SplashScene);
}

std::string Game::FirstScene() const {
    if (running_)
        if (const auto& first = running_->Services().firstScene) return first();
    return SceneController::NewGameScene;
}

bool Game::StartOrContinue() {
    // The newest slot goes on; keys are file-time counts, so the largest is the latest.
    std::string latest;
    // Length is compared before text so that the keys order as numbers: "1000" beats "999", which
    // plain string order would put last. Folders that are not valid slot keys are passed over.
    for (const auto& key : engine::KvsStore::ListFolders(KvsOperation::rootSaveStr))
        if (KvsOperation::IsValidSlotKey(key) &&
            (key.size() > latest.size() || (key.size() == latest.size() && key > latest)))
            latest = key;
    const std::string key = latest.empty() ? KvsOperation::NewSaveKey() : latest;
    engine::Log::Info((latest.empty() ? "new game in slot " : "continuing slot ") + key);
    // Only the newest slot is tried; if it cannot start, the answer is false and no older one is
    // opened.
    return StartGame(key, latest.empty());
}

// The old game ends before CurrentSaveKey changes, so its teardown still sees its own slot. On
// failure no game runs and the key stays at the new slot.
bool Game::StartGame(std::string slotKey, bool newGame) {
    EndGame();
    SaveInFinal::Reset();
    KvsOperation::CurrentSaveKey = std::move(slotKey);
    running_ = GameContext::Start(*engine_, GameSubsystems(), newGame);
    return running_ != nullptr;
}

// Unlike StartGame, this may return with creation unfinished: GameRunning is then already true
// while Creating also holds, and StepCreation carries the work on.
bool Game::BeginGame(std::string slotKey, bool newGame) {
    EndGame();
    KvsOperation::CurrentSaveKey = std::move(slotKey);
    running_ = GameContext::Begin(*engine_, GameSubsystems(), newGame, false);
    return running_ != nullptr;
}

bool Game::StepCreation() {
    // Answers true when there is no game, so a caller that steps until true also stops then.
    return !running_ || running_->Step();
}

bool Game::Creating() const {
    return running_ && !running_->Ready();
}

void Game::NewGameHooks() {
    if (running_) running_->RunNewGameHooks();
}

void Game::EndGame() {
    running_.reset();
}

bool Game::SaveGame(bool changeIfSave, bool ifWarn) {
    if (!running_) return true;
    // A skipped save counts as success; only a failed one answers false.
    return running_->SaveGame(changeIfSave, ifWarn) != SaveOutcome::Failed;
}

SaveOutcome Game::Background() {
    if (!running_) return SaveOutcome::Skipped;
    // Another page still plays: this one's leaving is not the game's.
    if (watched_ && watched_()) return SaveOutcome::Skipped;
    return running_->SaveGame(true, false);
}

void Game::ComeBack() {
    SaveInFinal::Resume();
}

// Acts on changes alone: for true, true, false, false, true it comes back at the first value, goes
// to the background at the third and returns at the fifth. Since wasWatched_ starts false, a game
// not yet watched is not sent away.
void Game::FollowWatching(bool watched) {
    if (wasWatched_ && !watched) (void)Background();
    if (!wasWatched_ && watched) ComeBack();
    wasWatched_ = watched;
}

SaveOutcome Game::CloseSave() {
    if (!running_) return SaveOutcome::Skipped;
    // The third argument is what sets this apart from Background's save: it goes through even
    // where saves are blocked.
    return running_->SaveGame(true, false, true);
}

// The save has to come before EndGame drops the game. Its outcome is ignored, so a failed write
// does not stop the teardown.
void Game::Shutdown() {
    (void)CloseSave();
    EndGame();
    engine_->DestroyAll();
}

std::string Game::DefaultContentDir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(fs::path(argv0 ? argv0 : ""), ec);
    // Climbs from the executable's folder: for /opt/game/bin/app it tries /opt/game/bin,
    // /opt/game, then /opt. The root itself is not tried, and an empty path skips the loop.
    for (fs::path p = exe.parent_path(); !p.empty() && p != p.parent_path(); p = p.parent_path()) {
        // Looks for data/scenes, so an unrelated folder named data is not taken.
        if (fs::is_directory(p / "data" / "scenes", ec)) return (p / "data").string();
    }
    return std::string(LIFESIM_SOURCE_DIR) + "/data";
}

std::string Game::DefaultClientDir(const std::string& contentDir) {
    // A sibling of the content folder: /x/data gives /x/web/dist. A trailing slash would make
    // parent_path answer /x/data instead, so pass the path without one.
    return (fs::path(contentDir).parent_path() / "web" / "dist").string();
}

std::string Game::DefaultDataDir() {
    // A variable that is set but empty counts as unset; with neither usable, the folder is
    // relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/lifesim";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/lifesim";
    return "lifesim-data";
}

}  // namespace lifesim
