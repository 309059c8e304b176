// The character's music library for the running game: the stored fragments ("/MusicFragment.kvs"),
// the songs, their sale records and the producer balance ("/Music.kvs"), with the rules that
// write a fragment, score and compose a song, record a performance and pay the day's sales.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/Json.h"
#include "engine/Kvs.h"
#include "engine/Object.h"

namespace lifesim {

enum class MusicType : int { 伤感的 = 0, 欢快的 = 1, 激烈的 = 2, 温柔的 = 3 };
enum class MusicFragmentType : int { 前奏 = 0, 主歌 = 1, 副歌 = 2, 结尾 = 3 };
enum class PlayMusicPlace : int { 餐厅 = 0, 直播 = 1, 普通 = 2 };

struct MusicFragment {
    int musicType = 0;
    int Score = 0;
    int MusicFragmentType = 0;

    engine::Json ToJson() const;
    // False when the record is damaged (`out` untouched).
    static bool FromJson(const engine::Json& j, MusicFragment& out);
};

// The mood, coloured, two spaces and the section; empty for a mood outside the table.
std::string ChangeNameColor(const MusicFragment& f);

struct Music {
    std::string name;
    int score = 0;
    std::string restaurantPlayTime;
    int restaurantPlayCount = 0;
    std::string livePlayTime;
    int livePlayCount = 0;

    engine::Json ToJson() const;
    static bool FromJson(const engine::Json& j, Music& out);
};

struct MusicProducerMusic {
    std::string musicID;
    int download = 0;
    int price = 0;
    float fresh = 100;
    int lastCheckTime = 0;
    bool ifShelf = false;
    // The song's score, taken at the first update after loading.
    std::optional<int> score;

    engine::Json ToJson() const;
    static bool FromJson(const engine::Json& j, MusicProducerMusic& out);
};

class PlayerMusicController : public engine::Component {
public:
    static PlayerMusicController* ins;

    // In library order.
    std::vector<std::pair<std::string, Music>> allMusic;
    std::vector<MusicProducerMusic> allMusicProducerMusic;
    int mpSave = 0;  // the producer balance, not yet withdrawn
    std::unique_ptr<engine::KvsFile> file_Music;
    std::unique_ptr<engine::KvsFile> file_MusicFragment;
    engine::Event<const std::string&> AddMusicEvent;

    // Opens both files, reads the library (damaged records dropped and logged) and follows the
    // days.
    void Load();
    [[nodiscard]] bool Save();

    Music* Find(std::string_view key);
    // The first song of that name, or null.
    std::pair<std::string, Music>* FindByName(std::string_view name);
    MusicProducerMusic* Sale(std::string_view key);

    // Every stored fragment, in the file's key order.
    std::vector<std::pair<std::string, MusicFragment>> Fragments() const;
    std::optional<MusicFragment> Fragment(std::string_view key) const;
    void DeleteFragment(std::string_view key);

    // Writes one fragment for a duration step and shows the notice; returns its key.
    std::string GetFragment(int step);
    // Two random draws below the current total minute, written one after the other.
    static std::string NewKey();

    // The mood-match total of a set of fragments, before the voice factor.
    static int PairTotal(const std::vector<MusicFragment>& fragments);
    // The song score of a set: the pair total scaled by the voice.
    static int ScoreRule(const std::vector<MusicFragment>& fragments);

    void AddMusic(const std::string& key, Music music);
    void DeleteMusic(const std::string& key);
    // A key no song has yet.
    std::string NewMusicKey() const;

    // Days as year × 360 + month × 30 + day; 0 for an empty or unreadable date.
    static int DayNumber(const std::string& date);
    // A count of an earlier day goes back to 0 (the song list does it as it builds a row).
    static void ResetDailyCount(Music& m, PlayMusicPlace place);
    void RecordRestaurant(Music& m);
    // The stream score of one performance now (falling by 4 for each earlier one today), and
    // the performance recorded.
    int RecordLive(Music& m);
    static int LiveScore(int songScore, int earlierToday);

    void SetIfShelf(MusicProducerMusic& r, bool on);
    // Checks typed price text: a whole number from 0 to the authored maximum. Empty text is
    // nullopt with no problem; anything else wrong is nullopt with the warning to show.
    static std::optional<int> ParsePrice(std::string_view text, std::string& problem);
    // Pays the balance into the money as far as it has room, the rest staying in the balance;
    // the amount paid (0 when nothing was).
    int WithDraw();
    long long TotalDownloads() const;

    void CalculateAllMPMusicForEveryDay();
    // One record's day: downloads, freshness and popularity move; returns the income.
    long long CalculateData(MusicProducerMusic& r);

    void OnDestroy() override;

private:
    engine::Subscription daily_;
};

}  // namespace lifesim
