// The game's controllers, created and saved in fixed orders.
#include "core/GameControllers.h"

#include <cstdint>
#include <vector>

#include "clothing/PlayerCloth.h"
#include "core/BuffController.h"
#include "core/CoreHud.h"
#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "items/GamePropsController.h"
#include "save/KvsOperation.h"

namespace lifesim {

namespace {
// Top-level objects of the running game, in creation order.
std::vector<std::uint32_t> g_objects;

template <class T>
T& CreateController(engine::Engine& engine, const char* name) {
    auto& obj = engine.Create(name);
    engine.DontDestroyOnLoad(obj);
    g_objects.push_back(obj.Id());
    return obj.AddComponent<T>();
}
}  // namespace

bool CreateGameControllers(engine::Engine& engine) {
    if (!GlobalData::ins) {
        engine::Log::Error("CreateGameControllers: the global data is not loaded");
        return false;
    }
    if (GameControllersExist()) {
        engine::Log::Error("CreateGameControllers: a game is already running");
        return false;
    }
    auto& clock = CreateController<GameTime>(engine, "GameTime");
    auto& props = CreateController<PropertyController>(engine, "PropertyController");
    auto& items = CreateController<GamePropsController>(engine, "GamePropsController");
    // Built before the properties load, so loading raises the property buffs' caution events.
    auto& buffs = CreateController<BuffController>(engine, "BuffController");
    // The engine would start them at the next frame; starting now, in creation order, leaves the
    // game ready when this returns.
    clock.EnsureStarted();
    props.EnsureStarted();
    // After the properties: taking off a doubly worn garment while loading changes charm.
    items.EnsureStarted();
    buffs.EnsureStarted();
    PlayerCloth::LoadClothSaveFromSlot();
    g_objects.push_back(CreateCoreHud(engine).Id());
    return true;
}

void DestroyGameControllers(engine::Engine& engine) {
    for (auto it = g_objects.rbegin(); it != g_objects.rend(); ++it)
        if (auto* o = engine.FindById(*it)) o->Destroy();
    engine.FlushDestroyed();
    g_objects.clear();
    GameTime::ResetStatics();
    PropertyController::ifPassOut = false;
    PlayerCloth::ResetStatics();
}

bool GameControllersExist() {
    return GameTime::TimeForTheGame || PropertyController::Property || BuffController::ins ||
           GamePropsController::ins;
}

bool SaveGameControllers() {
    // The slot takes the whole save or none of it: a crash mid-save leaves the last complete one.
    KvsOperation::SlotSave slot;
    bool ok = true;
    // The appearance record (the player controller's share), then items, then properties.
    if (GamePropsController::ins) ok = PlayerCloth::SaveClothSaveToSlot() && ok;
    if (auto* ic = GamePropsController::ins) ok = ic->Save() && ok;
    if (auto* pc = PropertyController::Property) ok = pc->SaveAllProperty() && ok;
    if (auto* bc = BuffController::ins) ok = bc->Save() && ok;
    if (auto* clock = GameTime::TimeForTheGame) ok = clock->Save() && ok;
    return ok && slot.Commit();
}

}  // namespace lifesim
