// Console commands of the stream: they tap the start page, the stream page and the behaviour
// panel the way a player's hand does.
#include "live/LiveConsole.h"

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourCatalog.h"
#include "behaviours/BehaviourConsole.h"
#include "behaviours/Computer.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "games/BuildInGameController.h"
#include "games/GamePanels.h"
#include "live/Live.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;
using engine::drive::Frames;

// The page is built once and kept between streams, so its existence proves nothing. The result is
// null both before the page is built and while it stands idle, and callers need this one test
// before they touch its buttons.
LivingPage* Running() {
    return LivingPage::ins && LivingPage::ins->Living() ? LivingPage::ins : nullptr;
}

ConsoleResult NotLive() {
    return ConsoleResult::Error("no stream is running (live.start first)");
}

// Taps the behaviour panel through: the step on the bar, then the confirm button.
ConsoleResult RunBehaviour(engine::Engine& e, engine::Button* opener, int step) {
    // Drives one behaviour from its opening button to its confirm button, working through taps so
    // that the panel's own checks apply. Every path out after the panel has opened leaves it
    // closed, so the next command starts from a clear screen.
    engine::drive::Tap(e, opener->Id());
    // The panel may need a few frames to become ready. The wait ends early once it is ready or no
    // longer open, and gives up after three frames so that a panel that never gets ready can't
    // hang the console.
    for (int i = 0; i < 3 && Behavior::ins && Behavior::ins->IsOpen() && !Behavior::ins->Ready();
         ++i)
        Frames(e, 1);
    Behavior* b = Behavior::ins;
    if (!b || !b->IsOpen() || !b->Ready())
        return ConsoleResult::Error("the behaviour panel did not open");
    // Steps count from 0, so a behaviour with 5 steps takes 0 to 4. The range is known only from
    // the opened panel's data, which is why a wrong step is found this late and the panel has to
    // be closed again.
    const int steps = b->data->StepCount();
    if (step < 0 || step >= steps) {
        b->Close();
        return ConsoleResult::Error("STEP must be from 0 to " + std::to_string(steps - 1));
    }
    // A behaviour with a single step has nothing to choose, so the bar is left alone.
    if (steps > 1) engine::drive::Slide(e, b->scrollbar->Id(), static_cast<float>(step));
    // Counted before the confirm tap, so that only a warning added by that tap is quoted as the
    // reason and an older one is not.
    const std::size_t before = WarningController::Recent().size();
    engine::drive::Tap(e, b->confirmBtn->Id());
    // A confirm that was accepted closes the panel, so a panel still open means refusal. The
    // warning is copied before closing, and stays empty when the tap added none.
    if (b->IsOpen()) {
        auto recent = WarningController::Recent();
        const std::string w = recent.size() > before ? recent.back().text : "";
        b->Close();
        Frames(e, 1);
        return ConsoleResult::Error("refused: " + w);
    }
    // The stream's numbers as they stand once the frame after the action ran.
    Frames(e, 1);
    return ConsoleResult::Answer(DescribeLive());
}

// A computer of the scene that runs the streaming software, or null.
ComputerBehavior* StreamingComputer(engine::Engine& e) {
    // Without the catalogue or its streaming entry no computer can qualify, and the caller gets
    // the same null as for a scene without a suitable computer.
    const BehaviourCatalog* cat = BehaviourCatalog::ins;
    const ComputerSoftwareSo* sw = cat ? cat->FindSoftware("sw_live") : nullptr;
    if (!sw) return nullptr;
    std::vector<ComputerBehavior*> all;
    e.SceneRoot().GetComponentsInChildren(all);
    // The first match in the order of the scene's tree wins. Computers of type none are passed
    // over before the software is asked about them.
    for (ComputerBehavior* c : all)
        if (c->Type != ComputerType::none && ComputerSoftware::RunsOn(sw->computerType, c->Type))
            return c;
    return nullptr;
}

