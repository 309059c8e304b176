// Console commands of the video workshop. Each goes through the workshop's panels as a tap would,
// so a computer that runs 片场工坊 must be open, as it must be for the player.
#include "videos/VideosConsole.h"

#include "behaviours/Behavior.h"
#include "behaviours/Computer.h"
#include "core/PropertyController.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "games/GameData.h"
#include "ui/WarningController.h"
#include "videos/PlayerVideoController.h"
#include "videos/VideoPanels.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;
using engine::drive::Frames;

// Drives the video workshop from the console by tapping its real buttons, and answers in JSON.
// OpenWorkshop and OpenProduction bring up the panels a command needs and return the problem as
// text, empty when all went well; the commands use the panel pointers only after that. To explain
// a refusal, a command notes how many warnings there are before its tap, and LastMessage gives the
// newest one only if that number has grown. A refusal by the game is a normal answer with a
// "refused" field, while an error means the command could not be carried out.
std::string LastMessage(std::size_t before) {
    auto recent = WarningController::Recent();
    return recent.size() > before && !recent.empty() ? recent.back().text : "";
}

// Taps 片场工坊 on the open computer unless its list is up already.
std::string OpenWorkshop(engine::Engine& e) {
    // Comes first because the helpers and commands that follow use PlayerVideoController::ins
    // without testing it.
    if (!PlayerVideoController::ins) return "no game is running";
    if (!Computer::ins || !Computer::ins->IsOpen())
        return "no computer is open: tap a computer or a café seat first";
    if (VideoProducePanel::ins && VideoProducePanel::ins->IsOpen()) return "";
    engine::GameObject* icon = Computer::ins->desktop->Find("sw_workshop");
    auto* b = icon ? icon->GetComponent<engine::Button>() : nullptr;
    // A computer without the icon and one whose icon takes no input get the same answer.
    if (!b || !b->CanReceiveInput())
        return "this computer shows no 片场工坊 (mid or high computers)";
    engine::drive::Tap(e, b->Id());
    // The tap reports nothing here, so success is read from the panel itself.
    if (!VideoProducePanel::ins || !VideoProducePanel::ins->IsOpen())
        return "the workshop did not open";
    return "";
}

// The video in production: the one the recording panel shows, else the newest unpublished one,
// opened through its row's 继续制作.
std::string OpenProduction(engine::Engine& e) {
    if (auto problem = OpenWorkshop(e); !problem.empty()) return problem;
    VideoRecordPanel* p = VideoRecordPanel::ins;
    // A recording panel already open on a video wins over the newest one, so a run of commands
    // stays with the same video.
    if (p && p->IsOpen() && p->Video()) return "";
    std::string key;
    // There is no break, so the last unpublished video wins: with a published, b and c unpublished
    // and d published, the key is c. This is the newest because new videos are added at the end.
    for (const auto& [k, v] : PlayerVideoController::ins->videos)
        if (!v->ifPubilshed) key = k;
    if (key.empty()) return "no video is in production: video.new GAME \"TITLE\" first";
    PlayerVideoInfo* row = VideoProducePanel::ins->Row(key);
    if (!row) return "the list shows no row for the video";
    engine::drive::Tap(e, row->continueBtn->Id());
    if (!VideoRecordPanel::ins || !VideoRecordPanel::ins->IsOpen())
        return "the recording panel did not open";
    return "";
}

// Describes the video on the recording panel, or gives a null video when the panel is closed or
// its key finds nothing. That makes it usable after a tap that may have closed the panel.
Json ProductionJson() {
    VideoRecordPanel* p = VideoRecordPanel::ins;
    PlayerVideoKvs* v = p && p->IsOpen() ? p->Video() : nullptr;
    if (!v) return Json{{"video", nullptr}};
    Json frags = Json::array();
    // This is the N that video.drop takes as an index into DeleteButtons(), so Fragments() and the
    // panel's rows must keep the same order.
    int n = 0;
    for (const auto& [k, f] : PlayerVideoController::ins->Fragments(*v))
        frags.push_back({{"N", n++},
                         {"key", k},
                         {"name", f.fragmentName},
                         {"quality", kVideoQualityNames[static_cast<int>(f.Quality)]},
                         {"score", f.score},
                         {"minutes", f.length}});
    const int length = PlayerVideoController::ins->VideoLength(*v);
    return Json{{"video",
                 {{"key", p->videoKey},
                  {"name", v->name},
                  {"game", v->whichGameKey},
                  {"fragments", std::move(frags)},
                  {"minutes", length},
                  {"score", PlayerVideoController::ShownScore(*v)},
                  {"face", v->ifFace},
                  {"postProduction", v->ifInPostProduction},
                  {"edited", v->ppProgress},
                  {"progress", p->progressText->Text()},
                  {"ability", p->CurrentAbility()},
                  {"finished", PlayerVideoController::ins->Finished(*v)}}}};
}

