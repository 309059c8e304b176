// Streaming as it runs: the opening and the viewer ramp, comments and tips, performances from
// talk and the low-effort show, replies, the floor at 0 viewers, the totals and their file, the
// authored tuning, and the console's commands at an internet-café seat.
#include <cmath>
#include <set>

#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/PropertyController.h"
#include "engine/Random.h"
#include "games/BuildInGameController.h"
#include "guild/GuildController.h"
#include "live/Live.h"
#include "live/LiveData.h"
#include "support/GameTestSupport.h"

namespace {

using namespace lifesim;
using engine::Json;

// LiveTest and LiveDataTest both pass this id to GameFixture, so the two fixtures work on the same
// slot name.
constexpr const char* kSlot = "133700000000000601";

// Most tests here call the page's Tick by hand instead of stepping the engine, so a stream moves
// only as far as the test pushes it and the figures can be checked between two ticks.
class LiveTest : public gametest::GameFixture {
protected:
    LiveTest() : GameFixture(kSlot) {}

    // The base SetUp has to come first, because creating the page dereferences the base's engine_.
    // Popularity starts at 0 so that a test that does not set it gets a stream without a ramp and
    // with an empty room.
    void SetUp() override {
        GameFixture::SetUp();
        LiveStartPage::Create(*engine_);
        GameTime::hour = 20;  // prime time: the time effect is 1.4
        Set("Popularity", 0);
    }

    static Property& P(const char* field) { return *PropertyController::GetPropertyByField(field); }
    // SetBasicValue takes a change, not a new value, so the difference is passed: with a basic
    // value of 30, Set(field, 100) passes 70. Tests read finalValue back, which matches only while
    // nothing else modifies the property.
    static void Set(const char* field, int v) {
        Property& p = P(field);
        p.SetBasicValue(v - p.basicValue);
    }
    LivingPage& Page() { return *LivingPage::ins; }
    Live& Totals() { return LiveController::ins->live; }

