// The list of subsystems.
#include "app/Subsystems.h"

#include "apps/AppsSubsystem.h"
#include "bank/BankSubsystem.h"
#include "behaviours/BehavioursSubsystem.h"
#include "boost/BoostSubsystem.h"
#include "charity/CharitySubsystem.h"
#include "clothing/ClothingSubsystem.h"
#include "cooking/CookingSubsystem.h"
#include "core/CoreSubsystem.h"
#include "furniture/FurnitureSubsystem.h"
#include "games/GamesSubsystem.h"
#include "guild/GuildSubsystem.h"
#include "health/HealthSubsystem.h"
#include "housing/HousingSubsystem.h"
#include "items/ItemsSubsystem.h"
#include "live/LiveSubsystem.h"
#include "lottery/LotterySubsystem.h"
#include "music/MusicSubsystem.h"
#include "phone/PhoneSubsystem.h"
#include "save/SaveSubsystem.h"
#include "scenes/ScenesSubsystem.h"
#include "settings/SettingsSubsystem.h"
#include "shops/ShopsSubsystem.h"
#include "stall/StallSubsystem.h"
#include "start/StartSubsystem.h"
#include "stocks/StocksSubsystem.h"
#include "takeout/TakeoutSubsystem.h"
#include "ui/UiSubsystem.h"
#include "videos/VideosSubsystem.h"
#include "weather/WeatherSubsystem.h"
#include "world/WorldSubsystem.h"

namespace lifesim {

// Builds one fixed list of subsystem descriptors on the first call and hands out the same list
// from then on. A GameContext given it runs the provide and newGame hooks from front to back, and
// endGame and reset from back to front, so a later entry is set up after the earlier ones and torn
// down before them. Controllers are sorted by their own two orders instead; position here decides
// only between names missing from an order, which share the place after the last.
const std::vector<const engine::Subsystem*>& GameSubsystems() {
    // Holds pointers, not copies, and GameContext keeps further pointers to the controllers inside
    // each descriptor, so every function here must return a reference to an object that stays put.
    static const std::vector<const engine::Subsystem*> kAll = {
        &UiSubsystem(),
        &AppsSubsystem(),
        &SaveSubsystem(),
        &CoreSubsystem(),
        &BehavioursSubsystem(),
        &ItemsSubsystem(),
        &ClothingSubsystem(),
        &WorldSubsystem(),
        &WeatherSubsystem(),
        &ShopsSubsystem(),
        &CookingSubsystem(),
        &GamesSubsystem(),
        &GuildSubsystem(),
        &BoostSubsystem(),
        &VideosSubsystem(),
        &LiveSubsystem(),
        &MusicSubsystem(),
        &ScenesSubsystem(),
        &PhoneSubsystem(),
        &TakeoutSubsystem(),
        &StallSubsystem(),
        &FurnitureSubsystem(),
        &HousingSubsystem(),
        &StocksSubsystem(),
        &BankSubsystem(),
        &LotterySubsystem(),
        &CharitySubsystem(),
        &HealthSubsystem(),
        // Last: its record is applied once every other program-wide object exists.
        &SettingsSubsystem(),
        // The frame around play: it reaches every other part only through the program flow.
        &StartSubsystem(),
    };
    return kAll;
}

}  // namespace lifesim