// Opens the behaviour panel by tapping `button`, moves the bar to `step`, confirms.
std::string RunAction(engine::Engine& e, engine::Button& button, int step, Json& out) {
    engine::drive::Tap(e, button.Id());
    Behavior* b = Behavior::ins;
    // The panel may open a little before it is ready. Up to three frames are run for it, fewer if
    // it becomes ready or closes sooner.
    for (int i = 0; i < 3 && b && b->IsOpen() && !b->Ready(); ++i) Frames(e, 1);
    if (!b || !b->IsOpen() || !b->Ready()) return "the action panel did not open";
    // Without data the action counts as having one step, so only step 0 passes. With 4 steps, 0 to
    // 3 pass, and 4 closes the panel and gives "STEP must be from 0 to 3".
    const int steps = b->data ? b->data->StepCount() : 1;
    if (step < 0 || step >= steps) {
        b->Close();
        return "STEP must be from 0 to " + std::to_string(steps - 1);
    }
    // With a single position there is nothing to slide, and the step can only be 0 when the action
    // has one step.
    if (b->BarSteps() > 1 && steps > 1)
        engine::drive::Slide(e, b->scrollbar->Id(), static_cast<float>(step));
    // Counted just before the confirming tap, so that a warning raised while opening the panel or
    // sliding the bar is not given as the reason.
    const std::size_t before = WarningController::Recent().size();
    engine::drive::QueueTap(e, b->confirmBtn->Id());
    Frames(e, 1);
    // A panel still open after the frame means the action was refused. The reason goes into out
    // and the return stays empty, so the caller still answers with the state of the video.
    if (b->IsOpen()) {
        out["refused"] = LastMessage(before);
        b->Close();
        Frames(e, 1);
    }
    return "";
}

// Opens the creation panel, picks the game, submits the title and taps create, then judges the
// result by the stored videos. The panel is closed again when the game is not listed or the
// creation is refused.
ConsoleResult New(engine::Engine& e, const std::vector<std::string>& args) {
    if (args.size() != 2) return ConsoleResult::Error("usage: video.new GAME \"TITLE\"");
    if (auto problem = OpenWorkshop(e); !problem.empty()) return ConsoleResult::Error(problem);
    engine::drive::Tap(e, VideoProducePanel::ins->newBtn->Id());
    CreateVideoPanel* c = CreateVideoPanel::ins;
    if (!c || !c->IsOpen()) return ConsoleResult::Error("the creation panel did not open");
    const auto games = c->Games();
    std::string id;
    for (const auto& g : games) {
        const BuildInGameData* d = GameLibraryData::ins ? GameLibraryData::ins->Find(g) : nullptr;
        // The game can be given by ID or by its name in the library; without library data only the
        // ID matches. The loop runs on, so the last match wins.
        if (g == args[0] || (d && d->gName == args[0])) id = g;
    }
    if (id.empty()) {
        c->Close();
        std::string listed;
        for (const auto& g : games) listed += (listed.empty() ? "" : ", ") + g;
        return ConsoleResult::Error("this computer lists no game \"" + args[0] +
                                    "\" (listed: " + listed + ")");
    }
    // The rows of the game list are found by object name, which is the game ID.
    if (engine::GameObject* row = c->gameList->Find(id))
        if (auto* t = row->GetComponent<engine::Toggle>())
            engine::drive::SetToggle(e, t->Id(), true);
    c->nameField->Submit(args[1]);
    const std::size_t before = WarningController::Recent().size();
    const std::size_t count = PlayerVideoController::ins->videos.size();
    engine::drive::Tap(e, c->createBtn->Id());
    // A refused creation stores nothing: 3 videos before and 3 after means refused, 4 means
    // created.
    if (PlayerVideoController::ins->videos.size() == count) {
        Json j{{"refused", LastMessage(before)}};
        c->Close();
        return ConsoleResult::Answer(j);
    }
    const std::string key = PlayerVideoController::ins->videos.back().first;
    // ProductionJson reads the recording panel, so the new video's row is tapped to open it first.
    if (PlayerVideoInfo* row = VideoProducePanel::ins->Row(key))
        engine::drive::Tap(e, row->continueBtn->Id());
    return ConsoleResult::Answer(ProductionJson());
}

