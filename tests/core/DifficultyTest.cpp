// Difficulty and ageing: the daily loss of the ageing properties, the choice and its save file,
// another slot's choice for the save list, the authored catalogue, the creation toggles and
// the HUD badge.
#include <gtest/gtest.h>

#include <filesystem>

#include "CoreTestSupport.h"
#include "core/DifficultyController.h"
#include "core/DifficultySo.h"
#include "core/DifficultyToggle.h"
#include "core/TickOrder.h"
#include "engine/Ui.h"

namespace {

using coretest::CoreTest;
using coretest::CoreUnstartedTest;
using lifesim::DifficultyController;
using lifesim::DifficultySo;

// The number 1 is the type the code calls diff. The same text also serves as the expected content
// of a saved file, compared as parsed JSON, so spacing does not matter.
const char* const kHardSave = R"({"save":{"currenttype":1}})";

// Sets a property's final value through its stored part.
void SetFinal(lifesim::Property& p, int v) {
    // SetBasicValue takes a change, not a new value, hence the subtraction. Going from a final
    // value of 150 to 100 passes -50 and leaves the extra part as it is.
    p.SetBasicValue(v - p.finalValue);
}

// Derives from the unstarted fixture because many tests must put save files in the slot before the
// game loads them.
class Difficulty : public CoreUnstartedTest {
protected:
    void StartHard() {
        // The file has to be in place before Start, which reads the choice from it. A loaded
        // choice takes effect without DiffInit.
        WriteSlotFile("Diffculty.kvs", kHardSave);
        Start();
    }
    // One game day through the clock, as a night's sleep brings it.
    void OneDay() { Clock().SetTime(1440); }
};

// The loss is 1 % rounded up, so a small positive value still drops: 150 gives 1.5 and loses 2,
// 199 gives 1.99 and loses 2, and 1 gives 0.01 and loses 1.
TEST_F(Difficulty, HardAgesOnePercentRoundedUpEveryDay) {
    StartHard();
    struct Case {
        int before, after;
    };
    // 150 loses 2, 100 loses 1, 1 loses 1, 0 and below lose nothing.
    for (Case c : {Case{150, 148}, Case{100, 99}, Case{1, 0}, Case{0, 0}, Case{199, 197}}) {
        SetFinal(P("Strength"), c.before);
        // Confirms the starting value first, so that a wrong result after the day can be put down
        // to the ageing and not to the setup.
        ASSERT_EQ(P("Strength").finalValue, c.before);
        OneDay();
        EXPECT_EQ(P("Strength").finalValue, c.after) << "from " << c.before;
    }
    // A value pushed below zero by its extra part is left alone.
    SetFinal(P("Strength"), 10);
    // The final value is the stored part plus the extra part: 10 - 20 = -10. Ageing judges the
    // final value but would take its loss from the stored part, so the stored part is what gets
    // checked.
    P("Strength").SetExtraValue(-20);
    ASSERT_EQ(P("Strength").finalValue, -10);
    OneDay();
    EXPECT_EQ(P("Strength").basicValue, 10);
}

// Three of the properties listed for the hard type drop by 1 %: 150 by 2, 300 by 3 and 1000 by 10.
// Cook is not on that list and keeps its 500.
TEST_F(Difficulty, EveryAgeingPropertyLosesAndNothingElse) {
    StartHard();
    SetFinal(P("MaxAction"), 150);
    SetFinal(P("Voice"), 300);
    SetFinal(P("Popularity"), 1000);
    SetFinal(P("Cook"), 500);
    OneDay();
    EXPECT_EQ(P("MaxAction").finalValue, 148);
    EXPECT_EQ(P("Voice").finalValue, 297);
    EXPECT_EQ(P("Popularity").finalValue, 990);
    EXPECT_EQ(P("Cook").finalValue, 500);
    // The next day takes 1 % of what is left.
    OneDay();
    // 1 % of 990 is 9.9, rounded up to 10, which leaves 980. A loss fixed on the first day's 1000
    // would give the same number, but rounding down would give 981.
    EXPECT_EQ(P("Popularity").finalValue, 980);
}

TEST_F(Difficulty, EasyAndAFreshSlotDoNotAge) {
    // A slot that never chose: easy, and nothing is in effect until creation says so.
    Start();
    EXPECT_EQ(DifficultyController::ins->save.currenttype, DifficultySo::Type::easy);
    ASSERT_NE(DifficultyController::GetDiff(), nullptr);
    EXPECT_EQ(DifficultyController::GetDiff()->typeName, "轻松");
    SetFinal(P("Strength"), 150);
    // SetDiff only records the choice. The day that follows takes nothing, because DiffInit has
    // not yet run.
    DifficultyController::SetDiff(1);
    OneDay();
    EXPECT_EQ(P("Strength").finalValue, 150) << "chosen but not yet in effect";
    // Creation puts it into effect; doing so twice still ages once a day.
    DifficultyController::DiffInit();
    DifficultyController::DiffInit();
    OneDay();
    // One loss from 150 gives 148. If the second DiffInit had added another daily loss, 148 would
    // have dropped by 2 more to 146.
    EXPECT_EQ(P("Strength").finalValue, 148);
}

TEST_F(Difficulty, NoToggleOnPlaysEasy) {
    // A new game whose creation switched nothing on.
    ASSERT_TRUE(game_->StartGame(coretest::kSlot, true));
    SetFinal(P("Strength"), 150);
    OneDay();
    EXPECT_EQ(P("Strength").finalValue, 150);
    ASSERT_TRUE(game_->SaveGame());
    // The easy type is written out as 0 although nobody picked it, so the slot then holds an
    // explicit choice.
    EXPECT_EQ(ReadSlotJson("Diffculty.kvs")["save"]["currenttype"], 0);
}

TEST_F(Difficulty, TheChoiceIsSavedAndAgesAgainAfterLoading) {
    Start();
    DifficultyController::SetDiff(1);
    DifficultyController::DiffInit();
    ASSERT_TRUE(game_->SaveGame());
    // Compares the whole document, so an additional key in the saved file would fail here as well
    // as a wrong type.
    EXPECT_EQ(ReadSlotJson("Diffculty.kvs"), engine::Json::parse(kHardSave));
    Restart();
    // Neither SetDiff nor DiffInit is called after the restart, so both the type and the ageing
    // below can only come from the file.
    EXPECT_EQ(DifficultyController::ins->save.currenttype, DifficultySo::Type::diff);
    SetFinal(P("Strength"), 150);
    OneDay();
    EXPECT_EQ(P("Strength").finalValue, 148) << "a loaded choice is in effect without creation";
}

TEST_F(Difficulty, AnEndedGameAgesNoMore) {
    StartHard();
    // The hard type holds exactly one entry in the daily ageing work. Ending the game must take it
    // out again, or it would go on acting on the next game.
    EXPECT_EQ(lifesim::TickOrder::Daily(lifesim::DailyWork::ageing).Count(), 1u);
    game_->EndGame();
    // The controller goes with its game, so ins must not be used again until another game has
    // started.
    EXPECT_EQ(DifficultyController::ins, nullptr);
    EXPECT_EQ(lifesim::TickOrder::Daily(lifesim::DailyWork::ageing).Count(), 0u);
    // The next game, in a slot of its own, starts easy and unaged.
    lifesim::KvsOperation::CurrentSaveKey = "133700000000000001";
    ASSERT_TRUE(game_->StartGame("133700000000000001", true));
    SetFinal(P("Strength"), 150);
    OneDay();
    // An ageing entry left over from the hard game would have made this 148.
    EXPECT_EQ(P("Strength").finalValue, 150);
}

TEST_F(Difficulty, ADamagedFilePlaysEasy) {
    struct Case {
        const char* file;
    };
    // Four ways for the type to be unusable: save is not an object, the number is outside the
    // known types, the number is given as a string, and the key is absent. They all fall back to
    // easy and log a line naming the file.
    for (Case c : {Case{R"({"save":"hard"})"}, Case{R"({"save":{"currenttype":7}})"},
                   Case{R"({"save":{"currenttype":"1"}})"}, Case{R"({"save":{}})"}}) {
        SCOPED_TRACE(c.file);
        ExpectErrorLine("Diffculty.kvs");
        WriteSlotFile("Diffculty.kvs", c.file);
        Start();
        EXPECT_EQ(DifficultyController::ins->save.currenttype, DifficultySo::Type::easy);
        EXPECT_TRUE(Logged("Diffculty.kvs"));
        SetFinal(P("Strength"), 150);
        OneDay();
        EXPECT_EQ(P("Strength").finalValue, 150);
        game_->EndGame();
        // Clears the whole slot folder once the game has ended, so that the next round loads
        // nothing but the file it writes itself.
        std::filesystem::remove_all(SlotFile("Diffculty.kvs").parent_path());
    }
}

// ReadType serves the save list: it reads a slot's file by position and returns the type with a
// found flag, while a different game is running on the hard type.
TEST_F(Difficulty, AnotherSlotsChoiceIsReadWithoutTouchingTheGame) {
    StartHard();
    const std::filesystem::path root = root_.path / "rootSave";
    auto write = [&](const char* slot, const char* name, const char* text) {
        gametest::WriteFile(root / slot / name, text);
    };
    write("1", "Diffculty.kvs", kHardSave);
    write("2", "Diffculty.kvs.bak", kHardSave);  // the file itself lost, its backup kept
    write("3", "Property.kvs", "{}");            // never chose
    write("4", "Diffculty.kvs", R"({"save":{"currenttype":3}})");
    write("5", "Diffculty.kvs", R"({"save":{"currenttype":0}})");
    ExpectErrorLine("rootSave/4/Diffculty.kvs");
    struct Case {
        const char* slot;
        int type;
        bool found;
    };
    // The found flag separates a stored easy choice from none: slots 3 and 5 both give type 0, but
    // only 5 has chosen. An unknown type such as slot 4's 3 counts as not found, and slot 2 is
    // answered from its backup.
    for (Case c : {Case{"1", 1, true}, Case{"2", 1, true}, Case{"3", 0, false}, Case{"4", 0, false},
                   Case{"5", 0, true}, Case{"missing", 0, false}}) {
        auto got =
            DifficultyController::ReadType(lifesim::KvsOperation::GetKvsSavePosition(c.slot));
        EXPECT_EQ(got.type, c.type) << c.slot;
        EXPECT_EQ(got.found, c.found) << c.slot;
    }
    EXPECT_TRUE(Logged("rootSave/4/Diffculty.kvs"));
    // Reading them left the running game's choice and file alone.
    EXPECT_EQ(DifficultyController::ins->save.currenttype, DifficultySo::Type::diff);
    ASSERT_TRUE(game_->SaveGame());
    EXPECT_EQ(ReadSlotJson("Diffculty.kvs"), engine::Json::parse(kHardSave));
    // Asking about a slot without a choice must not create a file there, or that slot would later
    // look as if it had chosen.
    EXPECT_FALSE(std::filesystem::exists(root / "3" / "Diffculty.kvs"));
}

TEST_F(Difficulty, AuthoredDifficultiesAndTheirIntroductions) {
    const DifficultySo::Diff* easy = DifficultySo::Find(0);
    const DifficultySo::Diff* hard = DifficultySo::Find(1);
    ASSERT_TRUE(easy && hard);
    // Find takes the type number and returns null for one that is not authored, so callers have to
    // check the result.
    EXPECT_EQ(DifficultySo::Find(2), nullptr);
    EXPECT_EQ(easy->typeName, "轻松");
    EXPECT_EQ(hard->typeName, "艰难");
    EXPECT_TRUE(easy->props.empty());
    EXPECT_EQ(hard->intro2, "衰老：每日减少下列所有属性1%（向上取整）\n体力上限|力量|声乐|人气");
    // The shown introduction is the authored sentence, a line break, then intro2, which lists the
    // ageing properties by their display names.
    EXPECT_EQ(hard->GetIntro(), "小镇不会等你。\n" + hard->intro2);
}

// The catalogue alone, on a folder of its own; the property records are the real ones.
class DifficultyData : public ::testing::Test {
protected:
    // The small test files name properties such as Strength, and those names are looked up among
    // the real property records, which therefore have to be loaded first.
    void SetUp() override { gametest::EnsureRealData(); }

