// Behaviour records as authored: the real data loads, bad records are refused at start-up with
// "file: path: problem", and the record's small helpers (effect summary, minutes, sound by gender).
#include "BehaviourTestSupport.h"
#include "clothing/PlayerCloth.h"
#include "engine/Content.h"

namespace behtest {
namespace {

// Loads a behaviour folder written by the test (the property records are the real ones).
std::vector<std::string> LoadErrors(const TempDir& dir) {
    engine::DataErrors errors;
    auto cat = lifesim::BehaviourCatalog::Read(dir.path.string(), errors);
    // Holds for each folder loaded through this helper: Read gives a catalogue exactly when it
    // reported no errors, so a partly read one never comes back.
    EXPECT_EQ(cat == nullptr, !errors.Empty());
    return errors.Lines();
}

// The least panel settings the tests here need to load a folder. The five bar steps matter to the
// cases below, because a record with several durations must have exactly that many.
const char* kPanel = R"({"panel": {"barSteps": 5, "profitCurve": [[0, 1], [999, 0]]}})";

TEST(BehaviourData, RealDataLoadsAndKeepsSleepFromMakingYouSleepier) {
    // Loads the real data first; the tests in this file rely on its property records even when the
    // behaviours come from a temporary folder.
    EnsureData();
    auto* cat = lifesim::BehaviourCatalog::ins;
    ASSERT_NE(cat, nullptr);
    // Sleeping and resting take up game time, which would otherwise raise sleepiness while the
    // character is recovering from it.
    for (const char* id : {"beh_sleep", "beh_nap", "beh_rest_sofa"}) {
        SCOPED_TRACE(id);
        const auto* d = cat->Find(id);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->ifChangeSleep);
    }
    // Every record that a panel may show has either one duration or the bar's five.
    for (const auto& rec : cat->behaviours) {
        SCOPED_TRACE(rec->ID);
        EXPECT_TRUE(rec->time.size() <= 1 ||
                    static_cast<int>(rec->time.size()) == cat->panel.barSteps);
    }
    EXPECT_NE(cat->dialogues.Find("tv_menu"), nullptr);
}

TEST(BehaviourData, BadRecordsAreRefusedWithTheirPlace) {
    EnsureData();
    struct Case {
        const char* what;
        const char* record;  // one record of data/behaviours/bad.json
        const char* error;   // expected line (a part of it)
    };
    // Each record breaks one rule, and its text is kept valid JSON so that the refusal comes from
    // the record checks and not from the parser. Where five durations are given they fit the bar,
    // so that only the amounts or thresholds are at odds with them. Indexes in the paths count
    // from zero: the second Mood entry is allP[1].
    const Case cases[] = {
        {"amounts shorter than the durations",
         R"({"ID": "beh_x", "behName": "x", "time": [1, 2, 3, 4, 5],
             "allP": [{"property": "Action", "values": [1, 2, 3]}]})",
         "data/behaviours/bad.json: beh_x.allP[0].values: has 3 amounts but the behaviour has 5 "
         "steps"},
        {"thresholds shorter than the durations",
         R"({"ID": "beh_x", "behName": "x", "time": [1, 2, 3, 4, 5],
             "allC": [{"property": "Money", "symbol": "greaterEqual", "values": [1]}]})",
         "data/behaviours/bad.json: beh_x.allC[0].values: has 1 amounts but the behaviour has 5"},
        {"no durations still needs one amount",
         R"({"ID": "beh_x", "behName": "x", "allP": [{"property": "Mood", "values": []}]})",
         "beh_x.allP[0].values: has 0 amounts but the behaviour has 1 step"},
        {"unknown property",
         R"({"ID": "beh_x", "behName": "x", "time": [5],
             "allP": [{"property": "Stamina", "values": [1]}]})",
         "data/behaviours/bad.json: beh_x.allP[0].property: property \"Stamina\" is not defined"},
        {"a typo in a key", R"({"ID": "beh_x", "behName": "x", "tiem": [5]})", "beh_x.tiem"},
        {"durations that do not fit the bar",
         R"({"ID": "beh_x", "behName": "x", "time": [1, 2, 3]})",
         "beh_x.time: has 3 durations; the duration bar has 5 steps"},
        {"a property listed twice",
         R"({"ID": "beh_x", "behName": "x", "time": [5],
             "allP": [{"property": "Mood", "values": [1]}, {"property": "Mood", "values": [2]}]})",
         "beh_x.allP[1].property: property \"Mood\" is already listed in allP"},
        {"an hour outside the day",
         R"({"ID": "beh_x", "behName": "x", "time": [5], "startTime": 8, "endTime": 25})",
         "beh_x.endTime: must be an hour from 0 to 24"},
        {"an incident without its dialogue",
         R"({"ID": "beh_x", "behName": "x", "time": [5],
             "incidents": [{"Incident": "inc_nowhere", "rate": 1}]})",
         "beh_x.incidents[0].Incident: dialogue \"inc_nowhere\" is not defined"},
        {"an unknown kind", R"({"ID": "beh_x", "behName": "x", "behaviorType": "饮料"})",
         "beh_x.behaviorType: expected one of 食物, 药物, 其他"},
        {"an item version that is not defined",
         R"({"ID": "beh_x", "behName": "x", "time": [5],
             "withItem": {"item": "goods_bathpack", "behaviour": "beh_nowhere"}})",
         "beh_x.withItem.behaviour: behaviour \"beh_nowhere\" is not defined"},
        {"an item version without its item",
         R"({"ID": "beh_x", "behName": "x", "time": [5], "withItem": {"behaviour": "beh_x"}})",
         "beh_x.withItem.item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that no earlier bad record is read again and reported
        // along with this one.
        TempDir dir;
        dir.Write("behaviours/panel.json", kPanel);
        dir.Write("behaviours/bad.json", std::string(R"({"behaviours": [)") + c.record + "]}");
        auto lines = LoadErrors(dir);
        // A match inside one of the lines is enough, because some expected texts are only the part
        // that names the place, and further errors beside it are allowed.
        bool found = false;
        for (const auto& l : lines) found = found || l.find(c.error) != std::string::npos;
        // The text after the check is only built when it fails, so joining the lines costs nothing
        // in a passing run.
        EXPECT_TRUE(found) << "got:\n"
                           << [&] {
                                  std::string all;
                                  for (const auto& l : lines) all += l + "\n";
                                  return all;
                              }();
    }
}

