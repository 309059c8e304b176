// Console commands of items.

#include "clothing/ClothData.h"
#include "clothing/PlayerClothSO.h"
#include "core/PropertyController.h"
#include "engine/Console.h"
#include "engine/Scenes.h"
#include "items/GamePropsController.h"
#include "items/ItemData.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;

// Answers two console commands: one reports the owned records, worn garments, use intervals and
// bag load as JSON, the other puts units of a kind into the player's bag. Both work on the shared
// state of GamePropsController and answer with an error while it has no instance. AddItem tests
// the kind, count, colours and weight before it adds the first unit, so a refused command leaves
// the bag as it was.
int CharmNow() {
    auto* pc = PropertyController::Property;
    // Charm reads as 0 when there is no property controller or no charm property, so the items
    // command can still answer.
    return pc && pc->Charm ? pc->Charm->finalValue : 0;
}

Json RecordJson(const GamePropsBase& rec) {
    // Both saveData and data are dereferenced without a test, so a record passed in must have
    // both.
    const GamePropsSaveData& s = *rec.saveData;
    Json j{{"no", rec.serial},           {"ID", s.ID},
           {"name", rec.data->propName}, {"type", PropTypeName(rec.data->type)},
           {"count", s.count},           {"storage", s.storage}};
    // These keys appear only for perishable kinds; a reader should take their absence as "does not
    // spoil", not as zero hours left.
    if (rec.data->ifHaveQualityPeriod) {
        j["quality"] = s.qualityPeriodValue;
        j["spoiled"] = rec.Spoiled();
    }
    // A garment is recognised by its save record here, not by its type.
    if (const ClothPropsSaveData* c = rec.ClothSave()) {
        j["slot"] = ClothTypeName(rec.ClothData()->cType);
        j["mats"] = c->mats;
        j["worn"] = c->ifMakeUp;
    }
    if (rec.data->type == PropType::vehicle) j["vehicle"] = s.ifVehicleLoaded;
    return j;
}

ConsoleResult NoGame() {
    return ConsoleResult::Error("no game is running");
}

ConsoleResult Items(const std::vector<std::string>& args) {
    if (!GamePropsController::ins) return NoGame();
    if (args.size() > 1) return ConsoleResult::Error("usage: items [STORAGE]");
    Json list = Json::array();
    // The storage name must match exactly, and an unknown name gives an empty list rather than an
    // error.
    for (const auto& rec : GamePropsController::allOwnedProps)
        if (args.empty() || rec->saveData->storage == args[0]) list.push_back(RecordJson(*rec));
    Json worn = Json::object();
    // The storage filter does not apply here: each slot is listed, with the serial of its garment
    // (the "no" of RecordJson) or null when it is empty.
    for (int i = 0; i < PlayerCloth::kSlotCount; ++i) {
        auto t = static_cast<PlayerCloth::ClothType>(i);
        const auto& w = *PlayerCloth::MakeUped(t);
        worn[ClothTypeName(t)] = w ? Json(w->serial) : Json(nullptr);
    }
    Json intervals = Json::array();
    for (const auto& e : GamePropsController::ins->allUseIntervalProp)
        intervals.push_back(
            {{"ID", e.propID}, {"timer", e.timer}, {"interval", e.basicUseInterval}});
    Json out{{"items", std::move(list)},
             {"worn", std::move(worn)},
             {"intervals", std::move(intervals)},
             {"charm", CharmNow()}};
    if (auto& bag = GamePropsController::defaultPlayerBag)
        out["bag"] = {{"load", bag->currentStorage}, {"limit", bag->storageLimit}};
    return ConsoleResult::Answer(std::move(out));
}

ConsoleResult AddItem(const std::vector<std::string>& args) {
    if (!GamePropsController::ins || !GamePropsController::defaultPlayerBag) return NoGame();
    if (args.size() < 2) return ConsoleResult::Error("usage: item.add ID COUNT [MAT...]");
    const GamePropsDataBase* kind = GamePropsController::FindPropData(args[0]);
    if (!kind) return ConsoleResult::Error("item \"" + args[0] + "\" is not defined");
    long long count = 0;
    if (!engine::ParseArg(args[1], count) || count < 1 || count > 10000)
        return ConsoleResult::Error("COUNT must be a whole number from 1 to 10000");
    std::vector<std::string> mats(args.begin() + 2, args.end());
    const auto* cloth =
        kind->IsCloth() ? static_cast<const GamePropsClothDataBase*>(kind) : nullptr;
    if (!cloth && !mats.empty()) return ConsoleResult::Error("only garments take colours");
    if (cloth) {
        const auto& so = ItemGlobalData::ins->playerClothSO;
        int slots = cloth->go.MatCount();
        // Without colours on the command line each slot gets the first catalogue colour, so a
        // garment of three slots gets that ID three times.
        if (mats.empty()) mats.assign(static_cast<std::size_t>(slots), so.AllClothMats.front().ID);
        if (static_cast<int>(mats.size()) != slots)
            return ConsoleResult::Error("\"" + kind->ID + "\" has " + std::to_string(slots) +
                                        " colour slots");
        for (const auto& m : mats)
            if (!PlayerClothSO::FindMat(so.AllClothMats, m))
                return ConsoleResult::Error("colour \"" + m + "\" is not defined");
    }
    MyPlayerBag& bag = *GamePropsController::defaultPlayerBag;
    // Multiplied in 64 bits and compared before narrowing: a weight of 300000 times 10000 units is
    // 3000000000, which an int cannot hold, so it is refused before the cast.
    long long weight = static_cast<long long>(kind->weight) * count;
    if (weight > std::numeric_limits<int>::max() || !bag.JudgeBagSpace(static_cast<int>(weight)))
        return ConsoleResult::Error("too heavy for the bag: " + std::to_string(weight) + " of " +
                                    std::to_string(bag.storageLimit - bag.currentStorage) +
                                    " left");
    if (cloth) {
        // The call that takes colours has no count, so garments go in one by one.
        for (long long i = 0; i < count; ++i) GamePropsController::AddItem(kind, &bag, mats);
    } else {
        GamePropsController::AddItem(kind, static_cast<int>(count), &bag);
    }
    return ConsoleResult::Answer(
        {{"added", kind->ID}, {"count", count}, {"load", bag.currentStorage}});
}

}  // namespace

void RegisterItemConsole(engine::ConsoleCommands& console, engine::Engine& /*engine*/) {
    console.Register("items", "items [STORAGE]", Items);
    console.Register("item.add", "item.add ID COUNT [MAT...]", AddItem);
}

}  // namespace lifesim
