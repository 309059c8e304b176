// Dialogue flowcharts: running say/menu/call/goto/if, refusals, game-side overrides and the
// checks made when a flowchart is loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Dialogue.h"
#include "engine/Log.h"

namespace engine {
namespace {

// A shop keeper: greets, gives a sample, greets rich customers differently, offers a menu.
const char* const kShop = R"({"blocks": {
  "Main": [
    {"say": "欢迎光临", "who": "店员"},
    {"call": "give", "args": ["apple", 2]},
    {"if": "rich", "goto": "Rich"},
    {"menu": [{"item": 1, "text": "买东西", "goto": "Buy"},
              {"item": 2, "text": "随便看看"},
              {"item": 3, "text": "办会员", "goto": "Buy", "enabled": false}]},
    {"say": "慢走", "who": "店员"}
  ],
  "Rich": [{"say": "贵宾您好", "who": "店员"}, {"goto": "Buy"}],
  "Buy": [{"say": "要什么？", "who": "店员"}, {"end": true}, {"say": "never shown"}]
}})";

// Gives each test a set of registered operations, a record of what the panels would show, and a
// capture of logged errors. The operations are passed to runners by pointer; runners are locals of
// the test body, so they are gone before this fixture is.
class DialogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only errors are kept; lines of other levels are dropped. The earlier sink is saved so
        // that TearDown can put it back, since this one captures this and must not outlive the
        // fixture.
        oldSink_ = Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors_.emplace_back(line);
        });
        ops.Add("give", [this](const Json& args) { given.push_back(args.dump()); });
        // Reads the member each time the condition is asked, so a test can change rich between
        // runs without registering again.
        ops.AddCondition("rich", [this](const Json&) { return rich; });
    }
    // An error that the test did not collect with TakeErrors fails it here, so each test vouches
    // for its log as well as its results. front() is reached only when the check fails, that is,
    // when the list is not empty.
    void TearDown() override {
        Log::SetSink(std::move(oldSink_));
        EXPECT_TRUE(errors_.empty()) << "unexpected error: " << errors_.front();
    }

    // The fixture owns the flowchart, and the reference stays valid until the next Load replaces
    // it, so a runner must not be used past that point. Passing ops makes the reader check
    // operation and condition names too.
    const Flowchart& Load(const char* text) {
        DataErrors errors;
        chart_ = ReadFlowchart(Json::parse(text), "shop", "shop.json", errors, &ops);
        EXPECT_TRUE(errors.Empty()) << errors.Lines().front();
        return *chart_;
    }
    // Writes what the panels are told as one line per event.
    void Watch(DialogueRunner& run) {
        // Subscriptions are kept in the fixture and so can outlive the runner they came from, as
        // in the test that makes one runner per case.
        subs_.push_back(run.OnSay().Add([this](const std::string& who, const std::string& text) {
            shown.push_back(who + ": " + text);
        }));
        subs_.push_back(run.OnMenu().Add([this](const std::vector<DialogueOption>& options) {
            // A disabled option gets an x after its number, so item 3 reads "3x=办会员" while closed
            // and "3=办会员" once enabled.
            std::string line = "menu";
            for (auto& o : options)
                line += " " + std::to_string(o.item) + (o.enabled ? "" : "x") + "=" + o.text;
            shown.push_back(line);
        }));
        subs_.push_back(run.OnEnd().Add([this] { shown.push_back("end"); }));
    }
    // Hands over the errors and leaves the list empty, which tells TearDown that they were
    // expected.
    std::vector<std::string> TakeErrors() { return std::exchange(errors_, {}); }

    DialogueOperations ops;
    bool rich = false;
    std::vector<std::string> given;
    std::vector<std::string> shown;

private:
    std::unique_ptr<Flowchart> chart_;
    std::vector<Subscription> subs_;
    Log::Sink oldSink_;
    std::vector<std::string> errors_;
};