    // A stream whose opening frame has run.
    void Begin(float popRate = 1.0f, Guild* guild = nullptr) {
        // The page gets the address of the controller's own totals, so whatever the stream earns
        // shows up in Totals() at once, before the stream is closed.
        Page().StartLive(guild, &Totals(), popRate);
        // A tick of zero length runs the opening, which fixes the size of the ramp, without
        // letting any viewer in yet.
        Page().Tick(0);
    }
    // The id must exist, since the result of Find is used unchecked. Joining alone does not route
    // a stream to the guild: the test must also pass the returned pointer to Begin.
    static Guild* Signed(const char* id) {
        Guild* g = GuildController::ins->Find(id);
        g->JoinLive();
        return g;
    }
    // The bound of 200 half-second ticks, 100 seconds in all, keeps a ramp that never ends from
    // hanging the test. A caller that depends on the end must still check RampPending.
    void RampToEnd() {
        for (int i = 0; i < 200 && Page().RampPending() != 0; ++i) Page().Tick(0.5f);
    }
    int CountSystem(const std::string& prefix) {
        int n = 0;
        for (const LivingComment* c : Page().comments)
            if (c->system && c->text->Text().rfind(prefix, 0) == 0) ++n;
        return n;
    }
    // Needs at least one comment in the room, because back() on an empty container is undefined.
    // The reference belongs to the last comment, so use it before the stream goes on.
    const std::string& LastText() { return Page().comments.back()->text->Text(); }
    // The number after `label` in a system comment.
    static long long After(const std::string& text, const std::string& label) {
        const auto at = text.find(label);
        // A missing label gives -999999, far from any expected figure, so the comparison fails
        // with a readable number instead of an exception. stoll accepts a minus sign and stops at
        // the line break, so "-5\n" after the label gives -5.
        return at == std::string::npos ? -999999 : std::stoll(text.substr(at + label.size()));
    }
};

TEST_F(LiveTest, PopularityZeroGivesNoRampNoViewersNoComments) {
    Begin();
    EXPECT_EQ(Page().RampPending(), 0);
    // 600 ticks of half a second are five minutes, long enough to show that an empty room stays
    // silent and earns nothing.
    for (int i = 0; i < 600; ++i) Page().Tick(0.5f);
    EXPECT_EQ(Page().livingVisitorsCount, 0);
    EXPECT_TRUE(Page().comments.empty());
    EXPECT_EQ(Page().livingMoney, 0);
}

TEST_F(LiveTest, RampBringsViewersFromPopularityAndWaitsWhileTheClockStops) {
    // The size of the ramp is partly random, and the fixed seed makes the run repeatable.
    engine::Random::Global().Seed(3);
    Set("Popularity", 1000);
    Begin();
    const long long pending = Page().RampPending();
    // [nearest(0.8 P), P + 1] times the time effect 1.4.
    EXPECT_GE(pending, std::llround(800 * 1.4) - 1);
    // At popularity 1000 the ramp lies between 800 x 1.4 = 1120 and 1001 x 1.4 = 1401.4. One
    // viewer of slack on either side allows for rounding, so 1119 to 1402 passes.
    EXPECT_LE(pending, std::llround(1001 * 1.4) + 1);
    GameTime::StopTime();
    // Ten seconds of ticks pass with the clock stopped. The ramp must neither let viewers in nor
    // lose any of them, so the pending number has to be exactly the same afterwards.
    for (int i = 0; i < 20; ++i) Page().Tick(0.5f);
    EXPECT_EQ(Page().livingVisitorsCount, 0);
    EXPECT_EQ(Page().RampPending(), pending);
    GameTime::ContinueTime();
    RampToEnd();
    EXPECT_EQ(Page().RampPending(), 0);
    // The room starts empty, so its count must equal the number pending at the opening: the ramp
    // delivers the whole of it.
    EXPECT_EQ(Page().livingVisitorsCount, pending);
    // The ramp adds viewers, not popularity.
    EXPECT_EQ(P("Popularity").finalValue, 1000);
    // With viewers in the room comments arrive while the clock runs.
    for (int i = 0; i < 120; ++i) Page().Tick(0.5f);
    EXPECT_FALSE(Page().comments.empty());
}

TEST_F(LiveTest, TalkMultipliesTalkByItsStep) {
    Set("Talk", 100);
    Set("Popularity", 1);
    Begin();
    // No face: the face rate is the no-face 0.8, and the comment shows trunc(0.8 x score).
    const struct {
        int step;
        double m;
    } kCases[] = {{0, 1.0}, {1, 1.5}, {2, 2.0}, {3, 2.5}, {4, 3.0}, {5, 1.0}, {7, 1.0}};
    // Steps 5 and 7 lie past the last step and must fall back to a rate of 1.0. For step 3, a Talk
    // of 100 gives a score of 250, and the no-face rate brings the shown effect to 200.
    for (const auto& c : kCases) {
        EXPECT_FLOAT_EQ(LivingPage::TalkRate(c.step), static_cast<float>(c.m)) << c.step;
        Page().Talk(c.step);
        EXPECT_EQ(After(LastText(), "直播效果："), static_cast<long long>(0.8 * c.m * 100))
            << c.step;
    }
}

TEST_F(LiveTest, PerformanceAtTargetEqualToPopularityAddsOnlyTheRandomAddend) {
    // The curve gives 150 for a score of 100.
    Set("Popularity", 150);
    Begin();
    std::set<long long> seen;
    for (int i = 0; i < 60; ++i) {
        // Each call below adds its gain to Popularity, so it is put back to 150 every time.
        // Otherwise a later pass would start from 151 or 152 and the distance to the target would
        // no longer be zero.
        Set("Popularity", 150);
        const int before = Page().livingVisitorsCount;
        Page().HandleFinalScore(100);
        const long long added = After(LastText(), "观看人数增加：");
        seen.insert(added);
        EXPECT_EQ(Page().livingVisitorsCount - before, added);
        EXPECT_EQ(P("Popularity").finalValue, 150 + added);
    }
    // Comparing whole sets checks both directions: no other addend may occur, and each of 0, 1 and
    // 2 must turn up within the 60 draws.
    EXPECT_EQ(seen, (std::set<long long>{0, 1, 2}));
}

TEST_F(LiveTest, LargeNegativeGainEmptiesTheRoomButNeverBelowZero) {
    Set("Popularity", 1000000);
    Begin();
    // Puts five viewers in the room while the ramp is still pending. Popularity is set again
    // afterwards, so the score is measured against exactly a million whatever this call did to it.
    Page().finalVisitorChange(5);
    Set("Popularity", 1000000);
    Page().HandleFinalScore(0);
    EXPECT_EQ(Page().livingVisitorsCount, 0);
    // The comment must show the change that really happened, five viewers leaving, and not the far
    // larger loss that the score of 0 asks for.
    EXPECT_EQ(After(LastText(), "观看人数增加："), -5);
    // The layout is matched up to the label of the tip. The amount after it is left open.
    EXPECT_NE(LastText().find("系统提示：\n直播效果：0\n观看人数增加：-5\n获得打赏："),
              std::string::npos)
        << LastText();
}

TEST_F(LiveTest, FailedReplyAtZeroViewersStaysAtZero) {
    Set("Talk", 0);  // a reply wins with 0.3
    Set("Popularity", 0);
    Begin();
    int fails = 0;
    for (int i = 0; i < 40; ++i) {
        LivingComment& c = Page().AddComment("主播晚上好！", false);
        const int before = Page().livingVisitorsCount;
        c.Talk();
        EXPECT_FALSE(c.replyBtn->Interactable());
        // A won reply brings one viewer and a lost one costs one, but never below zero: from 3 a
        // loss leaves 2, from 0 it leaves 0. The expected value is worked out from c.won because
        // the outcome is random.
        EXPECT_EQ(Page().livingVisitorsCount, c.won ? before + 1 : std::max(0, before - 1));
        EXPECT_GE(Page().livingVisitorsCount, 0);
        if (!c.won) ++fails;
        // A second tap answers nothing.
        const int after = Page().livingVisitorsCount;
        c.Talk();
        EXPECT_EQ(Page().livingVisitorsCount, after);
    }
    // Without a single loss the run would say nothing about losing viewers, so at least one is
    // required. At a win chance of 0.3, forty wins in a row are practically impossible.
    EXPECT_GT(fails, 0);
}

TEST_F(LiveTest, LowEffortShowAddsOneToThreeViewersWithItsText) {
    Begin();
    for (int i = 0; i < 30; ++i) {
        const int before = Page().livingVisitorsCount;
        Page().LowPerformance(0);
        const int n = Page().livingVisitorsCount - before;
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 3);
        // The text is rebuilt from the number of viewers that really arrived, so the message and
        // the room cannot disagree.
        EXPECT_EQ(LastText(), LiveSo::ins->LowPerformanceText(n));
    }
}

