// Console commands: ill, hospital SECTION, doctor NAME.
#include "health/HealthConsole.h"

#include "behaviours/Behavior.h"
#include "core/GameTime.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "health/Hospital.h"
#include "health/IllNess.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;

// Shared answer of the three commands when there is no illness controller, which they take as the
// sign that no game runs.
ConsoleResult NeedGame() {
    return ConsoleResult::Error("no game is running (game.new or game.load)");
}

using engine::drive::Frames;

Json DoctorsJson(const HospitalSectionCanvas& c) {
    Json list = Json::array();
    for (const HospitalDocUI* r : c.rows) {
        // A row may have no doctor assigned; such rows are left out, so positions in the answer
        // can differ from row indices.
        if (!r->doc) continue;
        list.push_back(Json{{"name", r->doc->dName},
                            {"onDuty", r->OnDuty()},
                            {"behaviour", r->doc->behaviorId},
                            {"hours", r->doc->jobTime.GetTimeStr()}});
    }
    return list;
}

}  // namespace

// Registers the three commands. Two of the handlers keep a reference to the engine, because they
// run frames themselves, so the engine must outlive the console's use of them.
void RegisterHealthConsole(engine::ConsoleCommands& console, engine::Engine& e) {
    console.Register("ill", "ill", [](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("ill takes no arguments");
        auto* c = IllNessController::ins;
        if (!c) return NeedGame();
        Json list = Json::array();
        for (const auto& i : c->AllIll)
            list.push_back(Json{{"ID", i->Data().ID},
                                {"property", i->Data().propertyId},
                                {"name", i->Data().dataName},
                                {"value", i->ill.value},
                                {"illValue", i->Data().illValue},
                                {"level", IllLevelName(i->level)},
                                {"gathered", i->ill.illTimerInIll}});
        return ConsoleResult::Answer(Json{{"ills", list}});
    });
    console.Register("hospital", "hospital SECTION", [&e](const std::vector<std::string>& args) {
        if (args.size() != 1) return ConsoleResult::Error("usage: hospital SECTION");
        if (!IllNessController::ins) return NeedGame();
        HospitalData::SectionType t{};
        // Type names and numbers are tried first, and the department names from the data only if
        // that fails. A word that is both is therefore read as a type.
        bool found = ParseSectionType(args[0], t);
        if (!found && HealthData::ins)
            for (const auto& s : HealthData::ins->hospital.sections)
                if (s.sName == args[0]) {
                    // The search goes on after a hit, so among departments of the same name the
                    // last one counts.
                    t = s.stype;
                    found = true;
                }
        if (!found)
            return ConsoleResult::Error(
                "unknown department \"" + args[0] +
                "\" (bone, massage, cosmetic, neurology, psychology, GE, OT, IM, emergency or "
                "its name)");
        // The canvas is opened and one frame run before its state is read. A type can be valid and
        // still have no department in the data, which shows as a null shown below.
        HospitalSectionCanvas::Open(e, t);
        Frames(e, 1);
        auto* c = HospitalSectionCanvas::ins;
        if (!c || !c->shown) return ConsoleResult::Error("the hospital has no such department");
        return ConsoleResult::Answer(
            Json{{"section", c->shown->sName},
                 {"type", SectionTypeName(c->shown->stype)},
                 {"time", GameTime::CalculateTimeReturnHourMinute(GameTime::AllMinute)},
                 {"doctors", DoctorsJson(*c)}});
    });
    console.Register("doctor", "doctor NAME", [&e](const std::vector<std::string>& args) {
        if (args.size() != 1) return ConsoleResult::Error("usage: doctor NAME");
        if (!IllNessController::ins) return NeedGame();
        auto* c = HospitalSectionCanvas::ins;
        // This command works on the rows of the open department, so hospital has to come first.
        if (!c || !c->IsOpen() || !c->shown)
            return ConsoleResult::Error("no department is open (hospital SECTION first)");
        for (std::size_t i = 0; i < c->rows.size(); ++i) {
            const HospitalDocUI* r = c->rows[i];
            // The first row with exactly this name is used; case and spaces count.
            if (!r->doc || r->doc->dName != args[0]) continue;
            // Being off duty is a normal answer with the consulting hours, not an error, so a
            // script can tell it from a wrong name.
            if (!r->OnDuty())
                return ConsoleResult::Answer(Json{{"refused", r->doc->dName + "不在出诊时间"},
                                                  {"hours", r->doc->jobTime.GetTimeStr()}});
            // Takes the row index, which counts rows without a doctor as well.
            c->Cure(i);
            // Two frames pass before the answer, so its open field tells whether the behaviour
            // panel is up after them and not at the moment of the call.
            Frames(e, 2);
            return ConsoleResult::Answer(Json{{"behaviour", r->doc->behaviorId},
                                              {"open", Behavior::ins && Behavior::ins->IsOpen()}});
        }
        return ConsoleResult::Error("no doctor \"" + args[0] + "\" in " + c->shown->sName);
    });
}

}  // namespace lifesim
