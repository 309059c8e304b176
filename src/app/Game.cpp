// Wiring of the engine, the game's subsystems and their console commands.
#include "app/Game.h"

#include <cstdlib>
#include <filesystem>

#include "app/ScriptConsole.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "ui/UiKit.h"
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
    RegisterEngineConsole(console_, *engine_);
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
    LoadUiKitData(options_.contentDir, errors);
    engine_->scenes().CheckAll(errors);
    return errors.Empty();
}

bool Game::Boot() {
    CreateUiKit(*engine_);
    if (!engine_->scenes().Load("Demo")) return false;
    return true;
}

void Game::Shutdown() { engine_->DestroyAll(); }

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
