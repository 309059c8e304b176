// Sound: the background music's fades and switches, the night tune over a city's tune, the
// one-shot player and self-removing sound objects, and the authored recipes refused when faulty.
#include "core/GameTime.h"
#include "settings/AudioController.h"
#include "settings/AudioData.h"
#include "support/GameTestSupport.h"

namespace gametest {
namespace {

using lifesim::AudioBankData;
using lifesim::BGMusic;

// Steps the game frame by frame and compares two views of the sound: the clip and volume the music
// component holds, and the changes the engine collects for the client. Collected changes are
// drained by taking them, so a test empties them first and then measures a single action. Hours
// are reached by moving the game clock forward, after which enough frames are run for the fades to
// finish. The recipe test needs no running game: it writes data files into a temporary folder,
// loads them and checks both the error text and that the loaded sounds are unchanged.
const char* const kAudioSlot = "133700000000000902";

class MusicTest : public GameFixture {
protected:
    MusicTest() : GameFixture(kAudioSlot) {}

    BGMusic& Music() { return *BGMusic::ins; }
    // The clock moved on to the next time it is `hour` o'clock.
    void SetHour(int hour) {
        const int now = lifesim::GameTime::AllMinute % 1440;
        // Time moves only forward, so an earlier hour means the next day: from 19:00 to 6:00 is
        // 360 - 1140 = -780, which becomes 660 minutes. The second modulo is needed because %
        // keeps the minus sign in C++. From 19:30, asking for 19 moves 1410 minutes.
        const int delta = ((hour * 60 - now) % 1440 + 1440) % 1440;
        if (delta > 0) lifesim::GameTime::TimeForTheGame->SetTime(delta);
        // A fatal assertion in a helper leaves the helper only, and the calling test carries on.
        ASSERT_EQ(lifesim::GameTime::hour, hour);
    }
    // Frames until the music rests (no fade running), at most `seconds`.
    void Settle(float seconds = 3.0f) {
        // Counts 60 frames to the second and runs them all, 180 for the default, whether or not a
        // fade is still going.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) Frames(1);
    }
};

TEST_F(MusicTest, FadesOutThenSwitchesThenFadesIn) {
    ASSERT_TRUE(BGMusic::ins);
    Music().Run("home");
    Settle();
    ASSERT_EQ(Music().Clip(), "home");
    ASSERT_FLOAT_EQ(Music().SourceVolume(), 1.0f);

    // What the client is told, in order, and the source's volume at each frame.
    std::vector<engine::MusicState> told;
    std::vector<std::pair<std::string, float>> frames;
    // Drops what the first tune caused, so that only the switch is recorded.
    engine_->TakeChanges();
    Music().Run("town");
    // Two fades plus 6 spare frames: a changeTime of 0.5 would give 60 + 6 = 66.
    const int frameCount = static_cast<int>(2 * Music().changeTime * 60.0f) + 6;
    for (int i = 0; i < frameCount; ++i) {
        // Changes are taken before the frame runs, so the one made by Run itself is caught in the
        // first pass. What the last frame causes is picked up after the loop.
        auto ch = engine_->TakeChanges();
        if (ch.music) told.push_back(engine_->Music());
        Frames(1);
        frames.emplace_back(Music().Clip(), Music().SourceVolume());
    }
    if (engine_->TakeChanges().music) told.push_back(engine_->Music());

    // The old clip goes down to silence before the new one is set; then it comes back up.
    bool switched = false;
    float last = 1.0f;
    for (const auto& [clip, vol] : frames) {
        // The first frame with the new clip must be silent. last is then reset to that volume, so
        // the comparison changes from falling to rising at the switch.
        if (!switched && clip == "town") {
            switched = true;
            EXPECT_FLOAT_EQ(vol, 0.0f) << "switched before the old clip was silent";
            last = vol;
        }
        if (!switched) {
            EXPECT_EQ(clip, "home");
            EXPECT_LE(vol, last);
        } else {
            EXPECT_EQ(clip, "town");
            EXPECT_GE(vol, last);
        }
        last = vol;
    }
    EXPECT_TRUE(switched);
    EXPECT_FLOAT_EQ(last, 1.0f);
    // About changeTime each way.
    std::size_t out = 0;
    while (out < frames.size() && frames[out].first == "home") ++out;
    // Counts the frames that still had the old clip and allows two frames of difference.
    EXPECT_NEAR(static_cast<float>(out) / 60.0f, Music().changeTime, 2.0f / 60.0f);

    // The client gets two orders, not a volume for each frame: bring the old clip to 0 over
    // changeTime, then start the new one and bring it to 1 over the same time.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].id, "home");
    EXPECT_FLOAT_EQ(told[0].volume, 0.0f);
    EXPECT_FLOAT_EQ(told[0].ramp, Music().changeTime);
    EXPECT_EQ(told[1].id, "town");
    EXPECT_FLOAT_EQ(told[1].volume, 1.0f);
    EXPECT_FLOAT_EQ(told[1].ramp, Music().changeTime);
}

TEST_F(MusicTest, TheSameMusicIsNotRestarted) {
    Music().Run("home");
    Settle();
    // The baseline for the whole test. Later checks compare against it, so it does not matter how
    // many clips were started before.
    const int starts = Music().ClipStarts();
    engine_->TakeChanges();
    // Entering a scene with the same music as the last one, directly and through the scene seam.
    Music().Run("home");
    Music().ForScene("home", false);
    Settle(1.0f);
    EXPECT_EQ(Music().ClipStarts(), starts);
    EXPECT_FLOAT_EQ(Music().SourceVolume(), 1.0f);
    EXPECT_FALSE(engine_->TakeChanges().music) << "the client was told to change the music";

    // Asked back for the playing clip in the middle of a fade-out: it fades back, no restart.
    Music().Run("shop");
    // Far enough in for the volume to have dropped, but before the switch. The two assertions
    // below confirm that the fade really is in that state.
    Frames(10);
    ASSERT_EQ(Music().Clip(), "home");
    ASSERT_LT(Music().SourceVolume(), 1.0f);
    Music().Run("home");
    Settle();
    EXPECT_EQ(Music().Clip(), "home");
    EXPECT_EQ(Music().ClipStarts(), starts);
    EXPECT_FLOAT_EQ(Music().SourceVolume(), 1.0f);

    // Silence and back: a real switch each time.
    Music().Run("");
    Settle();
    EXPECT_EQ(Music().Clip(), "");
    EXPECT_EQ(engine_->Music().id, "");
    Music().Run("home");
    Settle();
    // Only the return of "home" adds a start. Going to silence and the abandoned move to "shop"
    // add none.
    EXPECT_EQ(Music().ClipStarts(), starts + 1);
}

TEST_F(MusicTest, TheNightTuneCoversACityFromSevenInTheEveningToSix) {
    ASSERT_TRUE(lifesim::GameTime::TimeForTheGame);
    struct Case {
        int hour;
        bool city;
        const char* want;
    };
    // The hours sit on both sides of each border: 18 and 19 in the evening, 5 and 6 in the
    // morning. The last two cases are at night but not in a city, so the scene keeps its own tune.
    const Case cases[] = {
        {18, true, "town"}, {19, true, "night"}, {23, true, "night"},
        {0, true, "night"}, {5, true, "night"},  {6, true, "town"},
        {12, true, "town"}, {22, false, "town"}, {3, false, "town"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + (c.city ? " city" : " interior"));
        SetHour(c.hour);
        // The scene is entered anew after the clock has moved, so this covers the choice made on
        // entry. The next test leaves the scene alone and moves only the clock.
        Music().ForScene("town", c.city);
        Settle(1.5f);
        EXPECT_EQ(Music().Clip(), c.want);
    }
}

TEST_F(MusicTest, TheNightTuneComesAndGoesWhileTheCityLasts) {
    SetHour(18);
    Music().ForScene("town", true);
    Settle();
    ASSERT_EQ(Music().Clip(), "town");
    // ForScene is not called again from here on, so the music has to notice the hour by itself.
    SetHour(19);
    Settle();
    EXPECT_EQ(Music().Clip(), "night");
    SetHour(6);
    Settle();
    EXPECT_EQ(Music().Clip(), "town");
}

// A scene that no record has given music yet takes the authored fallback; a record wins.
TEST_F(MusicTest, AScenePlaysItsAuthoredTuneUnlessItsRecordSpeaks) {
    ASSERT_TRUE(engine_->scenes().Load("Home_Small"));
    Settle();
    EXPECT_EQ(Music().Clip(), "home");
    ASSERT_TRUE(engine_->scenes().Load("Demo"));
    // The scene is named nowhere here. Giving a tune directly stands in for a record that has one,
    // and it must win over whatever loading the scene chose.
    Music().ForScene("park", false);
    Settle();
    EXPECT_EQ(Music().Clip(), "park");
}

TEST_F(MusicTest, EffectsPlayOnceAndSoundObjectsRemoveThemselves) {
    engine_->TakeChanges();
    // A running count that other tests may already have raised, so only the difference is checked.
    const int before = lifesim::AudioController::Played();
    lifesim::AudioController::Play("door");
    lifesim::AudioController::Play("");         // no clip: ignored
    lifesim::AudioController::Play("no-such");  // unknown: ignored
    auto ch = engine_->TakeChanges();
    ASSERT_EQ(ch.sounds.size(), 1u);
    EXPECT_EQ(ch.sounds[0].id, "door");
    EXPECT_EQ(ch.sounds[0].channel, "sound");
    EXPECT_EQ(lifesim::AudioController::Played(), before + 1);

    // A short clip's object stays a full second; a long one until its clip is over.
    struct Case {
        const char* clip;
        float seconds;
    };
    const Case cases[] = {{"tap", 1.0f}, {"achievement", 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        auto& obj = engine_->Create("Sound");
        obj.AddComponent<lifesim::AudioGo>().clip = c.clip;
        // The id is kept because the object is about to remove itself, and the reference obj must
        // not be used after that.
        const std::uint32_t id = obj.Id();
        Frames(1);
        EXPECT_EQ(engine_->TakeChanges().sounds.size(), 1u);
        // The case gives the shortest stay and the clip's own length can extend it, so a longer
        // recipe in the data does not break the test.
        const float wait = std::max(c.seconds, AudioBankData::Global().EffectSeconds(c.clip));
        // For a wait of 1 second this runs 57 frames, 58 with the one above, and the object must
        // still exist. The 6 after it lead to 64, past the 60 at which it should be gone.
        Frames(static_cast<int>(wait * 60.0f) - 3);
        EXPECT_TRUE(engine_->FindById(id)) << "removed too early";
        Frames(6);
        EXPECT_FALSE(engine_->FindById(id));
    }
}

TEST(AudioDataTest, FaultyRecipesAndTunesAreRefusedWithTheirPlace) {
    EnsureRealData();
    const std::size_t effectsBefore = AudioBankData::Global().effects.size();
    // A good pair of files, then each case breaks one thing.
    const std::string goodTune =
        R"({"bpm":90,"root":220,"lead":{"wave":"sine","gain":0.3},"bass":{"wave":"sine","gain":0.3},)"
        R"("melody":[[0,1],[null,1]],"bassline":[[-12,2]]})";
    // Builds a file in which "home" is the tune under test and the other five are good. extra is
    // placed after the closing brace of the tunes, so it must bring its own leading comma.
    auto tunes = [&](const std::string& extra, const std::string& home) {
        std::string all;
        for (const char* id : {"town", "shop", "night", "park", "district"})
            all += std::string(",\"") + id + "\":" + goodTune;
        return "{\"tunes\":{\"home\":" + home + all + "}" + extra + "}";
    };
    std::string effects;
    // Every required effect is defined as being like "base", so one real recipe satisfies the
    // whole list. The comma goes before each entry except the first.
    for (const auto& id : lifesim::RequiredEffects())
        effects += (effects.empty() ? "" : ",") + ("\"" + id + "\":{\"like\":\"base\"}");
    const std::string goodEffects =
        R"({"effects":{"base":{"voices":[{"wave":"sine","f":[400,500],"dur":0.1,"gain":0.2}]},)" +
        effects + "}}";
    struct Case {
        const char* name;
        std::string effects, tunes;
        const char* line;  // nullptr: accepted
    };
    // Each faulty case breaks one rule. For the lengths, the melody lasts 1 and the bassline 2,
    // whereas in the good tune both last 2.
    const Case cases[] = {
        {"good", goodEffects, tunes("", goodTune), nullptr},
        {"unknown wave",
         R"({"effects":{"tap":{"voices":[{"wave":"laser","f":[1,2],"dur":0.1,"gain":0.2}]}}})",
         tunes("", goodTune), "data/audio/effects.json: effects.tap.voices[0].wave"},
        {"a required effect is missing",
         R"({"effects":{"tap":{"voices":[{"wave":"sine","f":[400,500],"dur":0.1,"gain":0.2}]}}})",
         tunes("", goodTune), "data/audio/effects.json: effects.footsteps: is missing"},
        {"like names nothing", R"({"effects":{"tap":{"like":"nothing"}}})", tunes("", goodTune),
         "effects.tap.like: \"nothing\" is not an effect"},
        {"bassline and melody of different lengths", goodEffects,
         tunes("", R"({"bpm":90,"root":220,"lead":{"wave":"sine","gain":0.3},)"
                   R"("bass":{"wave":"sine","gain":0.3},"melody":[[0,1]],"bassline":[[0,2]]})"),
         "data/audio/tunes.json: tunes.home.bassline: lasts"},
        {"bpm out of range", goodEffects,
         tunes("", R"({"bpm":900,"root":220,"lead":{"wave":"sine","gain":0.3},)"
                   R"("bass":{"wave":"sine","gain":0.3},"melody":[[0,1]],"bassline":[[0,1]]})"),
         "tunes.home.bpm"},
        {"the night hours outside the day", goodEffects, tunes(R"(,"nightFrom":24)", goodTune),
         "data/audio/tunes.json: nightFrom: must be 0 to 23"},
        {"a fallback naming no tune", goodEffects,
         tunes(R"(,"sceneTunes":[{"scene":"Village1","music":"jazz"}])", goodTune),
         "sceneTunes.Village1: \"jazz\" is not a tune"},
        {"a required tune is missing", goodEffects, R"({"tunes":{"home":)" + goodTune + "}}",
         "tunes.town: is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("audio/effects.json", c.effects);
        dir.Write("audio/tunes.json", c.tunes);
        engine::DataErrors errors;
        const bool ok =
            engine::LoadCatalogues({&lifesim::AudioCatalogue()}, dir.path.string(), errors);
        if (!c.line) {
            EXPECT_TRUE(ok) << Joined(errors);
            // Put the real data back.
            engine::DataErrors again;
            // The accepted case has replaced the loaded sounds with its own. Without loading the
            // real ones again, the count taken at the start would no longer match in the cases
            // that follow.
            ASSERT_TRUE(
                engine::LoadCatalogues({&lifesim::AudioCatalogue()}, std::string(kDataDir), again))
                << Joined(again);
            continue;
        }
        EXPECT_FALSE(ok);
        // Looks for the expected text anywhere in the joined errors, as one fault may produce
        // further lines.
        EXPECT_NE(Joined(errors).find(c.line), std::string::npos) << Joined(errors);
        // A refused load must leave the sounds already in use as they were. The number of effects
        // is what is compared.
        EXPECT_EQ(AudioBankData::Global().effects.size(), effectsBefore);
    }
}

}  // namespace
}  // namespace gametest
