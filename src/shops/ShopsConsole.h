// Script-console commands of the shops: shop.open, shop, shop.choose, shop.count, shop.colour,
// shop.buy, shop.close.
#pragma once

#include "engine/Json.h"

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

// The open shop panel as JSON ({"open": false} when closed).
engine::Json DescribeShop();
void RegisterShopsConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