TEST_F(LiveTest, TipsReachMoneyAndTotalsAndTheBestStreamOnlyRises) {
    Set("Popularity", 2000);
    Set("Talk", 400);
    Begin();
    const int money = P("Money").finalValue;
    // Step 4 triples the Talk of 400 to a score of 1200, which makes tips all but certain for the
    // checks that follow.
    for (int i = 0; i < 5; ++i) Page().Talk(4);
    const long long first = Page().livingMoney;
    ASSERT_GT(first, 0);
    EXPECT_EQ(P("Money").finalValue - money, first);
    EXPECT_EQ(Totals().AllMoney, first);
    Page().CloseLiving();
    // The best stream is recorded when the stream closes, so it is checked only after CloseLiving,
    // whereas Money and AllMoney are already right while the stream runs.
    EXPECT_EQ(Totals().MaxInComeInOneLive, first);
    EXPECT_TRUE(LiveStartPage::ins->IsOpen());  // back on the start page

    // With popularity 0 the second stream has no viewers and earns nothing, so it must leave the
    // record of the first one alone.
    Set("Popularity", 0);
    Begin();
    EXPECT_EQ(Page().livingMoney, 0);  // the next stream starts from nothing
    Page().CloseLiving();
    EXPECT_EQ(Totals().MaxInComeInOneLive, first);
    EXPECT_EQ(Totals().AllMoney, first);
}

