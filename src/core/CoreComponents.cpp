// Factories of the character core's scene components.
#include "core/CoreComponents.h"

#include "core/CountDown.h"
#include "core/GameTimeEvent.h"
#include "core/GlobalData.h"
#include "core/PropertyCommonUI.h"
#include "core/TimeStopIcon.h"
#include "engine/Scenes.h"

namespace lifesim {

// Registers, by scene name, functions that each add one component to an object and fill it from
// the scene's JSON. Optional fields keep the component's defaults when absent. Bad values are
// reported through the reader's errors and the component is still added, so one load can gather
// several errors.
void RegisterCoreComponents(engine::ComponentRegistry& registry) {
    registry.Register("TimeStopIcon", [](engine::GameObject& obj, engine::JsonReader&) {
        obj.AddComponent<TimeStopIcon>();
    });

    registry.Register("PropertyCommonUI", [](engine::GameObject& obj, engine::JsonReader& r) {
        std::string id;
        bool withName = true;
        r.Get("data", id);
        r.Opt("showName", withName);
        const PropertyDataBase* rec = GlobalData::ins ? GlobalData::ins->FindProperty(id) : nullptr;
        // An empty ID is not reported by this check. Any other ID fails if the global data is
        // absent or lacks it, and the component then gets a null record.
        if (!id.empty() && !rec) r.Fail("data", "property \"" + id + "\" is not defined");
        obj.AddComponent<PropertyCommonUI>(rec, withName);
    });

    registry.Register("GameTimeEvent", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& c = obj.AddComponent<GameTimeEvent>();
        r.Opt("StartDelay", c.StartDelay);
        const engine::Json* list = r.Raw("events");
        // Without a list, the component stays in place with no events.
        if (!list) return;
        if (!list->is_array()) {
            r.Fail("events", "expected a list");
            return;
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            // Each entry has its own reader, whose path ends like "events[1]", but it shares the
            // outer error list so its failures reach the same report.
            engine::JsonReader er((*list)[i], r.File(),
                                  r.FieldPath("events") + "[" + std::to_string(i) + "]",
                                  r.Errors());
            if (!er.IsObject()) continue;
            std::vector<int> hours;
            std::vector<std::string> show, hide;
            if (er.Get("Time", hours) && hours.size() != 2)
                er.Fail("Time", "expected [start hour, end hour]");
            er.Opt("show", show);
            er.Opt("hide", hide);
            er.Finish();
            GameTimeEvent::TimeAndEvent te;
            // Only an exact pair is taken, so [8, 20] runs from 8 to 20. With any other count the
            // entry keeps its default hours.
            if (hours.size() == 2) te.Time = {hours[0], hours[1]};
            // An entry that names nothing to show or hide gets no event, but is still added with
            // its hours.
            if (!show.empty() || !hide.empty()) te.TEvent = MakeShowHideEvent(obj, show, hide);
            c.events.push_back(std::move(te));
        }
    });

    registry.Register("CountDown", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& c = obj.AddComponent<CountDown>();
        r.Opt("rootGo", c.rootGoPath);
        r.Opt("acitveRootGoAfterCountDown", c.acitveRootGoAfterCountDown);
        r.Opt("CountDownNumber", c.CountDownNumber);
        r.Opt("CountDownText", c.countDownTextPath);
        r.Opt("countDownTextAfterCountDown", c.countDownTextAfterCountDown);
        r.Opt("countDownTextAfterCountDownDuration", c.countDownTextAfterCountDownDuration);
        r.Opt("DestroyGoAfterCountDown", c.destroyGoPath);
        r.Opt("ifDontDestroyOnLoad", c.ifDontDestroyOnLoad);
        r.Opt("CountDownClip", c.CountDownClip);
        r.Opt("StartClip", c.StartClip);
        // Zero passes this check; only negative counts are refused.
        if (c.CountDownNumber < 0) r.Fail("CountDownNumber", "must not be negative");
    });
}

}  // namespace lifesim