TEST(BehaviourData, ADialogueThatAppliesAnUnknownRecordIsRefused) {
    EnsureData();
    TempDir dir;
    // No behaviour file is written, so the dialogue's "beh_gone" cannot be found. The call is the
    // second entry of its block, which makes it Main[1] in the message.
    dir.Write("behaviours/panel.json", kPanel);
    dir.Write(
        "behaviours/dialogues/inc_x.json",
        R"({"blocks": {"Main": [{"say": "……"}, {"call": "behaviour", "args": ["beh_gone"]}]}})");
    auto lines = LoadErrors(dir);
    // Stops here if the count is wrong, because the next check reads the first line and would run
    // off an empty list.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "data/behaviours/dialogues/inc_x.json: blocks.Main[1].args: behaviour \"beh_gone\" "
              "is not defined");
}

TEST(BehaviourData, SoftwareWindowsAreCheckedAgainstTheFixedList) {
    EnsureData();
    struct Case {
        const char* window;
        bool refused;
    };
    // The seven known names are accepted and two are refused. "Games" differs from a known name
    // only in its capital letter, so the comparison must be exact.
    const Case cases[] = {{"videos", false}, {"games", false},    {"live", false},
                          {"boost", false},  {"workshop", false}, {"music", false},
                          {"stocks", false}, {"radio", true},     {"Games", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        TempDir dir;
        dir.Write("behaviours/panel.json",
                  std::string(R"({"panel": {"barSteps": 5, "profitCurve": [[0, 1], [999, 0]]},
                     "computer": {"software": [{"ID": "sw_x", "csName": "x", "window": ")") +
                      c.window + R"("}]}})");
        auto lines = LoadErrors(dir);
        if (c.refused) {
            // The window must be the only complaint. Together with the accepted cases, which
            // expect no lines at all, this shows that the rest of the software entry is valid.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0],
                      std::string("data/behaviours/panel.json: computer.software[0].window: "
                                  "unknown window \"") +
                          c.window +
                          "\" (known: videos, games, live, boost, workshop, music, stocks)");
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

// Needs the booted game, since scene entries are checked through the running engine's scene loader
// and its registered components.
class SceneCheck : public BehaviourTest {};

TEST_F(SceneCheck, AnEntryNamingAnUnknownOrPanelLessRecordIsRefused) {
    TempDir dir;
    dir.Write("prefabs/none.json", R"({"prefabs": {}})");
    // Each object fails in its own way. A names a record that does not exist; B names a real one
    // that has no durations; C gives an extra line no amounts where the shower has one step; D has
    // a RoomBehavior whose record does not match the BehaviorGo placed before it.
    dir.Write("scenes/Bad.json", R"({"name": "Bad", "objects": [
        {"name": "A", "components": [{"type": "BehaviorGo", "data": "beh_nope"}]},
        {"name": "B", "components": [{"type": "BehaviorGo", "data": "inc_good_dream"}]},
        {"name": "C", "components": [{"type": "BehaviorGo", "data": "beh_shower",
            "extraproperty": [{"name": "赚到", "value": []}]}]},
        {"name": "D", "components": [{"type": "BehaviorGo", "data": "beh_shower"},
            {"type": "RoomBehavior", "bgo": "beh_clean_home"}]}]})");
    // Only the scenes and prefabs come from the temporary folder. The behaviour records are still
    // the real ones, which is why beh_shower and inc_good_dream are known.
    engine_->scenes().SetContentDir(dir.path.string());
    engine::DataErrors errors;
    engine_->scenes().CheckAll(errors);
    const std::vector<std::string> expected = {
        "data/scenes/Bad.json: objects[0].components[0].data: behaviour \"beh_nope\" is not "
        "defined",
        "data/scenes/Bad.json: objects[1].components[0].data: behaviour \"inc_good_dream\" has "
        "no durations, so the panel cannot show it",
        "data/scenes/Bad.json: objects[2].components[0].extraproperty[0].value: has 0 amounts but "
        "\"beh_shower\" has 1 steps",
        "data/scenes/Bad.json: objects[3].components[1].bgo: the object has no BehaviorGo for "
        "\"beh_clean_home\" before this component"};
    // The whole list is compared, so the order has to follow the objects in the scene and the
    // valid beh_shower entry on D must add no line.
    EXPECT_EQ(errors.Lines(), expected);
}