// Plays the shop dialogue to its end along three paths. An option without a goto goes on with the
// step after the menu, so choice 2 leads to the farewell, while choice 1 jumps to Buy. There the
// end step stops the dialogue before the last line of the block.
TEST_F(DialogueTest, RunsSaysCallsConditionsMenusAndJumps) {
    struct Case {
        const char* name;
        bool rich;
        int choice;  // 0: no menu expected
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"browse and leave",
         false,
         2,
         {"店员: 欢迎光临", "menu 1=买东西 2=随便看看 3x=办会员", "店员: 慢走", "end"}},
        {"buy",
         false,
         1,
         {"店员: 欢迎光临", "menu 1=买东西 2=随便看看 3x=办会员", "店员: 要什么？", "end"}},
        {"rich customers skip the menu",
         true,
         0,
         {"店员: 欢迎光临", "店员: 贵宾您好", "店员: 要什么？", "end"}},
    };
    const Flowchart& chart = Load(kShop);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        given.clear();
        rich = c.rich;
        DialogueRunner run(chart, &ops);
        Watch(run);
        ASSERT_TRUE(run.Start());
        // Start runs up to the first line and stops there; the call step behind it waits for
        // Continue.
        EXPECT_TRUE(run.WaitingForContinue());
        EXPECT_TRUE(given.empty());  // nothing runs past a line until it is read
        // Drives the dialogue as a player would. At each pause it waits either for a choice or for
        // Continue, and the assertions end the test if neither is accepted, so the loop cannot
        // hang.
        while (run.Running()) {
            if (run.MenuOpen()) {
                // For the rich customer a menu must not open at all: the condition jumps away
                // before the menu step.
                ASSERT_NE(c.choice, 0);
                ASSERT_TRUE(run.Choose(c.choice));
            } else {
                ASSERT_TRUE(run.Continue());
            }
        }
        EXPECT_EQ(shown, c.shown);
        // The operation ran exactly once and got its argument list unchanged, compared here as
        // compact JSON text.
        EXPECT_EQ(given, (std::vector<std::string>{R"(["apple",2])"}));
    }
}

TEST_F(DialogueTest, BadCallsAreRefusedAndChangeNothing) {
    const Flowchart& chart = Load(kShop);
    DialogueRunner run(chart, &ops);
    Watch(run);
    struct Case {
        const char* name;
        std::function<bool()> call;
        const char* error;
    };
    // Takes a snapshot around each call. A refusal must return false, log exactly one error, raise
    // no event and leave the dialogue waiting for the same thing as before.
    auto refuse = [&](std::vector<Case> cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto before = shown;
            bool wasSay = run.WaitingForContinue(), wasMenu = run.MenuOpen();
            EXPECT_FALSE(c.call());
            EXPECT_EQ(TakeErrors(), (std::vector<std::string>{c.error}));
            EXPECT_EQ(shown, before);
            EXPECT_EQ(run.WaitingForContinue(), wasSay);
            EXPECT_EQ(run.MenuOpen(), wasMenu);
        }
    };
    refuse({
        {"choose before the start", [&] { return run.Choose(1); },
         "dialogue \"shop\": Choose(1) with no menu open"},
        {"continue before the start", [&] { return run.Continue(); },
         "dialogue \"shop\": Continue() with no line waiting"},
        {"unknown block", [&] { return run.Start("Nowhere"); },
         "dialogue \"shop\": Start: block \"Nowhere\" is not defined"},
    });
    // The runner was refused three times, one of them a Start with an unknown block, and can still
    // be started normally.
    ASSERT_TRUE(run.Start());
    refuse({
        {"choose while a line waits", [&] { return run.Choose(1); },
         "dialogue \"shop\": Choose(1) with no menu open"},
        {"start while running", [&] { return run.Start(); },
         "dialogue \"shop\": Start(\"Main\") while the dialogue is running"},
    });
    ASSERT_TRUE(run.Continue());
    ASSERT_TRUE(run.MenuOpen());
    refuse({
        {"item not offered", [&] { return run.Choose(9); },
         "dialogue \"shop\": Choose(9): item 9 is not offered"},
        {"disabled item", [&] { return run.Choose(3); },
         "dialogue \"shop\": Choose(3): item 3 is disabled"},
        {"continue while the menu is open", [&] { return run.Continue(); },
         "dialogue \"shop\": Continue() with no line waiting"},
    });
    // The menu has survived the refused choices and still takes a valid one.
    EXPECT_TRUE(run.Choose(2));
}

// Game code can change options and lines from outside the flowchart. The changes are set before
// Start, apply while that dialogue runs, and do not alter the flowchart's own data, which the
// second run shows.
TEST_F(DialogueTest, GameCodeAdjustsOptionsAndLinesUntilTheEnd) {
    const Flowchart& chart = Load(kShop);
    DialogueRunner run(chart, &ops);
    Watch(run);
    run.SetOptionEnabled(3, true);
    run.SetOptionText(2, "看看新品");
    // Replaces the text of the next line only and keeps its speaker: the greeting changes, but the
    // later line from Buy appears as written.
    run.SetSayOverride("欢迎光临，小明");
    run.Start();
    run.Continue();
    ASSERT_TRUE(run.MenuOpen());
    // A change while the menu is open shows at once; a change to nothing is not raised again.
    run.SetOptionEnabled(1, false);
    // Repeats the same change, so the expected list has just one more menu line, the one with 1x.
    run.SetOptionEnabled(1, false);
    EXPECT_FALSE(run.Choose(1));
    // The refused choice logs an error; taking it here keeps TearDown from failing the test.
    EXPECT_EQ(TakeErrors().size(), 1u);
    EXPECT_TRUE(run.Choose(3));  // enabled by the game
    run.Continue();
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "店员: 欢迎光临，小明", "menu 1=买东西 2=看看新品 3=办会员",
                         "menu 1x=买东西 2=看看新品 3=办会员", "店员: 要什么？", "end"}));
    // Overrides ended with the dialogue.
    shown.clear();
    run.Start();
    run.Continue();
    EXPECT_EQ(shown,
              (std::vector<std::string>{"店员: 欢迎光临", "menu 1=买东西 2=随便看看 3x=办会员"}));
}

