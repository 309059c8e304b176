// The kit's authored data: its look file and the scene components' parameters, with the errors
// an author gets for mistakes.
#include <gtest/gtest.h>

#include "engine/Scenes.h"
#include "ui/BehaviorHooks.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/MyToggle.h"
#include "ui/Operations.h"
#include "ui/PanelMotion.h"
#include "ui/SmallComponents.h"
#include "ui/UiTestSupport.h"
#include "ui/WarningCanvasController.h"
#include "ui/WarningController.h"

namespace lifesim::test {
namespace {

// Feeds authored JSON to the look loader, the scene builder and the named operations, and checks
// both the working result and the exact errors. Build collects mistakes in a DataErrors list and
// returns it, so a test can inspect every problem from one pass; Joined turns that list into one
// text for searching and for failure output. The component tests then act on the built tree with
// taps and frames, while the operation test calls the operations directly.
class UiDataTest : public UiTest {
protected:
    // Builds one widget tree from JSON under an inactive holder, then shows it.
    engine::DataErrors Build(const char* json) {
        RegisterUiComponents(engine->scenes().Registry());
        engine::DataErrors errs;
        auto& holder = engine->Create("Holder");
        // Kept inactive so that nothing starts on a half-built tree. In the demo below, Opt refers
        // to Extra, which is created after it.
        holder.SetActive(false);
        // The file name and "ui[0]" are what error lines are prefixed with, so a message can point
        // to the exact place in the data.
        engine->scenes().Build(engine::Json::parse(json), holder, "data/scenes/T.json", "ui[0]",
                               errs, true);
        holder.SetActive(true);
        engine->Step(0.0f);
        return errs;
    }
    static std::string Joined(const engine::DataErrors& e) {
        std::string out;
        for (auto& l : e.Lines()) out += l + "\n";
        return out;
    }
};

TEST_F(UiDataTest, TheGamesLookFileLoads) {
    engine::DataErrors errs;
    // Reads the real data folder of the source tree, so a mistake in the shipped look file fails
    // here with its errors printed.
    EXPECT_TRUE(LoadUiKitData(std::string(LIFESIM_SOURCE_DIR) + "/data", errs)) << Joined(errs);
}

TEST_F(UiDataTest, ABrokenLookFileIsReportedAndChangesNothing) {
    TempDir content;
    // Five separate mistakes in one file: a colour that is no hex value, an unknown colour name,
    // an unknown motion, a negative time and a stray key at the top. "down" and "equal" are valid.
    content.Write("ui/kit.json", R"({
        "numberColors": {"up": "green", "down": "#C8553D", "equal": "#8A8178", "side": "#000000"},
        "messages": {"motion": "wobble", "holdSeconds": -1},
        "extra": 1
    })");
    // A marker in the shared look; finding it unchanged below shows that the failed load did not
    // touch it.
    UiKitData::Global().upColor = "ABCDEF";
    engine::DataErrors errs;
    EXPECT_FALSE(LoadUiKitData(content.Path().string(), errs));
    std::string all = Joined(errs);
    // Each entry is searched for as a part of the joined text, so order and extra wording do not
    // matter.
    for (const char* expected :
         {"data/ui/kit.json: numberColors.up: expected a colour", "numberColors.side: unknown key",
          "messages.motion: unknown motion \"wobble\"",
          "messages.holdSeconds:", "extra: unknown key"}) {
        SCOPED_TRACE(expected);
        EXPECT_NE(all.find(expected), std::string::npos) << all;
    }
    EXPECT_EQ(UiKitData::Global().upColor, "ABCDEF");

    engine::DataErrors missing;
    EXPECT_FALSE(LoadUiKitData((content.Path() / "nowhere").string(), missing));
    // A missing file gives a single error, not one for each value that could not be read.
    EXPECT_EQ(missing.Lines().size(), 1u);
}

TEST_F(UiDataTest, AuthoredComponentsWork) {
    auto errs = Build(R"({
        "name": "Demo", "type": "canvas", "children": [
            {"name": "WarnBtn", "type": "button", "components": [
                {"type": "WarningCanvasController", "str": "只是提示", "style": "tip"}]},
            {"name": "Once", "type": "button", "components": [{"type": "OneTimeClickBtn"}]},
            {"name": "Opt", "type": "toggle", "components": [
                {"type": "MyToggle", "activeGOs": ["Extra"], "WarnStr": "不行"}]},
            {"name": "Extra", "type": "panel", "active": false, "components": [
                {"type": "UIStopPlayer"},
                {"type": "PanelMotion", "duration": 0.4, "motion": "slideInTop", "playOnShow": true,
                 "ShakePositonFormet": {"strength": 8, "duration": 0.3, "vibrato": 6, "randomness": 45}}]},
            {"name": "Grid", "type": "panel", "components": [
                {"type": "GridSizeOnStart", "cellSize": [50, 40], "spacing": [0, 10], "ColumnCount": 2,
                 "padding": {"top": 4}},
                {"type": "MyScrollView", "cols": 3, "ifChangeCol": true, "viewSize": [320, 200]},
                {"type": "NormalOperation", "destroyAfterBehavior": true},
                {"type": "GoActiveOnStart", "StartActive": true}]},
            {"name": "Link", "type": "button", "components": [
                {"type": "MyButton", "action": "openUrl", "url": "https://example.com"}]}
        ]})");
    // Stops here on any authoring error, since the taps below depend on the complete tree.
    ASSERT_TRUE(errs.Empty()) << Joined(errs);

