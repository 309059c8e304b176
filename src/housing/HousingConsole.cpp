// Script-console commands of the homes. Each acts as the player does: the house panel's, the
// paint panel's and the bin's buttons are tapped.
#include <cmath>

#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "housing/HouseCanvas.h"
#include "housing/HouseController.h"
#include "housing/Rubbish.h"
#include "scenes/TheScene.h"
#include "ui/WarningController.h"
#include "world/PlayerAvatar.h"

namespace lifesim {

using engine::ConsoleResult;
using engine::Json;
using engine::drive::Frames;
using engine::drive::Tap;

namespace {

// Registers the console commands that list houses, rent, buy, give up or sell one, report and
// paint the current room, and search a nearby bin. The house and paint commands open the player's
// own panel, tap its buttons and run frames so that the interface can react. Their answers are
// then read back from the house record, the money property and the newest warning, so they report
// the outcome and not the request. The handlers test the singletons they depend on first, because
// the state builders dereference them unchecked.
std::string HouseLastMessage() {
    auto recent = WarningController::Recent();
    return recent.empty() ? std::string() : recent.back().text;
}

// Rent and the buying permission come from the authored record, while price, paid sum, cleanliness
// and comfort come from the live House, so the two arguments must describe the same house.
Json HouseState(const HouseSoData& d, const House& h) {
    Json j{{"id", d.ID},
           {"name", d.hName},
           {"scene", d.sceneName},
           {"status", HouseStatusName(h.Status)},
           {"rent", d.initialHouseRentPrice},
           {"canBuy", d.IfCanBuy},
           {"price", h.buyPrice},
           {"paid", h.buyPrice_history},
           {"clean", h.cleanValue},
           {"comfort", h.comfortableValue}};
    // The due keys exist only for a rented house, so a reader of the answer must treat them as
    // optional.
    if (h.Status == HouseStatus::已租房) {
        j["due"] = GameTime::CalculateTimeReturnDateFormat(h.PayRentTime);
        j["dueMinute"] = h.PayRentTime;
    }
    return j;
}

// Opens the house panel on a house (at its door when the door is in this scene) and taps one of
// its buttons.
ConsoleResult HouseAct(engine::Engine& e, const std::string& id, engine::Button* HouseCanvas::*btn,
                       const char* what) {
    HouseController* c = HouseController::ins;
    if (!c || !c->houseControllerSo || !HouseCanvas::ins)
        return ConsoleResult::Error("no game is running");
    const HouseSoData* d = c->houseControllerSo->FindHouse(id);
    if (!d) return ConsoleResult::Error("no house \"" + id + "\"");
    // Stays null when no matching entrance in this scene carries a ChangeScene; the panel is then
    // opened without a door.
    ChangeScene* door = nullptr;
    std::vector<engine::GameObject*> stack;
    for (auto& ch : e.SceneRoot().Children()) stack.push_back(ch.get());
    // Depth-first walk on an explicit stack that ends at the first door found. A matching entrance
    // without a ChangeScene leaves door null, so the walk goes on past it.
    while (!stack.empty() && !door) {
        engine::GameObject* o = stack.back();
        stack.pop_back();
        if (auto* he = o->GetComponent<HouseEntrance>(); he && he->house == id)
            door = o->GetComponent<ChangeScene>();
        for (auto& ch : o->Children()) stack.push_back(ch.get());
    }
    HouseCanvas::Open(*d, door);
    Frames(e, 1);
    // The member pointer lets one function serve all four commands. It is read only after the
    // panel has been opened and has run a frame.
    engine::Button* b = HouseCanvas::ins->*btn;
    // Whether the button is active in the hierarchy decides if the action is on offer. The panel
    // must be hidden on this path too, or a refused command would leave it open.
    if (!b || !b->gameObject().ActiveInHierarchy()) {
        HouseCanvas::ins->Hide();
        return ConsoleResult::Error(std::string("the house panel offers no ") + what + " for " +
                                    id + " (" + HouseStatusName(c->GetHouseByID(id)->Status) + ")");
    }
    Tap(e, b->Id());
    // Looked up after the tap, so the answer carries the status and values the action left behind.
    const House* h = c->GetHouseByID(id);
    Json out = HouseState(*d, *h);
    out["money"] = PropertyController::FinalValue(&PropertyController::Money);
    out["message"] = HouseLastMessage();
    HouseCanvas::ins->Hide();
    Frames(e, 1);
    return ConsoleResult::Answer(out);
}

// Dereferences MyRoom::ins, its saveData and its housedata without a test, so a caller must first
// make sure the avatar is in a home's room.
Json RoomState() {
    MyRoom* r = MyRoom::ins;
    const House& h = *r->saveData;
    Json colours = Json::array();
    for (std::size_t i = 0; i < h.RoomMatsKey.size(); ++i) colours.push_back(h.RoomMatsKey[i]);
    Json surfaces = Json::array();
    for (const auto& f : r->housedata->matFormats)
        surfaces.push_back({{"name", f.fname}, {"slot", f.matIndex}, {"price", f.paintPrice}});
    return Json{{"house", r->housedata->ID},           {"clean", h.cleanValue},
                {"cleanBonus", h.cleanBonus},          {"comfort", h.comfortableValue},
                {"status", HouseStatusName(h.Status)}, {"colours", colours},
                {"shown", r->CurrentColors()},         {"surfaces", surfaces}};
}

// Resolves a typed word to a list position, trying an exact name first and a zero-based number
// second. With three names, "2" gives 2 and "3" gives -1. A name made of digits therefore wins
// over the position it spells.
int HouseIndexOf(const std::string& word, const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == word) return static_cast<int>(i);
    // Digits only and at most three of them: std::stoi can then neither throw nor overflow, since
    // the largest value is 999. A minus sign fails the digit test.
    if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos &&
        word.size() < 4) {
        const int n = std::stoi(word);
        if (n >= 0 && n < static_cast<int>(names.size())) return n;
    }
    return -1;
}