// The whole conversation happens inside the one Start call, since each event is answered by a
// listener that moves the dialogue on. The runner must therefore cope with being called again
// while it raises an event, and even with being destroyed during one.
TEST_F(DialogueTest, ListenersMayAnswerFromInsideEventsAndDestroyTheRunner) {
    const Flowchart& chart = Load(kShop);
    auto run = std::make_unique<DialogueRunner>(chart, &ops);
    // Subscribed before the listeners that answer, so each line is recorded before the dialogue
    // moves past it.
    Watch(*run);
    int ends = 0;
    auto s1 = run->OnSay().Add([&](const std::string&, const std::string&) { run->Continue(); });
    auto s2 = run->OnMenu().Add([&](const std::vector<DialogueOption>&) { run->Choose(2); });
    // Talking again from OnEnd, then dropping the runner in the second OnEnd.
    auto s3 = run->OnEnd().Add([&] {
        // The first end starts the dialogue again at Buy, so a runner has to count as stopped by
        // the time OnEnd is raised; otherwise Start would be refused as already running. The
        // second end destroys the runner.
        if (++ends == 1) {
            run->Start("Buy");
        } else {
            run.reset();
        }
    });
    ASSERT_TRUE(run->Start());
    // Start still returned true although the runner no longer exists, so nothing after the last
    // event may touch its members.
    EXPECT_EQ(run, nullptr);
    EXPECT_EQ(shown,
              (std::vector<std::string>{"店员: 欢迎光临", "menu 1=买东西 2=随便看看 3x=办会员",
                                        "店员: 慢走", "end", "店员: 要什么？", "end"}));
}

// A runner without operations keeps going: the unknown call is skipped, and the unknown condition
// counts as false, so the jump back to Main is not taken and the line after it is shown.
TEST_F(DialogueTest, MissingOperationsAndEndlessLoopsAreSurvived) {
    DataErrors errors;
    auto chart = ReadFlowchart(Json::parse(R"({"blocks": {
        "Main": [{"call": "fly"}, {"if": "lucky", "goto": "Main"}, {"say": "还在"}, {"goto": "Loop"}],
        "Loop": [{"goto": "Loop"}]}})"),
                               "odd", "odd.json", errors);  // no registry: names unchecked
    ASSERT_TRUE(chart) << errors.Lines().front();
    DialogueRunner run(*chart);
    Watch(run);
    run.Start();
    EXPECT_EQ(TakeErrors(),
              (std::vector<std::string>{
                  "dialogue \"odd\": operation \"fly\" is not registered; skipped",
                  "dialogue \"odd\": condition \"lucky\" is not registered; taken as false"}));
    // Continue enters Loop, whose only step jumps to itself. With no line or menu to pause at,
    // this would never return, so the runner logs an error and ends the dialogue, raising OnEnd as
    // usual.
    run.Continue();
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(TakeErrors(),
              (std::vector<std::string>{"dialogue \"odd\": block \"Loop\" loops without showing "
                                        "anything; ended"}));
    EXPECT_EQ(shown, (std::vector<std::string>{": 还在", "end"}));
}

