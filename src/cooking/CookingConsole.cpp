// Console commands of the cooking panel: they read and tap the panel's own widgets.
#include "cooking/CookingConsole.h"

#include "behaviours/Behavior.h"
#include "cooking/CookFoodForCanvas.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "items/GamePropsController.h"
#include "items/ItemData.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;

using engine::drive::Frames;

// Lets the console list the dishes and start cooking by working the real panel. Both commands need
// a player bag and go through OpenPanel, which creates and opens the panel when necessary and then
// runs a frame. RowJson reads a row's widgets back, so answers reflect what is displayed. Make
// taps the cook button and judges the outcome from the behaviour panel and recent warnings; it
// does not confirm the behaviour, so no dish is made yet.
CookFoodForCanvas* OpenPanel(engine::Engine& e) {
    CookFoodForCanvas& c = CookFoodForCanvas::Create(e);
    if (!c.IsOpen()) {
        c.Open();
        Frames(e, 1);
    }
    return &c;
}

Json RowJson(const DishToCook& row) {
    Json needs = Json::array();
    for (const CookIngredientLine* l : row.lines) {
        // The line shows "have/need".
        const std::string& v = l->valT->Text();
        // For "3/2" the slash is at 1, giving have 3 and need 2. std::stoi throws on text without
        // a number, so a line must have been through Show first, which Initial sees to.
        const auto slash = v.find('/');
        needs.push_back({{"name", l->nameT->Text()},
                         {"have", std::stoi(v.substr(0, slash))},
                         {"need", std::stoi(v.substr(slash + 1))},
                         {"enough", l->Enough()}});
    }
    return {{"ID", row.data ? row.data->ID : ""},
            {"name", row.nameText->Text()},
            {"ready", row.cookBtn->Interactable()},
            {"needs", std::move(needs)}};
}

ConsoleResult Cook(engine::Engine& e, const std::vector<std::string>& args) {
    if (!GamePropsController::defaultPlayerBag) return ConsoleResult::Error("no game is running");
    if (!args.empty()) return ConsoleResult::Error("usage: cook");
    CookFoodForCanvas* c = OpenPanel(e);
    Json dishes = Json::array();
    for (const DishToCook* row : c->allDishToCook) dishes.push_back(RowJson(*row));
    return ConsoleResult::Answer(Json{{"dishes", std::move(dishes)}});
}

ConsoleResult Make(engine::Engine& e, const std::vector<std::string>& args) {
    if (!GamePropsController::defaultPlayerBag) return ConsoleResult::Error("no game is running");
    if (args.size() != 1) return ConsoleResult::Error("usage: cook.make DISH");
    CookFoodForCanvas* c = OpenPanel(e);
    DishToCook* row = c->FindRow(args[0]);
    if (!row) return ConsoleResult::Error("the cooking panel has no dish \"" + args[0] + "\"");
    if (!row->cookBtn->CanReceiveInput())
        return ConsoleResult::Error("not enough ingredients for " + row->data->propName + ": " +
                                    RowJson(*row)["needs"].dump());
    // Remembered before the tap, so that a warning caused by it can be told from older ones.
    const std::size_t before = WarningController::Recent().size();
    engine::drive::Tap(e, row->cookBtn->Id());
    // Waits at most three frames for the behaviour panel to become ready, and not at all if the
    // tap did not leave it open.
    for (int i = 0; i < 3 && Behavior::ins && Behavior::ins->IsOpen() && !Behavior::ins->Ready();
         ++i)
        Frames(e, 1);
    // Comparing the data as well keeps a panel showing some other behaviour from passing as
    // success.
    if (Behavior::ins && Behavior::ins->IsOpen() && Behavior::ins->data == row->data->cookData)
        return ConsoleResult::Answer(
            Json{{"dish", row->data->ID}, {"behaviour", row->data->cookData->ID}});
    auto recent = WarningController::Recent();
    // With an unchanged number of warnings the reason stays empty, rather than repeating an old
    // message.
    std::string text = recent.size() != before && !recent.empty() ? recent.back().text : "";
    return ConsoleResult::Answer(Json{{"refused", text}});
}

}  // namespace

// The commands capture the engine by reference, so it must outlive their registration.
void RegisterCookingConsole(engine::ConsoleCommands& console, engine::Engine& engine) {
    console.Register("cook", "cook", [&engine](const auto& args) { return Cook(engine, args); });
    console.Register("cook.make", "cook.make DISH",
                     [&engine](const auto& args) { return Make(engine, args); });
}

}  // namespace lifesim
