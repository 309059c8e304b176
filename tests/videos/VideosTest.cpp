// The video workshop: its data and refusals, fragments by weight and quality, creating, recording,
// deleting, post-production and publishing, the daily growth of published videos, withdrawal and
// promotion, the slot's files with damaged records, the site's combinations and the console.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "apps/SensitiveCheck.h"
#include "behaviours/BehaviourTestSupport.h"
#include "behaviours/Computer.h"
#include "core/GameServices.h"
#include "core/GlobalData.h"
#include "core/PropertyController.h"
#include "engine/Random.h"
#include "games/BuildInGameController.h"
#include "ui/WarningController.h"
#include "videos/PlayerVideoController.h"
#include "videos/VideoData.h"
#include "videos/VideoPanels.h"
#include "videos/VideoPlatform.h"

namespace behtest {
namespace {

using namespace lifesim;

// Tests the video workshop at three depths. The loader tests feed edited JSON text through the
// catalogue's read, resolve and check phases and compare the error lines, leaving the running data
// alone. The fragment tests call static functions with chosen numbers. The fixture tests drive a
// running game: they make videos through the controller, advance the clock, tap panels or run
// console commands, then compare the live records, the labels and the slot's files. Fragment keys
// come from the game minute, so time has to move between two recordings.
std::vector<std::string> VideoLoadErrors(const std::string& json) {
    EnsureData();
    TempDir dir;
    dir.Write("videos/videos.json", json);
    engine::DataErrors errors;
    VideosCatalogue().read(dir.path.string(), errors);
    VideosCatalogue().resolve(errors);
    VideosCatalogue().check(errors);
    VideosCatalogue().finish(false);
    return errors.Lines();
}

// The cases below are made by replacing text in this file, so its spacing and line breaks are part
// of the fixture. A change here has to be repeated in the search strings, above all in the two
// that span several lines.
const char* kGoodFile = R"({"viewToPayIncome": 50, "PopularizeMoneyData": [[0, 100], [1, 300]],
    "recordBehaviour": "beh_record_video",
    "postProductionBehaviour": "beh_post_production",
    "qualityColours": ["#1", "#2", "#3", "#4"],
    "fragments": [{"Vname": "甲", "quality": "完美", "rate": 5},
                  {"Vname": "乙", "quality": "劣质", "rate": 5}],
    "combinations": [{"achievement": "ach_video_kitchen_talk", "sameTimeAchi": ["vid_cook", "vid_talk"]},
                     {"achievement": "ach_video_calm_night", "sameTimeAchi": ["vid_meditate", "vid_sleep"]}]})";