TEST_F(LiveTest, WithAGuildTipsMinutesAndTheLowEffortShowGoToTheGuild) {
    Set("Popularity", 2000);
    Set("Talk", 400);
    Guild* g = Signed("guild_xinghuo");
    // Must come after the signing: the start page is expected to give the guild's rate once the
    // character belongs to one.
    EXPECT_FLOAT_EQ(LiveStartPage::PopRate(), GuildController::GetPopRate());
    Begin(LiveStartPage::PopRate(), g);
    const int money = P("Money").finalValue;
    const int pending = g->liveSave.money, lifetime = g->liveSave.allMoney;
    for (int i = 0; i < 5; ++i) Page().Talk(4);
    Page().CreditTip(7);
    ASSERT_GT(Page().livingMoney, 0);
    EXPECT_EQ(P("Money").finalValue, money);  // nothing reaches Money directly
    // The guild is credited with the full tips, both as pending and as lifetime income. No share
    // is taken off at this point.
    EXPECT_EQ(g->liveSave.money - pending, Page().livingMoney);
    EXPECT_EQ(g->liveSave.allMoney - lifetime, Page().livingMoney);
    EXPECT_EQ(Totals().AllMoney, Page().livingMoney);
    const int minutes = g->liveSave.liveTimeWeekly;
    Page().RunLiveTime(45);
    EXPECT_EQ(g->liveSave.liveTimeWeekly - minutes, 45);
    const int low = g->liveSave.completeLowPerformanceWeeklyCount;
    Page().LowPerformance(0);
    EXPECT_EQ(g->liveSave.completeLowPerformanceWeeklyCount, low + 1);
    Page().CloseLiving();
    // Without the guild the next stream pays Money again.
    g->Quit();
    // Begin without arguments passes a null guild, so this stream is the character's own again and
    // the tip of 3 goes straight to Money.
    Begin();
    Page().CreditTip(3);
    EXPECT_EQ(P("Money").finalValue, money + 3);
}

TEST_F(LiveTest, EveryMinuteOfTheClockCountsWhileStreaming) {
    Begin();
    GameTime::TimeForTheGame->SetTime(30);  // an action's minutes
    // At normal speed a real second is a game minute, so these ten steps add about ten minutes to
    // the 30 above. Both ways of moving the clock must reach the stream, hence at least 40.
    for (int i = 0; i < 10; ++i) engine_->Step(1.0f);
    EXPECT_GE(Page().livingTime, 40);
    EXPECT_EQ(Totals().AllTime, Page().livingTime);
    const int stopped = Page().livingTime;
    Page().CloseLiving();
    // The stream is closed by now, so these 30 minutes must not be added to the total.
    GameTime::TimeForTheGame->SetTime(30);
    EXPECT_EQ(Totals().AllTime, stopped);
}

TEST_F(LiveTest, FaceToggleSwitchesTheRateAndLocksWhenRequired) {
    Set("Charm", 150);  // the charm curve gives 1.3
    Begin(1.0f);
    EXPECT_FALSE(Page().ifFace);
    EXPECT_FLOAT_EQ(Page().FaceRate(), 0.8f);
    Page().ToggleIfFace(true);
    EXPECT_FLOAT_EQ(Page().FaceRate(), 1.3f);
    // The shown effect is trunc(1.3 x 100) = 130, not the 129 of a binary 1.3.
    Set("Talk", 100);
    Page().Talk(0);
    EXPECT_EQ(After(LastText(), "直播效果："), 130);
    Page().CloseLiving();
    // The guild is passed at the start, and the stream has to open with the face already on
    // although nobody toggled it.
    Begin(1.0f, Signed("guild_jinli"));  // it requires the face
    EXPECT_TRUE(Page().ifFace);
    EXPECT_FALSE(Page().faceToggle->Interactable());
    // The disabled button is not enough: a direct call that turns the face off must be ignored as
    // well.
    Page().ToggleIfFace(false);
    EXPECT_TRUE(Page().ifFace);
}

TEST_F(LiveTest, TotalsAreSavedAndADamagedRecordStartsFromZero) {
    Set("Popularity", 500);
    Set("Talk", 200);
    Begin();
    Page().Talk(2);
    Page().CloseLiving();
    LiveStartPage::ins->Close();  // hiding the start page writes the totals
    const Json saved = ReadSlotJson("Live.kvs");
    ASSERT_TRUE(saved.contains("Live"));
    EXPECT_EQ(saved["Live"]["AllMoney"].get<int>(), Totals().AllMoney);
    // A copy, not a reference, because the values from before the restart are compared with those
    // the restarted game has loaded.
    const Live kept = Totals();
    SaveAndRestart();
    EXPECT_EQ(LiveController::ins->live.AllMoney, kept.AllMoney);
    EXPECT_EQ(LiveController::ins->live.MaxInComeInOneLive, kept.MaxInComeInOneLive);

    // A record of the wrong shape in the file and its backup.
    ExpectErrorLine("Live.kvs");
    // Only AllMoney has the wrong type, while AllTime holds a valid 3. Both are expected to be 0
    // afterwards, so a damaged record is dropped as a whole and not field by field.
    WriteSlotFile("Live.kvs", R"({"Live": {"AllMoney": "lots", "AllTime": 3}})");
    // The backup is damaged in the same way, so that no good copy is left to load from.
    WriteSlotFile("Live.kvs.bak", R"({"Live": {"AllMoney": "lots", "AllTime": 3}})");
    Restart();
    EXPECT_EQ(LiveController::ins->live.AllMoney, 0);
    EXPECT_EQ(LiveController::ins->live.AllTime, 0);
    EXPECT_TRUE(Logged("Live.kvs"));
}

