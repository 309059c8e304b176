// Console commands of the game library. Each goes through the library's panels as a tap would,
// so the computer must be open, as it must be for the player.
#include "games/GamesConsole.h"

#include "behaviours/Behavior.h"
#include "behaviours/Computer.h"
#include "core/PropertyController.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "games/BuildInGameController.h"
#include "games/GamePanels.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;
using engine::drive::Frames;

// Lets console commands list, buy, play and break through games, answering in JSON. Apart from the
// plain listing, commands go through OpenCard, which opens the library and taps the game's row,
// and then tap a button on the card. They judge the outcome by comparing the game's state before
// and after the tap, so the panels' own rules decide, and a refusal carries the text the player
// would see. Because taps depend on what is on screen, a computer must be open first.
Json GameJson(const BuildInGame& g) {
    const BuildInGameData* d = g.GetData();
    return {{"ID", d ? d->ID : ""},
            {"name", d ? d->gName : ""},
            {"bought", g.ifBuy},
            {"proficiency", g.proficiency},
            {"hot", g.hot},
            {"eggs", g.eggFindCount},
            {"playTime", g.playTime},
            {"neck", g.GetCurrentProficiencyNeckVal()},
            {"neckIndex", g.proficiencyNeckIndex}};
}

// Answers 0 when there is no property or no money record.
int Money() {
    auto* pc = PropertyController::Property;
    return pc && pc->Money ? pc->Money->finalValue : 0;
}

std::string LastMessage(std::size_t before) {
    // before is the message count taken ahead of a tap. With 3 before and 4 now the newest text is
    // returned; with 3 still, nothing new was said and the result is empty.
    auto recent = WarningController::Recent();
    return recent.size() > before && !recent.empty() ? recent.back().text : "";
}

// Opens the card of a game through the library, as the player taps 游戏库 and then its row.
ConsoleResult OpenCard(engine::Engine& e, const std::string& id, BuildInGame*& out) {
    if (!BuildInGameController::ins) return ConsoleResult::Error("no game is running");
    BuildInGame* g = BuildInGameController::ins->Find(id);
    if (!g) return ConsoleResult::Error("the library has no game \"" + id + "\"");
    if (!Computer::ins || !Computer::ins->IsOpen())
        return ConsoleResult::Error("no computer is open: tap a computer first");
    // An open list is used as it is; otherwise the desktop icon is tapped, and it must be there
    // and able to take input.
    if (!GameListPanel::ins || !GameListPanel::ins->IsOpen()) {
        engine::GameObject* icon = Computer::ins->desktop->Find("sw_games");
        auto* b = icon ? icon->GetComponent<engine::Button>() : nullptr;
        if (!b || !b->CanReceiveInput())
            return ConsoleResult::Error("this computer shows no 游戏库");
        engine::drive::Tap(e, b->Id());
    }
    // Checked again because a tap may have no effect; Row needs an open list.
    if (!GameListPanel::ins || !GameListPanel::ins->IsOpen())
        return ConsoleResult::Error("the game library did not open");
    engine::GameObject* row = GameListPanel::ins->Row(id);
    auto* rb = row ? row->GetComponent<engine::Button>() : nullptr;
    if (!rb) return ConsoleResult::Error("the library lists no row for \"" + id + "\"");
    engine::drive::Tap(e, rb->Id());
    // Set at the very end, so a null out is the sign of failure that callers test. The empty
    // answer below is then ignored.
    out = g;
    return ConsoleResult::Answer(Json::object());
}

ConsoleResult List(const std::vector<std::string>& args) {
    if (!args.empty()) return ConsoleResult::Error("usage: games");
    // Reads the controller directly, so the listing needs a running game but no open computer.
    if (!BuildInGameController::ins) return ConsoleResult::Error("no game is running");
    Json games = Json::array();
    for (const auto& g : BuildInGameController::ins->allGame) games.push_back(GameJson(*g));
    return ConsoleResult::Answer(Json{{"games", std::move(games)}});
}

