// The scene a saved game goes back to: "SceneWhenLeave" in the slot's scene file, written by the
// whole-game save when the scene last started is one that is remembered.
#pragma once

#include <memory>
#include <string>

#include "engine/Kvs.h"
#include "engine/Object.h"

namespace lifesim {

class SceneController : public engine::Component {
public:
    static SceneController* ins;
    // The scene a loaded game opens in when its slot remembers none.
    static constexpr const char* DefaultScene = "Village1";
    // The scene a new game opens in.
    static constexpr const char* NewGameScene = "Home_Small";

    // What the slot remembers; empty when nothing.
    std::string sceneWhenLeave;
    bool newGame = false;

    // Reads the slot's scene file; a value that is no scene name is damage, logged.
    static void LoadFromSlot();
    // Writes the scene last started when it is remembered, and flushes; true when nothing
    // needed writing or the file was written.
    [[nodiscard]] static bool SaveToSlot();
    // The scene this game opens in: a new game's first, else the remembered one when the game
    // has it, else Village1.
    static std::string FirstScene(const std::function<bool(const std::string&)>& sceneExists);
    // Whether the avatar's position in the scene last started is saved.
    static bool SaveScenePosition();
    static void ResetStatics();
};

}  // namespace lifesim
