// The furniture's descriptor: the catalogue, the owned-furniture store kept across scenes, decorate
// mode's panels (kept for the whole run) and the console.
#include "furniture/FurnitureSubsystem.h"

#include <cstdlib>
#include <set>
#include <sstream>

#include "core/GameServices.h"
#include "engine/Log.h"
#include "furniture/DecorateCanvas.h"
#include "furniture/FurnitureConsole.h"
#include "furniture/FurnitureController.h"
#include "furniture/FurnitureData.h"

namespace lifesim {

const engine::Subsystem& FurnitureSubsystem() {
    static const engine::Subsystem kFurniture{
        .name = "furniture",
        .catalogues = {&FurnitureCatalogue()},
        .commands = RegisterFurnitureConsole,
        .boot = [](engine::Engine& e) { DecorateCanvas::Build(e); },
        .controllers =
            {
                {.name = "FurnitureController",
                 .create = [](engine::Engine& e) -> engine::GameObject* {
                     FurnitureController::Create(e);
                     return FurnitureController::ins ? &FurnitureController::ins->gameObject()
                                                     : nullptr;
                 },
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     FurnitureController::LoadFromSlot();
                     return nullptr;
                 },
                 .save = FurnitureController::Save,
                 .reset = FurnitureController::Destroy},
            },
        // For the browser suites while no house names its rooms: LIFESIM_TEST_ROOMS lists scenes
        // (comma-separated) to treat as rooms, each its own house. The housing's answer, when
        // there is one, comes later and replaces this.
        .provide =
            [] {
                const char* env = std::getenv("LIFESIM_TEST_ROOMS");
                auto& s = GameServices::Current();
                if (!env || !*env || s.houseOfScene) return;
                std::set<std::string> rooms;
                std::stringstream in(env);
                for (std::string r; std::getline(in, r, ',');)
                    if (!r.empty()) rooms.insert(r);
                engine::Log::Info("furniture: test rooms from LIFESIM_TEST_ROOMS");
                s.houseOfScene = [rooms](const std::string& scene) {
                    return rooms.count(scene) ? scene : std::string();
                };
            },
        .endGame =
            [] {
                if (DecorateCanvas::ins) DecorateCanvas::ins->Forget();
            },
    };
    return kFurniture;
}

}  // namespace lifesim
