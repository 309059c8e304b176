// The running game: it creates every subsystem's controllers for the current slot, owns their
// objects and the services the subsystems offer each other, saves them in the written order,
// and tears all of it down in one place, so that a game started afterwards finds nothing left.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/GameServices.h"
#include "engine/Subsystem.h"
#include "save/SaveInFinal.h"

namespace engine {
class Engine;
}

namespace lifesim {

class GameContext {
public:
    static constexpr const char* ManualSavedWarning = "手动保存成功";
    static constexpr const char* SaveFailedWarning = "保存失败，请稍后再试";

    // Starts the game of KvsOperation::CurrentSaveKey (which must be set): every controller is
    // created in the creation order, then started in it, each loading its keys from the slot;
    // then, for a new game, every subsystem's new-game hook runs, and the services are filled
    // in. Null (with an error line) when the global data is not loaded or a game is running.
    static std::unique_ptr<GameContext> Start(engine::Engine& engine,
                                              const std::vector<const engine::Subsystem*>& all,
                                              bool newGame);
    // Tears the game down without saving (see End).
    ~GameContext();
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    // The running game, or null.
    static GameContext* Running();

    // Every controller's file in the save order, as one save of the slot; true only when every
    // file was written. No gate: SaveGame is what the game's moments call.
    bool Save();
    // The whole-game save of a moment of the game: nothing without the save service or the
    // avatar, nor while SaveInFinal::ifSaved blocks it (a close is never blocked). With
    // `ifWarn` (the save button) the player hears "手动保存成功", or that it failed.
    SaveOutcome SaveGame(bool changeIfSave, bool ifWarn, bool close = false);

    GameServices& Services() { return services_; }

    // Controllers in creation order (for the orders' own checks).
    const std::vector<const engine::SubsystemController*>& Controllers() const { return created_; }

private:
    GameContext(engine::Engine& engine, const std::vector<const engine::Subsystem*>& all);
    // Destroys each controller's objects in reverse creation order, clearing each one's statics
    // right after its objects are gone, then every subsystem's own statics.
    void End();

    engine::Engine& engine_;
    std::vector<const engine::Subsystem*> subsystems_;
    std::vector<const engine::SubsystemController*> created_;
    std::vector<const engine::SubsystemController*> saved_;
    // The objects of each entry of created_.
    std::vector<std::vector<std::uint32_t>> objects_;
    GameServices services_;
};

}  // namespace lifesim
