// The homes' descriptor: their record, the house controller kept across scenes, the doors, bins
// and dirtying objects of the scenes, the panels and the phone's real-estate app, and the
// services the TV and the furniture use.
#include "housing/HousingSubsystem.h"

#include "core/GameServices.h"
#include "engine/Engine.h"
#include "engine/Scenes.h"
#include "housing/HouseCanvas.h"
#include "housing/HouseController.h"
#include "housing/HouseData.h"
#include "housing/Rubbish.h"
#include "scenes/TheScene.h"

namespace lifesim {

namespace {
engine::Subscription g_roomButton;
}

void RegisterHousingComponents(engine::ComponentRegistry& registry) {
    registry.Register("RoomCleanEvent", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& c = obj.AddComponent<RoomCleanEvent>();
        r.Opt("cleanVal", c.cleanVal);
    });
    RegisterHouseCanvasComponents(registry);
    RegisterRubbishComponents(registry);
}

const engine::Subsystem& HousingSubsystem() {
    static const engine::Subsystem kHousing{
        .name = "housing",
        .catalogues = {&HouseCatalogue()},
        .components = RegisterHousingComponents,
        .commands = RegisterHousingConsole,
        .boot = BuildHouseScreens,
        .controllers =
            {
                {.name = "HouseController",
                 .create = [](engine::Engine& e) -> engine::GameObject* {
                     HouseController::Create(e);
                     return HouseController::ins ? &HouseController::ins->gameObject() : nullptr;
                 },
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     HouseController::LoadFromSlot();
                     // After the room of the scene is made.
                     g_roomButton = TheScene::SceneAwakeEvent.Add([] { ShowRoomButton(); });
                     ShowRoomButton();
                     return nullptr;
                 },
                 .save = HouseController::Save,
                 .reset =
                     [] {
                         g_roomButton.Reset();
                         HouseController::Destroy();
                     }},
            },
        .provide =
            [] {
                HouseController::Provide();
                GameServices::Current().openRoomPaint = [] { (void)WallPaintPanel::Open(); };
            },
        .endGame = CloseHouseScreens,
    };
    return kHousing;
}

}  // namespace lifesim
