// Console commands: prop, prop.add, time, time.add, buff.new, buffs, difficulty.
#include "core/CoreConsole.h"

#include <string>

#include "core/BuffController.h"
#include "core/DifficultyController.h"
#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/PropertyController.h"
#include "engine/Console.h"
#include "engine/Engine.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;

// Lets a developer read and change the running character from the console, with answers as JSON.
// Each handler checks its argument count first, then that its controller or clock exists, and only
// then the values. Commands that change something finish these checks before making the change,
// then build the answer from the state it left. The JSON helpers are shared, so reading and
// changing commands answer in the same shape.
Json PropJson(const std::string& name, const Property& p) {
    return Json{{"prop", name},          {"final", p.finalValue}, {"basic", p.basicValue},
                {"extra", p.extraValue}, {"rate", p.rate},        {"gainRate", p.addValueRate},
                {"max", p.maxVal},       {"min", p.minVal},       {"caution", p.ifInCautionStatus}};
}

// The date fields come from the clock's statics, while "hm" is worked out from the minute total on
// each call.
Json TimeJson() {
    return Json{{"AllMinute", GameTime::AllMinute},
                {"year", GameTime::year},
                {"month", GameTime::month},
                {"day", GameTime::day},
                {"hour", GameTime::hour},
                {"minute", GameTime::minute},
                {"weekday", GameTime::dayOfWeek},
                {"hm", GameTime::CalculateTimeReturnHourMinute(GameTime::AllMinute)}};
}

// Lists property buffs as well as timed ones, including those whose timers are stopped. With no
// controller the list is empty rather than an error.
Json BuffsJson() {
    Json list = Json::array();
    if (auto* bc = BuffController::ins) {
        for (const auto& b : bc->AllBuff) {
            list.push_back(Json{{"ID", b->data ? b->data->ID : ""},
                                {"name", b->data ? b->data->BName : ""},
                                {"kind", b->IsPropertyBuff() ? "属性" : "普通"},
                                {"running", b->TimersRunning()},
                                {"durationTimer", b->saveData->durationTimer},
                                {"intervalTimer", b->saveData->intervalTimer},
                                {"duration", b->data ? b->data->duration : -1},
                                {"interval", b->data ? b->data->interval : -1}});
        }
    }
    return Json{{"buffs", list}};
}

ConsoleResult NeedGame() {
    return ConsoleResult::Error("no game is running (game.new or game.load)");
}

}  // namespace

// The handlers capture nothing and look up the controllers when they are called. They can
// therefore be registered before a game starts, and they keep working when another one is loaded.
void RegisterCoreConsole(engine::ConsoleCommands& console, engine::Engine& /*engine*/) {
    console.Register("prop", "prop NAME", [](const std::vector<std::string>& args) {
        if (args.size() != 1) return ConsoleResult::Error("usage: prop NAME");
        if (!PropertyController::Property) return NeedGame();
        Property* p = PropertyController::GetPropertyByField(args[0]);
        if (!p) return ConsoleResult::Error("unknown property \"" + args[0] + "\"");
        // The answer repeats the name as typed, beside the values of the property it was resolved
        // to.
        return ConsoleResult::Answer(PropJson(args[0], *p));
    });
    console.Register(
        "prop.add", "prop.add NAME AMOUNT [PART]", [](const std::vector<std::string>& args) {
            if (args.size() < 2 || args.size() > 3)
                return ConsoleResult::Error("usage: prop.add NAME AMOUNT [PART]");
            if (!PropertyController::Property) return NeedGame();
            Property* p = PropertyController::GetPropertyByField(args[0]);
            if (!p) return ConsoleResult::Error("unknown property \"" + args[0] + "\"");
            int amount = 0;
            if (!engine::ParseArg(args[1], amount))
                return ConsoleResult::Error("AMOUNT must be a whole number: " + args[1]);
            // With two arguments the amount goes to 基础值, one of the parts Buff treats as stored.
            // An amount added to another part from here is not in any buff's `unsavedApplied`, so
            // a buff that ends does not take it back.
            BaseDataValueEnum part = BaseDataValueEnum::基础值;
            if (args.size() == 3) {
                // The part is parsed before Set, so a mistyped one leaves the property unchanged.
                auto parsed = ParseBaseDataValueText(args[2]);
                if (!parsed) return ConsoleResult::Error("unknown part \"" + args[2] + "\"");
                part = *parsed;
            }
            // Uses the same Set call as the buffs. The answer is read afterwards and shows the
            // resulting values, not just the amount asked for.
            PropertyController::Set(amount, p, part);
            return ConsoleResult::Answer(PropJson(args[0], *p));
        });

    console.Register("time", "time", [](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("time takes no arguments");
        if (!GameTime::TimeForTheGame) return NeedGame();
        return ConsoleResult::Answer(TimeJson());
    });
    console.Register("time.add", "time.add MINUTES", [](const std::vector<std::string>& args) {
        if (args.size() != 1) return ConsoleResult::Error("usage: time.add MINUTES");
        if (!GameTime::TimeForTheGame) return NeedGame();
        int minutes = 0;
        if (!engine::ParseArg(args[0], minutes))
            return ConsoleResult::Error("MINUTES must be a whole number: " + args[0]);
        // The advance goes through the clock instead of writing its statics, and TimeJson then
        // reports the time it reached.
        GameTime::TimeForTheGame->SetTime(minutes);
        return ConsoleResult::Answer(TimeJson());
    });

    console.Register("buff.new", "buff.new ID", [](const std::vector<std::string>& args) {
        if (args.size() != 1) return ConsoleResult::Error("usage: buff.new ID");
        if (!BuffController::ins) return NeedGame();
        // Without loaded global data, every ID is answered as unknown.
        const BuffData* d = GlobalData::ins ? GlobalData::ins->FindBuffData(args[0]) : nullptr;
        if (!d) return ConsoleResult::Error("unknown buff \"" + args[0] + "\"");
        // Repeating the command for a live buff only sets its timers back to zero; the initial
        // amounts are not given again. The answer lists all live buffs, not just this one.
        BuffController::ins->NewBuff(d);
        return ConsoleResult::Answer(BuffsJson());
    });
    console.Register("buffs", "buffs", [](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("buffs takes no arguments");
        if (!BuffController::ins) return NeedGame();
        return ConsoleResult::Answer(BuffsJson());
    });
    console.Register("difficulty", "difficulty", [](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("difficulty takes no arguments");
        if (!DifficultyController::ins) return NeedGame();
        const DifficultySo::Diff* d = DifficultyController::GetDiff();
        // The number comes from the controller's save and the name from GetDiff. If that finds no
        // record, the name is empty but the number is still given.
        return ConsoleResult::Answer(
            Json{{"difficulty",
                  {{"type", static_cast<int>(DifficultyController::ins->save.currenttype)},
                   {"name", d ? d->typeName : ""}}}});
    });
}

}  // namespace lifesim