// Even this command, which changes no video, opens the workshop and the recording panel if need
// be, because the answer is taken from the panel.
ConsoleResult Show(engine::Engine& e, const std::vector<std::string>& args) {
    if (!args.empty()) return ConsoleResult::Error("usage: video");
    if (auto problem = OpenProduction(e); !problem.empty()) return ConsoleResult::Error(problem);
    return ConsoleResult::Answer(ProductionJson());
}

ConsoleResult Record(engine::Engine& e, const std::vector<std::string>& args) {
    // Used when STEP is left out, so video.record alone means video.record 0.
    int step = 0;
    if (args.size() > 1 || (args.size() == 1 && !engine::ParseArg(args[0], step)))
        return ConsoleResult::Error("usage: video.record STEP");
    if (auto problem = OpenProduction(e); !problem.empty()) return ConsoleResult::Error(problem);
    // The pointer is read again after the action has run, so recording must leave the video's
    // record in place.
    PlayerVideoKvs* v = VideoRecordPanel::ins->Video();
    const std::size_t before = v->relateVideoFragmentKeys.size();
    Json extra = Json::object();
    if (auto problem = RunAction(e, *VideoRecordPanel::ins->recordBtn, step, extra);
        !problem.empty())
        return ConsoleResult::Error(problem);
    Json j = ProductionJson();
    // Judged by the number of fragments: 2 before and 3 after gives true, whether or not a refusal
    // was reported.
    j["recorded"] = v->relateVideoFragmentKeys.size() > before;
    if (extra.contains("refused")) j["refused"] = extra["refused"];
    return ConsoleResult::Answer(j);
}

ConsoleResult Drop(engine::Engine& e, const std::vector<std::string>& args) {
    int n = 0;
    if (args.size() != 1 || !engine::ParseArg(args[0], n))
        return ConsoleResult::Error("usage: video.drop N");
    if (auto problem = OpenProduction(e); !problem.empty()) return ConsoleResult::Error(problem);
    const auto buttons = VideoRecordPanel::ins->DeleteButtons();
    // With 3 fragments N may be 0, 1 or 2. The answer after the drop numbers the rest from 0
    // again, so a caller dropping several must take N from the latest answer.
    if (n < 0 || n >= static_cast<int>(buttons.size()))
        return ConsoleResult::Error("the video has " + std::to_string(buttons.size()) +
                                    " fragments; N counts from 0");
    engine::drive::Tap(e, buttons[n]->Id());
    return ConsoleResult::Answer(ProductionJson());
}

// Runs one edit action, first taking the video into post-production if it is not there yet. Unlike
// video.record, it insists on a STEP.
ConsoleResult Edit(engine::Engine& e, const std::vector<std::string>& args) {
    int step = 0;
    if (args.size() != 1 || !engine::ParseArg(args[0], step))
        return ConsoleResult::Error("usage: video.edit STEP");
    if (auto problem = OpenProduction(e); !problem.empty()) return ConsoleResult::Error(problem);
    VideoRecordPanel& p = *VideoRecordPanel::ins;
    PlayerVideoKvs* v = p.Video();
    if (!v->ifInPostProduction) {
        const std::size_t before = WarningController::Recent().size();
        engine::drive::Tap(e, p.enterBtn->Id());
        // The flag is read again to see whether the tap was accepted. If not, no edit is tried and
        // the warning is passed on.
        if (!v->ifInPostProduction) {
            Json j = ProductionJson();
            j["refused"] = LastMessage(before);
            return ConsoleResult::Answer(j);
        }
    }
    // Taken after entering post-production, so the gain is that of this action: progress going
    // from 30 to 45 gives 15.
    const int edited = v->ppProgress;
    Json extra = Json::object();
    if (auto problem = RunAction(e, *p.editBtn, step, extra); !problem.empty())
        return ConsoleResult::Error(problem);
    Json j = ProductionJson();
    j["gained"] = v->ppProgress - edited;
    if (extra.contains("refused")) j["refused"] = extra["refused"];
    return ConsoleResult::Answer(j);
}

