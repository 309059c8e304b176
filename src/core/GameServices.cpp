// The installed service set of the running game.
#include "core/GameServices.h"

namespace lifesim {

namespace {
GameServices* g_installed = nullptr;
}  // namespace

GameServices& GameServices::Current() {
    if (g_installed) return *g_installed;
    // Callers may have written into the stand-in while no game ran; it starts empty each time.
    static GameServices none;
    none = GameServices{};
    return none;
}

void GameServices::Install(GameServices* services) {
    g_installed = services;
}

void GameServices::Uninstall(GameServices* services) {
    if (g_installed == services) g_installed = nullptr;
}

}  // namespace lifesim
