// The items' descriptor.
#include "items/ItemsSubsystem.h"

#include "behaviours/BehaviourCatalog.h"
#include "core/GlobalData.h"
#include "engine/Engine.h"
#include "items/GamePropsController.h"
#include "items/ItemData.h"
#include "world/PlayerCloth.h"

namespace lifesim {

namespace {

const engine::Catalogue kItemData{"items",
                                  [](const std::string& contentDir, engine::DataErrors& errors) {
                                      // Item kinds refer to properties and behaviours: with either
                                      // missing they cannot load.
                                      if (GlobalData::ins && BehaviourCatalog::ins)
                                          LoadItemData(contentDir, errors);
                                  },
                                  {},
                                  {},
                                  UnloadItemData};

}  // namespace

const engine::Subsystem& ItemsSubsystem() {
    static const engine::Subsystem kItems{
        .name = "items",
        .catalogues = {&kItemData},
        .components = RegisterItemComponents,
        .commands = RegisterItemConsole,
        .controllers =
            {
                {.name = "GamePropsController",
                 .create =
                     [](engine::Engine& e) {
                         auto& obj = engine::CreateKeptObject(e, "GamePropsController");
                         GamePropsController::ins = &obj.AddComponent<GamePropsController>();
                         return &obj;
                     },
                 // After the properties: taking off a doubly worn garment while loading
                 // changes charm.
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     GamePropsController::ins->EnsureStarted();
                     return nullptr;
                 },
                 .save = [] { return GamePropsController::ins->Save(); },
                 .reset = [] { GamePropsController::ins = nullptr; }},
            },
        // The gender's outfit, worn, and a few goods.
        .newGame =
            [] {
                GamePropsController::GiveNewGameProps(
                    PlayerCloth::clothSave ? PlayerCloth::clothSave->gender : PlayerGender::boy);
            },
    };
    return kItems;
}

}  // namespace lifesim
