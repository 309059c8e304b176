// Console commands of the behaviours. Acting commands go through the engine's input queue, as a
// player's tap does, then run the frames the panel needs to show its content.
#include "behaviours/BehaviourConsole.h"

#include <cmath>

#include "behaviours/Behavior.h"
#include "behaviours/BehaviorGo.h"
#include "core/GameTime.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Ui.h"
#include "ui/WarningController.h"
#include "world/PlayerAvatar.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;

using engine::drive::Frames;

// Prefers the object of the live PlayerMove and falls back to the avatar ID the engine holds, so a
// scene without a PlayerMove can still have an avatar. An ID of zero counts as no avatar and gives
// null, which callers must check.
engine::GameObject* FindAvatar(engine::Engine& e) {
    if (PlayerMove::PlayerIns) return &PlayerMove::PlayerIns->gameObject();
    return e.AvatarId() ? e.FindById(e.AvatarId()) : nullptr;
}

// Turns panel rows into a JSON array in row order; no rows give an empty array, not null. The
// "result" key is present only on rows that have a result, so a reader must test for it.
Json RowsJson(const std::vector<Behavior::RowView>& rows) {
    Json list = Json::array();
    for (const auto& r : rows) {
        Json j{{"id", r.id},       {"name", r.name}, {"text", r.text}, {"class", r.colorClass},
               {"color", r.color}, {"icon", r.icon}};
        if (r.hasResult) j["result"] = r.result;
        list.push_back(std::move(j));
    }
    return list;
}

// Searches from the back of the recent messages and skips other styles, giving the text of the
// last entry styled as a warning, or an empty string when there is none.
std::string LastWarning() {
    auto recent = WarningController::Recent();
    for (auto it = recent.rbegin(); it != recent.rend(); ++it)
        if (it->style == MessageStyle::Warn) return it->text;
    return {};
}

}  // namespace

// Returns an empty string on success and otherwise the problem as text for the console. The checks
// all come before the move, so a failed lookup leaves the avatar where it was.
std::string PutAvatarNear(engine::Engine& engine, const std::string& objectName) {
    engine::GameObject* obj = engine.FindByName(objectName);
    if (!obj) return "no object \"" + objectName + "\"";
    auto* tip = obj->GetComponent<GOWithTip>();
    if (!tip) return "\"" + objectName + "\" has no proximity tip";
    glm::vec3 stand;
    if (!tip->StandPoint(stand)) return "\"" + objectName + "\" has no trigger area";
    engine::GameObject* avatar = FindAvatar(engine);
    if (!avatar) return "there is no avatar in this scene";
    // The heading from the standing point to the object, in degrees; height plays no part. With x
    // as the first argument, an object straight along +z gives 0 and one straight along +x gives
    // 90.
    glm::vec3 to = obj->WorldPosition() - stand;
    float yaw = std::atan2(to.x, to.z) * 57.29578f;
    // Only the player's own mover takes the heading. An avatar found by ID is just placed and
    // keeps its rotation.
    if (PlayerMove::PlayerIns && &PlayerMove::PlayerIns->gameObject() == avatar)
        PlayerMove::PlayerIns->Teleport(stand, yaw);
    else
        avatar->SetWorldPosition(stand);
    // Triggers are recomputed on the fixed step; a few frames settle the body on the floor.
    for (int i = 0; i < 10 && !tip->Usable(); ++i) Frames(engine, 1);
    // The wait ends as soon as the tip is usable, so reaching this with an unusable tip means ten
    // frames were not enough. The avatar stays at the new place even then.
    if (!tip->Usable())
        return "the avatar stands at the trigger of \"" + objectName +
               "\" but its tip did not light up";
    return {};
}

// An empty return means failure, with the reason in `problem`; on success `problem` is left
// untouched. The index counts the tip's children from 0.
std::string TipButtonId(engine::Engine& engine, const std::string& objectName, std::size_t index,
                        std::string& problem) {
    engine::GameObject* obj = engine.FindByName(objectName);
    auto* tip = obj ? obj->GetComponent<GOWithTip>() : nullptr;
    if (!tip || !tip->tip()) {
        problem = obj ? "\"" + objectName + "\" has no proximity tip"
                      : "no object \"" + objectName + "\"";
        return {};
    }
    const auto& buttons = tip->tip()->Children();
    if (index >= buttons.size()) {
        problem = "\"" + objectName + "\" has " + std::to_string(buttons.size()) + " tip buttons";
        return {};
    }
    return buttons[index]->GetComponent<engine::Widget>()->Id();
}

// A closed or absent panel gives only {"open": false}, so the other keys can be read only after
// checking "open". Text comes from the live widgets where they exist, so the answer shows what the
// player would see.
Json DescribeBehaviourPanel() {
    Behavior* b = Behavior::ins;
    if (!b || !b->IsOpen()) return Json{{"open", false}};
    const BehaviorData& d = *b->data;
    Json j{{"open", true},
           {"ready", b->Ready()},
           {"ID", d.ID},
           {"name", b->nameText ? b->nameText->Text() : d.behName},
           {"step", b->scrollValue},
           {"steps", d.StepCount()},
           {"time", b->TimeText ? b->TimeText->Text() : ""},
           {"hours", b->NeedTimeText ? b->NeedTimeText->Text() : ""},
           {"properties", RowsJson(b->Rows(b->PropertyContent))},
           {"ills", RowsJson(b->Rows(b->IllContent))},
           {"conditions", RowsJson(b->Rows(b->ConditionContent))},
           {"extra", RowsJson(b->Rows(b->extraContent))},
           {"confirm", b->confirmBtn && b->confirmBtn->gameObject().ActiveSelf()}};
    // Left out when the profit area is hidden, so a missing key means that no profit is shown.
    if (b->profitArea && b->profitArea->ActiveSelf() && b->profitText_property)
        j["profit"] = b->profitText_property->Text();
    return j;
}

