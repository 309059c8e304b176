// Songwriting and the music library: the tuning and its refusals, fragments, the mood-match
// score, composing through the page, performing in the restaurant and on stream, the producer
// job's day, typed prices, withdrawal, the slot files and damaged records, and the console.
#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "apps/SensitiveCheck.h"
#include "behaviours/BehaviourTestSupport.h"
#include "behaviours/Computer.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "live/Live.h"
#include "music/MusicData.h"
#include "music/MusicPanels.h"
#include "music/PlayerMusicController.h"

namespace behtest {
namespace {

using namespace lifesim;

// Runs one music.json through the catalogue's read, resolve, check and finish steps from a
// temporary folder. The shipped data is loaded first because resolve looks up behaviours by ID.
// Finishing with false discards the result, so the tuning in MusicSo::ins stays in force for the
// tests that follow.
std::vector<std::string> MusicLoadErrors(const std::string& json) {
    EnsureData();
    TempDir dir;
    dir.Write("music/music.json", json);
    engine::DataErrors errors;
    MusicCatalogue().read(dir.path.string(), errors);
    MusicCatalogue().resolve(errors);
    MusicCatalogue().check(errors);
    MusicCatalogue().finish(false);
    return errors.Lines();
}

// Stream buffer iterators keep spaces and line breaks, which the replacements below need: one of
// them matches across a line end. A file that cannot be opened gives an empty string.
std::string ShippedMusicFile() {
    std::ifstream in(std::string(kDataDir) + "/music/music.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MusicData, TheShippedTuningLoadsAndBadFilesAreRefusedWithTheirPlace) {
    EnsureData();
    ASSERT_NE(MusicSo::ins, nullptr);
    const MusicSo& so = *MusicSo::ins;
    EXPECT_EQ(so.moodNames[2], "激烈的");
    EXPECT_EQ(so.moodColors[3], "#69C9D4");
    EXPECT_EQ(so.sectionNames[3], "结尾");
    // Rows and columns are mood indices: 0 伤感的, 1 欢快的, 2 激烈的, 3 温柔的. Sad with cheerful barely fits
    // at 0.1, while gentle with sad reaches 0.8.
    EXPECT_FLOAT_EQ(so.relation[0][1], 0.1f);
    EXPECT_FLOAT_EQ(so.relation[3][0], 0.8f);
    EXPECT_FLOAT_EQ(so.producer.basicDownloadRate, 20000.0f);
    EXPECT_FLOAT_EQ(so.producer.ExtraDownloadRate, 0.1f);
    ASSERT_TRUE(so.fragmentBehaviour && so.restaurantBehaviour && so.liveBehaviour &&
                so.practiceBehaviour);
    EXPECT_EQ(so.restaurantBehaviour->startTime, 19);

    const std::string good = ShippedMusicFile();
    EXPECT_TRUE(MusicLoadErrors(good).empty());
    // Damages one spot in a copy of the shipped file. The pattern must match the file's text
    // exactly, spacing included, so reformatting music.json means updating these cases. A pattern
    // that is not found fails the test instead of quietly checking an undamaged file.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    struct Case {
        const char* what;
        std::string file;
        const char* error;
    };
    const Case cases[] = {
        {"a step curve without keys",
         with(R"([[0, 0.3], [1, 0.6], [2, 1.0], [3, 1.25], [4, 1.5]])", "[]"),
         "data/music/music.json: stepFactor: a curve needs at least one key [x, y]"},
        {"a relation naming an unknown mood",
         with(R"("温柔的": {"伤感的": 0.8)", R"("忧郁的": {"伤感的": 0.8)"),
         "data/music/music.json: relation.忧郁的: unknown mood \"忧郁的\""},
        {"a relation that is not symmetric",
         with(R"("伤感的": 1.0, "欢快的": 0.1)", R"("伤感的": 1.0, "欢快的": 0.3)"),
         "relation.伤感的.欢快的: differs from 欢快的.伤感的: the table is symmetric"},
        {"a mood without its colour", with(R"("color": "#8C8C8C")", R"("color": "grey")"),
         "moods[0].color: expected a colour #RRGGBB"},
        {"an unknown action", with(R"("beh_sing_stage")", R"("beh_nowhere")"),
         "data/music/music.json: restaurantBehaviour: behaviour \"beh_nowhere\" is not defined"},
        {"a notice without its placeholders",
         with("得分 {1}。\",\n  \"composeFinalInfo", "\",\n  \"composeFinalInfo"),
         "GetInfoStr: needs the placeholders {0} and {1}"},
        {"bounds the wrong way round", with("[0.1, 5]", "[5, 0.1]"),
         "producer.PriceSatisfactionArea: the lower bound is above the upper one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = MusicLoadErrors(c.file);
        // One matching line is enough here, since a single damaged value may bring further
        // complaints with it. The lottery test is stricter and allows one line.
        bool found = false;
        for (const auto& l : lines) found = found || l.find(c.error) != std::string::npos;
        // The lambda after << runs only if the expectation fails, so the joined list of errors is
        // built just for the failure message.
        EXPECT_TRUE(found) << [&] {
            std::string all;
            for (const auto& l : lines) all += l + "\n";
            return all;
        }();
    }
    // A refused file leaves the running tuning as it was.
    EXPECT_FLOAT_EQ(MusicSo::ins->producer.basicDownloadRate, 20000.0f);
}

class SongTest : public BehaviourTest {
protected:
    void SetUp() override {
        // The scene name is put in place before the base SetUp so that it is already there when
        // the setup runs.
        scene_ = "MusicStudio";
        BehaviourTest::SetUp();
    }
    PlayerMusicController& C() { return *PlayerMusicController::ins; }
    // Writes a fragment straight into the store, past the random draw of GetFragment, so that
    // tests know its exact values. Mind the order: the parameters are mood, section, score, but
    // MusicFragment is filled as mood, score, section.
    std::string AddFragment(int mood, int section, int score) {
        const std::string key = "k" + std::to_string(next_++);
        C().file_MusicFragment->SaveJson(key, MusicFragment{mood, score, section}.ToJson());
        return key;
    }
    // AddMusic also creates the song's sale record, which is why tests can call Sale(key) straight
    // after this helper.
    std::string AddSong(const std::string& name, int score) {
        const std::string key = C().NewMusicKey();
        Music m;
        m.name = name;
        m.score = score;
        C().AddMusic(key, m);
        return key;
    }
    WriteSongPage& Page() { return *WriteSongPage::ins; }
    // The caller must already stand near the desk. A failed ASSERT leaves only this helper, not
    // the test that called it, so the lines after the call would still run.
    void OpenPage() {
        Tap("SongDesk", 1);
        ASSERT_TRUE(Page().IsOpen());
    }
    // The fragment's own section picks the slot, since slots are indexed by section 0 to 3, and
    // the fragment is then clicked in that slot's chooser. The key must exist in the store: the
    // result of Fragment is dereferenced unchecked.
    void Choose(const std::string& key) {
        const int section = C().Fragment(key)->MusicFragmentType;
        Click(Page().slots[section].chooseBtn->Id());
        engine::Button* line = Page().ChooserLine(key);
        ASSERT_NE(line, nullptr) << key;
        Click(line->Id());
    }
    // The event carries the full text and replaces what the field held: a second name typed after
    // a refused one is stored without any trace of the first.
    void TypeName(const std::string& name) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::TextInput;
        e.id = Page().nameField->Id();
        e.text = name;
        engine_->Inputs().Push(e);
        Frames(2);
    }
    int next_ = 0;
};

TEST_F(SongTest, FragmentNamesStepFactorsAndDraws) {
    EXPECT_EQ(ChangeNameColor({0, 5, 1}), "<color=#8C8C8C>伤感的</color>  主歌");
    EXPECT_EQ(ChangeNameColor({3, 5, 3}), "<color=#69C9D4>温柔的</color>  结尾");
    // Moods run from 0 to 3, so 4 gives an empty string instead of reading past the names and
    // colours.
    EXPECT_EQ(ChangeNameColor({4, 5, 1}), "");
    const std::pair<int, float> factors[] = {{0, 0.3f}, {1, 0.6f}, {2, 1.0f}, {3, 1.25f},
                                             {4, 1.5f}, {5, 0.0f}, {-1, 0.0f}};
    // Steps outside the curve's keys 0 to 4 give 0; they are not held at the nearest end, which
    // would be 1.5 for step 5.
    for (const auto& [step, f] : factors)
        EXPECT_FLOAT_EQ(MusicSo::ins->StepFactor(step), f) << step;
    // Step 4 with a raw score of 7 is 10, truncated.
    EXPECT_EQ(static_cast<int>(std::trunc(MusicSo::ins->StepFactor(4) * 7.0f)), 10);

    // Music 10: raw from 3 to 7, so step 4 gives 4, 6, 7, 9 or 10; every mood and section comes.
    SetVal("Music", 10);
    std::set<int> scores, moods, sections;
    // Raw 3, 4, 5, 6 and 7 times 1.5 are 4.5, 6, 7.5, 9 and 10.5, truncated to 4, 6, 7, 9 and 10.
    // With 400 draws, the chance of missing one of the five values is negligible.
    for (int i = 0; i < 400; ++i) {
        const std::string key = C().GetFragment(4);
        const auto f = C().Fragment(key);
        ASSERT_TRUE(f);
        scores.insert(f->Score);
        moods.insert(f->musicType);
        sections.insert(f->MusicFragmentType);
    }
    EXPECT_EQ(scores, (std::set<int>{4, 6, 7, 9, 10}));
    EXPECT_EQ(moods.size(), 4u);
    EXPECT_EQ(sections.size(), 4u);
    // Step 5 has the factor 0, so the fragment is still made but is worth nothing.
    EXPECT_EQ(C().Fragment(C().GetFragment(5))->Score, 0);
}

TEST_F(SongTest, TheMoodMatchOfFourFragmentsScaledByTheVoice) {
    using F = MusicFragment;
    struct Case {
        const char* what;
        std::vector<F> fs;
        int total;
    };
    // Each pair of fragments adds the sum of its two scores times their mood relation. In the
    // first case the relation is 1 throughout and a score takes part in three pairs, so the total
    // is 3 × (10 + 20 + 30 + 40) = 300. Fewer than two fragments form no pair and give 0.
    const Case cases[] = {
        {"four sad", {{0, 10, 0}, {0, 20, 1}, {0, 30, 2}, {0, 40, 3}}, 300},
        // pairs: (s,s) 30×1, (c,c) 70×1, four sad-cheerful pairs at 0.1: 40,50,50,60 → 4+5+5+6
        {"two sad two cheerful", {{0, 10, 0}, {0, 20, 1}, {1, 30, 2}, {1, 40, 3}}, 120},
        // 3 + 40 + 5 + 5 + 60 + 7: the two 0.1 pairs of intense and gentle weigh little
        {"intense and gentle", {{2, 10, 0}, {3, 20, 1}, {2, 30, 2}, {3, 40, 3}}, 120},
        {"one fragment", {{0, 10, 0}}, 0},
        {"none", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlayerMusicController::PairTotal(c.fs), c.total);
    }
    const std::vector<F> sad = cases[0].fs;
    // Voice 500 leaves the pair total as it is, and 0 or less brings it to 0. Growth above 500
    // flattens: four times the voice raises 300 only to 522, a factor of 1.74.
    const std::pair<int, int> voices[] = {{500, 300}, {0, 0}, {-5, 0}, {2000, 522}};
    for (const auto& [voice, score] : voices) {
        SetVal("Voice", voice);
        EXPECT_EQ(PlayerMusicController::ScoreRule(sad), score) << voice;
    }
}

TEST_F(SongTest, ComposingOnThePageChoosesRemovesAndRefuses) {
    // At this voice the score equals the pair total, so the page's number can be compared with
    // PairTotal directly.
    SetVal("Voice", 500);
    const std::string intro = AddFragment(0, 0, 10), verse = AddFragment(0, 1, 20),
                      chorus = AddFragment(1, 2, 30), ending = AddFragment(0, 3, 40),
                      chorus2 = AddFragment(0, 2, 30);
    Near("SongDesk");
    OpenPage();
    for (const auto& k : {intro, verse, chorus}) Choose(k);
    Choose(verse);
    EXPECT_EQ(Page().chosen.size(), 3u) << "a fragment already chosen is not added again";
    // Three of the four slots are filled, so composing stays off regardless of the name.
    EXPECT_FALSE(Page().composeBtn->Interactable());
    Choose(ending);
    // 两伤感+一欢快 at 0.1: 30 + 50 + 4 + 5 + 7 = 146 (with the ending's pairs)
    const int mixed = Page().score;
    EXPECT_EQ(mixed,
              PlayerMusicController::PairTotal({{0, 10, 0}, {0, 20, 1}, {1, 30, 2}, {0, 40, 3}}));
    EXPECT_FALSE(Page().composeBtn->Interactable()) << "no name yet";
    // Taking the cheerful chorus off and choosing a sad one recomputes from the new set.
    ASSERT_NE(Page().CardRemove(chorus), nullptr);
    Click(Page().CardRemove(chorus)->Id());
    EXPECT_EQ(Page().chosen.size(), 3u);
    Choose(chorus2);
    EXPECT_EQ(Page().score, 300);
    // The new chorus has the same score of 30 as the one removed, so the rise comes from the mood
    // match alone.
    EXPECT_GT(Page().score, mixed);
    // Empty and filtered names are refused with their messages, and nothing is used up.
    EXPECT_FALSE(Page().Compose());
    EXPECT_EQ(Warnings().back(), "请输入音乐名称！");
    SensitiveCheck::AllSensitiveStr = std::vector<std::string>{"网赌", "刷单"};
    TypeName("网赌之歌");
    // The word filter does not disable the button. It is applied on the click, which must answer
    // with its own warning.
    EXPECT_TRUE(Page().composeBtn->Interactable());
    Click(Page().composeBtn->Id());
    EXPECT_EQ(Warnings().back(), "名字中含有不合规内容，请更改");
    // The word list is static and would outlive this test, so it is cleared again before going on.
    SensitiveCheck::AllSensitiveStr.reset();
    EXPECT_TRUE(C().allMusic.empty());
    // A name that looks like markup stays plain text.
    TypeName("<b>夜</b>");
    Click(Page().composeBtn->Id());
    ASSERT_EQ(C().allMusic.size(), 1u);
    // key and song refer into the list's first entry. They must not be read after the delete
    // further down, which removes that entry.
    const auto& [key, song] = C().allMusic.front();
    EXPECT_EQ(song.name, "<b>夜</b>");
    EXPECT_EQ(song.score, 300);
    EXPECT_TRUE(song.restaurantPlayTime.empty());
    EXPECT_EQ(song.livePlayCount, 0);
    const MusicProducerMusic* sale = C().Sale(key);
    ASSERT_TRUE(sale);
    EXPECT_FLOAT_EQ(sale->fresh, 100.0f);
    EXPECT_FALSE(sale->ifShelf);
    // The stored name keeps its raw characters, while text shown in a notice has each < written as
    // <lt>, so the name cannot switch on formatting.
    const std::string notice = WarningController::Recent().back().text;
    EXPECT_NE(notice.find("<lt>b>夜<lt>/b>"), std::string::npos) << notice;
    // The four used fragments left the store, the unused one stays; the page is empty again.
    EXPECT_EQ(C().Fragments().size(), 1u);
    EXPECT_TRUE(C().Fragment(chorus));
    EXPECT_TRUE(Page().chosen.empty());
    EXPECT_EQ(Page().nameField->Text(), "");
    EXPECT_EQ(Page().score, 0);

    // The song list shows the name escaped, and deleting a row deletes the song and its sale.
    Tap("SongDesk", 3);
    PlayMusicCanvas& list = *PlayMusicCanvas::ins;
    ASSERT_TRUE(list.IsOpen());
    EXPECT_EQ(list.titleText->Text(), "歌曲列表（数量1）");
    engine::GameObject* row = list.Row(key);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Find("Name")->GetComponent<engine::Text>()->Text(), "<lt>b>夜<lt>/b>");
    EXPECT_EQ(row->Find("Play"), nullptr) << "the desk's list only lists";
    Click(row->Find("Delete")->GetComponent<engine::Button>()->Id());
    EXPECT_TRUE(C().allMusic.empty());
    EXPECT_TRUE(C().allMusicProducerMusic.empty());
    EXPECT_EQ(list.titleText->Text(), "歌曲列表（数量0）");
}

TEST_F(SongTest, ThePianoOpensThePracticePageAndItsAction) {
    Near("Piano");
    Tap("Piano");
    MusicBehaviorPageController& page = *MusicBehaviorPageController::ins;
    ASSERT_TRUE(page.IsOpen());
    EXPECT_EQ(page.practiceBtn->Text(), "练习弹唱");
    Click(page.practiceBtn->Id());
    Frames(1);
    ASSERT_TRUE(Panel().IsOpen());
    // Checking the ID shows which behaviour the panel was opened for, not merely that it is open.
    EXPECT_EQ(Panel().data->ID, "beh_music_practice");
    // The lessons sit at the lesson table beside it.
    Near("LessonSeats");
    Tap("LessonSeats", 1);
    EXPECT_EQ(Panel().data->ID, "beh_lesson_theory");
}

TEST_F(SongTest, FragmentsListInTheOrderTheyWereWrittenAlsoAfterAReload) {
    // Fragment keys are random digits, so the sorted file would list them in a shuffled order.
    SetVal("Music", 10);
    std::vector<std::string> made;
    for (int i = 0; i < 8; ++i) made.push_back(C().GetFragment(2));
    // Reads the keys from the store anew on each call, so the same check serves before the
    // deletion, after it and after the restart.
    auto listed = [&] {
        std::vector<std::string> out;
        for (const auto& [key, f] : C().Fragments()) out.push_back(key);
        return out;
    };
    EXPECT_EQ(listed(), made);
    // An entry is taken from the middle, where a container that fills gaps or resorts would
    // disturb the neighbours' order.
    C().DeleteFragment(made[3]);
    made.erase(made.begin() + 3);
    EXPECT_EQ(listed(), made);
    ASSERT_TRUE(game_->SaveGame());
    Restart();
    EXPECT_EQ(listed(), made);
    std::vector<std::string> shown;
    // The answer is kept in a variable because looping over Console(...)["fragments"] directly
    // could leave the loop reading from a temporary that is already gone.
    const auto answer = Console("fragments");
    for (const auto& f : answer["fragments"]) shown.push_back(f["key"]);
    EXPECT_EQ(shown, made);
}

TEST_F(SongTest, TheFragmentListDeletesWhatItShows) {
    const std::string a = AddFragment(0, 0, 10), b = AddFragment(2, 3, 50);
    Near("SongDesk");
    Tap("SongDesk", 2);
    MusicFragmentManagePage& page = *MusicFragmentManagePage::ins;
    ASSERT_TRUE(page.IsOpen());
    ASSERT_TRUE(page.DeleteButton(a) && page.DeleteButton(b));
    Click(page.DeleteButton(a)->Id());
    EXPECT_FALSE(C().Fragment(a));
    EXPECT_TRUE(C().Fragment(b));
    // The row's button is looked up again after a frame, by which time the page has dropped the
    // deleted fragment.
    Frames(1);
    EXPECT_EQ(page.DeleteButton(a), nullptr);
    // Deleting reaches the disk only with the next save.
    ASSERT_TRUE(game_->SaveGame());
    // This reads the slot's file itself, so it checks what was written rather than what the store
    // holds in memory.
    const auto saved = ReadSlotJson("MusicFragment.kvs");
    EXPECT_FALSE(saved.contains(a));
    EXPECT_TRUE(saved.contains(b));
}

TEST_F(SongTest, SingingInTheRestaurantCountsByDayAndStreamScoresFallOff) {
    const std::string key = AddSong("晚风", 1000);
    SetVal("Voice", 500);
    // Repeats on one stream day give base, base/4, base/16; the count says how many came before.
    const int expected[] = {1000, 250, 62, 15};
    // The reference points into the controller's song list, so the changes made below are changes
    // to the stored song, not to a copy.
    Music& m = *C().Find(key);
    // Each repeat divides by 4 and truncates: 1000, 250, 62.5 → 62, 15.6 → 15.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(C().RecordLive(m), expected[i]) << i;
    EXPECT_EQ(m.livePlayCount, 4);
    EXPECT_EQ(m.livePlayTime, GameTime::TimeFormatYMD_Current());
    PlayerMusicController::ResetDailyCount(m, PlayMusicPlace::直播);
    EXPECT_EQ(m.livePlayCount, 4) << "same day";
    // The last performance on an earlier day: that place's count goes back to 0.
    m.livePlayTime = "0/12/30";
    PlayerMusicController::ResetDailyCount(m, PlayMusicPlace::餐厅);
    EXPECT_EQ(m.livePlayCount, 4) << "another place's count";
    PlayerMusicController::ResetDailyCount(m, PlayMusicPlace::直播);
    EXPECT_EQ(m.livePlayCount, 0);
    // With the count back at 0 the song earns its full score again.
    EXPECT_EQ(C().RecordLive(m), 1000);

    ASSERT_TRUE(engine_->scenes().Load("Restaurant"));
    Frames(3);
    SetVal("Voice", 200);
    SetVal("Action", 100);
    // The stage sings 19–23 only; a refusal records nothing.
    auto r = game_->Console().Run("song.sing 晚风 restaurant");
    EXPECT_EQ(r.error, "refused: 未在时间范围内或在本次行为使用后超过时间范围！");
    // The refusal came from the hours check, and a song that was not performed must not use up one
    // of the day's repeats.
    EXPECT_EQ(C().Find(key)->restaurantPlayCount, 0);
    ClockTo(19, 30);
    SetVal("Tire", 0);
    const int money = Val("Money");
    // Two half hours from 19:30 end at 20:30, still inside the stage's hours, so neither
    // performance is refused for the time.
    for (int i = 1; i <= 2; ++i) {
        auto j = Console("song.sing 晚风 restaurant");
        EXPECT_EQ(j["restaurantPlayCount"], i) << j.dump();
        EXPECT_EQ(j["restaurantPlayTime"], GameTime::TimeFormatYMD_Current());
    }
    EXPECT_EQ(Val("Money"), money + 40) << "the stage's own pay, twice half an hour";
    C().Find(key)->restaurantPlayTime = "0/12/30";
    // Backdating makes the old count stale. It goes to 0 before this performance is added, so the
    // answer is 1 and not 3.
    EXPECT_EQ(Console("song.sing 晚风 restaurant")["restaurantPlayCount"], 1);
}

// The producer's day, with the spread factors set to 1 so that every draw is exact.
class ProducerTest : public SongTest {
protected:
    void SetUp() override {
        SongTest::SetUp();
        // The producer tuning is one shared object, so changes to it would reach later tests. A
        // copy is kept here and put back in TearDown.
        saved_ = MusicSo::ins->producer;
        auto& p = MusicSo::ins->producer;
        // A range with equal ends leaves the draw no choice: the spread factor is exactly 1 and
        // freshness falls by exactly 3, from 100 to 97 on the first day.
        p.randomRange_common = {1, 1};
        p.DecreaseFreshArea = {3, 3};
    }
    void TearDown() override {
        MusicSo::ins->producer = saved_;
        SongTest::TearDown();
    }
    // Puts a song on sale as if it had last been checked some hours ago. lastCheckTime is written
    // after SetIfShelf so that the backdated minute is the one that stays, whatever the switch
    // itself stores.
    MusicProducerMusic& OnSale(const std::string& key, int price, int hoursBefore) {
        MusicProducerMusic& r = *C().Sale(key);
        r.price = price;
        C().SetIfShelf(r, true);
        r.lastCheckTime = GameTime::AllMinute - hoursBefore * 60;
        return r;
    }
    MusicProducerSO saved_;
};

TEST_F(ProducerTest, FairAndUnfairPricesWholeHoursAndTheWeakSong) {
    struct Case {
        const char* what;
        // Inputs come first, then the expected results of one calculation. By the formulas below,
        // score 100 expects about 1.5 元 and deserves a popularity of about 96, so a price of 1 is
        // fair while a popularity of 5000 is far above its due and sinks.
        int score, price, hours, popularity;
        int downloads, popularityGain, income;
        float fresh;
    };
    // Score 5000 expects (0.02 × 5000)^0.6 ≈ 15.8 元 and deserves (3 × 5000)^0.8 ≈ 2191.
    const Case cases[] = {
        {"a fair price", 5000, 16, 24, 1000, 12, 119, 192, 97},
        {"price 0 tops the satisfaction", 5000, 0, 24, 1000, 37, 311, 0, 97},
        {"an unfair price: no downloads, lost popularity", 5000, 1000, 24, 1000, 0, -99, 0, 97},
        {"put on sale 59 minutes ago: no whole hour", 5000, 16, 0, 1000, 0, 0, 0, 100},
        {"a weak song sells a little but loses popularity", 100, 1, 24, 5000, 9, -225, 9, 97},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Songs and sale records belong together, so both lists are emptied. The previous case's
        // song would otherwise add to the popularity and the balance.
        C().allMusic.clear();
        C().allMusicProducerMusic.clear();
        const std::string key = AddSong("歌", c.score);
        MusicProducerMusic& r = OnSale(key, c.price, c.hours);
        // Integer hours make 59 minutes count as 0, the longest wait that still sells nothing.
        if (c.hours == 0) r.lastCheckTime = GameTime::AllMinute - 59;
        SetVal("Popularity", c.popularity);
        C().mpSave = 0;
        C().CalculateAllMPMusicForEveryDay();
        EXPECT_EQ(r.download, c.downloads);
        EXPECT_EQ(Val("Popularity") - c.popularity, c.popularityGain);
        // Income is downloads times price: 12 × 16 = 192, 9 × 1 = 9, and 37 free downloads bring
        // 0.
        EXPECT_EQ(C().mpSave, c.income);
        EXPECT_FLOAT_EQ(r.fresh, c.fresh);
        // The check time moves to now in the 59-minute case too, although no whole hour was
        // counted and nothing was sold.
        EXPECT_EQ(r.lastCheckTime, GameTime::AllMinute);
    }
}

TEST_F(ProducerTest, DailyTicksPaySongsOnSaleOnlyAndClampTheBalance) {
    const std::string on = AddSong("在售", 5000), off = AddSong("未售", 5000);
    SetVal("Popularity", 1000);
    SetVal("Tire", 0);
    OnSale(on, 16, 0);
    // The day's tick counts the hours since it went on sale; freshness falls each day.
    Clock().SetTime(24 * 60);
    const int day1 = C().Sale(on)->download;
    EXPECT_GT(C().mpSave, 0);
    EXPECT_EQ(C().Sale(off)->download, 0);
    const int before = C().mpSave;
    SetVal("Tire", 0);
    // SetTime moves the clock on by the minutes given, so repeating the call with the same value
    // brings another day and another round of sales.
    Clock().SetTime(24 * 60);
    EXPECT_GT(C().Sale(on)->download, day1);
    EXPECT_GT(C().mpSave, before);
    // One fall of 3 leaves 97, so a value below that shows the second day lowered it again.
    EXPECT_LT(C().Sale(on)->fresh, 97.0f);
    // Taking it off stops the sales and forgets the check time.
    C().SetIfShelf(*C().Sale(on), false);
    EXPECT_EQ(C().Sale(on)->lastCheckTime, 0);
    const int stopped = C().mpSave;
    // Runs the daily steps directly, without moving the clock. With the song off sale the balance
    // must not change.
    TickOrder::RunDaily();
    EXPECT_EQ(C().mpSave, stopped);
    // A balance near the top is held at the largest stored value.
    C().mpSave = INT_MAX - 5;
    // The price is written into the record directly, past the typed limit of 100, so a single
    // download already exceeds the 5 left below the maximum.
    OnSale(on, 100000, 24);
    C().Sale(on)->fresh = 100;
    SetVal("Popularity", 0);
    // Equal bounds pin the satisfaction at 5. Otherwise a price of 100000 would count as unfair
    // and sell nothing, and the clamp would not be reached. TearDown restores the real bounds.
    MusicSo::ins->producer.PriceSatisfactionArea = {5, 5};
    SetVal("Popularity", 200000);
    C().CalculateAllMPMusicForEveryDay();
    // Adding the income in plain int would overflow, so the balance has to stop at the maximum
    // instead of turning negative.
    EXPECT_EQ(C().mpSave, INT_MAX);
}

TEST_F(ProducerTest, TypedPricesAndWithdrawalOnTheProducerScreen) {
    struct Case {
        const char* text;
        std::optional<int> price;
        const char* warning;
    };
    // Spaces around a number are accepted. An empty field gives no price but no warning either,
    // and a negative number has its own message. The twenty-digit case does not fit an integer and
    // has to be refused rather than wrapped into the range.
    const Case cases[] = {
        {"100", 100, ""},
        {" 5 ", 5, ""},
        {"0", 0, ""},
        {"", std::nullopt, ""},
        {"2e9", std::nullopt, "价格须为0到100之间的整数！"},
        {"-5", std::nullopt, "价格不能为负数！"},
        {"abc", std::nullopt, "价格须为0到100之间的整数！"},
        {"101", std::nullopt, "价格须为0到100之间的整数！"},
        {"99999999999999999999", std::nullopt, "价格须为0到100之间的整数！"},
        {"1.5", std::nullopt, "价格须为0到100之间的整数！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        // Problem starts empty for each text, so a message left over from the case before cannot
        // pass for this one's.
        EXPECT_EQ(PlayerMusicController::ParsePrice(c.text, problem), c.price);
        EXPECT_EQ(problem, c.warning);
    }

    const std::string key = AddSong("晚风", 5000);
    SetVal("Popularity", 1000);
    Computer::Ensure(*engine_).Open(ComputerType::初级电脑);
    auto refused = Console("song.sell 晚风 -5");
    EXPECT_EQ(refused["refused"], "价格不能为负数！");
    EXPECT_FALSE(C().Sale(key)->ifShelf) << "a bad price keeps the song off sale";
    auto sold = Console("song.sell 晚风 16");
    EXPECT_EQ(sold["onSale"], true);
    EXPECT_EQ(sold["price"], 16);
    // A refused price on a song already on sale changes nothing: the answer still shows 16.
    EXPECT_EQ(Console("song.sell 晚风 2e9")["price"], 16);
    EXPECT_EQ(Console("song.sell 晚风 20")["price"], 20);
    MusicProducerCanvas& screen = *MusicProducerCanvas::ins;
    ASSERT_TRUE(screen.IsOpen());
    EXPECT_EQ(screen.FindRow(key)->statusText->Text(), "已上架");
    EXPECT_EQ(screen.FindRow(key)->nameText->Text(), "晚风(5000)");

    // The screen shows one balance; a day's income arrives before the tap; the tap pays both.
    C().mpSave = 300;
    // The balance was set behind the screen's back, so the label is refreshed by hand.
    screen.RefreshTotals();
    EXPECT_EQ(screen.balanceText->Text(), "可提现：300元");
    C().Sale(key)->lastCheckTime = GameTime::AllMinute - 24 * 60;
    C().CalculateAllMPMusicForEveryDay();
    // The income came in after the label was written, so the screen is out of date by this amount
    // when the button is tapped. The tap must pay the balance as it stands, not the number
    // displayed.
    const int arrived = C().mpSave - 300;
    ASSERT_GT(arrived, 0);
    const int money = Val("Money");
    Click(screen.withdrawBtn->Id());
    EXPECT_EQ(Val("Money"), money + 300 + arrived);
    EXPECT_EQ(C().mpSave, 0);
    EXPECT_EQ(screen.balanceText->Text(), "可提现：0元");
    // Nothing left: nothing paid.
    auto again = Console("producer.withdraw");
    EXPECT_EQ(again["paid"], 0);
    auto listed = Console("producer");
    // With one song in the library, the producer's total has to equal that song's own count.
    EXPECT_EQ(listed["totalDownloads"], C().Sale(key)->download);
}

TEST_F(ProducerTest, ABalancePastWhatMoneyHoldsKeepsTheRest) {
    AddSong("晚风", 5000);
    Computer::Ensure(*engine_).Open(ComputerType::初级电脑);
    // A long long keeps the sums below exact even when they lie near the top of int.
    const long long top = PropertyController::Property->Money->maxVal;
    SetVal("Money", 1000);
    C().mpSave = INT_MAX;
    auto r = Console("producer.withdraw");
    // With 1000 in hand there is room for top - 1000. That much is paid and exactly that much
    // leaves the balance.
    EXPECT_EQ(r["paid"], top - 1000);
    EXPECT_EQ(Val("Money"), top);
    EXPECT_EQ(C().mpSave, INT_MAX - (top - 1000));
    EXPECT_EQ(MusicProducerCanvas::ins->balanceText->Text(),
              "可提现：" + std::to_string(C().mpSave) + "元");
    // Full: nothing is paid and nothing leaves the balance.
    EXPECT_EQ(Console("producer.withdraw")["paid"], 0);
    EXPECT_EQ(C().mpSave, INT_MAX - (top - 1000));
    long long paid = top - 1000;
    // Emptying the purse before each withdrawal makes room for the next part. The ASSERT on got
    // also guards the loop: a payment of 0 would leave the balance unchanged and keep it running
    // for good.
    while (C().mpSave > 0) {
        SetVal("Money", 0);
        const long long got = Console("producer.withdraw")["paid"];
        ASSERT_GT(got, 0);
        paid += got;
    }
    EXPECT_EQ(paid, INT_MAX) << "nothing lost to the clamp";
}

TEST_F(SongTest, TheSlotKeepsSongsSalesAndBalanceAndDropsDamagedRecords) {
    const std::string a = AddSong("一", 100), b = AddSong("二", 200);
    C().Sale(b)->price = 9;
    C().SetIfShelf(*C().Sale(b), true);
    C().mpSave = 77;
    const std::string frag = AddFragment(1, 2, 33);
    ASSERT_TRUE(game_->SaveGame());
    auto music = ReadSlotJson("Music.kvs");
    // The file holds entries that are not songs beside the song keys. The loader has to pass over
    // them, which the count of two songs after the restart confirms.
    EXPECT_EQ(music["tmp"], 0);
    EXPECT_EQ(music["mpCon"]["withDraw"], 77);
    EXPECT_EQ(music[b]["name"], "二");
    Restart();
    ASSERT_EQ(C().allMusic.size(), 2u);
    EXPECT_EQ(C().Find(b)->score, 200);
    EXPECT_EQ(C().Sale(b)->price, 9);
    EXPECT_TRUE(C().Sale(b)->ifShelf);
    EXPECT_EQ(C().mpSave, 77);
    EXPECT_EQ(C().Fragment(frag)->Score, 33);

    struct Case {
        const char* what;
        std::function<void(engine::Json&)> damage;
        const char* error;
        std::size_t songs, sales;
        int balance;
    };
    // A damaged song takes its sale record with it, leaving one of each. A damaged sale record is
    // replaced by a new one, so the count stays at 2. A bad balance costs only the balance.
    const Case cases[] = {
        {"a song without a name", [&](engine::Json& j) { j[a].erase("name"); },
         ": a damaged song record; it is dropped", 1, 1, 77},
        {"a song with a text score", [&](engine::Json& j) { j[a]["score"] = "100"; },
         ": a damaged song record; it is dropped", 1, 1, 77},
        {"a sale record out of range", [&](engine::Json& j) { j["mpMusic"][1]["fresh"] = 500; },
         "mpMusic[1]: a damaged sale record; it is dropped", 2, 2, 77},
        {"a sale record of no song", [&](engine::Json& j) { j["mpMusic"][0]["musicID"] = "x"; },
         "mpMusic[0]: a sale record of no song; it is dropped", 2, 2, 77},
        {"a sale list that is no list", [&](engine::Json& j) { j["mpMusic"] = 5; },
         "the sale list is damaged", 2, 2, 77},
        {"a negative balance", [&](engine::Json& j) { j["mpCon"]["withDraw"] = -3; },
         "mpCon: a damaged producer balance; it starts at 0", 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy of the good file, so the faults do not add up.
        auto broken = music;
        c.damage(broken);
        WriteSlotFile("Music.kvs", broken.dump());
        // The expected line is announced before the restart because loading is what logs it.
        ExpectErrorLine(c.error);
        Restart();
        EXPECT_EQ(C().allMusic.size(), c.songs);
        EXPECT_EQ(C().allMusicProducerMusic.size(), c.sales) << "every song keeps a sale record";
        // Song b is left undamaged in all the cases, so it has to come through each time.
        EXPECT_TRUE(C().Find(b));
        EXPECT_EQ(C().mpSave, c.balance);
    }
    auto frags = ReadSlotJson("MusicFragment.kvs");
    frags[frag]["musicType"] = 9;
    // An intact record next to the damaged one shows that the loader drops single entries and not
    // the whole file.
    frags["good"] = MusicFragment{0, 1, 0}.ToJson();
    WriteSlotFile("MusicFragment.kvs", frags.dump());
    ExpectErrorLine(": a damaged fragment; it is dropped");
    Restart();
    EXPECT_FALSE(C().Fragment(frag));
    EXPECT_TRUE(C().Fragment("good"));
}

TEST_F(SongTest, AReloadKeepsTheMakeOrderThatTheSortedFileLoses) {
    // Song keys are random digits: made in this order, the sorted file reads them backwards.
    const std::vector<std::pair<std::string, std::string>> made = {
        {"50", "一"}, {"400", "二"}, {"3000", "三"}, {"21", "四"}};
    // Compared as text, "21" comes before "3000", then "400", then "50", exactly the reverse of
    // the order in which the songs are added here.
    for (const auto& [key, name] : made) {
        Music m;
        m.name = name;
        m.score = 10;
        C().AddMusic(key, m);
    }
    const std::vector<std::string> inOrder = {"一", "二", "三", "四"};
    auto names = [&] {
        std::vector<std::string> out;
        const auto answer = Console("songs");
        for (const auto& s : answer["songs"]) out.push_back(s["name"]);
        return out;
    };
    // Reads the rows as the list draws them: starting from one known row, it walks the parent's
    // children and takes the key that follows the S in their names. If that row is missing, the
    // list returned is empty and the comparison fails without touching a null pointer.
    auto listRows = [&] {
        PlayMusicCanvas::ins->Open(PlayMusicPlace::普通);
        std::vector<std::string> out;
        engine::GameObject* first = PlayMusicCanvas::ins->Row(made.front().first);
        if (!first || !first->Parent()) return out;
        for (auto& ch : first->Parent()->Children())
            if (ch->Name().starts_with("S")) out.push_back(ch->Name().substr(1));
        PlayMusicCanvas::ins->Close();
        return out;
    };
    // The producer screen lives on the computer, so the computer is opened for the reading and
    // closed again afterwards.
    auto producerRows = [&] {
        Computer::Ensure(*engine_).Open(ComputerType::初级电脑);
        Console("producer");
        std::vector<std::string> out;
        for (const auto& r : MusicProducerCanvas::ins->rows) out.push_back(r.key);
        Computer::ins->Close();
        return out;
    };
    std::vector<std::string> keys;
    for (const auto& e : made) keys.push_back(e.first);
    ASSERT_TRUE(game_->SaveGame());
    Restart();
    EXPECT_EQ(names(), inOrder);
    EXPECT_EQ(listRows(), keys);
    EXPECT_EQ(producerRows(), keys);

    // An older file without the list keeps every song, in file order.
    auto music = ReadSlotJson("Music.kvs");
    ASSERT_TRUE(music.contains("order"));
    music.erase("order");
    WriteSlotFile("Music.kvs", music.dump());
    Restart();
    EXPECT_EQ(names(), (std::vector<std::string>{"四", "三", "二", "一"}));
    // A damaged list is logged and read the same way; it never becomes a song.
    music["order"] = engine::Json{{"a", 1}};
    WriteSlotFile("Music.kvs", music.dump());
    ExpectErrorLine("Music.kvs: order: a damaged order list");
    Restart();
    EXPECT_EQ(names(), (std::vector<std::string>{"四", "三", "二", "一"}));
    // Four sale records for four songs show that the damaged order entry was not taken for a fifth
    // song.
    EXPECT_EQ(C().allMusicProducerMusic.size(), 4u);
}

TEST_F(SongTest, ConsoleWritesComposesAndListsThroughTheDesk) {
    SetVal("Music", 200);
    SetVal("Voice", 500);
    SetVal("Inspiration", 200);
    SetVal("Action", 100);
    auto r = game_->Console().Run("song.write 9");
    EXPECT_EQ(r.error, "STEP must be from 0 to 4");
    auto w = Console("song.write 2");
    ASSERT_TRUE(w.contains("key")) << w.dump();
    // Step 2 has the factor 1, so the score is the raw draw, which runs from 0.3 to 0.7 of the
    // Music value: 60 to 140 at 200, just as 10 gave 3 to 7.
    EXPECT_GE(w["score"].get<int>(), 60);
    EXPECT_LE(w["score"].get<int>(), 140);
    EXPECT_NE(WarningController::Recent().back().text.find("得分"), std::string::npos);
    // Four verses: nothing asks for four different sections.
    C().DeleteFragment(w["key"].get<std::string>());
    for (int s = 0; s < 4; ++s) AddFragment(0, 1, 50);
    auto list = Console("fragments");
    ASSERT_EQ(list["fragments"].size(), 4u);
    // The command names fragments by their place in the list, counted from 1. A wrong number
    // refuses the whole command and uses up nothing, since the next line still composes from all
    // four.
    EXPECT_EQ(game_->Console().Run("song.compose 1 2 3 9 \"歌\"").error, "no fragment \"9\"");
    auto song = Console("song.compose 1 2 3 4 \"第一首歌\"");
    EXPECT_EQ(song["name"], "第一首歌");
    // Four fragments of one mood form six pairs of 50 + 50, which makes 600, and Voice 500 leaves
    // that unchanged.
    EXPECT_EQ(song["score"], 600);
    EXPECT_EQ(Console("fragments")["fragments"].size(), 0u);
    auto songs = Console("songs");
    ASSERT_EQ(songs["songs"].size(), 1u);
    EXPECT_EQ(songs["songs"][0]["onSale"], false);
    // No stream is running either, yet the unknown song is what gets reported, so the name is
    // checked first.
    EXPECT_EQ(game_->Console().Run("song.sing 无名 live").error, "no song \"无名\"");
    EXPECT_EQ(game_->Console().Run("song.sing 第一首歌 live").error,
              "no stream is running (live.start first)");
    EXPECT_EQ(game_->Console().Run("song.sing 第一首歌 restaurant").error,
              "nothing here offers it: go to the restaurant's stage");
}

// On stream, as a script plays it at an internet-café seat.
class MusicLiveTest : public gametest::ScriptFixture {
protected:
    MusicLiveTest() : ScriptFixture("NetCafe", 11, true) {}
};

TEST_F(MusicLiveTest, SingingOnStreamGoesThroughTheStreamPage) {
    ASSERT_TRUE(PlayerMusicController::ins);
    Music song;
    song.name = "晚风";
    song.score = 2000;
    // The song goes straight into the library under a fixed key, so the script needs no composing
    // before it streams.
    PlayerMusicController::ins->AddMusic("s1", song);
    auto a = Run("prop.add Popularity 800\nprop.add Voice 500\nprop.add Money 500\nlive.start\n");
    ASSERT_TRUE(a.back().contains("viewers")) << a.back().dump();
    ASSERT_TRUE(LivingPage::ins->singBtn->gameObject().ActiveSelf());
    for (int i = 1; i <= 3; ++i) {
        // Each Run carries on in the same game, so the count of the day's performances climbs from
        // 1 to 3.
        a = Run("song.sing 晚风 live\n");
        EXPECT_EQ(a.back()["livePlayCount"], i) << a.back().dump();
    }
    bool performed = false;
    // Searching the page's recent texts shows that the performance reached the stream itself and
    // did not just raise the song's counter.
    for (const auto& t : LivingPage::ins->RecentTexts())
        performed = performed || t.find("直播效果") != std::string::npos;
    EXPECT_TRUE(performed);
}

}  // namespace
}  // namespace behtest