TEST_F(LiveTest, BigSumsClampInsteadOfWrapping) {
    Begin();
    // Only 647 is left below the limit of a 32-bit int, so adding 5000 would wrap to a negative
    // total. The sum has to stop at 2147483647.
    Totals().AllMoney = 2147483000;
    Totals().AllTime = 2147483000;
    Page().CreditTip(5000);
    Page().RunLiveTime(5000);
    EXPECT_EQ(Totals().AllMoney, 2147483647);
    EXPECT_EQ(Totals().AllTime, 2147483647);
    // livingMoney is wider than the record it is written to. Cut to 32 bits, 5000000000 would
    // become 705032704, which looks plausible, so the test demands the limit instead.
    Page().livingMoney = 5000000000LL;
    Page().CloseLiving();
    EXPECT_EQ(Totals().MaxInComeInOneLive, 2147483647);
}

// The authored tuning: bad records are refused at start-up with "file: path: problem".
class LiveDataTest : public gametest::GameFixture {
protected:
    LiveDataTest() : GameFixture(kSlot) {}

    // Runs the catalogue's steps in turn on a directory holding just this one file. The first
    // three gather their problems in errors, and a problem in one step does not stop the next. The
    // stream argument is pasted in as it stands, so it must be valid JSON text.
    std::vector<std::string> Load(const std::string& stream) {
        gametest::TempDir dir;
        gametest::WriteFile(dir.path / "live" / "live.json", "{\"stream\": " + stream + "}");
        engine::DataErrors errors;
        const engine::Catalogue& c = LiveCatalogue();
        c.read(dir.path.string(), errors);
        c.resolve(errors);
        c.check(errors);
        c.finish(false);
        return errors.Lines();
    }
    // Gives a valid record with a single key changed. An empty value removes the key; anything
    // else is parsed as JSON, so a string value must bring its own quotes. A key the record does
    // not have yet is added.
    static std::string Good(const std::string& key, const std::string& value) {
        Json j = Json::parse(R"({
          "LivingNormalCommet": ["主播好"],
          "scoreToPopularityCurve": [[0, 0], [100, 150]],
          "popularityToPriceCurve": [[0, 1]],
          "commentTalkData": [[0, 0.3]],
          "lowPerformanceFanCount": [1, 4],
          "lowPerformanceSystemStr": "增加：{0}",
          "priceFloatArea": [0.6, 1.6],
          "talkBehaviour": "", "lowBehaviour": "", "playBehaviour": ""
        })");
        if (value.empty())
            j.erase(key);
        else
            j[key] = Json::parse(value);
        return j.dump();
    }
};

TEST_F(LiveDataTest, RefusesBrokenTuning) {
    // The baseline must load without a problem, or the cases below would prove nothing about the
    // key each of them changes.
    EXPECT_TRUE(Load(Good("maxExtraPopularityFactor", "0.1")).empty());
    const struct {
        const char* key;
        const char* value;
        const char* problem;
    } kCases[] = {
        {"scoreToPopularityCurve", "[]", "live/live.json: stream.scoreToPopularityCurve:"},
        {"commentTalkData", "", "live/live.json: stream.commentTalkData: is missing"},
        {"lowPerformanceSystemStr", "\"没有占位\"",
         "stream.lowPerformanceSystemStr: needs the placeholder {0}"},
        {"priceFloatArea", "[1.6, 0.6]",
         "stream.priceFloatArea: the lower factor is above the upper one"},
        {"lowPerformanceFanCount", "[1]", "stream.lowPerformanceFanCount: expected a pair"},
        {"LivingNormalCommet", "[]", "stream.LivingNormalCommet: needs at least one text"},
        {"talkBehaviour", "\"beh_nothing\"", "stream.talkBehaviour: behaviour \"beh_nothing\" is not defined"},
        {"unknownKey", "1", "unknownKey"},
    };
    for (const auto& c : kCases) {
        const auto lines = Load(Good(c.key, c.value));
        ASSERT_FALSE(lines.empty()) << c.key;
        // Only the first reported line is compared, so the changed key has to be the first thing
        // the loader complains about.
        EXPECT_NE(lines.front().find(c.problem), std::string::npos) << lines.front();
    }
}

