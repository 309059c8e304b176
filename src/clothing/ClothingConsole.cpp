// Console commands of clothing: dressing and undressing the player.
#include <limits>

#include "clothing/ClothData.h"
#include "clothing/ClothingSubsystem.h"
#include "clothing/PlayerCloth.h"
#include "clothing/PlayerClothSO.h"
#include "core/PropertyController.h"
#include "engine/Console.h"
#include "items/GamePropsController.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;

// Lets the console dress and undress the player, then report the result. Each command goes through
// the same order of checks: a running game, one argument, a matching record or slot, and whether
// the garment may be worn or removed. Only then does PlayerCloth make the change. The charm in the
// answer is read after that change, and reads 0 while there is no charm property.
int CharmNow() {
    auto* pc = PropertyController::Property;
    return pc && pc->Charm ? pc->Charm->finalValue : 0;
}

ConsoleResult NoGame() {
    return ConsoleResult::Error("no game is running");
}

// A text that parses as a number is a serial and can match a record in any storage, so Wear checks
// the storage again. Other text is a kind ID and matches in the bag only.
std::shared_ptr<GamePropsBase> FindRecord(const std::string& arg) {
    long long n = 0;
    if (engine::ParseArg(arg, n)) {
        // Keeps the cast from wrapping: 4294967297 would otherwise become serial 1.
        if (n <= 0 || n > std::numeric_limits<std::uint32_t>::max()) return nullptr;
        return GamePropsController::FindBySerial(static_cast<std::uint32_t>(n));
    }
    // A kind ID: its first garment in the bag that is not worn yet, else the first one.
    std::shared_ptr<GamePropsBase> first;
    for (const auto& rec : GamePropsController::allOwnedProps) {
        if (rec->data->ID != arg ||
            rec->saveData->storage != GamePropsController::DefaltbagStoragePlace)
            continue;
        if (!rec->GetIfMakeUp()) return rec;
        if (!first) first = rec;
    }
    return first;
}

ConsoleResult Wear(const std::vector<std::string>& args) {
    if (!GamePropsController::ins) return NoGame();
    if (args.size() != 1)
        return ConsoleResult::Error("usage: wear RECORD (a number from items, or a garment ID)");
    auto rec = FindRecord(args[0]);
    if (!rec) return ConsoleResult::Error("no owned record \"" + args[0] + "\"");
    if (!rec->ClothData())
        return ConsoleResult::Error("\"" + rec->data->ID + "\" is not a garment");
    if (rec->saveData->storage != GamePropsController::DefaltbagStoragePlace)
        return ConsoleResult::Error("the garment is not in the player's bag");
    PlayerCloth::Wear(rec);
    return ConsoleResult::Answer({{"worn", rec->serial},
                                  {"slot", ClothTypeName(rec->ClothData()->cType)},
                                  {"charm", CharmNow()}});
}

ConsoleResult TakeOff(const std::vector<std::string>& args) {
    if (!GamePropsController::ins) return NoGame();
    if (args.size() != 1)
        return ConsoleResult::Error(
            "usage: takeoff SLOT (head, cloth, pant, shoe, eye, mouse, ear)");
    auto slot = ParseClothType(args[0]);
    if (!slot) return ConsoleResult::Error("unknown slot \"" + args[0] + "\"");
    // ParseClothType yields only the seven slots, so MakeUped is not null here. The reference is
    // to the slot itself and reads empty after TakeOff.
    const auto& worn = *PlayerCloth::MakeUped(*slot);
    if (!worn)
        return ConsoleResult::Error(std::string("nothing is worn on ") + ClothTypeName(*slot));
    // PlayerCloth::TakeOff does not test this flag, so the command has to.
    if (!worn->ClothData()->IfCanRemove)
        return ConsoleResult::Error("\"" + worn->data->ID + "\" cannot be taken off");
    PlayerCloth::TakeOff(*slot);
    return ConsoleResult::Answer({{"takenOff", ClothTypeName(*slot)}, {"charm", CharmNow()}});
}

}  // namespace

void RegisterClothingConsole(engine::ConsoleCommands& console, engine::Engine& /*engine*/) {
    console.Register("wear", "wear RECORD", Wear);
    console.Register("takeoff", "takeoff SLOT", TakeOff);
}

}  // namespace lifesim