    // Takes a catalogue file through read, resolve and check in that order, collecting the
    // problems of all three steps in one list. An empty result means the file was accepted.
    std::string Problems(const std::string& file) {
        gametest::TempDir dir;
        dir.Write("difficulty/difficulties.json", file);
        const engine::Catalogue& c = lifesim::DifficultyCatalogue();
        engine::DataErrors errors;
        c.read(dir.path.string(), errors);
        c.resolve(errors);
        c.check(errors);
        c.finish(false);  // the running data stays
        return gametest::Joined(errors);
    }
};

TEST_F(DifficultyData, AuthoringFaultsAreReported) {
    const std::string easy =
        R"({"dType":"easy","typeName":"轻松","intro":"a","icon":"sun","color":"#5fb37a"})";
    const std::string hard =
        R"({"dType":"diff","typeName":"艰难","intro":"b","icon":"run","color":"#d9534f",)"
        R"("props":[{"pData":"Strength"}]})";
    // With an empty second entry the comma is left out too, so the list stays valid JSON and the
    // missing type is the only thing wrong with it.
    auto doc = [](const std::string& a, const std::string& b) {
        return R"({"diffs":[)" + a + (b.empty() ? "" : "," + b) + "]}";
    };
    // The unchanged pair must pass first. Otherwise a problem found below might come from the
    // shared text and not from the part a case alters.
    EXPECT_EQ(Problems(doc(easy, hard)), "");
    struct Case {
        std::string file, problem;
    };
    // The cases cover a missing type, a repeated type, an unknown property, intro2 given in the
    // file, a colour that is not in hex form, an unknown type name, a property listed twice and a
    // list of the wrong shape.
    const Case cases[] = {
        {doc(easy, ""), "no difficulty of type diff"},
        {doc(easy, easy), "type easy is given more than once"},
        {doc(easy, R"({"dType":"diff","typeName":"x","intro":"b","icon":"run","color":"#d9534f",)"
                   R"("props":[{"pData":"Nope"}]})"),
         "property \"Nope\" is not defined"},
        {doc(easy, R"({"dType":"diff","typeName":"x","intro":"b","intro2":"c","icon":"run",)"
                   R"("color":"#d9534f","props":[{"pData":"Strength"}]})"),
         "intro2"},
        {doc(easy, R"({"dType":"diff","typeName":"x","intro":"b","icon":"run","color":"red"})"),
         "color"},
        {doc(easy, R"({"dType":"hard","typeName":"x","intro":"b","icon":"run","color":"#d9534f"})"),
         "expected easy or diff"},
        {doc(easy, R"({"dType":"diff","typeName":"x","intro":"b","icon":"run","color":"#d9534f",)"
                   R"("props":[{"pData":"Voice"},{"pData":"Voice"}]})"),
         "already ages"},
        {R"({"diffs":{}})", "diffs"},
    };
    for (const auto& c : cases) {
        const std::string got = Problems(c.file);
        // Looks for a part of the text only, since one file may raise several problems: the one
        // with easy twice also lacks a diff entry.
        EXPECT_NE(got.find(c.problem), std::string::npos) << c.file << "\n" << got;
    }
    // The running catalogue is the real one still.
    ASSERT_NE(DifficultySo::Find(1), nullptr);
    EXPECT_EQ(DifficultySo::Find(1)->props.size(), 4u);
}

class DifficultyScreens : public CoreTest {
protected:
    engine::Widget* W(const std::string& id) { return engine_->FindWidget(id); }
    // Keeps only the Info messages, in the order Recent gives them, so that warnings do not
    // disturb the checks on the last one.
    std::vector<std::string> Infos() {
        std::vector<std::string> out;
        for (const auto& m : lifesim::WarningController::Recent())
            if (m.style == lifesim::MessageStyle::Info) out.push_back(m.text);
        return out;
    }
};

TEST_F(DifficultyScreens, TogglesShowTheirDifficultyAndChooseIt) {
    auto& canvas = engine_->Create("CreationTest");
    canvas.AddComponent<engine::Canvas>();
    auto& groupObj = canvas.CreateChild("Diffs");
    auto& group = groupObj.AddComponent<engine::ToggleGroup>();
    lifesim::CreateChooseDiffToggle(groupObj, 0, &group);
    auto& hard = lifesim::CreateChooseDiffToggle(groupObj, 1, &group);
    Frames(1);
    ASSERT_TRUE(W("CreationTest/Diffs/Diff1/Title"));
    EXPECT_EQ(W("CreationTest/Diffs/Diff0/Title")->Text(), "轻松");
    EXPECT_EQ(W("CreationTest/Diffs/Diff1/Title")->Text(), "艰难");
    EXPECT_EQ(W("CreationTest/Diffs/Diff1/Intro")->Text(), DifficultySo::Find(1)->GetIntro());
    EXPECT_EQ(hard.dType, 1);

    // Sends the toggle through the input queue as a player's click would arrive, then runs one
    // frame so that it is handled before the checks.
    auto toggle = [&](const char* id, bool on) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Toggle;
        e.id = id;
        e.on = on;
        engine_->Inputs().Push(e);
        Frames(1);
    };
    toggle("CreationTest/Diffs/Diff1", true);
    EXPECT_EQ(DifficultyController::ins->save.currenttype, DifficultySo::Type::diff);
    // No event switches Diff1 off first; the choice simply follows the toggle that was switched on
    // last.
    toggle("CreationTest/Diffs/Diff0", true);
    EXPECT_EQ(DifficultyController::ins->save.currenttype, DifficultySo::Type::easy);

    // A toggle for a difficulty nobody authored says so in the log and shows nothing.
    ExpectErrorLine("没有");
    // Type 5 has no entry in the catalogue. The call still returns a toggle, with an empty title,
    // so callers get a valid reference either way.
    auto& odd = lifesim::CreateChooseDiffToggle(groupObj, 5, &group);
    EXPECT_TRUE(Logged("没有"));
    EXPECT_EQ(odd.TitleT->Text(), "");
}

TEST_F(DifficultyScreens, TheBadgeShowsTheGamesDifficulty) {
    engine::Widget* icon = W("HudCanvas/Hud/DiffcultyTip/Icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Icon(), DifficultySo::Find(0)->icon);
    EXPECT_EQ(icon->Color(), DifficultySo::Find(0)->color);
    Click("HudCanvas/Hud/DiffcultyTip");
    ASSERT_FALSE(Infos().empty());
    EXPECT_EQ(Infos().back(), "难度：轻松\n" + DifficultySo::Find(0)->GetIntro());

    // Creation may choose after the HUD exists: the badge follows.
    DifficultyController::SetDiff(1);
    // No frame runs between SetDiff and this check, so the badge must be up to date as soon as the
    // call returns. The widget fetched earlier is still the one shown.
    EXPECT_EQ(icon->Icon(), DifficultySo::Find(1)->icon);
    EXPECT_EQ(icon->Color(), DifficultySo::Find(1)->color);
    Click("HudCanvas/Hud/DiffcultyTip");
    EXPECT_EQ(Infos().back(),
              "难度：艰难\n小镇不会等你。\n衰老：每日减少下列所有属性1%（向上取整）\n"
              "体力上限|力量|声乐|人气");
}

class DifficultyConsole : public gametest::ScriptFixture {
protected:
    DifficultyConsole() : ScriptFixture("Demo", 3) {}
};

TEST_F(DifficultyConsole, AnswersTheGamesDifficulty) {
    int status = 0;
    // Without a running game the command still gives one answer, holding an error, so a script can
    // match its answers to its commands.
    auto none = Run("difficulty\n", &status);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].contains("error"));
    auto a = Run("game.new\ndifficulty\n");
    ASSERT_EQ(a.size(), 2u);
    // The first answer belongs to game.new and the second to difficulty. A game started this way
    // has made no choice and reports the easy type.
    EXPECT_EQ(a[1], engine::Json::parse(R"({"difficulty":{"type":0,"name":"轻松"}})"));
}

}  // namespace