TEST_F(LiveTest, ShippedTuningHasNaturalCommentsAndItsBehaviours) {
    ASSERT_TRUE(LiveSo::ins);
    EXPECT_GE(LiveSo::ins->LivingNormalCommet.size(), 40u);
    std::set<std::string> distinct(LiveSo::ins->LivingNormalCommet.begin(),
                                   LiveSo::ins->LivingNormalCommet.end());
    // A set drops repeats, so equal sizes mean that no text occurs twice: 40 texts with one repeat
    // would leave 39.
    EXPECT_EQ(distinct.size(), LiveSo::ins->LivingNormalCommet.size());
    EXPECT_TRUE(LiveSo::ins->talkBehaviour && LiveSo::ins->lowBehaviour &&
                LiveSo::ins->playBehaviour);
}

}  // namespace

namespace {

// The console at an internet-café seat, as a script plays it.
class LiveConsoleTest : public gametest::ScriptFixture {
protected:
    LiveConsoleTest() : ScriptFixture("NetCafe", 11, true) {}
};

TEST_F(LiveConsoleTest, StreamAtACafeSeatTalkReplyAndStop) {
    auto a = Run("prop.add Popularity 800\nprop.add Talk 300\nprop.add Money 500\nlive.start\n");
    const Json& started = a.back();
    ASSERT_TRUE(started.contains("viewers")) << started.dump();
    EXPECT_EQ(started["viewers"].get<int>(), 0);  // the ramp runs from here
    a = Run("frames 240\nlive\n");
    EXPECT_GT(a.back()["viewers"].get<int>(), 0) << a.back().dump();
    a = Run("live.talk 0\n");
    const Json& talked = a.back();
    ASSERT_TRUE(talked.contains("comments")) << talked.dump();
    // A talk at step 0 takes 30 minutes. The frames run before it may have added some, so this is
    // a lower bound.
    EXPECT_GE(talked["minutes"].get<int>(), 30);
    bool system = false;
    // All comments are searched, because viewer comments may have come in after the system's one.
    for (const Json& c : talked["comments"])
        system = system || c["text"].get<std::string>().rfind("系统提示：\n直播效果：", 0) == 0;
    EXPECT_TRUE(system) << talked.dump();
    // Wait for a viewer comment and answer it.
    int n = -1;
    // Comments come at random moments, so the stream runs on in rounds of 120 frames, at most 20
    // of them. If several comments are unanswered, n ends up as the last one listed.
    for (int tries = 0; tries < 20 && n < 0; ++tries) {
        a = Run("frames 120\nlive\n");
        for (const Json& c : a.back()["comments"])
            if (!c["system"].get<bool>() && !c["replied"].get<bool>()) n = c["N"].get<int>();
    }
    ASSERT_GE(n, 0);
    a = Run("live.reply " + std::to_string(n) + "\n");
    EXPECT_TRUE(a.back().contains("won")) << a.back().dump();
    int status = 0;
    a = Run("live.reply " + std::to_string(n) + "\n", &status);
    EXPECT_NE(status, 0);  // answered already
    a = Run("live.face on\nlive.stop\n");
    const Json& stopped = a.back();
    ASSERT_TRUE(stopped.contains("AllTime")) << stopped.dump();
    EXPECT_GE(stopped["AllTime"].get<int>(), 30);
    EXPECT_GE(stopped["MaxInComeInOneLive"].get<int>(), 0);
    // The record of one stream is part of the lifetime income, so it can never be the larger of
    // the two.
    EXPECT_LE(stopped["MaxInComeInOneLive"].get<int>(), stopped["AllMoney"].get<int>());
    a = Run("live\n", &status);
    EXPECT_NE(status, 0);  // no stream any more
}

// A typed number out of range is refused with its reason and changes nothing, a number past 32
// bits included (it must not wrap into a small one).
TEST_F(LiveConsoleTest, TypedNumbersOutOfRangeAreRefusedAndChangeNothing) {
    // Marks the game as bought without paying, so that the cases for live.play and game.play get
    // as far as the check of HOURS and are not turned away for a missing game.
    BuildInGameController::ins->Find("game_candy")->ifBuy = true;
    Run("prop.add Popularity 800\nprop.add Talk 300\nprop.add Money 5000\nlive.start\nframes 60\n");
    const struct {
        const char* command;
        const char* error;
    } kCases[] = {
        {"live.talk 5", "STEP must be from 0 to 4"},
        {"live.talk -1", "STEP must be from 0 to 4"},
        {"live.talk 4294967296", "usage: live.talk STEP"},
        {"live.play game_candy 0", "HOURS must be from 1 to 5"},
        {"live.play game_candy 4294967297", "usage: live.play ID HOURS"},
        {"live.reply -1", "N must be a comment number from 0 to"},
        {"live.reply 99999999999", "usage: live.reply N"},
        {"game.play game_candy 6", "HOURS must be from 1 to 5"},
        {"guild.withdraw 4", "OPTION is a number from 0 to 3"},
        {"guild.withdraw 4294967296", "usage: guild.withdraw OPTION"},
        {"order.take -1", "usage: order.take N"},
        {"order.take 18446744073709551617", "usage: order.take N"},
    };
    // The commands go straight to the console here, because the test needs the error text of each
    // refusal.
    auto& c = game->Console();
    const Json before = Run("live\n").back();
    const int money = PropertyController::Property->Money->finalValue;
    for (const auto& k : kCases) {
        // The huge numbers are chosen to become valid ones if they wrapped: 4294967296 would turn
        // into step 0, 4294967297 into 1 hour and 18446744073709551617 into 1. They must be
        // refused as unreadable with the usage line, while readable numbers outside the range get
        // the range named.
        const std::string error = c.Run(k.command).error;
        EXPECT_EQ(error.rfind(k.error, 0), 0u) << k.command << ": " << error;
    }
    const Json after = Run("live\n").back();
    // Equal minutes show that no refused command let time pass before its number was checked.
    EXPECT_EQ(after["minutes"], before["minutes"]);
    EXPECT_EQ(after["money"], before["money"]);
    EXPECT_EQ(PropertyController::Property->Money->finalValue, money);
}

TEST_F(LiveConsoleTest, PlayingABoughtGameOnStreamGivesOnePerformancePerHour) {
    BuildInGame* g = BuildInGameController::ins->Find("game_candy");
    ASSERT_TRUE(g);
    g->ifBuy = true;
    auto a = Run("prop.add Popularity 300\nprop.add Talk 200\nprop.add Money 500\nlive.start\n");
    ASSERT_TRUE(a.back().contains("viewers")) << a.back().dump();
    const int played = g->playTime;
    a = Run("live.play game_candy 2\n");
    const Json& after = a.back();
    ASSERT_TRUE(after.contains("comments")) << after.dump();
    int performances = 0;
    // Performances are counted by the opening words of their system comment, so viewer comments in
    // between do not matter.
    for (const Json& c : after["comments"])
        if (c["text"].get<std::string>().rfind("系统提示：\n直播效果：", 0) == 0) ++performances;
    EXPECT_EQ(performances, 2);
    // Two hours must count the same everywhere: two performances, two more on the game's playTime
    // and at least 120 minutes of stream.
    EXPECT_EQ(g->playTime, played + 2);
    EXPECT_GE(after["minutes"].get<int>(), 120);
    int status = 0;
    Run("live.play game_angler 1\n", &status);
    EXPECT_NE(status, 0);  // not bought
    a = Run("live.stop\n");
    EXPECT_TRUE(a.back().contains("AllMoney")) << a.back().dump();
}

class LiveAtHomeTest : public gametest::ScriptFixture {
protected:
    LiveAtHomeTest() : ScriptFixture("Home_Small", 11, true) {}
};

TEST_F(LiveAtHomeTest, TheStartingLaptopCannotStream) {
    int status = 0;
    const auto a = Run("live.start\n", &status);
    EXPECT_NE(status, 0);
    ASSERT_FALSE(a.empty());
    // Failing is not enough: the answer has to mention 灯笼直播, so that a refusal for some unrelated
    // reason does not pass.
    EXPECT_NE(a.back().dump().find("灯笼直播"), std::string::npos) << a.back().dump();
}

}  // namespace