// The helpers read live state, such as a property's gain rate, the clock and the saved clothing,
// so they need the booted game.
class RecordHelpers : public BehaviourTest {};

TEST_F(RecordHelpers, EffectSummaryFollowsTheGainRate) {
    auto rec = MakeRecord(R"({"ID": "r", "behName": "r", "time": [5],
        "allP": [{"property": "Action", "values": [5]}, {"property": "Mood", "values": [-3]}]})");
    // The arguments are the step, the text between name and amount, and the text between entries;
    // nothing follows the last entry. Positive amounts get a plus sign.
    EXPECT_EQ(rec->ReturnAllPropertyStr(0, ":", " "), "体力:+5 心情:-3");
    // A gain rate of 150 shows positive amounts as they will land; losses stay as they are.
    P("Action").SetAddValueRate(50);
    // 5 × 1.5 = 7.5 is cut to 7, the same cutting as when an amount is applied. The loss of 3 is
    // untouched.
    EXPECT_EQ(rec->ReturnAllPropertyStr(0, ":", " "), "体力:+7 心情:-3");
    auto none = MakeRecord(R"({"ID": "n", "behName": "n", "time": [5]})");
    EXPECT_EQ(none->ReturnAllPropertyStr(0, ":", " "), "");
}

TEST_F(RecordHelpers, MinutesAndTheSoundOfEachGender) {
    auto hours = MakeRecord(R"({"ID": "h", "behName": "h", "time": [2], "ifHourUnit": true,
                                "Clip": "swoosh", "Clip_Girl": "pop"})");
    // The argument is a duration in the record's own unit, not a step index: 2 hours become 120
    // minutes, while a record in minutes gives its 45 back unchanged.
    EXPECT_EQ(hours->ReturnMinute(2), 120);
    auto mins = MakeRecord(R"({"ID": "m", "behName": "m", "time": [45]})");
    EXPECT_EQ(mins->ReturnMinute(45), 45);
    EXPECT_EQ(hours->GetAudioClip(), "swoosh");
    // The sound follows the gender in the saved clothing at the time of the call, so the same
    // record changes from Clip to Clip_Girl once that says girl.
    lifesim::PlayerCloth::clothSave = lifesim::ClothSave{lifesim::PlayerGender::girl, "", ""};
    EXPECT_EQ(hours->GetAudioClip(), "pop");
    // The saved clothing is static and would otherwise carry the gender over into later tests.
    lifesim::PlayerCloth::clothSave.reset();
}

TEST_F(RecordHelpers, ARecordWithoutDurationsAppliesAtOnce) {
    const int before = lifesim::GameTime::AllMinute;
    const int mood = Val("Mood");
    // Applied directly, because the panel cannot show a record without durations. Step 0 is still
    // valid, as such a record has one amount for each property.
    Rec("inc_good_dream")->Do(0);
    EXPECT_EQ(lifesim::GameTime::AllMinute, before);
    // Mood stops at 100, so the expected value allows for a start within 5 of the cap.
    EXPECT_EQ(Val("Mood"), std::min(mood + 5, 100));
}

}  // namespace
}  // namespace behtest
