// The character core's descriptor.
#include "core/CoreSubsystem.h"

#include "core/BuffController.h"
#include "core/CoreComponents.h"
#include "core/CoreConsole.h"
#include "core/CoreHud.h"
#include "core/DifficultyController.h"
#include "core/DifficultySo.h"
#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "core/TimeStopIcon.h"
#include "engine/Engine.h"

namespace lifesim {

// Hands the engine one descriptor of the character core: its catalogues, its components, its
// console commands and the controllers that make up a running game. Each of the four state
// controllers follows one pattern: create puts a component on a kept object and stores it in a
// static pointer, start calls EnsureStarted through that pointer, save forwards to the component
// and reset clears the pointer. Start therefore needs create to have run and reset not yet. The
// HUD entry has only a start step, because it reads the properties and the clock as it is built.
// The hooks at the end cover what belongs to no single controller.
const engine::Subsystem& CoreSubsystem() {
    // Built on the first call. The two catalogue functions run during that construction, so the
    // pointers stored here are ready before anyone can read the descriptor.
    static const engine::Subsystem kCore{
        .name = "core",
        .catalogues = {&PropertyCatalogue(), &DifficultyCatalogue()},
        .components = RegisterCoreComponents,
        .commands = RegisterCoreConsole,
        .controllers =
            {
                {.name = "GameTime",
                 .create =
                     [](engine::Engine& e) {
                         auto& obj = engine::CreateKeptObject(e, "GameTime");
                         GameTime::TimeForTheGame = &obj.AddComponent<GameTime>();
                         return &obj;
                     },
                 // The engine would start it at the next frame; starting now leaves the game
                 // ready when it has been created.
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     GameTime::TimeForTheGame->EnsureStarted();
                     return nullptr;
                 },
                 .save = [] { return GameTime::TimeForTheGame->Save(); },
                 .reset =
                     [] {
                         GameTime::TimeForTheGame = nullptr;
                         GameTime::ResetStatics();
                     }},
                {.name = "PropertyController",
                 .create =
                     [](engine::Engine& e) {
                         auto& obj = engine::CreateKeptObject(e, "PropertyController");
                         PropertyController::Property = &obj.AddComponent<PropertyController>();
                         return &obj;
                     },
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     PropertyController::Property->EnsureStarted();
                     return nullptr;
                 },
                 .save = [] { return PropertyController::Property->SaveAllProperty(); },
                 .reset =
                     [] {
                         PropertyController::Property = nullptr;
                         // ifPassOut is static and outlives the component, so without this line
                         // its value would carry over into the next game.
                         PropertyController::ifPassOut = false;
                     }},
                // Created before the properties load, so loading raises the property buffs'
                // caution events.
                {.name = "BuffController",
                 .create =
                     [](engine::Engine& e) {
                         auto& obj = engine::CreateKeptObject(e, "BuffController");
                         BuffController::ins = &obj.AddComponent<BuffController>();
                         return &obj;
                     },
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     BuffController::ins->EnsureStarted();
                     return nullptr;
                 },
                 .save = [] { return BuffController::ins->Save(); },
                 .reset = [] { BuffController::ins = nullptr; }},
                {.name = "DifficultyController",
                 .create =
                     [](engine::Engine& e) {
                         auto& obj = engine::CreateKeptObject(e, "DifficultyController");
                         // Awake accepts a null ins as well as its own address, so the controller
                         // registers itself whether it wakes before or after this assignment.
                         DifficultyController::ins = &obj.AddComponent<DifficultyController>();
                         return &obj;
                     },
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     // If the slot holds a stored choice, this also puts the difficulty into
                     // effect, and its ageing entries then look up their properties through
                     // PropertyController. The property controller has to be in place by then.
                     DifficultyController::ins->EnsureStarted();
                     return nullptr;
                 },
                 .save = [] { return DifficultyController::Save(); },
                 .reset = [] { DifficultyController::ins = nullptr; }},
                // The HUD shows what the started controllers hold.
                {.name = "CoreHud", .start = [](engine::Engine& e) { return &CreateCoreHud(e); }},
            },
        // A game that skips creation plays the difficulty it was given (easy by default).
        .newGame = [] { DifficultyController::DiffInit(); },
        .endGame = [] { DifficultyController::Destroy(); },
        .reset =
            [] {
                // A static count as well: what the last game left in it would otherwise be counted
                // in the next one.
                TimeStopIcon::exsitCount = 0;
                TickOrder::Clear();
            },
    };
    return kCore;
}

}  // namespace lifesim
