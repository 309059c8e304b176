// Console commands of decorate mode. They tap the panels' buttons as a player does; where a
// player drags a piece, the command puts it at the given point and turn.
#include "furniture/FurnitureConsole.h"

#include <cmath>

#include "core/PropertyController.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "furniture/DecorateCanvas.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;

// Applies to each typed coordinate on its own, in both directions, with the ends included: 1000
// passes and 1000.5 is refused. It checks the typing; whether a piece may stand at that point is
// settled later, when the tool's button is tapped.
constexpr float kFurConsoleReach = 1000.0f;

// Gives the newest warning if the list has grown past `before`, the size the caller noted ahead of
// its tap, and an empty string otherwise. Without that count, an old warning would be taken for
// the outcome of this tap.
std::string FurLastMessage(std::size_t before) {
    auto recent = WarningController::Recent();
    return recent.size() > before ? recent.back().text : "";
}

// Builds the answer the furniture and decorate commands share. It copes with a missing controller,
// catalogue, room or property, giving an empty list, an empty name or 0 instead, and "inRoom" is
// present just while a room exists.
Json FurState() {
    Json pieces = Json::array();
    if (FurnitureController::ins) {
        int n = 0;
        for (const auto& e : FurnitureController::ins->AllFurSaveData) {
            const auto& s = *e.save;
            const FurnitureDB* db =
                FurnitureCatalogueData::ins ? FurnitureCatalogueData::ins->Find(s.id) : nullptr;
            // N counts from 1 in store order, and FurPiece turns it back into an index, so the two
            // must keep the same order. A number holds for the list as it is now: once the store
            // changes, it may mean another piece.
            Json p{{"N", ++n},
                   {"key", e.key},
                   {"kind", s.id},
                   {"name", db ? db->fName : ""},
                   {"matIndex", s.matIndex},
                   {"scale", s.scaleFactor},
                   {"placed", !s.storageScene.empty()},
                   {"scene", s.storageScene}};
            // A stored piece still carries the pose of its last place, because Delete clears
            // nothing but the scene; the pose is therefore reported for placed pieces alone.
            if (!s.storageScene.empty()) {
                p["pos"] = {s.Position.x, s.Position.y, s.Position.z};
                // Only the turn about the vertical axis is shown, in degrees from -180 to 180, so
                // a piece placed with ROT 270 is listed as about -90.
                p["rot"] = FurnitureEulerFromQuat(s.Rotation).y;
            }
            pieces.push_back(std::move(p));
        }
    }
    Json j{{"pieces", std::move(pieces)},
           {"decorating", DecorateCanvas::ins && DecorateCanvas::ins->decorating},
           {"room", FurnitureRoom::ins ? FurnitureRoom::ins->houseId : ""}};
    if (FurnitureRoom::ins) j["inRoom"] = FurnitureRoom::ins->AllFurnitureInScene.size();
    auto* pc = PropertyController::Property;
    j["money"] = pc && pc->Money ? pc->Money->finalValue : 0;
    return j;
}

// Reads four arguments starting at `from`: X, Y, Z and the turn. It indexes without checking the
// count, so the caller must have made sure of it first: with five arguments and from = 1 it reads
// args[1] to args[4]. On failure `pos` may be partly overwritten and `problem` holds the text to
// show.
bool FurPose(const std::vector<std::string>& args, std::size_t from, glm::vec3& pos, float& rot,
             std::string& problem) {
    for (std::size_t i = 0; i < 3; ++i)
        if (!engine::ParseArg(args[from + i], pos[static_cast<int>(i)]) ||
            std::abs(pos[static_cast<int>(i)]) > kFurConsoleReach)
            return problem = "X Y Z: numbers within ±1000", false;
    if (!engine::ParseArg(args[from + 3], rot) || std::abs(rot) > 360)
        return problem = "ROT: degrees from -360 to 360", false;
    return true;
}

// Decorate mode on in a room, the tool closed.
bool FurReady(std::string& problem) {
    if (!FurnitureRoom::ins) return problem = "not in a house's room", false;
    if (!DecorateCanvas::ins || !DecorateCanvas::ins->decorating)
        return problem = "decorate mode is off: decorate on first", false;
    // The room builds its pieces over several frames. Finishing that here lets FurPlaced find
    // every piece that could be built; otherwise a piece still waiting its turn would look as if
    // it stood elsewhere.
    if (FurnitureRoom::ins->loading) FurnitureRoom::ins->LoadAllNow();
    return true;
}

