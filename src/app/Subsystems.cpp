// The list of subsystems.
#include "app/Subsystems.h"

#include "behaviours/BehavioursSubsystem.h"
#include "clothing/ClothingSubsystem.h"
#include "core/CoreSubsystem.h"
#include "items/ItemsSubsystem.h"
#include "save/SaveSubsystem.h"
#include "ui/UiSubsystem.h"
#include "weather/WeatherSubsystem.h"
#include "world/WorldSubsystem.h"

namespace lifesim {

const std::vector<const engine::Subsystem*>& GameSubsystems() {
    static const std::vector<const engine::Subsystem*> kAll = {
        &UiSubsystem(),    &SaveSubsystem(),     &CoreSubsystem(),  &BehavioursSubsystem(),
        &ItemsSubsystem(), &ClothingSubsystem(), &WorldSubsystem(), &WeatherSubsystem(),
    };
    return kAll;
}

}  // namespace lifesim