    Click("Demo/WarnBtn");
    auto shown = WarningController::OnScreen();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].style, MessageStyle::Tip);
    EXPECT_EQ(shown[0].text, "只是提示");

    Click("Demo/Once");
    EXPECT_FALSE(W("Demo/Once").Interactable());

    Click("Demo/Opt");  // on: its panel shows, slides in and freezes the avatar
    EXPECT_TRUE(Shown("Demo/Extra"));
    EXPECT_EQ(W("Demo/Extra").CurrentMotion().name, "slideInTop");
    EXPECT_GT(UIStopPlayer::stopCount, 0);

    std::vector<std::string> opened;
    // The button announces the address through this shared event, so the test can record it
    // without a browser. The handler writes into a local, so s must not outlive opened.
    engine::Subscription s =
        MyButton::UrlRequests().Add([&](const std::string& u) { opened.push_back(u); });
    Click("Demo/Link");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com"});

    // Confirms that Grid exists first; otherwise the final check would also pass for a panel that
    // was never built.
    ASSERT_NE(engine->FindWidget("Demo/Grid"), nullptr);
    // NormalOperation with destroyAfterBehavior reacts to this event, and the frame after it
    // completes the removal.
    BehaviorHooks::EventAfterBehavior().Raise();
    engine->Step(0.0f);
    EXPECT_EQ(engine->FindWidget("Demo/Grid"), nullptr);
}

TEST_F(UiDataTest, AuthoringMistakesAreNamed) {
    errorsExpected = true;  // unresolved paths are also logged when the panel starts
    // All mistakes sit in one tree, so the test also proves that building carries on after an
    // error.
    auto errs = Build(R"({
        "name": "Bad", "type": "canvas", "children": [
            {"name": "A", "type": "text", "components": [{"type": "OneTimeClickBtn"}]},
            {"name": "B", "type": "button", "components": [
                {"type": "GlobalConfirmController", "thisEvent": {"op": "fly", "args": 1}},
                {"type": "WarningCanvasController", "style": "shout", "tiem": 1}]},
            {"name": "C", "type": "button", "components": [
                {"type": "GlobalConfirmController", "thisEvent": {"op": "warn", "args": 3}},
                {"type": "MyButton", "action": "openUrl", "url": "file:///etc/passwd"}]},
            {"name": "D", "type": "panel", "components": [
                {"type": "PanelMotion", "motion": "wobble", "duration": -1},
                {"type": "GridSizeOnStart", "ColumnCount": 0, "cellSize": [1]},
                {"type": "TwoGoDistance"}]}
        ]})");
    std::string all = Joined(errs);
    // The indexes count from 0 in the order written: B is children[1], and its second component is
    // components[1], which is where "shout" and "tiem" are reported. Wrong argument types count as
    // well, such as the number 3 given to "warn".
    for (const char* expected : {
             "ui[0].children[0].components[0].type: belongs on a button",
             "children[1].components[0].thisEvent.op: unknown operation \"fly\"",
             "children[1].components[1].style: must be warn, info or tip",
             "children[1].components[1].tiem: unknown key",
             "children[2].components[0].thisEvent.op: expects a text",
             "children[2].components[1].url: must be an http or https address",
             "children[3].components[0].motion: unknown motion \"wobble\"",
             "children[3].components[0].duration: must be 0 or more seconds",
             "children[3].components[1].ColumnCount: must be at least 1",
             "children[3].components[1].cellSize: expected 2 numbers",
             "children[3].components[2].target: is missing",
         }) {
        SCOPED_TRACE(expected);
        EXPECT_NE(all.find(expected), std::string::npos) << all;
    }
}

TEST_F(UiDataTest, OperationsByName) {
    std::vector<engine::Json> seen;
    // The recorder keeps the arguments it gets, so the test can see that they arrive whole.
    Operations::Register("test.record", [&](const engine::Json& a) { seen.push_back(a); });
    OperationCall call;
    engine::DataErrors errs;
    // Read only checks the JSON and fills call; nothing is executed until Run.
    ASSERT_TRUE(OperationCall::Read(
        engine::Json::parse(R"({"op": "test.record", "args": {"n": 2}})"), "f", "p", errs, call));
    call.Run();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["n"], 2);

    Operations::Register("test.throws",
                         [](const engine::Json&) { throw std::runtime_error("boom"); });
    // An exception thrown by an operation must stop inside Run and come back as false, so bad data
    // cannot break the caller.
    EXPECT_FALSE(Operations::Run("test.throws", {}));
    EXPECT_FALSE(Operations::Run("test.none", {}));
    EXPECT_FALSE(Operations::Run("warn", 5)) << "checked arguments even in play";
    // One logged error for each failure: the exception, the unknown name and the number where
    // "warn" expects a text.
    EXPECT_EQ(TakeErrors().size(), 3u);
    EXPECT_TRUE(Operations::Run("tip", "提示"));
    // Just the tip is on screen, so the refused "warn" call showed nothing.
    EXPECT_EQ(WarningController::OnScreen().size(), 1u);
}

}  // namespace
}  // namespace lifesim::test