// The result points into the store's vector, so it must not be used after an entry has been added
// or removed. With three pieces, N = 3 gives index 2, while 0 and 4 are refused.
const FurnitureController::Entry* FurPiece(const std::string& arg, std::string& problem) {
    int n = 0;
    const auto* store =
        FurnitureController::ins ? &FurnitureController::ins->AllFurSaveData : nullptr;
    if (!engine::ParseArg(arg, n) || !store || n < 1 || n > static_cast<int>(store->size())) {
        problem = "N: a piece number from the furniture list";
        return nullptr;
    }
    return &(*store)[static_cast<std::size_t>(n - 1)];
}

// Matches by storage key, since two pieces of one kind differ in nothing else that is certain.
// Null covers a piece in storage as well as one in another room; the caller tells them apart by
// the record's storageScene.
SetFurniture* FurPlaced(const FurnitureController::Entry& e) {
    if (!FurnitureRoom::ins) return nullptr;
    for (auto* p : FurnitureRoom::ins->AllFurnitureInScene)
        if (p->StorageKey == e.key) return p;
    return nullptr;
}

// Taps a button of the tool; its outcome with any message shown.
ConsoleResult FurTapTool(engine::Engine& e, engine::GameObject* panel, const char* button) {
    engine::GameObject* b = panel ? panel->Find(button) : nullptr;
    auto* w = b ? b->GetComponent<engine::Button>() : nullptr;
    // A missing panel, a missing button and one that takes no input end in the same error, before
    // anything is tapped, so a command cannot do what the player's screen would not allow.
    if (!w || !w->CanReceiveInput())
        return ConsoleResult::Error("the tool's button cannot be tapped");
    const std::size_t before = WarningController::Recent().size();
    engine::drive::Tap(e, w->Id());
    // The state is taken after the tap but before the tool is closed below, so the answer
    // describes what the tap itself left behind.
    Json j = FurState();
    const std::string msg = FurLastMessage(before);
    if (!msg.empty()) j["refused"] = msg;
    // A refused placement leaves the tool open: the command ends it so the next line starts clean.
    if (SetFurnitureTool::ins && SetFurnitureTool::ins->IsOpen()) {
        // A preview is a piece not yet bought, so it is given up through NoBuy; a piece already
        // owned goes through Close.
        if (SetFurnitureTool::ins->status == SetFurnitureTool::FurOpenStatus::preview)
            SetFurnitureTool::ins->NoBuy();
        else
            SetFurnitureTool::ins->Close();
    }
    return ConsoleResult::Answer(std::move(j));
}

}  // namespace