ConsoleResult Publish(engine::Engine& e, const std::vector<std::string>& args) {
    if (!args.empty()) return ConsoleResult::Error("usage: video.publish");
    if (auto problem = OpenProduction(e); !problem.empty()) return ConsoleResult::Error(problem);
    VideoRecordPanel& p = *VideoRecordPanel::ins;
    // Copied before the tap, because the video is looked up by key afterwards, whatever the panel
    // holds by then.
    const std::string key = p.videoKey;
    if (!p.publishBtn->CanReceiveInput()) {
        Json j = ProductionJson();
        j["refused"] = "the edit is not finished: " + p.progressText->Text();
        return ConsoleResult::Answer(j);
    }
    const std::size_t before = WarningController::Recent().size();
    engine::drive::Tap(e, p.publishBtn->Id());
    // Looked up afresh, since publishing may have changed the record. If nothing is found, the
    // answer says not published, with score 0.
    const PlayerVideoKvs* v = PlayerVideoController::ins->Find(key);
    return ConsoleResult::Answer(Json{{"published", v && v->ifPubilshed},
                                      {"key", key},
                                      {"score", v ? v->score : 0},
                                      {"message", LastMessage(before)}});
}

Json VideosJson() {
    Json list = Json::array();
    for (const auto& [k, v] : PlayerVideoController::ins->videos)
        list.push_back({{"key", k},
                        {"name", v->name},
                        {"game", v->whichGameKey},
                        {"published", v->ifPubilshed},
                        {"score", v->score},
                        {"views", v->playAmount},
                        {"income", v->totalReward},
                        {"withdrawable", v->notCashOutReward},
                        {"popularity", v->popularityGained},
                        {"fresh", v->fresh},
                        {"promotions", v->PopularizeCount}});
    return Json{{"videos", std::move(list)},
                {"withdrawable", PlayerVideoController::ins->WithdrawableMoney()},
                {"income", PlayerVideoController::ins->AllMoney()}};
}

// Needs only a running game: it reads the stored videos directly and taps nothing, so it works
// with no computer open.
ConsoleResult List(const std::vector<std::string>& args) {
    if (!args.empty()) return ConsoleResult::Error("usage: videos");
    if (!PlayerVideoController::ins) return ConsoleResult::Error("no game is running");
    return ConsoleResult::Answer(VideosJson());
}

ConsoleResult Withdraw(engine::Engine& e, const std::vector<std::string>& args) {
    if (args.size() != 1) return ConsoleResult::Error("usage: video.withdraw KEY|all");
    if (auto problem = OpenWorkshop(e); !problem.empty()) return ConsoleResult::Error(problem);
    // What was paid is the difference in money around the tap: 200 before and 350 after gives 150.
    // A tap on the button for all videos that pays nothing gives 0.
    const int money = PropertyController::FinalValue(&PropertyController::Money);
    if (args[0] == "all") {
        engine::drive::Tap(e, VideoProducePanel::ins->withdrawBtn->Id());
    } else {
        PlayerVideoInfo* row = VideoProducePanel::ins->Row(args[0]);
        if (!row) return ConsoleResult::Error("no video has the key \"" + args[0] + "\"");
        if (!row->withdrawBtn->CanReceiveInput())
            return ConsoleResult::Answer(Json{{"paid", 0}, {"money", money}});
        engine::drive::Tap(e, row->withdrawBtn->Id());
    }
    const int now = PropertyController::FinalValue(&PropertyController::Money);
    return ConsoleResult::Answer(Json{{"paid", now - money}, {"money", now}});
}

}  // namespace

// The handlers keep a reference to the engine, so it must outlive their registration.
void RegisterVideosConsole(engine::ConsoleCommands& console, engine::Engine& engine) {
    console.Register("video.new", "video.new GAME \"TITLE\"",
                     [&engine](const auto& args) { return New(engine, args); });
    console.Register("video", "video", [&engine](const auto& args) { return Show(engine, args); });
    console.Register("video.record", "video.record STEP",
                     [&engine](const auto& args) { return Record(engine, args); });
    console.Register("video.drop", "video.drop N",
                     [&engine](const auto& args) { return Drop(engine, args); });
    console.Register("video.edit", "video.edit STEP",
                     [&engine](const auto& args) { return Edit(engine, args); });
    console.Register("video.publish", "video.publish",
                     [&engine](const auto& args) { return Publish(engine, args); });
    console.Register("videos", "videos", [](const auto& args) { return List(args); });
    console.Register("video.withdraw", "video.withdraw KEY|all",
                     [&engine](const auto& args) { return Withdraw(engine, args); });
}

}  // namespace lifesim
