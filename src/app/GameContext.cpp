// The running game's creation, save and teardown.
#include "app/GameContext.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/Subsystems.h"
#include "core/GlobalData.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "save/KvsOperation.h"
#include "scenes/SceneController.h"
#include "start/ChooseGenderCanvas.h"
#include "ui/WarningController.h"
#include "world/PlayerAvatar.h"

namespace lifesim {

namespace {

GameContext* g_running = nullptr;

// The place of `name` in `order`; names the order does not know go last (with an error line, so
// a new controller is never placed by accident).
template <std::size_t N>
std::size_t PlaceIn(const std::array<std::string_view, N>& order, const std::string& name,
                    const char* what) {
    auto it = std::find(order.begin(), order.end(), name);
    if (it != order.end()) return static_cast<std::size_t>(it - order.begin());
    engine::Log::Error("controller \"" + name + "\" is missing from the " + what + " order");
    return N;
}

}  // namespace

GameContext* GameContext::Running() {
    return g_running;
}

GameContext::GameContext(engine::Engine& engine, const std::vector<const engine::Subsystem*>& all)
    : engine_(engine), subsystems_(all) {
    std::vector<std::pair<std::size_t, const engine::SubsystemController*>> create, save;
    for (const auto* s : all)
        for (const auto& c : s->controllers) {
            create.emplace_back(PlaceIn(kCreationOrder, c.name, "creation"), &c);
            if (c.save) save.emplace_back(PlaceIn(kSaveOrder, c.name, "save"), &c);
        }
    auto byPlace = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(create.begin(), create.end(), byPlace);
    std::stable_sort(save.begin(), save.end(), byPlace);
    for (const auto& [place, c] : create) created_.push_back(c);
    for (const auto& [place, c] : save) saved_.push_back(c);
    objects_.resize(created_.size());
}

std::unique_ptr<GameContext> GameContext::Start(engine::Engine& engine,
                                                const std::vector<const engine::Subsystem*>& all,
                                                bool newGame) {
    auto game = Begin(engine, all, newGame, true);
    while (game && !game->Step()) {
    }
    return game;
}

std::unique_ptr<GameContext> GameContext::Begin(engine::Engine& engine,
                                                const std::vector<const engine::Subsystem*>& all,
                                                bool newGame, bool newGameHooksAtEnd) {
    if (!GlobalData::ins) {
        engine::Log::Error("the game cannot start: the global data is not loaded");
        return nullptr;
    }
    if (g_running) {
        engine::Log::Error("the game cannot start: a game is already running");
        return nullptr;
    }
    std::unique_ptr<GameContext> game(new GameContext(engine, all));
    game->newGame_ = newGame;
    game->hooksAtEnd_ = newGameHooksAtEnd;
    g_running = game.get();
    GameServices::Install(&game->services_);
    return game;
}

bool GameContext::Step() {
    static_assert(kSteps == kCreationSteps);
    if (Ready()) return true;
    // The engine would start them at the next frame; starting them in the step, in creation
    // order, leaves every one ready for the steps after it.
    std::vector<std::size_t> now;
    for (std::size_t i = 0; i < created_.size(); ++i)
        if (CreationStep(created_[i]->name) == step_) now.push_back(i);
    for (std::size_t i : now)
        if (const auto& create = created_[i]->create)
            if (engine::GameObject* obj = create(engine_)) objects_[i].push_back(obj->Id());
    for (std::size_t i : now)
        if (const auto& start = created_[i]->start)
            if (engine::GameObject* obj = start(engine_)) objects_[i].push_back(obj->Id());
    if (++step_ < kSteps) return false;
    if (newGame_ && hooksAtEnd_) RunNewGameHooks();
    // The loading scene saves the whole game at every scene change; the save button by hand.
    services_.saveGame = [this] { return SaveGame(false, false) != SaveOutcome::Failed; };
    services_.manualSave = [this] { (void)SaveGame(false, true); };
    for (const auto* s : subsystems_)
        if (s->provide) s->provide();
    return true;
}

void GameContext::RunNewGameHooks() {
    if (hooksRan_) return;
    hooksRan_ = true;
    for (const auto* s : subsystems_)
        if (s->newGame) s->newGame();
}

GameContext::~GameContext() {
    End();
}

void GameContext::End() {
    // What is still shown of this game closes first, while its controllers are there.
    if (g_running == this)
        for (auto it = subsystems_.rbegin(); it != subsystems_.rend(); ++it)
            if ((*it)->endGame) (*it)->endGame();
    for (std::size_t i = created_.size(); i-- > 0;) {
        for (auto it = objects_[i].rbegin(); it != objects_[i].rend(); ++it)
            if (auto* o = engine_.FindById(*it)) o->Destroy();
        engine_.FlushDestroyed();
        if (created_[i]->reset) created_[i]->reset();
    }
    for (auto it = subsystems_.rbegin(); it != subsystems_.rend(); ++it)
        if ((*it)->reset) (*it)->reset();
    GameServices::Uninstall(&services_);
    if (g_running == this) g_running = nullptr;
}

SaveOutcome GameContext::SaveGame(bool changeIfSave, bool ifWarn, bool close) {
    if (g_running != this || !SceneController::ins || !PlayerMove::PlayerIns)
        return SaveOutcome::Skipped;
    // A character not yet confirmed leaves its slot unwritten.
    if (ChooseGenderCanvas::InProgress()) return SaveOutcome::Skipped;
    const SaveOutcome outcome = SaveInFinal::Run(changeIfSave, close, [this] { return Save(); });
    // A scene change's failure is told too: the player is there to try again.
    if (outcome == SaveOutcome::Failed && (ifWarn || !changeIfSave))
        WarningController::Warn(SaveFailedWarning);
    else if (outcome == SaveOutcome::Saved && ifWarn)
        WarningController::Warn(ManualSavedWarning);
    return outcome;
}

bool GameContext::Save() {
    // A game still being made, or a new one before its character is confirmed, has nothing of
    // its own to keep yet: its slot stays unwritten.
    if (!Ready() || (newGame_ && !hooksRan_)) return true;
    // The slot takes the whole save or none of it: a crash mid-save leaves the last complete one.
    KvsOperation::SlotSave slot;
    bool ok = true;
    for (const auto* c : saved_) ok = c->save() && ok;
    return ok && slot.Commit();
}

}  // namespace lifesim