void RegisterFurnitureConsole(engine::ConsoleCommands& console, engine::Engine& engine) {
    // The commands run long after this function has returned, so they capture a copy of this
    // pointer, not the local reference. The engine must outlive the registered commands.
    engine::Engine* ep = &engine;
    console.Register("decorate", "decorate on|off", [ep](const std::vector<std::string>& args) {
        if (args.size() != 1 || (args[0] != "on" && args[0] != "off"))
            return ConsoleResult::Error("usage: decorate on|off");
        DecorateCanvas* d = DecorateCanvas::ins;
        if (!d) return ConsoleResult::Error("no decorate panel");
        if (args[0] == "on") {
            if (!FurnitureRoom::ins) return ConsoleResult::Error("not in a house's room");
            // Asking for the state that already holds taps nothing and still answers with the
            // current state, so the command can be repeated freely; a second tap is never sent.
            if (!d->decorating) {
                if (!d->entryButton || !d->entryButton->CanReceiveInput())
                    return ConsoleResult::Error("the 装修 button is not shown");
                engine::drive::Tap(*ep, d->entryButton->Id());
            }
        } else if (d->decorating) {
            engine::drive::Tap(
                *ep, d->decoratePanel->Find("Buttons/Exit")->GetComponent<engine::Button>()->Id());
        }
        return ConsoleResult::Answer(FurState());
    });
    console.Register("furniture", "furniture", [](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("usage: furniture");
        return ConsoleResult::Answer(FurState());
    });
    console.Register("furniture.buy", "furniture.buy KIND X Y Z ROT",
                     [ep](const std::vector<std::string>& args) {
                         if (args.size() != 5)
                             return ConsoleResult::Error("usage: furniture.buy KIND X Y Z ROT");
                         std::string problem;
                         glm::vec3 pos;
                         float rot = 0;
                         // Numbers, mode and kind are all checked before the first panel is
                         // opened, so a mistyped line leaves the screen as it was.
                         if (!FurPose(args, 1, pos, rot, problem))
                             return ConsoleResult::Error(problem);
                         if (!FurReady(problem)) return ConsoleResult::Error(problem);
                         const FurnitureDB* db = FurnitureCatalogueData::ins
                                                     ? FurnitureCatalogueData::ins->Find(args[0])
                                                     : nullptr;
                         // A kind that exists in the catalogue but is not offered gets the same
                         // answer as an unknown one.
                         if (!db || !db->Offered())
                             return ConsoleResult::Error("no furniture kind \"" + args[0] + "\"");
                         DecorateCanvas& d = *DecorateCanvas::ins;
                         // The steps depend on each other: the detail page selects the kind, its
                         // preview button opens the tool, the pose is set on the open tool, and
                         // Buy comes last because FurTapTool closes whatever is still open.
                         d.OpenDetailInfo(*db);
                         engine::drive::Tap(*ep, d.previewButton->Id());
                         SetFurnitureTool* tool = SetFurnitureTool::ins;
                         if (!tool || !tool->IsOpen())
                             return ConsoleResult::Error("the preview did not open");
                         tool->SetPose(pos, rot);
                         return FurTapTool(*ep, tool->buyPanel, "Buy");
                     });
    console.Register(
        "furniture.move", "furniture.move N X Y Z ROT", [ep](const std::vector<std::string>& args) {
            if (args.size() != 5) return ConsoleResult::Error("usage: furniture.move N X Y Z ROT");
            std::string problem;
            glm::vec3 pos;
            float rot = 0;
            const FurnitureController::Entry* e = FurPiece(args[0], problem);
            // FurPose is skipped when the number is wrong, so `problem` keeps the text of the
            // first check that failed.
            if (!e || !FurPose(args, 1, pos, rot, problem)) return ConsoleResult::Error(problem);
            if (!FurReady(problem)) return ConsoleResult::Error(problem);
            DecorateCanvas& d = *DecorateCanvas::ins;
            SetFurnitureTool* tool = SetFurnitureTool::ins;
            // Three cases. A piece in this room is picked up through the Move button of its page,
            // one recorded in another scene is refused, and one in storage is taken out. The first
            // and last then meet at the same Place button.
            if (SetFurniture* placed = FurPlaced(*e)) {
                d.OpenSetFurnitureToolPage(*placed, SetFurnitureTool::FurOpenStatus::inScene);
                engine::drive::Tap(
                    *ep, tool->ownedPage1->Find("Move")->GetComponent<engine::Button>()->Id());
            } else if (!e->save->storageScene.empty()) {
                return ConsoleResult::Error("the piece stands in another room (" +
                                            e->save->storageScene + ")");
            } else if (!d.TakeOut(e->key)) {
                return ConsoleResult::Error("the piece cannot be taken out");
            }
            if (!tool->IsOpen()) return ConsoleResult::Error("the tool did not open");
            tool->SetPose(pos, rot);
            return FurTapTool(*ep, tool->ownedPage2, "Place");
        });
    console.Register("furniture.store", "furniture.store N",
                     [ep](const std::vector<std::string>& args) {
                         if (args.size() != 1)
                             return ConsoleResult::Error("usage: furniture.store N");
                         std::string problem;
                         const FurnitureController::Entry* e = FurPiece(args[0], problem);
                         if (!e) return ConsoleResult::Error(problem);
                         if (!FurReady(problem)) return ConsoleResult::Error(problem);
                         SetFurniture* placed = FurPlaced(*e);
                         // A piece already in storage and a piece in another room both end here,
                         // as neither has an object in this room that the tool could open.
                         if (!placed)
                             return ConsoleResult::Error("the piece does not stand in this room");
                         DecorateCanvas::ins->OpenSetFurnitureToolPage(
                             *placed, SetFurnitureTool::FurOpenStatus::inScene);
                         return FurTapTool(*ep, SetFurnitureTool::ins->ownedPage1, "Store");
                     });
}

}  // namespace lifesim
