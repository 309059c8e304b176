// The one list of the game's subsystems, and the orders in which a running game creates and
// saves their controllers. Adding a subsystem: its folder with its descriptor, one line in
// GameSubsystems(), and its controllers' names in the two orders below.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/Subsystem.h"

namespace lifesim {

// Every subsystem, in the order the game meets them: their catalogues load in this order, and
// their components, commands and program-wide objects are made in it.
const std::vector<const engine::Subsystem*>& GameSubsystems();

// The game's creation order, one frame of the loading scene's initialiser: the clock and the
// weather (whose record the save service makes with the slot); then the
// property controller, items, buffs, videos, video games, houses, furniture, bank, pets, the
// player, stocks, favour, takeout, the stream totals, guilds, game boosting, fundraising, music,
// difficulty and the group chat; then achievements; then the save service (with the remembered
// scene and the taxi panel). The HUD and the main interface on it come after the controllers whose
// values they show, and the illnesses, which add their bars to the HUD's status screen, after it.
// Each controller is created in this order, then each is started in it, so every one finds the ones
// before it ready.
inline constexpr std::array<std::string_view, 23> kCreationOrder = {
    "GameTime",
    "WeatherController",
    "PropertyController",
    "GamePropsController",
    "BuffController",
    "PlayerVideoController",
    "BuildInGameController",
    "HouseController",
    "FurnitureController",
    "AtmController",
    "PlayerController",
    "StockController",
    "LiveController",
    "GuildController",
    "PowerLevelerController",
    "RaiseFundController",
    "PlayerMusicController",
    "TakeoutController",
    "DifficultyController",
    "CoreHud",
    "IllNessController",
    "BasicCanvas",
    "SceneController",
};

// The loading scene's initialiser makes the game in these steps, one frame apart: the clock (with
// the weather the clock's day needs), then every other controller, then the achievements, then
// the save service. The step of a controller named in kCreationOrder.
inline constexpr int kCreationSteps = 4;
constexpr int CreationStep(std::string_view name) {
    if (name == "GameTime" || name == "WeatherController") return 0;
    if (name == "AchievementController") return 2;
    if (name == "SceneController") return 3;
    return 1;
}

// The whole-game save order: the weather and the remembered scene; the player controller,
// items, properties, buffs, illnesses, houses, furniture, pets, videos, the bank, video games,
// stocks; then favour, takeout, the stream totals, guilds, game boosting, fundraising, music,
// achievements, difficulty and the group chat; the clock last.
inline constexpr std::array<std::string_view, 21> kSaveOrder = {
    "WeatherController",
    "SceneController",
    "PlayerController",
    "GamePropsController",
    "PropertyController",
    "BuffController",
    "IllNessController",
    "HouseController",
    "FurnitureController",
    "PlayerVideoController",
    "AtmController",
    "BuildInGameController",
    "StockController",
    "LiveController",
    "GuildController",
    "PowerLevelerController",
    "RaiseFundController",
    "PlayerMusicController",
    "TakeoutController",
    "DifficultyController",
    "GameTime",
};

}  // namespace lifesim
