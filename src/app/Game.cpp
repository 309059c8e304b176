// Wiring of the engine, the game's subsystems and their console commands.
#include "app/Game.h"

#include <cstdlib>
#include <filesystem>

#include "app/ScriptConsole.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "behaviours/Behavior.h"
#include "behaviours/BehaviourCatalog.h"
#include "behaviours/BehaviourComponents.h"
#include "behaviours/BehaviourConsole.h"
#include "behaviours/BehaviourUi.h"
#include "core/CoreComponents.h"
#include "core/CoreConsole.h"
#include "core/GameControllers.h"
#include "core/GlobalData.h"
#include "engine/Ui.h"
#include "items/GamePropsController.h"
#include "items/ItemData.h"
#include "save/KvsOperation.h"
#include "ui/BehaviorHooks.h"
#include "ui/UiKit.h"
#include "clothing/PlayerCloth.h"
#include "clothing/PlayerClothSO.h"
#include "ui/WarningController.h"
#include "world/DemoBindings.h"
#include "world/PlayerAvatar.h"

namespace lifesim {

namespace fs = std::filesystem;

Game::Game(GameOptions options) : options_(std::move(options)) {
    engine_ = std::make_unique<engine::Engine>(options_.seed);
    engine::KvsStore::SetRoot(options_.dataDir);
    engine_->scenes().SetContentDir(options_.contentDir);
    auto& registry = engine_->scenes().Registry();
    RegisterWorldComponents(registry);
    RegisterDemoComponents(registry);
    RegisterUiComponents(registry);
    RegisterCoreComponents(registry);
    RegisterBehaviourComponents(registry);
    RegisterItemComponents(registry);
    // The kit's after-behaviour hook forwards to the behaviour panel's own.
    BehaviorHooks::Provide(&Behavior::EventAfterBehavior);
    RegisterEngineConsole(console_, *engine_);
    RegisterCoreConsole(console_, *engine_);
    RegisterBehaviourConsole(console_, *engine_);
    RegisterItemConsole(console_, *engine_);
    // A new game also gets its starting items.
    if (auto startNew = console_.Find("game.new")) {
        console_.Register("game.new", "game.new", [startNew](const std::vector<std::string>& args) {
            engine::ConsoleResult r = startNew(args);
            if (r.error.empty()) GiveStartingItems();
            return r;
        });
    }
    console_.Register("scene.load", "scene.load NAME", [this](const std::vector<std::string>& args) {
        if (args.size() != 1) return engine::ConsoleResult::Error("scene.load takes a scene name");
        if (!engine_->scenes().HasScene(args[0]))
            return engine::ConsoleResult::Error("no scene \"" + args[0] + "\"");
        if (!engine_->scenes().Load(args[0]))
            return engine::ConsoleResult::Error("scene \"" + args[0] + "\" could not be opened");
        engine_->Step(kScriptFrame);
        return engine::ConsoleResult::Answer({{"scene", args[0]}});
    });
    console_.Register("messages", "messages", [](const std::vector<std::string>& args) {
        if (!args.empty()) return engine::ConsoleResult::Error("messages takes no arguments");
        engine::Json list = engine::Json::array();
        for (const auto& m : WarningController::OnScreen())
            list.push_back({{"style", MessageStyleName(m.style)}, {"text", m.text}});
        return engine::ConsoleResult::Answer({{"messages", list}});
    });
}

Game::~Game() { engine_->DestroyAll(); }

bool Game::LoadContent(engine::DataErrors& errors) {
    // Every catalogue is read, then all resolve, then all check, so every problem of every one
    // is listed. Properties come before behaviours, which come before items (and the clothes
    // read into them), as each refers to the ones before. Scenes are checked last: their
    // components refer to records.
    engine::LoadCatalogues({&UiKitCatalogue(), &PropertyCatalogue(), &BehaviourCatalogue(),
                            &ItemCatalogue(), &ClothesCatalogue()},
                           options_.contentDir, errors);
    engine_->scenes().CheckAll(errors);
    return errors.Empty();
}

bool Game::Boot(const std::string& firstScene, bool startGame) {
    CreateUiKit(*engine_);
    CreateBehaviourUi(*engine_);
    if (startGame && !StartOrContinue()) return false;
    // The whole game is saved when the page goes to the background and when the program closes.
    engine_->AppPaused().AddForever([] { SaveGame(); });
    engine_->AppQuitting().AddForever([] { SaveGame(); });
    return engine_->scenes().Load(firstScene);
}

bool Game::StartOrContinue() {
    // The newest slot goes on; keys are file-time counts, so the largest is the latest.
    std::string latest;
    for (const auto& key : engine::KvsStore::ListFolders(KvsOperation::rootSaveStr))
        if (KvsOperation::IsValidSlotKey(key) && (key.size() > latest.size() ||
                                                  (key.size() == latest.size() && key > latest)))
            latest = key;
    KvsOperation::CurrentSaveKey = latest.empty() ? KvsOperation::NewSaveKey() : latest;
    engine::Log::Info((latest.empty() ? "new game in slot " : "continuing slot ") +
                      KvsOperation::CurrentSaveKey);
    if (!CreateGameControllers(*engine_)) return false;
    if (latest.empty()) GiveStartingItems();
    return true;
}

void Game::GiveStartingItems() {
    if (!GamePropsController::ins) return;
    GamePropsController::GiveNewGameProps(PlayerCloth::clothSave ? PlayerCloth::clothSave->gender
                                                                      : PlayerGender::boy);
}

bool Game::SaveGame() {
    if (!GameControllersExist()) return true;
    bool ok = SaveGameControllers();
    if (!ok) engine::Log::Error("the game could not be saved completely");
    return ok;
}

void Game::Shutdown() {
    SaveGame();
    engine_->DestroyAll();
}

std::string Game::DefaultContentDir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(fs::path(argv0 ? argv0 : ""), ec);
    for (fs::path p = exe.parent_path(); !p.empty() && p != p.parent_path(); p = p.parent_path()) {
        if (fs::is_directory(p / "data" / "scenes", ec)) return (p / "data").string();
    }
    return std::string(LIFESIM_SOURCE_DIR) + "/data";
}

std::string Game::DefaultClientDir(const std::string& contentDir) {
    return (fs::path(contentDir).parent_path() / "web" / "dist").string();
}

std::string Game::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/lifesim";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/lifesim";
    return "lifesim-data";
}

}  // namespace lifesim
