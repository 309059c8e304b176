// Weather as the wiring sees it: the weather controller, its day change and the rain service.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& WeatherSubsystem();

// Console commands: weather.
void RegisterWeatherConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
