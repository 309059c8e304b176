// The character's own videos: the stored records of videos and of their fragments, the slot's two
// files, the daily growth of every published video, and each step of making one: creating,
// recording fragments, post-production, publishing, promotion, withdrawal and deletion.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "behaviours/BehaviourCatalog.h"
#include "engine/Event.h"
#include "engine/Json.h"
#include "engine/Kvs.h"
#include "engine/Object.h"
#include "videos/VideoData.h"

namespace lifesim {

enum class PlayerVideoProgress : int { 初始制作 = 0, 后期制作 = 1 };

struct VideoFragmentKvs {
    std::string fragmentName;
    VideoFragmentQuality Quality = VideoFragmentQuality::有趣;
    int score = 0;   // already scaled by the quality
    int length = 0;  // minutes
    std::string whichVideoKey;

    engine::Json ToJson() const;
    // False when the record is not a whole fragment.
    bool FromJson(const engine::Json& j);
};

struct PlayerVideoKvs {
    std::string name;
    std::string whichGameKey;
    int score = 0;
    int playAmount = 0;
    int playAmountBeforeIncome = 0;
    int totalReward = 0;
    int notCashOutReward = 0;
    int lastCheckTime = 0;
    float fresh = 100;
    int publishTime = 0;
    std::vector<std::string> relateVideoFragmentKeys;
    bool ifPubilshed = false;
    PlayerVideoProgress currentProgress = PlayerVideoProgress::初始制作;
    int ppProgress = 0;
    bool ifInPostProduction = false;
    bool ifFace = false;
    int PopularizeCount = 0;
    int popularityGained = 0;  // the popularity its daily updates moved, for the list
    // Not stored: the last progress step reached the length. A fragment deleted meanwhile
    // shortens the video, but only the next step measures the edit against the new length.
    bool ppReached = false;

    engine::Json ToJson() const;
    // Reads a stored record field by field: a field of the wrong kind falls back to its default
    // and is named in `defaulted`; false (nothing usable) without a name and a game.
    bool FromJson(const engine::Json& j, std::vector<std::string>& defaulted);
};

class PlayerVideoController : public engine::Component {
public:
    static PlayerVideoController* ins;

    static constexpr const char* abilityRowName = "视频进度";
    static constexpr const char* emptyNameWarn = "视频名字不能为空！";
    static constexpr const char* noFragmentWarn = "需要至少一个片段！";
    static constexpr const char* publishedWarn = "视频已发布，请在个人信息中查看！";
    static constexpr const char* promotedInfo = "成功推广！";
    static constexpr const char* deletedInfo = "视频已删除！";

    // In insertion order (the order of the daily update and of the list).
    std::vector<std::pair<std::string, std::unique_ptr<PlayerVideoKvs>>> videos;

    // Raised after any change a shown list would reflect.
    engine::Event<> ChangedEvent;

    PlayerVideoKvs* Find(std::string_view key) const;
    std::pair<std::string, PlayerVideoKvs*> NewVideo(const std::string& name,
                                                     const std::string& whichGameKey, int score,
                                                     int playAmount, int playAmountBeforeIncome,
                                                     int totalReward, int lastCheckTime,
                                                     float fresh, int publishTime,
                                                     bool ifPubilshed);
    void DeleteVideo(const std::string& key);
    const VideoGlobalData* GetData() const { return VideoGlobalData::ins; }

    void Load();
    [[nodiscard]] bool Save();

    // ---- published videos ----
    void CalculateAllVideoDataForEveryDay();
    void CalculateVideoData(PlayerVideoKvs& v);
    // New views and the income they make: whole yuan per `perYuan` views, the rest carried.
    static void AddViews(PlayerVideoKvs& v, long long views, int perYuan);
    // The income not yet withdrawn over every video, summed now.
    long long WithdrawableMoney() const;
    long long AllMoney() const;
    // Pays what every video holds at this moment, as far as 金钱 has room (the rest stays on
    // the rows); the amount paid.
    long long WithDraw();
    // Pays one video's income as far as 金钱 has room; the amount paid.
    long long WithDrawOne(const std::string& key);
    int PopularizePrice(const PlayerVideoKvs& v) const;
    bool Popularize(const std::string& key);
    // Deletes the video and its fragments.
    void Delete(const std::string& key);

    // ---- production ----
    static int ReturnScoreByQuality(int score, VideoFragmentQuality quality);
    // The kind a draw of r in [0, total] picks: the first whose running weight exceeds r.
    static int PickFragmentKind(const std::vector<VideoFragmentData>& kinds, float r);
    // Creates an unpublished video after the name checks (warns and yields "" when refused).
    std::string CreateNewVideo(const std::string& name, const std::string& gameKey);
    // One recording: draws a fragment for the video; its key, or "" when none was drawn.
    std::string GetGameVideoFragment(const std::string& videoKey);
    void DeleteFragment(const std::string& videoKey, const std::string& fragmentKey);
    std::optional<VideoFragmentKvs> Fragment(const std::string& fragmentKey) const;
    // Writes one fragment record under its key, to the file at once.
    void SaveFragment(const std::string& fragmentKey, const VideoFragmentKvs& f);
    std::vector<std::pair<std::string, VideoFragmentKvs>> Fragments(const PlayerVideoKvs& v) const;
    int VideoLength(const PlayerVideoKvs& v) const;
    static float CharmFactor(const PlayerVideoKvs& v);
    static int ShownScore(const PlayerVideoKvs& v);
    // The post-production ability on a computer of this type, and its five steps.
    static int Ability(ComputerType type);
    static std::vector<int> AbilityRow(int ability);
    // Refused with its warning when the video has no fragment.
    bool EnterPostProduction(const std::string& videoKey);
    // Adds edited minutes; true once they reach the length.
    bool ApplyProgress(const std::string& videoKey, int minutes);
    void Abandonpostproduction(const std::string& videoKey);
    bool Finished(const PlayerVideoKvs& v) const;
    // Publishes a finished video; false (nothing changes) otherwise.
    bool FinishVideo(const std::string& videoKey);

    void OnDestroy() override;

private:
    std::string NewKey() const;
    void SaveFragmentFile();

    std::unique_ptr<engine::KvsFile> file_;
    std::unique_ptr<engine::KvsFile> fragmentFile_;
    engine::Subscription daily_;
};

}  // namespace lifesim