// Goes the whole way a player would: walk to the computer, open it by its tip button, tap the
// icon, tap the start button. Each stage is checked before the next, because each later tap needs
// a widget that the earlier one brought up. A failure midway leaves whatever was already opened on
// screen.
ConsoleResult Start(engine::Engine& e, const std::vector<std::string>& args) {
    if (!args.empty()) return ConsoleResult::Error("usage: live.start");
    if (!LiveController::ins) return ConsoleResult::Error("no game is running");
    if (Running()) return ConsoleResult::Error("a stream is already running");
    ComputerBehavior* pc = StreamingComputer(e);
    if (!pc)
        return ConsoleResult::Error(
            "no computer here runs 灯笼直播 (it needs a mid or high computer)");
    const std::string name = pc->gameObject().Name();
    // An empty text means the avatar got there. The tip button is looked up only afterwards, and
    // reports its own failure by an empty ID with the reason in the same string.
    std::string problem = PutAvatarNear(e, name);
    if (!problem.empty()) return ConsoleResult::Error(problem);
    std::string id = TipButtonId(e, name, 0, problem);
    if (id.empty()) return ConsoleResult::Error(problem);
    engine::drive::Tap(e, id);
    if (!Computer::ins || !Computer::ins->IsOpen())
        return ConsoleResult::Error("the computer did not open: " +
                                    (WarningController::Recent().empty()
                                         ? std::string()
                                         : WarningController::Recent().back().text));
    // The 灯笼直播 icon on the screen.
    std::vector<ComputerSoftware*> icons;
    Computer::ins->gameObject().GetComponentsInChildren(icons);
    engine::Button* icon = nullptr;
    // The icon is recognised by the software's ID, not by its caption or place on the screen. An
    // entry without data is skipped, and a matching entry without a button leaves the pointer
    // null, which is refused below.
    for (ComputerSoftware* s : icons)
        if (s->data && s->data->ID == "sw_live")
            icon = s->gameObject().GetComponent<engine::Button>();
    if (!icon || !icon->CanReceiveInput())
        return ConsoleResult::Error("the computer shows no 灯笼直播 icon");
    engine::drive::Tap(e, icon->Id());
    // The page was already built at boot, so this call fetches it. Whether the icon worked is told
    // by IsOpen, not by getting a page back.
    LiveStartPage& page = LiveStartPage::Create(e);
    if (!page.IsOpen()) return ConsoleResult::Error("灯笼直播 did not open");
    engine::drive::Tap(e, page.startBtn->Id());
    Frames(e, 1);
    if (!Running()) return ConsoleResult::Error("the stream did not start");
    return ConsoleResult::Answer(DescribeLive());
}

// Plays a bought game on the running stream. The arguments, the stream and the ownership are all
// checked before the first tap, so a command refused for one of these opens no panel.
ConsoleResult Play(engine::Engine& e, const std::vector<std::string>& args) {
    int hours = 0;
    if (args.size() != 2 || !engine::ParseArg(args[1], hours))
        return ConsoleResult::Error("usage: live.play ID HOURS");
    if (hours < 1 || hours > 5) return ConsoleResult::Error("HOURS must be from 1 to 5");
    LivingPage* p = Running();
    if (!p) return NotLive();
    BuildInGame* g =
        BuildInGameController::ins ? BuildInGameController::ins->Find(args[0]) : nullptr;
    if (!g) return ConsoleResult::Error("the library has no game \"" + args[0] + "\"");
    if (!g->ifBuy) return ConsoleResult::Error(g->GetData()->gName + " is not bought");
    engine::drive::Tap(e, p->gameBtn->Id());
    Frames(e, 1);
    // The row exists only if the game button really brought up the list, so a missing list, row or
    // button gives one and the same error.
    engine::GameObject* row = GameListPanel::ins ? GameListPanel::ins->Row(args[0]) : nullptr;
    auto* rb = row ? row->GetComponent<engine::Button>() : nullptr;
    if (!rb) return ConsoleResult::Error("the game list did not open on the stream");
    engine::drive::Tap(e, rb->Id());
    if (!GameInfoPanel::ins || !GameInfoPanel::ins->IsOpen())
        return ConsoleResult::Error("the game's card did not open");
    // Hours start at 1 and steps at 0, so 3 hours is step 2. The result is held back while the
    // card and the list are closed, so both go away after a refusal too.
    auto r = RunBehaviour(e, GameInfoPanel::ins->playBtn, hours - 1);
    if (GameInfoPanel::ins && GameInfoPanel::ins->IsOpen()) GameInfoPanel::ins->Close();
    if (GameListPanel::ins && GameListPanel::ins->IsOpen()) GameListPanel::ins->Close();
    Frames(e, 1);
    // Described again because a frame has run since RunBehaviour built its answer. An error is
    // passed on unchanged.
    if (r.error.empty()) r = ConsoleResult::Answer(DescribeLive());
    return r;
}

}  // namespace

