// Script console: the engine-level commands and the line loop.
#include "app/ScriptConsole.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "engine/ConsoleDrive.h"
#include "engine/Physics.h"
#include "engine/Scenes.h"
#include "engine/Ui.h"

namespace lifesim {

using engine::ConsoleResult;
using engine::Json;

namespace {

// Turns text commands into typed input events or read-only queries on the engine, and drives them
// from a stream. RunScript hands each line to the command table that RegisterEngineConsole fills;
// a handler checks its argument count first, then parses, then acts. Clicks, toggles and other
// inputs go through Act, which queues the event and steps one frame, so a following query sees its
// effect. Bad arguments leave a handler as exceptions, before anything is queued.
double ParseNumber(const std::string& s) {
    std::size_t used = 0;
    double v = std::stod(s, &used);
    // stod stops at the first character it can't use, so "1.5x" gives used = 3 against a size of 4
    // and is refused. It also accepts "nan" and "inf", which would slip through later range
    // comparisons.
    if (used != s.size() || !std::isfinite(v))
        throw std::invalid_argument("bad number \"" + s + "\"");
    return v;
}

// Whole numbers only: "1e3" is read as 1 with one character used, so it is refused rather than run
// as 1.
long long ParseCount(const std::string& s, long long max) {
    std::size_t used = 0;
    long long v = std::stoll(s, &used);
    if (used != s.size() || v < 0 || v > max)
        throw std::invalid_argument("bad count \"" + s + "\" (0 to " + std::to_string(max) + ")");
    return v;
}

// Handlers index their arguments without further checks, so this exact count has to be tested
// before the first a[i].
void Need(const std::vector<std::string>& a, std::size_t n) {
    if (a.size() != n) throw std::invalid_argument("expects " + std::to_string(n) + " argument(s)");
}

// Recurses through direct children that carry a widget themselves; a child without one is left out
// along with everything below it. Only sliders (a number) and toggles (a boolean) get a "value"
// key.
Json WidgetTree(engine::Widget& w) {
    Json j;
    j["id"] = w.Id();
    j["type"] = engine::WidgetTypeName(w.Type());
    j["active"] = w.gameObject().ActiveSelf();
    j["shown"] = w.gameObject().ActiveInHierarchy();
    j["interactable"] = w.Interactable();
    j["text"] = w.Text();
    if (auto* s = dynamic_cast<engine::Slider*>(&w)) j["value"] = s->Value();
    if (auto* t = dynamic_cast<engine::Toggle*>(&w)) j["value"] = t->IsOn();
    Json kids = Json::array();
    for (auto& ch : w.gameObject().Children())
        if (auto* cw = ch->GetComponent<engine::Widget>()) kids.push_back(WidgetTree(*cw));
    j["children"] = std::move(kids);
    return j;
}

// Queues an event for a widget that exists, then runs the frame that applies it.
ConsoleResult Act(engine::Engine& e, engine::InputEvent ev) {
    // Joystick, ray and app events name no widget, so an empty id passes. An unknown id returns
    // here with no frame run, leaving game time where it was.
    if (!ev.id.empty() && !e.FindWidget(ev.id))
        return ConsoleResult::Error("no widget \"" + ev.id + "\"");
    e.Inputs().Push(std::move(ev));
    e.Step(kScriptFrame);
    return ConsoleResult::Ok();
}

}  // namespace

// Every handler keeps a reference to the engine, so the engine must outlive the commands
// registered here.
void RegisterEngineConsole(engine::ConsoleCommands& c, engine::Engine& e) {
    using T = engine::InputEvent::Type;
    c.Register("frames", "frames N", [&e](const auto& a) {
        Need(a, 1);
        engine::drive::Frames(e, ParseCount(a[0], 100'000'000));
        return ConsoleResult::Ok();
    });
    c.Register("seconds", "seconds S", [&e](const auto& a) {
        Need(a, 1);
        double s = ParseNumber(a[0]);
        // Checked before the conversion to frames: the top value, 1e6, gives 60,000,000 frames,
        // still under the limit of the frames command.
        if (s < 0 || s > 1e6) throw std::invalid_argument("seconds out of range");
        // Rounds to the nearest whole frame: 0.5 gives 30, 0.01 (0.6 of a frame) gives 1, and
        // 0.008 (0.48) gives 0.
        engine::drive::Frames(e, std::llround(s * 60.0));
        return ConsoleResult::Ok();
    });
    c.Register("click", "click ID", [&e](const auto& a) {
        Need(a, 1);
        engine::InputEvent ev;
        ev.type = T::Click;
        ev.id = a[0];
        return Act(e, ev);
    });
    c.Register("toggle", "toggle ID on|off", [&e](const auto& a) {
        Need(a, 2);
        if (a[1] != "on" && a[1] != "off") throw std::invalid_argument("say on or off");
        engine::InputEvent ev;
        ev.type = T::Toggle;
        ev.id = a[0];
        ev.on = a[1] == "on";
        return Act(e, ev);
    });
    c.Register("slider", "slider ID V", [&e](const auto& a) {
        Need(a, 2);
        engine::InputEvent ev;
        ev.type = T::Slider;
        ev.id = a[0];
        ev.value = static_cast<float>(ParseNumber(a[1]));
        return Act(e, ev);
    });
    c.Register("text", "text ID \"...\"", [&e](const auto& a) {
        Need(a, 2);
        engine::InputEvent ev;
        ev.type = T::TextInput;
        ev.id = a[0];
        ev.text = a[1];
        return Act(e, ev);
    });
    c.Register("joystick", "joystick X Y", [&e](const auto& a) {
        Need(a, 2);
        engine::InputEvent ev;
        ev.type = T::Joystick;
        ev.axis = {static_cast<float>(ParseNumber(a[0])), static_cast<float>(ParseNumber(a[1]))};
        // Each axis is limited separately, so the diagonal 1 1 is accepted although its length is
        // about 1.41.
        if (std::abs(ev.axis.x) > 1 || std::abs(ev.axis.y) > 1)
            throw std::invalid_argument("each axis is in [-1, 1]");
        return Act(e, ev);
    });
    c.Register("ray", "ray OX OY OZ DX DY DZ", [&e](const auto& a) {
        Need(a, 6);
        engine::InputEvent ev;
        ev.type = T::Ray;
        for (int i = 0; i < 3; ++i) {
            // Arguments 0 to 2 are the origin and 3 to 5 the direction.
            ev.origin[i] = static_cast<float>(ParseNumber(a[i]));
            ev.dir[i] = static_cast<float>(ParseNumber(a[i + 3]));
        }
        if (glm::length(ev.dir) < 1e-6f) throw std::invalid_argument("direction must not be zero");
        // Cast before Act, because the frame Act runs may move or destroy what was hit. The name
        // and distance are copied into j now, so the answer describes the world the input was
        // aimed at and hit is not touched afterwards.
        auto hit =
            e.physics().Raycast(ev.origin, ev.dir, 500.0f, engine::Physics::kAllLayers, true);
        Json j{{"ray", hit ? Json(hit->collider->gameObject().Name()) : Json(nullptr)}};
        if (hit) j["distance"] = hit->distance;
        auto r = Act(e, ev);
        if (!r.error.empty()) return r;
        return ConsoleResult::Answer(j);
    });
    c.Register("ui", "ui ID", [&e](const auto& a) {
        Need(a, 1);
        engine::Widget* w = e.FindWidget(a[0]);
        if (!w) return ConsoleResult::Error("no widget \"" + a[0] + "\"");
        return ConsoleResult::Answer(WidgetTree(*w));
    });
    c.Register("find", "find TEXT", [&e](const auto& a) {
        Need(a, 1);
        Json ids = Json::array();
        for (engine::Widget* w : e.AllWidgets()) {
            if (!w->gameObject().ActiveInHierarchy()) continue;
            // A case-sensitive substring match on shown widgets; no match answers with an empty
            // list, not an error.
            if (w->Text().find(a[0]) != std::string::npos) ids.push_back(w->Id());
        }
        return ConsoleResult::Answer(Json{{"find", a[0]}, {"ids", ids}});
    });
    c.Register("scene", "scene", [&e](const auto& a) {
        Need(a, 0);
        Json j{{"scene", e.scenes().CurrentName()}, {"avatar", nullptr}};
        if (auto* av = e.FindById(e.AvatarId())) {
            glm::vec3 p = av->WorldPosition();
            auto r = [](float f) {
                // Rounds to three decimals in double, so 12.34567 prints as 12.346 without float
                // noise. Adding 0.0 turns negative zero into plain zero: -0.0002 would otherwise
                // print as -0.0.
                return std::round(static_cast<double>(f) * 1000.0) / 1000.0 + 0.0;
            };
            j["avatar"] = Json::array({r(p.x), r(p.y), r(p.z)});
        }
        return ConsoleResult::Answer(j);
    });
    c.Register("app", "app pause|resume|quit", [&e](const auto& a) {
        Need(a, 1);
        if (a[0] != "pause" && a[0] != "resume" && a[0] != "quit")
            throw std::invalid_argument("say pause, resume or quit");
        engine::InputEvent ev;
        ev.type = T::App;
        ev.text = a[0];
        auto r = Act(e, ev);
        // Comes after Act, so the frame that applies the quit event has run before the engine is
        // told to stop.
        if (a[0] == "quit") e.Quit();  // the script ends as the program would
        return r;
    });
}

// A failed command is reported and counted, but the script carries on with the next line.
int RunScript(engine::ConsoleCommands& console, engine::Engine& engine, std::istream& in,
              std::ostream& out) {
    std::string line;
    int failures = 0;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Counted before blank and # lines are skipped, so the number in an error matches the
        // script's own line.
        ++lineNo;
        // Scripts with CRLF line ends would otherwise carry the '\r' into the last argument.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        ConsoleResult r = console.Run(line);
        if (!r.error.empty()) {
            ++failures;
            // Invalid UTF-8, which an error can echo from the script, is replaced; the default
            // handler would throw. The -1 indent keeps the object on one line.
            out << Json{{"error", r.error}, {"line", lineNo}}.dump(-1, ' ', false,
                                                                   Json::error_handler_t::replace)
                << '\n';
        } else if (r.answer) {
            out << r.answer->dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        }
        // Flushed per command so that a program driving the console through a pipe can read each
        // answer before sending its next line.
        out.flush();
        // Lines after a quit are not read, and the exit code still reflects earlier failures.
        if (engine.QuitRequested()) break;
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace lifesim