ConsoleResult Buy(engine::Engine& e, const std::vector<std::string>& args) {
    if (args.size() != 1) return ConsoleResult::Error("usage: game.buy ID");
    BuildInGame* g = nullptr;
    // The result is returned only when g stayed null; on success it is dropped and the command
    // goes on with the open card.
    if (auto r = OpenCard(e, args[0], g); !g) return r;
    if (g->ifBuy) return ConsoleResult::Error(g->GetData()->gName + " is bought already");
    // Counted after the card has opened, so messages from opening it are not taken for the
    // purchase's.
    const std::size_t before = WarningController::Recent().size();
    engine::drive::Tap(e, GameInfoPanel::ins->buyBtn->Id());
    Json j = GameJson(*g);
    j["money"] = Money();
    // Still not owned after the tap means the card turned the purchase down.
    if (!g->ifBuy) j["refused"] = LastMessage(before);
    return ConsoleResult::Answer(j);
}

ConsoleResult Play(engine::Engine& e, const std::vector<std::string>& args) {
    int hours = 0;
    if (args.size() != 2 || !engine::ParseArg(args[1], hours))
        return ConsoleResult::Error("usage: game.play ID HOURS");
    // The limits match the five gains the card works out, one for each choice of hours.
    if (hours < 1 || hours > 5) return ConsoleResult::Error("HOURS must be from 1 to 5");
    BuildInGame* g = nullptr;
    if (auto r = OpenCard(e, args[0], g); !g) return r;
    if (!g->ifBuy) return ConsoleResult::Error(g->GetData()->gName + " is not bought");
    engine::drive::Tap(e, GameInfoPanel::ins->playBtn->Id());
    Behavior* b = Behavior::ins;
    // The play panel may need some frames before it can be used; three are allowed, and the check
    // below reports an error if that was not enough.
    for (int i = 0; i < 3 && b && b->IsOpen() && !b->Ready(); ++i) Frames(e, 1);
    if (!b || !b->IsOpen() || !b->Ready())
        return ConsoleResult::Error("the play panel did not open");
    // The bar counts from zero, so 3 hours is position 2. With a single step there is nothing to
    // slide.
    if (b->BarSteps() > 1 && b->data->StepCount() > 1)
        engine::drive::Slide(e, b->scrollbar->Id(), static_cast<float>(hours - 1));
    const std::size_t before = WarningController::Recent().size();
    // Kept so the answer can give differences: proficiency going from 40 to 52 is reported as
    // gained 12.
    const int proficiency = g->proficiency, eggs = g->eggFindCount;
    engine::drive::QueueTap(e, b->confirmBtn->Id());
    // The confirming tap was only queued; this frame lets it be handled before the game's state is
    // read.
    Frames(e, 1);
    Json j = GameJson(*g);
    // A closed panel is taken as the sign that the action was accepted; if it is still open, the
    // newest message explains why.
    j["played"] = !b->IsOpen();
    j["gained"] = g->proficiency - proficiency;
    j["eggsFound"] = g->eggFindCount - eggs;
    if (b->IsOpen()) j["refused"] = LastMessage(before);
    return ConsoleResult::Answer(j);
}

ConsoleResult Break(engine::Engine& e, const std::vector<std::string>& args) {
    if (args.size() != 1) return ConsoleResult::Error("usage: game.break ID");
    BuildInGame* g = nullptr;
    if (auto r = OpenCard(e, args[0], g); !g) return r;
    GameInfoPanel& card = *GameInfoPanel::ins;
    // The card disables this button unless a bottleneck is reached and one is left to break, and
    // its price text then says which is lacking, so that text serves as the refusal.
    if (!card.chargeBtn->CanReceiveInput())
        return ConsoleResult::Answer(Json{{"ID", args[0]}, {"refused", card.priceText->Text()}});
    const std::size_t before = WarningController::Recent().size();
    const int index = g->proficiencyNeckIndex;
    engine::drive::Tap(e, card.chargeBtn->Id());
    Json j = GameJson(*g);
    j["money"] = Money();
    // A break-through moves the index, so an unchanged index means it was refused, for example for
    // lack of money.
    if (g->proficiencyNeckIndex == index) j["refused"] = LastMessage(before);
    return ConsoleResult::Answer(j);
}

}  // namespace

// The handlers hold the engine by reference, so it must outlive the registered commands.
void RegisterGamesConsole(engine::ConsoleCommands& console, engine::Engine& engine) {
    console.Register("games", "games", [](const auto& args) { return List(args); });
    console.Register("game.buy", "game.buy ID",
                     [&engine](const auto& args) { return Buy(engine, args); });
    console.Register("game.play", "game.play ID HOURS",
                     [&engine](const auto& args) { return Play(engine, args); });
    console.Register("game.break", "game.break ID",
                     [&engine](const auto& args) { return Break(engine, args); });
}

}  // namespace lifesim