// Returns null when there is no player or no bin within the given distance.
Rubbish* NearestBin(engine::Engine& e, float within) {
    if (!PlayerMove::PlayerIns) return nullptr;
    const glm::vec3 at = PlayerMove::PlayerIns->gameObject().WorldPosition();
    Rubbish* best = nullptr;
    // Serves as both the search limit and the best distance so far. With a limit of 3, a bin at
    // 3.4 is passed over, one at 2.5 lowers it to 2.5, and one at 1.2 then replaces that.
    float bestD = within;
    std::vector<engine::GameObject*> stack;
    for (auto& ch : e.SceneRoot().Children()) stack.push_back(ch.get());
    // Unlike the door search this visits the whole scene, because a nearer bin may still follow.
    while (!stack.empty()) {
        engine::GameObject* o = stack.back();
        stack.pop_back();
        if (auto* b = o->GetComponent<Rubbish>()) {
            const glm::vec3 p = o->WorldPosition();
            // Measured on the ground plane; a difference in height does not count.
            const float d = std::hypot(p.x - at.x, p.z - at.z);
            if (d <= bestD) {
                bestD = d;
                best = b;
            }
        }
        for (auto& ch : o->Children()) stack.push_back(ch.get());
    }
    return best;
}

}  // namespace

// The handlers that act on the scene capture the engine by reference, so it must outlive the
// registered commands.
void RegisterHousingConsole(engine::ConsoleCommands& console, engine::Engine& e) {
    console.Register("houses", "houses", [](const std::vector<std::string>& a) {
        if (!a.empty()) return ConsoleResult::Error("houses takes no arguments");
        HouseController* c = HouseController::ins;
        if (!c) return ConsoleResult::Error("no game is running");
        Json list = Json::array();
        for (const auto& [d, h] : c->AllHouses) list.push_back(HouseState(*d, h));
        return ConsoleResult::Answer(Json{{"houses", list},
                                          {"trend", c->hs.NextValFloat},
                                          {"trendDaysLeft", c->hs.restFloatDay}});
    });
    struct Act {
        const char* name;
        engine::Button* HouseCanvas::*btn;
        const char* what;
    };
    for (const Act& act : {Act{"house.rent", &HouseCanvas::rentBtn, "租房"},
                           Act{"house.buy", &HouseCanvas::buyBtn, "购买"},
                           Act{"house.giveup", &HouseCanvas::outRentBtn, "退租"},
                           Act{"house.sell", &HouseCanvas::sellBtn, "出售"}}) {
        // act is captured by value because the table it refers to ends with the loop.
        console.Register(
            act.name, std::string(act.name) + " ID", [&e, act](const std::vector<std::string>& a) {
                if (a.size() != 1)
                    return ConsoleResult::Error(std::string("usage: ") + act.name + " ID");
                return HouseAct(e, a[0], act.btn, act.what);
            });
    }
    console.Register("room", "room", [](const std::vector<std::string>& a) {
        if (!a.empty()) return ConsoleResult::Error("room takes no arguments");
        // Both tests are needed, as RoomState reads through each pointer.
        if (!MyRoom::ins || !MyRoom::ins->saveData)
            return ConsoleResult::Error("the avatar is in no home's room");
        return ConsoleResult::Answer(RoomState());
    });
    console.Register("paint", "paint SURFACE COLOUR", [&e](const std::vector<std::string>& a) {
        if (a.size() != 2) return ConsoleResult::Error("usage: paint SURFACE COLOUR");
        MyRoom* r = MyRoom::ins;
        HouseController* c = HouseController::ins;
        if (!r || !r->saveData || !c || !c->houseControllerSo)
            return ConsoleResult::Error("the avatar is in no home's room");
        // These lists keep the order of the authored records, and the index found in them later
        // picks the panel's tab and swatch. The panel must list its surfaces and colours in that
        // same order.
        std::vector<std::string> surfaces, keys, names;
        for (const auto& f : r->housedata->matFormats) surfaces.push_back(f.fname);
        for (const auto& m : c->houseControllerSo->allHouseMats) {
            keys.push_back(m.key);
            names.push_back(m.name);
        }
        const int tab = HouseIndexOf(a[0], surfaces);
        if (tab < 0) return ConsoleResult::Error("the room has no surface \"" + a[0] + "\"");
        // Keys go before names. A number is already settled here, since both lists have the same
        // length and give the same position.
        int colour = HouseIndexOf(a[1], keys);
        if (colour < 0) colour = HouseIndexOf(a[1], names);
        if (colour < 0) return ConsoleResult::Error("the palette has no colour \"" + a[1] + "\"");
        // Opened only after both words are resolved, so a mistyped argument never leaves the panel
        // on screen.
        if (!WallPaintPanel::Open()) return ConsoleResult::Error("the paint panel did not open");
        WallPaintPanel& p = *WallPaintPanel::ins;
        Frames(e, 2);
        Tap(e, p.tabs[static_cast<std::size_t>(tab)]->Id());
        Tap(e, p.swatches[static_cast<std::size_t>(colour)]->Id());
        // Taken just before the paint button, so that a later difference can come only from the
        // painting.
        const int before = PropertyController::FinalValue(&PropertyController::Money);
        bool painted = false;
        if (p.paintBtn->Interactable()) {
            Tap(e, p.paintBtn->Id());
            // Success is inferred from the money. At a price of 50, going from 300 to 250 means
            // painted, while staying at 300 means refused. A free surface cannot move the money,
            // so tapping its button counts as painted.
            painted = PropertyController::FinalValue(&PropertyController::Money) != before ||
                      r->housedata->matFormats[static_cast<std::size_t>(tab)].paintPrice == 0;
        }
        p.ExitPaint();
        Frames(e, 1);
        Json out = RoomState();
        out["painted"] = painted;
        if (!painted) out["refused"] = HouseLastMessage();
        out["money"] = PropertyController::FinalValue(&PropertyController::Money);
        return ConsoleResult::Answer(out);
    });
    console.Register("bin", "bin", [&e](const std::vector<std::string>& a) {
        if (!a.empty()) return ConsoleResult::Error("bin takes no arguments");
        Rubbish* b = NearestBin(e, 3.0f);
        if (!b) return ConsoleResult::Error("the avatar stands at no bin");
        // A refusal is an ordinary answer carrying the game's message, not a console error.
        if (!b->SearchRubbish())
            return ConsoleResult::Answer(Json{{"refused", HouseLastMessage()}});
        // The finds arrive from a coroutine in later frames, so frames are run until it is done.
        // The limit of 60 * 30 = 1800 frames keeps the console from waiting forever.
        for (int i = 0; i < 60 * 30 && b->Searching(); ++i) Frames(e, 1);
        return ConsoleResult::Answer(
            Json{{"finds", b->lastFinds}, {"message", HouseLastMessage()}});
    });
}

}  // namespace lifesim