// The commands keep a reference to `engine`, which must outlive their registration.
void RegisterBehaviourConsole(engine::ConsoleCommands& console, engine::Engine& engine) {
    console.Register("near", "near OBJECT", [&engine](const std::vector<std::string>& args) {
        if (args.size() != 1) return ConsoleResult::Error("usage: near OBJECT");
        std::string problem = PutAvatarNear(engine, args[0]);
        if (!problem.empty()) return ConsoleResult::Error(problem);
        // Read after the settling frames, so the answer gives where the avatar ended up, which can
        // differ from the standing point.
        engine::GameObject* avatar = FindAvatar(engine);
        glm::vec3 p = avatar ? avatar->WorldPosition() : glm::vec3(0.0f);
        return ConsoleResult::Answer(Json{{"near", args[0]}, {"avatar", {p.x, p.y, p.z}}});
    });
    console.Register("tap", "tap OBJECT [N]", [&engine](const std::vector<std::string>& args) {
        if (args.empty() || args.size() > 2) return ConsoleResult::Error("usage: tap OBJECT [N]");
        int index = 0;
        // Negative numbers must be refused here, since the cast to size_t below would turn -1 into
        // a huge index.
        if (args.size() == 2 && (!engine::ParseArg(args[1], index) || index < 0))
            return ConsoleResult::Error("N must be a button number from 0: " + args[1]);
        std::string problem;
        std::string id = TipButtonId(engine, args[0], static_cast<std::size_t>(index), problem);
        if (id.empty()) return ConsoleResult::Error(problem);
        // A tap is refused up front when the button cannot take input, so the command never
        // answers as if a faded tip had been pressed.
        auto* w = engine.FindWidget(id);
        if (!w || !w->CanReceiveInput())
            return ConsoleResult::Error("the tip of \"" + args[0] +
                                        "\" is faded: stand by it first (near " + args[0] + ")");
        // Read before the tap: a tip whose object goes away (a pickup) goes with it.
        const std::string text = w->Text();
        engine::drive::QueueTap(engine, id);
        Frames(engine, 1);
        // The panel builds its content one frame after opening.
        for (int i = 0;
             i < 3 && Behavior::ins && Behavior::ins->IsOpen() && !Behavior::ins->Ready(); ++i)
            Frames(engine, 1);
        return ConsoleResult::Answer(Json{{"tap", id}, {"text", text}});
    });
    console.Register("behaviour", "behaviour", [](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("behaviour takes no arguments");
        return ConsoleResult::Answer(DescribeBehaviourPanel());
    });
    console.Register("step", "step N", [&engine](const std::vector<std::string>& args) {
        if (args.size() != 1) return ConsoleResult::Error("usage: step N");
        Behavior* b = Behavior::ins;
        if (!b || !b->IsOpen() || !b->Ready())
            return ConsoleResult::Error("the behaviour panel is not open");
        int n = 0;
        // Steps count from 0: a record with 5 steps accepts 0 to 4.
        const int steps = b->data->StepCount();
        if (!engine::ParseArg(args[0], n) || n < 0 || n >= steps)
            return ConsoleResult::Error("N must be a step from 0 to " + std::to_string(steps - 1));
        // With a single step only 0 gets this far, and there is nothing to slide.
        if (steps > 1) {
            engine::drive::Slide(engine, b->scrollbar->Id(), static_cast<float>(n));
        }
        return ConsoleResult::Answer(DescribeBehaviourPanel());
    });
    console.Register("confirm", "confirm", [&engine](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("confirm takes no arguments");
        Behavior* b = Behavior::ins;
        if (!b || !b->IsOpen() || !b->Ready())
            return ConsoleResult::Error("the behaviour panel is not open");
        // Copied before the tap, so the answer names the record that was confirmed whatever the
        // tap does to the panel.
        const std::string id = b->data->ID;
        // Compared with the count after the tap: going from 3 to 4 shows that the tap raised a
        // message, while an unchanged count keeps an old warning out of the answer.
        const std::size_t before = WarningController::Recent().size();
        engine::drive::QueueTap(engine, b->confirmBtn->Id());
        Frames(engine, 1);
        // The panel having closed after one frame is what counts as confirmed; if it is still
        // open, the tap was not accepted.
        const bool confirmed = !b->IsOpen();
        Json j{{"confirm", id},
               {"confirmed", confirmed},
               {"clock", GameTime::CalculateTimeReturnHourMinute(GameTime::AllMinute)}};
        if (!confirmed && WarningController::Recent().size() > before) j["warning"] = LastWarning();
        return ConsoleResult::Answer(j);
    });
}

}  // namespace lifesim