// The shipped catalogue is checked first, then a good text, then one fault at a time. The shipped
// data has to stay loaded throughout, because its 8 fragments are counted again at the end.
TEST(VideoData, TheCatalogueLoadsAndBadFilesAreRefusedWithTheirPlace) {
    EnsureData();
    ASSERT_NE(VideoGlobalData::ins, nullptr);
    const VideoGlobalData& d = *VideoGlobalData::ins;
    ASSERT_EQ(d.allVideoFragmentData.size(), 8u);
    // The draw test divides each weight by 100 to get its expected share, which is right only
    // while the weights add up to this total.
    EXPECT_EQ(d.totalRate, 100);
    EXPECT_EQ(d.allVideoFragmentData[0].Vname, "神级操作");
    EXPECT_EQ(d.allVideoFragmentData[7].quality, VideoFragmentQuality::劣质);
    EXPECT_EQ(d.viewToPayIncome, 50);
    ASSERT_NE(d.recordGameBehaviorData, nullptr);
    ASSERT_NE(d.postProductionBehviorData, nullptr);
    EXPECT_EQ(d.postProductionBehviorData->time.back(), 5);  // the ability text's 5 hours

    // The unedited text has to load without a line; otherwise an error in a case below could come
    // from the base text and not from its edit.
    EXPECT_TRUE(VideoLoadErrors(kGoodFile).empty());
    // Replaces the first match only: the weight text occurs twice, and the edit lands in the first
    // fragment, which is why the expected error names fragments[0]. If the searched text is
    // missing, find gives npos and replace throws, so an edit that no longer matches cannot pass
    // unnoticed.
    auto with = [](const std::string& from, const std::string& to) {
        std::string f = kGoodFile;
        f.replace(f.find(from), from.size(), to);
        return f;
    };
    struct Case {
        const char* what;
        std::string file;
        // Part of an expected error line, not the whole of it. An empty text makes the loop skip
        // the comparison.
        const char* error;
    };
    const Case cases[] = {
        {"zero total weight",
         with(R"("rate": 5},
                  {"Vname": "乙", "quality": "劣质", "rate": 5})",
              R"("rate": 0},
                  {"Vname": "乙", "quality": "劣质", "rate": 0})"),
         "data/videos/videos.json: fragments: the weights add up to 0: no fragment could ever be "
         "drawn"},
        {"a negative weight", with(R"("rate": 5})", R"("rate": -1})"),
         "fragments[0].rate: a weight cannot be negative"},
        {"an unknown quality", with("完美", "绝妙"), "fragments[0].quality: expected 完美"},
        {"no views per yuan", with(R"("viewToPayIncome": 50)", R"("viewToPayIncome": 0)"),
         "viewToPayIncome: must be at least 1"},
        {"a curve without keys", with("[[0, 100], [1, 300]]", "[]"), "PopularizeMoneyData"},
        {"three colours", with(R"(, "#4"])", "]"), "qualityColours: expected four colours"},
        {"an unknown action", with("beh_record_video", "beh_nowhere"),
         "recordBehaviour: behaviour \"beh_nowhere\" is not defined"},
        {"a recording that takes no time", with("beh_record_video", "beh_live_low"), ""},
        {"a combination of an unknown video",
         with(R"("vid_cook", "vid_talk")", R"("vid_cook", "vid_x")"),
         "combinations[0].sameTimeAchi: learning video \"vid_x\" is not defined"},
        {"a learning video in an undefined combination",
         with(R"(,
                     {"achievement": "ach_video_calm_night", "sameTimeAchi": ["vid_meditate", "vid_sleep"]})",
              ""),
         "learning video \"vid_meditate\" takes part in \"ach_video_calm_night\", which no "
         "combination defines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = VideoLoadErrors(c.file);
        if (std::string(c.error).empty()) continue;  // checked below
        ASSERT_FALSE(lines.empty());
        // The lines are joined because the expected text may stand in any of them, and one fault
        // may cause several errors. Further errors beside the expected one do not fail the case.
        std::string all;
        for (const auto& l : lines) all += l + "\n";
        EXPECT_NE(all.find(c.error), std::string::npos) << all;
    }
    // The live show's low-effort action lasts 30 minutes: a good recording; a 0-minute one is not.
    EXPECT_TRUE(VideoLoadErrors(with("beh_record_video", "beh_live_low")).empty());
    // A refused file leaves the running data as it was.
    EXPECT_EQ(VideoGlobalData::ins->allVideoFragmentData.size(), 8u);
}

TEST(VideoFragments, QualityScalesTheScoreAndDrawsFollowTheWeights) {
    EnsureData();
    struct Case {
        VideoFragmentQuality q;
        int raw, stored;
    };
    // The same raw 7 goes through the four qualities, so the quality alone makes the difference:
    // 10, 7, 3 and 2. The last two rows add that 0 stays 0 even at the best quality and that 10
    // shrinks to 3 at the worst.
    const Case cases[] = {{VideoFragmentQuality::完美, 7, 10}, {VideoFragmentQuality::有趣, 7, 7},
                          {VideoFragmentQuality::无趣, 7, 3},  {VideoFragmentQuality::劣质, 7, 2},
                          {VideoFragmentQuality::完美, 0, 0},  {VideoFragmentQuality::劣质, 10, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(PlayerVideoController::ReturnScoreByQuality(c.raw, c.q), c.stored)
            << kVideoQualityNames[static_cast<int>(c.q)] << " " << c.raw;

    const auto& kinds = VideoGlobalData::ins->allVideoFragmentData;
    const float total = static_cast<float>(VideoGlobalData::ins->totalRate);
    // The running sum must exceed the draw: r = 0 is the first kind, r at the total none.
    EXPECT_EQ(PlayerVideoController::PickFragmentKind(kinds, 0.0f), 0);
    // The boundary belongs to the next kind: a draw of 5 does not exceed the first kind's running
    // sum, so the search goes on to index 1.
    EXPECT_EQ(PlayerVideoController::PickFragmentKind(kinds, 5.0f), 1);
    EXPECT_EQ(PlayerVideoController::PickFragmentKind(kinds, 99.9f), 7);
    EXPECT_EQ(PlayerVideoController::PickFragmentKind(kinds, total), -1);

    // The fixed seed gives the same draws on each run, so the tolerance below either holds or
    // fails for good. With 10,000 draws the standard deviation of a share is at most 0.005, half
    // of the 0.01 allowed.
    engine::Random rnd(20260);
    std::vector<int> counts(kinds.size(), 0);
    const int n = 10000;
    for (int i = 0; i < n; ++i) {
        const int k = PlayerVideoController::PickFragmentKind(kinds, rnd.Range(0.0f, total));
        // Has to stop the test before the next line: a result of -1 would index in front of the
        // vector.
        ASSERT_GE(k, 0);
        ++counts[k];
    }
    for (std::size_t k = 0; k < kinds.size(); ++k)
        EXPECT_NEAR(static_cast<double>(counts[k]) / n, kinds[k].rate / 100.0, 0.01)
            << kinds[k].Vname;
}

// Gives the tests short access to the controller and two ways to get a video: Made goes through
// real recordings and then fixes their figures, while Published enters a finished record directly.
// References from V and Published stay in use while more videos are added, which works because a
// row of the list points to its video.
class VideosTest : public BehaviourTest {
protected:
    // Each match overwrites the one before, so the result is the last Info message in the order of
    // Recent, or an empty text if there is none.
    static std::string LastInfo() {
        std::string last;
        for (const auto& m : WarningController::Recent())
            if (m.style == MessageStyle::Info) last = m.text;
        return last;
    }
    PlayerVideoController& C() { return *PlayerVideoController::ins; }
    // Dereferences the result of Find unchecked, so the key must belong to a present video. Tests
    // about a missing video call Find themselves.
    PlayerVideoKvs& V(const std::string& key) { return *C().Find(key); }
    // A video of the candy game with fragments of these lengths and scores, written to the file.
    std::string Made(std::vector<std::pair<int, int>> fragments = {{5, 10}, {7, 20}, {3, 30}}) {
        // The checks in this helper are EXPECT and not ASSERT, because a failing ASSERT returns
        // without a value and cannot be used in a function that returns a string.
        const std::string key = C().CreateNewVideo("我的视频", "game_candy");
        EXPECT_FALSE(key.empty());
        for (auto [len, score] : fragments) {
            // Moves the clock on by one minute. A fragment's key is the game minute, so two
            // recordings within the same minute would share a key.
            Clock().SetTime(1);
            const std::string fk = C().GetGameVideoFragment(key);
            EXPECT_FALSE(fk.empty());
            // Fixed figures in place of the draw, as a stored fragment.
            VideoFragmentKvs f = *C().Fragment(fk);
            // The recording has already added the drawn score to the video, so only the difference
            // is applied: with 37 drawn and 10 wanted, the total changes by -27. This has to come
            // before f.score is overwritten below.
            V(key).score += score - f.score;
            f.length = len;
            f.score = score;
            // f is a copy; the fixed figures count only once they are stored here.
            C().SaveFragment(fk, f);
        }
        return key;
    }
    // A published video with the given figures, as the daily update finds it.
    PlayerVideoKvs& Published(int score, int hoursAgo, int daysSincePublishing) {
        // hoursAgo sets the last check, which decides how many hours the next update covers, and
        // daysSincePublishing sets the age of the video. With 24 and 30 the last check lies 1,440
        // minutes back and the publishing 43,200. Freshness starts at 100.
        auto [key, v] = C().NewVideo("已发布", "game_candy", score, 0, 0, 0,
                                     GameTime::AllMinute - hoursAgo * 60, 100,
                                     GameTime::AllMinute - daysSincePublishing * 1440, true);
        return *v;
    }
};

TEST_F(VideosTest, CreatingRefusesEmptyAndFilteredNames) {
    const std::size_t before = C().videos.size();
    EXPECT_EQ(C().CreateNewVideo("", "game_candy"), "");
    EXPECT_EQ(Warnings().back(), "视频名字不能为空！");
    // Fills the static word list by hand so that the test does not depend on the shipped words.
    // The name tried next contains the first of the two.
    SensitiveCheck::AllSensitiveStr = std::vector<std::string>{"网赌", "刷单"};
    EXPECT_EQ(C().CreateNewVideo("教你网赌", "game_candy"), "");
    EXPECT_EQ(Warnings().back(), "名字中含有不合规内容，请更改");
    // The list is static and would outlast this test, so the two words are taken out again before
    // a valid name is tried.
    SensitiveCheck::AllSensitiveStr.reset();
    EXPECT_EQ(C().videos.size(), before);

    const std::string key = C().CreateNewVideo("<b>糖果</b>速通", "game_candy");
    ASSERT_FALSE(key.empty());
    const PlayerVideoKvs& v = V(key);
    EXPECT_EQ(v.name, "<b>糖果</b>速通");
    EXPECT_EQ(v.whichGameKey, "game_candy");
    EXPECT_FALSE(v.ifPubilshed);
    EXPECT_EQ(v.score, 0);
    EXPECT_EQ(v.fresh, 100);
    // The key is the game minute followed by the program's seconds, the point as a space.
    EXPECT_EQ(key.rfind(std::to_string(GameTime::AllMinute), 0), 0u);
    EXPECT_NE(key.find(' '), std::string::npos);
}

// The game's proficiency and the Talk value are pinned, which leaves the draw as the only source
// of variation. Thirty recordings are then checked against limits instead of exact scores.
TEST_F(VideosTest, ARecordingMakesOneFragmentFromProficiencyAndTalk) {
    BuildInGame& game = *BuildInGameController::ins->Find("game_candy");
    game.proficiency = 100;
    SetVal("Talk", 50);
    const std::string key = C().CreateNewVideo("录", "game_candy");
    for (int i = 0; i < 30; ++i) {
        Clock().SetTime(1);
        const std::string fk = C().GetGameVideoFragment(key);
        // Confirms that the key is the current game minute, the rule that makes the clock step
        // before each recording necessary.
        ASSERT_EQ(fk, std::to_string(GameTime::AllMinute));
        const VideoFragmentKvs f = *C().Fragment(fk);
        // s from 100..200, then 0.4 s + 0.6 × 50 before the quality factor.
        const int lo = PlayerVideoController::ReturnScoreByQuality(70, f.Quality);
        // The limits follow from the two ends of s: 0.4 × 100 + 30 = 70 and 0.4 × 200 + 30 = 110.
        // Both go through the quality of the drawn fragment, as the stored score already includes
        // it.
        const int hi = PlayerVideoController::ReturnScoreByQuality(110, f.Quality);
        EXPECT_GE(f.score, lo);
        EXPECT_LE(f.score, hi);
        EXPECT_GE(f.length, 2);
        EXPECT_LE(f.length, 14);
        EXPECT_EQ(f.whichVideoKey, key);
    }
    int sum = 0;
    std::set<std::string> kinds;
    for (const auto& [k, f] : C().Fragments(V(key))) {
        sum += f.score;
        kinds.insert(f.fragmentName);
    }
    EXPECT_GT(kinds.size(), 3u);  // drawn, not one kind every time
    EXPECT_EQ(V(key).score, sum);
    EXPECT_EQ(V(key).relateVideoFragmentKeys.size(), 30u);
    // Written at once, before any save.
    EXPECT_EQ(ReadSlotJson("Video/VideoFragment.kvs").size(), 30u);
}

TEST_F(VideosTest, DeletingFragmentsAndPostProductionToTheExactTotal) {
    const std::string key = Made();
    PlayerVideoKvs& v = V(key);
    // Made's default fragments give 5 + 7 + 3 = 15 minutes and 10 + 20 + 30 = 60 points; the
    // figures further down start from these.
    ASSERT_EQ(C().VideoLength(v), 15);
    ASSERT_EQ(v.score, 60);

    // No fragment: no post-production.
    const std::string empty = C().CreateNewVideo("空", "game_candy");
    EXPECT_FALSE(C().EnterPostProduction(empty));
    EXPECT_EQ(Warnings().back(), "需要至少一个片段！");
    EXPECT_FALSE(V(empty).ifInPostProduction);
    EXPECT_FALSE(C().FinishVideo(empty));
    EXPECT_FALSE(V(empty).ifPubilshed);

    ASSERT_TRUE(C().EnterPostProduction(key));
    EXPECT_FALSE(C().ApplyProgress(key, 9));
    EXPECT_FALSE(C().FinishVideo(key));  // not edited to the end
    // Deleting the middle fragment (7 minutes, score 20) shortens the video below the progress.
    const std::string middle = v.relateVideoFragmentKeys[1];
    // middle is a copy of the key, since the entry leaves the video's list in this call and the
    // key is still needed to search the file. The score falls from 60 to 40 and the length from 15
    // to 8.
    C().DeleteFragment(key, middle);
    EXPECT_EQ(v.score, 40);
    EXPECT_EQ(C().VideoLength(v), 8);
    EXPECT_FALSE(ReadSlotJson("Video/VideoFragment.kvs").contains(middle));
    // The edit is measured against the new length only at the next step.
    EXPECT_EQ(v.ppProgress, 9);
    // Being past the length does not count as finished: 9 edited minutes of a video that is now 8
    // long still need another step.
    EXPECT_FALSE(C().Finished(v));
    EXPECT_FALSE(C().FinishVideo(key));
    // A step of 0 minutes adds nothing but measures again: the progress is cut from 9 to 8 and the
    // call reports the end.
    EXPECT_TRUE(C().ApplyProgress(key, 0));
    EXPECT_EQ(v.ppProgress, 8);
    EXPECT_TRUE(C().Finished(v));
    // Progress that overshoots stops at the length.
    EXPECT_TRUE(C().ApplyProgress(key, 5));
    // 8 + 5 would be 13; the progress is held at the video's 8 minutes.
    EXPECT_EQ(v.ppProgress, 8);

    // Deleting every fragment ends post-production cleanly.
    while (!v.relateVideoFragmentKeys.empty())
        C().DeleteFragment(key, v.relateVideoFragmentKeys.front());
    EXPECT_FALSE(v.ifInPostProduction);
    EXPECT_EQ(v.ppProgress, 0);
    EXPECT_EQ(v.score, 0);
    // With its last fragment gone the video has left post-production, so progress is refused, and
    // the attempt to publish gives the same warning as for a video that never had a fragment.
    EXPECT_FALSE(C().ApplyProgress(key, 3));
    EXPECT_FALSE(C().FinishVideo(key));
    EXPECT_EQ(Warnings().back(), "需要至少一个片段！");

    // Exactly at the total finishes; abandoning keeps the fragments and zeroes the progress.
    const std::string other = Made({{4, 10}, {6, 10}});
    ASSERT_TRUE(C().EnterPostProduction(other));
    // 9 of 10 minutes is not the end; the single minute in the next call reaches the total exactly
    // and has to be enough.
    EXPECT_FALSE(C().ApplyProgress(other, 9));
    EXPECT_TRUE(C().ApplyProgress(other, 1));
    C().Abandonpostproduction(other);
    EXPECT_FALSE(V(other).ifInPostProduction);
    EXPECT_EQ(V(other).ppProgress, 0);
    EXPECT_EQ(V(other).relateVideoFragmentKeys.size(), 2u);
}

TEST_F(VideosTest, TheRecordPanelMeasuresAShortenedVideoAtTheNextEditStep) {
    // The computer is opened before any editing because the minutes gained per step depend on its
    // type as well as on VideoClip.
    Computer::Ensure(*engine_).Open(ComputerType::中级电脑);
    SetVal("VideoClip", 1000);  // 15 minutes at the longest step on a mid computer
    const std::string key = Made({{10, 10}, {12, 10}});
    VideoRecordPanel::ContinueProduce(key);
    VideoRecordPanel& p = *VideoRecordPanel::ins;
    ASSERT_TRUE(p.IsOpen());
    // Count the panel's two events, so the test can tell a finished edit from an unfinished one
    // without relying on the button alone.
    int finished = 0, unfinished = 0;
    auto s1 = p.FinishProduceEvent.Add([&] { ++finished; });
    auto s2 = p.NoFinishProduceEvent.Add([&] { ++unfinished; });
    p.EnterPostProduction();
    // The argument picks one of the panel's time choices and is not a number of minutes. Choice 4
    // is the longest and yields 15 minutes, 7 short of the video's 22, so publishing stays hidden.
    p.Postproduction(4);
    EXPECT_EQ(V(key).ppProgress, 15);
    EXPECT_EQ(p.progressText->Text(), "15分/总时长：22分");
    EXPECT_FALSE(p.publishBtn->gameObject().ActiveSelf());

    // Deleting the 12-minute fragment leaves 10 minutes under 15 edited ones: the info says so,
    // the bar is full but no fuller, and publishing waits for the next step.
    Click(p.DeleteButtons()[1]->Id());
    EXPECT_EQ(p.lengthText->Text(), "时长：10分钟");
    EXPECT_EQ(V(key).ppProgress, 15);
    // 15 edited minutes over a length of 10 would be 1.5; the bar has to stop at 1.
    EXPECT_FLOAT_EQ(p.progressBar->Value(), 1.0f);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(p.publishBtn->gameObject().ActiveSelf());
    EXPECT_FALSE(C().FinishVideo(key));

    // Choice 0 is the shortest step. Whatever it yields, the progress is already past the new
    // length, so it is cut from 15 to 10 and the finish event comes once.
    p.Postproduction(0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(V(key).ppProgress, 10);
    EXPECT_EQ(p.progressText->Text(), "10分/总时长：10分");
    EXPECT_TRUE(p.publishBtn->gameObject().ActiveSelf());

    // Deleting the last fragment still ends post-production cleanly.
    Click(p.DeleteButtons()[0]->Id());
    EXPECT_FALSE(V(key).ifInPostProduction);
    EXPECT_EQ(V(key).ppProgress, 0);
    EXPECT_FALSE(p.ppArea->ActiveSelf());
    EXPECT_GT(unfinished, 0);
}

// The two fragments add up to a raw score of 200. With a face it counts times 1.3, which is 260,
// and without one times 0.8, which is 160. Publishing writes the result of that moment into the
// record.
TEST_F(VideosTest, PublishingUsesTheFaceChoiceOfThatMoment) {
    const std::string key = Made({{4, 100}, {6, 100}});
    PlayerVideoKvs& v = V(key);
    // Copied by value, because publishing empties the video's own list and the keys are needed
    // afterwards to search the file.
    const auto frags = v.relateVideoFragmentKeys;
    v.ifFace = true;
    SetVal("Charm", 150);  // 1.3 by the authored curve
    EXPECT_EQ(PlayerVideoController::ShownScore(v), 260);
    v.ifFace = false;
    EXPECT_EQ(PlayerVideoController::ShownScore(v), 160);  // no face: 0.8
    ASSERT_TRUE(C().EnterPostProduction(key));
    ASSERT_TRUE(C().ApplyProgress(key, 10));
    // Half an hour passes between the edit and the publishing, so a publish time taken from the
    // edit or from the making of the video would not match.
    Clock().SetTime(30);
    ASSERT_TRUE(C().FinishVideo(key));
    EXPECT_EQ(Warnings().back(), "视频已发布，请在个人信息中查看！");
    EXPECT_TRUE(v.ifPubilshed);
    EXPECT_EQ(v.score, 160);
    EXPECT_EQ(v.fresh, 100);
    EXPECT_EQ(v.publishTime, GameTime::AllMinute);
    EXPECT_EQ(v.lastCheckTime, GameTime::AllMinute);
    EXPECT_TRUE(v.relateVideoFragmentKeys.empty());
    const auto file = ReadSlotJson("Video/VideoFragment.kvs");
    for (const auto& fk : frags) EXPECT_FALSE(file.contains(fk));
    // Toggling the face afterwards changes nothing.
    v.ifFace = true;
    // A published score is shown as stored. If the face factor were applied once more, 160 would
    // become 208.
    EXPECT_EQ(PlayerVideoController::ShownScore(v), 160);
}

// The growth is random, so most results are checked against the limits of the draw. Each case gets
// a new video and its own popularity, then the income, its remainder and the popularity gained are
// checked against the views that came out.
TEST_F(VideosTest, TheDailyGrowthByHoursDaysAndPopularity) {
    // Nothing to earn: no views, no income, freshness down by 6..14 per 24 hours.
    SetVal("Popularity", 0);
    PlayerVideoKvs& quiet = Published(0, 5, 0);
    C().CalculateVideoData(quiet);
    EXPECT_EQ(quiet.playAmount, 0);
    EXPECT_EQ(quiet.totalReward, 0);
    // Five hours are 5/24 of a day, so the daily loss of 6 to 14 becomes 1.25 to about 2.92 and
    // the freshness ends between 97.08 and 98.75. The small margin allows for float rounding.
    EXPECT_GE(quiet.fresh, 100 - 14.0f * 5 / 24 - 1e-4f);
    EXPECT_LE(quiet.fresh, 100 - 1.25f + 1e-4f);
    EXPECT_EQ(quiet.lastCheckTime, GameTime::AllMinute);
    EXPECT_EQ(Val("Popularity"), 0);

    // A day's views from popularity and the game's hot rate; freshness scales them.
    const float h = BuildInGameController::ins->Find("game_candy")->GetHotRate();
    struct Case {
        const char* what;
        int score, popularity, daysSince;
        bool losesPopularity;
    };
    const Case cases[] = {
        {"day 1, a strong video", 20000, 1000, 1, false},
        {"day 1, a weak video", 100, 1000, 1, true},
        {"day 30, a weak video no longer loses", 100, 1000, 30, false},
        {"day 30, a strong video", 20000, 1000, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, since the update of the case before may have changed it.
        SetVal("Popularity", c.popularity);
        PlayerVideoKvs& v = Published(c.score, 24, c.daysSince);
        C().CalculateVideoData(v);
        // Base views: popularity / 40 per hour, ±10 %, then the hot rate.
        const int base = c.popularity / 40 * 24;
        // The strong score of 20,000 gives 2,000, above the popularity of 1,000, while 100 gives
        // just 10. The base is 1,000 / 40 × 24 = 600 views in each case; for a strong video only
        // the lower limit is checked.
        if (c.score / 10 >= c.popularity) {
            EXPECT_GE(v.playAmount, static_cast<int>(h * 0.9f * base) - 1);
            EXPECT_GT(Val("Popularity"), c.popularity);
        } else if (c.losesPopularity) {
            // No limits on the views here: this branch is about the loss of popularity that a weak
            // video causes soon after publishing.
            EXPECT_LT(Val("Popularity"), c.popularity);
        } else {
            EXPECT_EQ(Val("Popularity"), c.popularity);
            // The extra view on either side allows for fractions dropped while the hours are added
            // up.
            EXPECT_GE(v.playAmount, static_cast<int>(h * 0.9f * base) - 1);
            EXPECT_LE(v.playAmount, static_cast<int>(h * 1.1f * base) + 1);
        }
        // The video started without views, so there is no earlier remainder and plain division
        // gives the income: 630 views would pay 12 yuan and leave 30 views.
        EXPECT_EQ(v.totalReward, v.playAmount / 50);
        EXPECT_EQ(v.notCashOutReward, v.totalReward);
        EXPECT_EQ(v.playAmountBeforeIncome, v.playAmount % 50);
        // The gain carries a sign: a weak video on day 1 records a negative one.
        EXPECT_EQ(v.popularityGained, Val("Popularity") - c.popularity);
    }

    // Views carry their remainder: 120 new views make 2 yuan and leave 20; sums clamp.
    PlayerVideoKvs carry;
    PlayerVideoController::AddViews(carry, 120, 50);
    EXPECT_EQ(carry.totalReward, 2);
    EXPECT_EQ(carry.playAmountBeforeIncome, 20);
    // The 20 views left over and these 30 make exactly 50, so one more yuan is paid and the
    // remainder returns to 0.
    PlayerVideoController::AddViews(carry, 30, 50);
    EXPECT_EQ(carry.totalReward, 3);
    EXPECT_EQ(carry.playAmountBeforeIncome, 0);
    carry.playAmount = 2'147'483'000;
    // The views stop at the largest int, but the income still counts the full number:
    // 5,000,000,000 / 50 = 100,000,000, added to the 3 yuan from before. The amount needs 64 bits,
    // as it does not fit an int.
    PlayerVideoController::AddViews(carry, 5'000'000'000LL, 50);
    EXPECT_EQ(carry.playAmount, 2'147'483'647);
    EXPECT_EQ(carry.totalReward, 100'000'003);
}

TEST_F(VideosTest, TheClockRunsTheDailyUpdateOfPublishedVideosOnly) {
    SetVal("Popularity", 4000);
    // Last checked at this very minute, so the views found later must come from the day that
    // passes below.
    PlayerVideoKvs& pub = Published(50000, 0, 0);
    const std::string draft = C().CreateNewVideo("草稿", "game_candy");
    Clock().SetTime(1440);
    EXPECT_GT(pub.playAmount, 0);
    EXPECT_EQ(pub.lastCheckTime, GameTime::AllMinute);
    EXPECT_EQ(V(draft).playAmount, 0);
    // The daily update passes over a draft altogether: even its check time keeps the 0 it had.
    EXPECT_EQ(V(draft).lastCheckTime, 0);
}

TEST_F(VideosTest, WithdrawalPaysWhatIsThereAtThatMoment) {
    SetVal("Money", 100);
    auto& pc = Computer::Ensure(*engine_);
    pc.Open(ComputerType::中级电脑);
    Click("BehaviourCanvas/Computer/Desktop/sw_workshop");
    ASSERT_TRUE(VideoProducePanel::ins->IsOpen());
    // Nothing earned: nothing happens.
    Click(VideoProducePanel::ins->withdrawBtn->Id());
    EXPECT_EQ(Val("Money"), 100);

    PlayerVideoKvs& a = Published(0, 0, 0);
    a.notCashOutReward = 30;
    a.totalReward = 30;
    // The rewards were written straight into the record, so the panel is opened again to bring its
    // label up to date.
    VideoProducePanel::Open();
    EXPECT_EQ(VideoProducePanel::ins->withdrawText->Text(), "可提现：30元");
    // Income arrives while the list is shown.
    PlayerVideoKvs& b = Published(0, 0, 0);
    b.notCashOutReward = 12;
    // The label was made when only 30 yuan were there, but the payment is summed at the tap: 100 +
    // 30 + 12 = 142.
    Click(VideoProducePanel::ins->withdrawBtn->Id());
    EXPECT_EQ(Val("Money"), 142);
    EXPECT_EQ(a.notCashOutReward, 0);
    EXPECT_EQ(b.notCashOutReward, 0);
    // The total is a lifetime figure; a withdrawal empties only the part not yet cashed out.
    EXPECT_EQ(a.totalReward, 30);
    EXPECT_EQ(VideoProducePanel::ins->withdrawText->Text(), "可提现：0元");
    Click(VideoProducePanel::ins->withdrawBtn->Id());
    EXPECT_EQ(Val("Money"), 142);
}

// Three rows owe more than Money can hold. Each payment has to be limited to the room left, and
// what was not paid has to stay on its row instead of vanishing when Money is clamped.
TEST_F(VideosTest, AWithdrawalPastWhatMoneyHoldsLeavesTheRestOnTheRows) {
    Computer::Ensure(*engine_).Open(ComputerType::中级电脑);
    Property& money = *PropertyController::Property->Money;
    // Kept in 64 bits because the sums below add it to amounts near the largest int.
    const long long top = money.maxVal;
    SetVal("Money", 100);
    const long long room = top - 100;
    PlayerVideoKvs& a = Published(0, 0, 0);
    PlayerVideoKvs& b = Published(0, 0, 0);
    PlayerVideoKvs& c = Published(0, 0, 0);
    a.notCashOutReward = INT_MAX - 10;
    b.notCashOutReward = INT_MAX;
    c.notCashOutReward = 7;
    // The three rows together: (INT_MAX - 10) + INT_MAX + 7.
    const long long owed = 2LL * INT_MAX - 3;
    EXPECT_EQ(C().WithdrawableMoney(), owed) << "summed in 64 bits";

    // The whole list, as the console's "all" taps it: the first row gives what fits.
    auto r = Console("video.withdraw all");
    EXPECT_EQ(Val("Money"), top);
    // Rows are paid in list order. The first one owes more than fits, so it gives exactly the room
    // and the two behind it are not touched.
    EXPECT_EQ(a.notCashOutReward, INT_MAX - 10 - room);
    EXPECT_EQ(b.notCashOutReward, INT_MAX);
    EXPECT_EQ(c.notCashOutReward, 7);
    EXPECT_EQ(r["paid"], room);
    // Full: nothing moves.
    EXPECT_EQ(C().WithDraw(), 0);
    EXPECT_EQ(C().WithdrawableMoney(), owed - room);

    // Spent down, the next withdrawals pay the rest, one video or all of them.
    SetVal("Money", 0);
    // Index 1 is the second video made, b. It owes INT_MAX, but with Money at 0 a single
    // withdrawal can pay no more than the maximum, and the rest stays on the row.
    EXPECT_EQ(C().WithDrawOne(C().videos[1].first), top);
    EXPECT_EQ(b.notCashOutReward, INT_MAX - top);
    SetVal("Money", 0);
    // Starts with the two payments already made: the room filled by the first withdrawal and the
    // full maximum from b.
    long long paid = room + top;
    while (C().WithdrawableMoney() > 0) {
        const long long got = C().WithDraw();
        // Also keeps the loop from running forever: a round that pays nothing would leave the
        // condition true.
        ASSERT_GT(got, 0);
        paid += got;
        SetVal("Money", 0);
    }
    EXPECT_EQ(paid, owed) << "nothing lost to the clamp";
}

TEST_F(VideosTest, PromotionFollowsTheCurveAndDeletionTakesTheFragments) {
    // Enough for the first promotion at 100, which leaves 250, but not for the later one at 900.
    SetVal("Money", 350);
    PlayerVideoKvs& v = Published(0, 0, 0);
    const std::string key = C().videos.back().first;
    v.fresh = 20;
    EXPECT_EQ(C().PopularizePrice(v), 100);
    ASSERT_TRUE(C().Popularize(key));
    EXPECT_EQ(LastInfo(), "成功推广！");
    // Promotion raises the freshness back to 100, and the count it adds moves the next price along
    // the curve.
    EXPECT_EQ(v.fresh, 100);
    EXPECT_EQ(v.PopularizeCount, 1);
    EXPECT_EQ(Val("Money"), 250);
    EXPECT_EQ(C().PopularizePrice(v), 300);
    v.PopularizeCount = 2;
    EXPECT_EQ(C().PopularizePrice(v), 900);  // between 1 → 300 and 3 → 1,500
    v.fresh = 50;
    EXPECT_FALSE(C().Popularize(key));  // 250 is short of 900: the property warning
    EXPECT_EQ(v.fresh, 50);
    EXPECT_EQ(Val("Money"), 250);

    const std::string draft = Made({{3, 3}});
    // Copied before the deletion, which takes the video and its key list away.
    const std::string fk = V(draft).relateVideoFragmentKeys.front();
    C().Delete(draft);
    EXPECT_EQ(LastInfo(), "视频已删除！");
    EXPECT_EQ(C().Find(draft), nullptr);
    EXPECT_FALSE(ReadSlotJson("Video/VideoFragment.kvs").contains(fk));
    // The fragment has left its file without a save, as checked above; the file of videos is
    // compared only after this one.
    ASSERT_TRUE(C().Save());
    EXPECT_FALSE(ReadSlotJson("Video/Videos.kvs").contains(draft));
}

// A good file is kept as a template and damaged in one place per case. A record without a usable
// game is dropped, while one bad figure costs only that figure; in both cases the other video has
// to survive.
TEST_F(VideosTest, TheSlotKeepsVideosAndDamagedRecordsAreDroppedOrDefaulted) {
    const std::string draft = Made({{4, 9}, {5, 8}});
    V(draft).ifFace = true;
    PlayerVideoKvs& pub = Published(321, 0, 0);
    pub.playAmount = 777;
    pub.fresh = 42.5f;
    pub.PopularizeCount = 2;
    const std::string pubKey = C().videos.back().first;
    // After the restart the videos are looked up by key, since pub still refers to the run before
    // it.
    SaveAndRestart();
    ASSERT_EQ(C().videos.size(), 2u);
    EXPECT_EQ(V(draft).relateVideoFragmentKeys.size(), 2u);
    EXPECT_TRUE(V(draft).ifFace);
    EXPECT_EQ(C().VideoLength(V(draft)), 9);
    EXPECT_EQ(V(pubKey).playAmount, 777);
    EXPECT_FLOAT_EQ(V(pubKey).fresh, 42.5f);
    EXPECT_EQ(V(pubKey).PopularizeCount, 2);
    auto file = ReadSlotJson("Video/Videos.kvs");
    EXPECT_EQ(file["tmp"], 0);

    struct Case {
        const char* what;
        engine::Json record;
        const char* line;
        // Whether the record survives its damage; its score is then compared as well, to show that
        // the good fields were kept.
        bool kept;
    };
    const Case cases[] = {
        {"not an object", engine::Json("x"), "a damaged video record without its name", false},
        {"no game", engine::Json{{"whichGameKey", 5}}, "a damaged video record", false},
        {"a text for the views", engine::Json{{"playAmount", "many"}}, ".playAmount: damaged",
         true},
        {"freshness out of range", engine::Json{{"fresh", 400}}, ".fresh: damaged", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto broken = file;
        // An object is laid over the good record field by field, so a single value is wrong.
        // Anything else replaces the whole record.
        if (c.record.is_object())
            for (auto& [k, val] : c.record.items()) broken[pubKey][k] = val;
        else
            broken[pubKey] = c.record;
        WriteSlotFile("Video/Videos.kvs", broken.dump());
        // Announced before the restart, because the line is logged while the slot is loaded.
        ExpectErrorLine(c.line);
        Restart();
        EXPECT_NE(C().Find(draft), nullptr);
        EXPECT_EQ(C().Find(pubKey) != nullptr, c.kept);
        if (c.kept) {
            EXPECT_EQ(V(pubKey).score, 321);
        }
    }

    // A fragment that cannot be read leaves its video; the rest stays.
    auto frags = ReadSlotJson("Video/VideoFragment.kvs");
    const std::string first = V(draft).relateVideoFragmentKeys.front();
    frags[first] = engine::Json{{"fragmentName", 3}};
    WriteSlotFile("Video/VideoFragment.kvs", frags.dump());
    // Puts the undamaged videos back, as the last case left its broken version on disk; from here
    // the fragment file alone is at fault.
    WriteSlotFile("Video/Videos.kvs", file.dump());
    ExpectErrorLine(first + ": a missing or damaged fragment of video");
    EXPECT_EQ(V(draft).score, 17);
    Restart();
    // The video loses the 4-minute fragment and keeps the one of 5 minutes, so its length drops
    // from 9 to 5 and its score from 17 to 8.
    EXPECT_EQ(V(draft).relateVideoFragmentKeys.size(), 1u);
    EXPECT_EQ(C().VideoLength(V(draft)), 5);
    EXPECT_EQ(V(draft).score, 8);  // what the fragment left adds, not the lost one's 9 too
}

TEST_F(VideosTest, AReloadKeepsTheMakeOrderThatTheSortedFileLoses) {
    // Keys start with the game minute, so a video made at minute 1000 sorts before one of 999.
    int nines = 9;
    while (nines < GameTime::AllMinute) nines = nines * 10 + 9;
    // nines is the first number of nines not below the current minute: from minute 480 it is 999,
    // and the clock moves on by 519. The three keys then start with 999, 1000 and 1001, and as
    // text the last two sort in front of the first.
    Clock().SetTime(nines - GameTime::AllMinute);
    std::vector<std::string> made;
    for (const char* name : {"甲", "乙", "丙"}) {
        made.push_back(C().CreateNewVideo(name, "game_candy"));
        Clock().SetTime(1);
    }
    // Without the step to a longer number, file order and make order would agree and the checks
    // below would pass without proving anything.
    ASSERT_FALSE(std::is_sorted(made.begin(), made.end())) << "the fixture must cross a digit";
    auto names = [&] {
        std::vector<std::string> out;
        // Held in a variable for the whole loop: looping straight over a part of the returned
        // value could leave the loop with a reference into a destroyed temporary.
        const auto answer = Console("videos");
        for (const auto& v : answer["videos"]) out.push_back(v["name"]);
        return out;
    };
    // Reads the order from the panel's rows, so that the list on screen is checked as well as the
    // console's answer. Children without a PlayerVideoInfo are skipped.
    auto rows = [&] {
        VideoProducePanel::Open();
        Frames(2);
        std::vector<std::string> out;
        for (auto& ch : VideoProducePanel::ins->list->Children())
            if (auto* r = ch->GetComponent<PlayerVideoInfo>()) out.push_back(r->key);
        VideoProducePanel::ins->Close();
        return out;
    };
    const std::vector<std::string> inOrder = {"甲", "乙", "丙"};
    SaveAndRestart();
    EXPECT_EQ(names(), inOrder);
    EXPECT_EQ(rows(), made);
    // Still so after a second round, and a deleted video leaves the list without a gap.
    C().DeleteVideo(made[1]);
    SaveAndRestart();
    EXPECT_EQ(names(), (std::vector<std::string>{"甲", "丙"}));

    // An older file has no order list: its records come in file order, none lost; a damaged
    // list is logged and read the same way; the list itself is never a video.
    auto file = ReadSlotJson("Video/Videos.kvs");
    ASSERT_TRUE(file.contains("order"));
    struct Case {
        const char* what;
        // No value takes the list out of the file; a value replaces it.
        std::optional<engine::Json> order;
        std::vector<std::string> names;
    };
    // 甲 and 丙 are left, and in the sorted file 丙 comes first, as its key starts with the longer
    // number. So 丙, 甲 shows a fall back to file order. In the last two cases the list is used:
    // unknown and repeated keys are ignored, and a video it does not name follows at the end.
    const Case cases[] = {
        {"no list", std::nullopt, {"丙", "甲"}},
        {"a list that is no list", engine::Json(5), {"丙", "甲"}},
        {"a list of numbers", engine::Json{1, 2}, {"丙", "甲"}},
        {"a list naming one of two and a lost key", engine::Json{"nothing", made[0]}, {"甲", "丙"}},
        {"a list naming a key twice",
         engine::Json{made[0], made[0], made[2], made[0]},
         {"甲", "丙"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto old = file;
        if (c.order)
            old["order"] = *c.order;
        else
            old.erase("order");
        WriteSlotFile("Video/Videos.kvs", old.dump());
        // Only a value that is not a list, or a list of something other than texts, is logged as
        // damaged. The array test comes first, so that a plain number is never indexed.
        if (c.order && !(c.order->is_array() && (*c.order)[0].is_string()))
            ExpectErrorLine("Video/Videos.kvs: order: a damaged order list");
        Restart();
        EXPECT_EQ(names(), c.names);
        EXPECT_EQ(C().Find("order"), nullptr);
    }
}

TEST_F(VideosTest, CombinationsListedTogetherAreAwardedOnce) {
    const auto& all = BehaviourCatalog::ins->videos;
    auto find = [&](const char* id) {
        for (auto* v : all)
            if (v->ID == id) return v;
        // The cast gives this return the same type as the one in the loop; a lambda with a deduced
        // return type does not accept a bare nullptr beside it.
        return static_cast<BulidInVideoBehaviorData*>(nullptr);
    };
    auto* cook = find("vid_cook");
    auto* talk = find("vid_talk");
    auto* med = find("vid_meditate");
    auto* sleep = find("vid_sleep");
    auto* code = find("vid_code");
    const VideoGlobalData& d = *VideoGlobalData::ins;
    using List = std::vector<BulidInVideoBehaviorData*>;
    using Ids = std::vector<std::string>;
    struct Case {
        const char* what;
        List listed;
        Ids awarded;
    };
    // The order of the listing and repeated videos must not matter: a pair counts as soon as both
    // of its halves are present, and it counts once.
    const Case cases[] = {
        {"both pairs",
         {cook, code, talk, sleep, med},
         {"ach_video_kitchen_talk", "ach_video_calm_night"}},
        {"one half only", {cook, med, code}, {}},
        {"a pair drawn twice still counts once",
         {talk, cook, talk, cook},
         {"ach_video_kitchen_talk"}},
        {"the pair's second video first", {sleep, med}, {"ach_video_calm_night"}},
        {"nothing listed", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoPlatform::Combinations(c.listed, d), c.awarded) << c.what;

    // Opening the site hands its listing to the achievements service: with only the
    // kitchen pair's two videos to draw from, six draws bring both (or one of them six times).
    gametest::PinnedVideoSite pin({{"vid_cook", 1}, {"vid_talk", 1}}, 20);
    Ids granted;
    auto saved = GameServices::Current().achieve;
    GameServices::Current().achieve = [&](const std::string& id) {
        granted.push_back(id);
        return true;
    };
    auto& pc = Computer::Ensure(*engine_);
    pc.Open(ComputerType::初级电脑);
    Click("BehaviourCanvas/Computer/Desktop/sw_videos");
    GameServices::Current().achieve = saved;
    List shown;
    for (auto& row :
         engine_->FindWidget("BehaviourCanvas/Computer/Videos/List")->gameObject().Children())
        if (auto* v = row->GetComponent<BuildInVideo>()) shown.push_back(v->data);
    ASSERT_EQ(shown.size(), 6u);
    // The draw is random, so the grants are compared with what Combinations gives for the rows on
    // screen, not with a fixed list.
    EXPECT_EQ(granted, VideoPlatform::Combinations(shown, d));
    // Second check without Combinations: the pair is granted exactly when both videos were drawn,
    // and six draws of a single video grant nothing.
    const bool both = std::count(shown.begin(), shown.end(), cook) > 0 &&
                      std::count(shown.begin(), shown.end(), talk) > 0;
    EXPECT_EQ(granted, both ? Ids{"ach_video_kitchen_talk"} : Ids{});
    // The site's header leads to the own videos.
    Click("BehaviourCanvas/Computer/Videos/Header/Mine");
    EXPECT_TRUE(VideoProducePanel::ins->IsOpen());
    // Reached from the site the panel offers no new video, unlike the way in from the workshop's
    // desktop icon.
    EXPECT_FALSE(VideoProducePanel::ins->newBtn->gameObject().ActiveSelf());
}

TEST_F(VideosTest, TheWorkshopScreensAndTheConsoleMakeAndPublishAVideo) {
    // A low computer has no workshop.
    Computer::Ensure(*engine_).Open(ComputerType::初级电脑);
    EXPECT_NE(game_->Console().Run("video.new game_candy \"一\"").error.find("no 片场工坊"),
              std::string::npos);
    Computer::ins->Close();
    Computer::ins->Open(ComputerType::中级电脑);
    EXPECT_EQ(game_->Console().Run("video").error,
              "no video is in production: video.new GAME \"TITLE\" first");
    // Only games this computer runs are listed; the first is chosen at once.
    Click("BehaviourCanvas/Computer/Desktop/sw_workshop");
    Click(VideoProducePanel::ins->newBtn->Id());
    ASSERT_TRUE(CreateVideoPanel::ins->IsOpen());
    const auto games = CreateVideoPanel::ins->Games();
    EXPECT_EQ(games.size(), 5u);  // not the high-end arena
    // The arena missing from this list shows that games beyond the computer's type are left out,
    // and the first remaining one is chosen without a tap.
    EXPECT_EQ(CreateVideoPanel::ins->chosenGame, games.front());
    EXPECT_TRUE(std::find(games.begin(), games.end(), "game_skyarena") == games.end());
    Click(CreateVideoPanel::ins->createBtn->Id());
    EXPECT_EQ(Warnings().back(), "视频名字不能为空！");
    CreateVideoPanel::ins->Close();

    auto made = Console("video.new game_candy \"<i>糖</i>\"");
    ASSERT_FALSE(made["video"].is_null());
    EXPECT_EQ(made["video"]["name"], "<i>糖</i>");
    // The title is stored as typed, and only the label escapes its opening brackets, so the text
    // appears as typed and is not taken as markup.
    EXPECT_EQ(VideoRecordPanel::ins->nameText->Text(), "<lt>i>糖<lt>/i>");
    SetVal("Inspiration", 100);
    SetVal("Action", 200);
    for (int i = 0; i < 3; ++i) {
        auto r = Console("video.record 0");
        EXPECT_TRUE(r["recorded"].get<bool>());
    }
    auto shown = Console("video");
    ASSERT_EQ(shown["video"]["fragments"].size(), 3u);
    EXPECT_EQ(VideoRecordPanel::ins->countText->Text(), "3个");
    // The index counts from 0, so this drops the second of three fragments and leaves two.
    auto dropped = Console("video.drop 1");
    EXPECT_EQ(dropped["video"]["fragments"].size(), 2u);
    EXPECT_EQ(game_->Console().Run("video.drop 5").error,
              "the video has 2 fragments; N counts from 0");
    // The lengths are drawn, so the total is read from the answer and the expectations below are
    // built on it.
    const int minutes = dropped["video"]["minutes"];

    // Editing at a VideoClip of 1,000 on a mid computer: 15 minutes per 5 hours.
    SetVal("VideoClip", 1000);
    auto edit = Console("video.edit 4");
    EXPECT_EQ(edit["video"]["ability"], 15);
    EXPECT_EQ(VideoRecordPanel::ins->abilityText->Text(), "当前后期制作能力：15分每5小时");
    EXPECT_EQ(edit["gained"], std::min(15, minutes));
    auto pub = Console("video.publish");
    // Two fragments of 2 to 14 minutes make 4 to 28. One edit covers 15, so a longer video is
    // refused first and needs a second edit; 30 minutes are then enough for the longest.
    if (minutes > 15) {
        EXPECT_TRUE(pub.contains("refused"));
        Console("video.edit 4");
        pub = Console("video.publish");
    }
    EXPECT_TRUE(pub["published"].get<bool>());
    EXPECT_EQ(pub["message"], "视频已发布，请在个人信息中查看！");
    EXPECT_FALSE(VideoRecordPanel::ins->IsOpen());

    // A second video's long edits carry the clock to the day's tick (a whole day after the
    // game began).
    SetVal("Popularity", 20000);
    PlayerVideoKvs& first = *C().videos.front().second;
    const int checked = first.lastCheckTime;
    Console("video.new game_candy \"二\"");
    Console("video.record 0");
    // Ends as soon as the daily update has touched the first video. Eight edits of 5 hours would
    // cover 40 hours, more than the day needed, and the limit keeps the loop finite if no update
    // comes.
    for (int i = 0; i < 8 && first.lastCheckTime == checked; ++i) {
        SetVal("Action", 100);
        Console("video.edit 4");
    }
    ASSERT_NE(first.lastCheckTime, checked);
    auto list = Console("videos");
    ASSERT_EQ(list["videos"].size(), 2u);
    // Removes the second, unpublished video from the answer, which leaves the published one at
    // index 0 for the checks below.
    list["videos"].erase(1);
    ASSERT_EQ(list["videos"].size(), 1u);
    EXPECT_GT(list["videos"][0]["views"].get<int>(), 0);
    const std::string key = list["videos"][0]["key"];
    const int income = list["videos"][0]["income"];
    const int money = Val("Money");
    // The key is put in quotes because it contains a space, which would otherwise split it into
    // two arguments.
    auto paid = Console("video.withdraw \"" + key + "\"");
    EXPECT_EQ(paid["paid"], income);
    EXPECT_EQ(Val("Money"), money + income);
    EXPECT_EQ(game_->Console().Run("video.withdraw nowhere").error,
              "no video has the key \"nowhere\"");
}

}  // namespace
}  // namespace behtest