// Each bad flowchart must give no chart at all and exactly the listed errors in order, so a
// follow-up error caused by the first one would fail the case as well.
TEST_F(DialogueTest, LoadReportsEveryProblemWithItsPlace) {
    struct Case {
        const char* name;
        const char* json;
        std::vector<std::string> errors;
    };
    // Places count from zero: blocks.Main[1].menu[1].goto is the second option of the menu in the
    // second step. Reading goes on after a bad step, so the case with wrong types reports all five
    // of its steps in one pass.
    const Case cases[] = {
        {"unknown goto",
         R"({"blocks": {"Main": [{"goto": "Nowhere"}]}})",
         {"t.json: blocks.Main[0].goto: block \"Nowhere\" is not defined"}},
        {"unknown option goto and if goto",
         R"({"blocks": {"Main": [{"if": "rich", "goto": "Gone"},
             {"menu": [{"item": 1, "text": "a"}, {"item": 2, "text": "b", "goto": "Away"}]}]}})",
         {"t.json: blocks.Main[0].goto: block \"Gone\" is not defined",
          "t.json: blocks.Main[1].menu[1].goto: block \"Away\" is not defined"}},
        {"duplicate items",
         R"({"blocks": {"Main": [{"menu": [{"item": 1, "text": "a"}, {"item": 1, "text": "b"}]}]}})",
         {"t.json: blocks.Main[0].menu[1].item: item 1 is already used in this menu"}},
        {"empty block and empty menu",
         R"({"blocks": {"Main": [{"menu": []}], "Side": []}})",
         {"t.json: blocks.Main[0].menu: needs a list of at least one option",
          "t.json: blocks.Side: block is empty"}},
        {"unregistered operation and condition",
         R"({"blocks": {"Main": [{"call": "fly"}, {"if": "lucky", "goto": "Main"}]}})",
         {"t.json: blocks.Main[0].call: operation \"fly\" is not registered",
          "t.json: blocks.Main[1].if: condition \"lucky\" is not registered"}},
        {"typo in a step",
         R"({"blocks": {"Main": [{"sya": "hi"}]}})",
         {"t.json: blocks.Main[0]: a step needs one of say, menu, call, goto, end or if",
          "t.json: blocks.Main[0].sya: unknown key"}},
        {"typo in an option",
         R"({"blocks": {"Main": [{"menu": [{"item": 1, "txt": "a"}]}]}})",
         {"t.json: blocks.Main[0].menu[0].text: is missing",
          "t.json: blocks.Main[0].menu[0].txt: unknown key"}},
        {"unknown key beside a say",
         R"({"blocks": {"Main": [{"say": "hi", "whom": "me"}]}})",
         {"t.json: blocks.Main[0].whom: unknown key"}},
        {"two kinds in one step",
         R"({"blocks": {"Main": [{"say": "hi", "end": true}]}})",
         {"t.json: blocks.Main[0]: a step is only one of say, menu, call, goto, end or if"}},
        {"wrong types",
         R"({"blocks": {"Main": [{"say": 3}, {"end": false}, {"call": "give", "args": 5},
             {"menu": [{"item": "one", "text": "a"}]}, "say"]}})",
         {"t.json: blocks.Main[0].say: expected a text", "t.json: blocks.Main[1].end: must be true",
          "t.json: blocks.Main[2].args: expected a list",
          "t.json: blocks.Main[3].menu[0].item: expected a whole number",
          "t.json: blocks.Main[4]: expected an object"}},
        {"no Main block",
         R"({"blocks": {"Other": [{"end": true}]}})",
         {"t.json: blocks: there is no \"Main\" block"}},
        {"top level",
         R"({"blcoks": {}})",
         {"t.json: blocks: is missing", "t.json: blcoks: unknown key"}},
        {"not an object", R"([1, 2])", {"t.json: (top): expected an object"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataErrors errors;
        // Passing ops is what makes the unregistered names errors. "give" and "rich" are known to
        // it, so the cases that use them report only their other faults.
        auto chart = ReadFlowchart(Json::parse(c.json), "t", "t.json", errors, &ops);
        EXPECT_EQ(chart, nullptr);
        EXPECT_EQ(errors.Lines(), c.errors);
    }
}

// One broken file does not keep the others out: only shop is stored, under its file name without
// the ending.
TEST_F(DialogueTest, LibraryLoadsAFolderByFileName) {
    namespace fs = std::filesystem;
    // The process ID keeps test runs at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("lifesim-dialogue-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "shop.json") << kShop;
    std::ofstream(dir / "broken.json") << R"({"blocks": {"Main": [{"goto": "X"}]}})";
    std::ofstream(dir / "garbled.json") << "{";
    DialogueLibrary lib;
    DataErrors errors;
    lib.LoadFolder(dir.string(), "data/dialogue/", errors, &ops);
    // Removed before the checks, so a failed assertion does not leave the folder behind. It also
    // shows that the library no longer needs the files once they are loaded.
    fs::remove_all(dir);
    EXPECT_EQ(lib.Size(), 1u);
    ASSERT_NE(lib.Find("shop"), nullptr);
    EXPECT_EQ(lib.Find("shop")->file, "data/dialogue/shop.json");
    EXPECT_EQ(lib.Find("broken"), nullptr);
    // Unreadable files are reported while the folder is read, before any flowchart is checked.
    ASSERT_EQ(errors.Lines().size(), 2u);
    // rfind with position 0 tests only whether the text starts this way, leaving room for the
    // parser's own detail after it.
    EXPECT_EQ(errors.Lines()[0].rfind("data/dialogue/garbled.json: (top): is not valid JSON", 0),
              0u);
    // By name "broken" comes before "garbled", but its error comes second because a bad goto is
    // found only in the later checking pass.
    EXPECT_EQ(errors.Lines()[1],
              "data/dialogue/broken.json: blocks.Main[0].goto: block \"X\" is not defined");
}

}  // namespace
}  // namespace engine