// With no stream the answer is the single field live = false. A running stream's answer has no
// such field, so a reader tells the two apart by its presence.
Json DescribeLive() {
    LivingPage* p = Running();
    if (!p) return Json{{"live", false}};
    Json comments = Json::array();
    // N is the place in the list at this moment, and is the number live.reply expects. Older lines
    // leave the list as new ones arrive, so a number from an earlier answer may point to another
    // comment later.
    for (std::size_t i = 0; i < p->comments.size(); ++i) {
        const LivingComment* c = p->comments[i];
        Json j{{"N", static_cast<int>(i)}, {"text", c->text->Text()}, {"system", c->system}};
        // Only viewers' lines can be answered, so system lines carry no replied field. The outcome
        // is added only after a reply, which keeps "lost a viewer" distinct from "not answered
        // yet".
        if (!c->system) j["replied"] = c->replied;
        if (c->replied) j["won"] = c->won;
        comments.push_back(std::move(j));
    }
    return Json{{"viewers", p->livingVisitorsCount},
                {"minutes", p->livingTime},
                {"money", p->livingMoney},
                {"face", p->ifFace},
                {"trend", p->Trend()},
                {"comments", std::move(comments)}};
}

// The handlers keep a reference to the engine, so it must outlive the registered commands.
void RegisterLiveConsole(engine::ConsoleCommands& console, engine::Engine& engine) {
    console.Register("live.start", "live.start",
                     [&engine](const auto& args) { return Start(engine, args); });
    console.Register("live", "live", [](const auto& args) {
        if (!args.empty()) return ConsoleResult::Error("live takes no arguments");
        if (!Running()) return NotLive();
        return ConsoleResult::Answer(DescribeLive());
    });
    console.Register("live.talk", "live.talk STEP", [&engine](const auto& args) {
        int step = 0;
        if (args.size() != 1 || !engine::ParseArg(args[0], step))
            return ConsoleResult::Error("usage: live.talk STEP");
        LivingPage* p = Running();
        if (!p) return NotLive();
        return RunBehaviour(engine, p->talkBtn, step);
    });
    console.Register("live.low", "live.low", [&engine](const auto& args) {
        if (!args.empty()) return ConsoleResult::Error("live.low takes no arguments");
        LivingPage* p = Running();
        if (!p) return NotLive();
        // Step 0 is the lowest choice; RunBehaviour leaves the bar untouched if the behaviour has
        // just one step.
        return RunBehaviour(engine, p->lowBtn, 0);
    });
    console.Register("live.play", "live.play ID HOURS",
                     [&engine](const auto& args) { return Play(engine, args); });
    console.Register("live.reply", "live.reply N", [&engine](const auto& args) {
        int n = 0;
        if (args.size() != 1 || !engine::ParseArg(args[0], n))
            return ConsoleResult::Error("usage: live.reply N");
        LivingPage* p = Running();
        if (!p) return NotLive();
        // Compared as signed numbers, so a negative N is caught here before the cast to an
        // unsigned index.
        if (n < 0 || n >= static_cast<int>(p->comments.size()))
            return ConsoleResult::Error("N must be a comment number from 0 to " +
                                        std::to_string(static_cast<int>(p->comments.size()) - 1));
        LivingComment* c = p->comments[static_cast<std::size_t>(n)];
        if (c->system) return ConsoleResult::Error("comment " + args[0] + " is a system comment");
        if (c->replied) return ConsoleResult::Error("comment " + args[0] + " was answered already");
        engine::drive::Tap(engine, c->replyBtn->Id());
        // The stream is described after the tap, so the viewers and the line's replied mark
        // already include the reply. The outcome is repeated at the top level to spare the caller
        // a search through the comments.
        Json j = DescribeLive();
        j["won"] = c->won;
        return ConsoleResult::Answer(std::move(j));
    });
    console.Register("live.face", "live.face on|off", [&engine](const auto& args) {
        if (args.size() != 1 || (args[0] != "on" && args[0] != "off"))
            return ConsoleResult::Error("usage: live.face on|off");
        LivingPage* p = Running();
        if (!p) return NotLive();
        const bool on = args[0] == "on";
        // The lock forbids only hiding the face; "on" still goes through while locked.
        if (!on && p->faceLocked)
            return ConsoleResult::Error("the guild requires the face on stream");
        engine::drive::SetToggle(engine, p->faceToggle->Id(), on);
        return ConsoleResult::Answer(Json{{"face", p->ifFace}, {"faceRate", p->FaceRate()}});
    });
    console.Register("live.stop", "live.stop", [&engine](const auto& args) {
        if (!args.empty()) return ConsoleResult::Error("live.stop takes no arguments");
        LivingPage* p = Running();
        if (!p) return NotLive();
        engine::drive::Tap(engine, p->closeBtn->Id());
        // Read after the close tap, from the lifetime record and not from the page, so these are
        // totals over streams and not this stream's own figures.
        const Live* l = LiveController::ins ? &LiveController::ins->live : nullptr;
        if (!l) return ConsoleResult::Error("no game is running");
        return ConsoleResult::Answer(Json{{"AllMoney", l->AllMoney},
                                          {"AllTime", l->AllTime},
                                          {"MaxInComeInOneLive", l->MaxInComeInOneLive}});
    });
}

}  // namespace lifesim
