// Live streaming: the lifetime totals ("/Live.kvs", key "Live"), the start page that shows them
// and starts a stream, the running stream (viewers arriving, comments, tips, performances from
// the on-stream actions) and one comment line with its reply button.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Json.h"
#include "engine/Kvs.h"
#include "engine/Object.h"
#include "engine/Ui.h"

namespace engine {
class Engine;
}

namespace lifesim {

struct LiveIds {
    static constexpr std::string_view Canvas = "LiveCanvas";
    static constexpr std::string_view Start = "LiveCanvas/LiveStart";
    static constexpr std::string_view Living = "LiveCanvas/Living";
};

// Lifetime totals of every stream.
struct Live {
    int AllMoney = 0;
    int AllTime = 0;
    int MaxInComeInOneLive = 0;

    static constexpr const char* Key = "Live";
    engine::Json ToJson() const;
    // False (and `out` left at zeros) when the record is damaged.
    static bool FromJson(const engine::Json& j, Live& out, std::string& problem);
};

// The record's owner for the running game: loaded at the game's start, written by the start
// page when it hides and by the whole-game save.
class LiveController : public engine::Component {
public:
    static LiveController* ins;
    Live live;
    std::unique_ptr<engine::KvsFile> file_Live;

    void Load();
    [[nodiscard]] bool Save();
    void OnDestroy() override;
};

class LivingPage;
class Guild;
class BuildInGame;

// One line of the comment list.
class LivingComment : public engine::Component {
public:
    engine::Text* text = nullptr;
    engine::Button* replyBtn = nullptr;
    engine::Image* statusIcon = nullptr;
    bool system = false;
    bool replied = false;
    bool won = false;

    static LivingComment& Create(engine::GameObject& list, const std::string& name);
    void Init(const std::string& content, const std::string& color, bool ifSystem);
    // The reply button: wins a viewer with the chance of the talk curve, else loses one.
    void Talk();
};

class LivingPage : public engine::Component {
public:
    static LivingPage* ins;

    // Comment lines kept in the list; older ones leave it.
    static constexpr std::size_t kShownComments = 40;

    int livingTime = 0;
    long long livingMoney = 0;
    int livingVisitorsCount = 0;
    float insNormalCommentTimer = 0;
    float insNormalCommentInterval = 0;
    float normalRewardTimer = 0;
    float popRate = 0;
    bool ifFace = false;
    bool faceLocked = false;
    Live* live = nullptr;

    engine::Text* timeT = nullptr;
    engine::Text* moneyT = nullptr;
    engine::Text* visitorT = nullptr;
    engine::Image* trendIcon = nullptr;
    engine::Text* floatT = nullptr;
    engine::Text* popRateT = nullptr;
    engine::Text* faceRateT = nullptr;
    engine::Toggle* faceToggle = nullptr;
    engine::GameObject* commentList = nullptr;
    engine::Button* talkBtn = nullptr;
    engine::Button* lowBtn = nullptr;
    engine::Button* gameBtn = nullptr;
    engine::Button* singBtn = nullptr;  // shown once a singing action is set
    engine::Button* closeBtn = nullptr;
    std::deque<LivingComment*> comments;
    // Every comment added this stream, in order (the console reads the last ones).
    long long commentCount = 0;

    static float TalkRate(int step);
    // The joined guild the stream started with, or null.
    Guild* guild = nullptr;
    // The computer screen, hidden while streaming (it stops the clock), shown again while the
    // game list is open over the stream.
    engine::GameObject* hiddenScreen = nullptr;
    static LivingPage& Create(engine::GameObject& canvas);

    void StartLive(Guild* joined, Live* record, float rate);
    bool Living() const { return living_; }
    void Talk(int step);
    void LowPerformance(int step);
    // After a game was played on stream: step + 1 performances from it.
    void CalulateLiveAfterGame(BuildInGame& game, int step);
    void OpenGameListPanel();
    // What 唱歌 opens (the song list of the music library, which lives above streaming). The
    // button shows only once an action is set; an empty one hides it again.
    static void SetSingAction(std::function<void()> action);
    static bool HasSingAction() { return static_cast<bool>(singAction_); }
    void OpenSing();
    void HandleFinalScore(int score);
    void finalVisitorChange(int delta);
    void ToggleIfFace(bool on);
    void CloseLiving();
    void RunLiveTime(int minutes);
    // Step of the two real-time sequences and the every-frame work.
    void Tick(float dt);

    float TimeEffect() const;
    float FaceRate() const;
    // The pending viewers of the ramp (0 once it ended).
    long long RampPending() const { return rampPending_; }
    // The trend the arrow shows: 1 up, -1 down, 0 neither.
    int Trend() const { return trend_; }
    const std::vector<std::string>& RecentTexts() const { return recent_; }

    // The on-stream actions as the player starts them: the behaviour panel, then the
    // performance after confirming.
    void OpenTalk();
    void OpenLow();

    LivingComment& AddComment(const std::string& content, bool ifSystem);
    void CreditTip(long long tip);
    void RecomputeInterval();

    void Update(float dt) override;
    void OnDestroy() override;

    // Set when a stream ends (the page hides): the start page shows itself again.
    std::function<void()> onClosed;

private:
    void Show();
    bool ClockRunning() const;
    static std::function<void()> singAction_;
    bool listShown_ = false;

    bool living_ = false;
    bool opening_ = false;
    long long rampPending_ = 0;
    float rampRate_ = 0.01f;
    float rampTimer_ = 0;
    bool ramping_ = false;
    int trend_ = 0;
    float trendDelay_ = -1;
    int trendDelta_ = 0;
    std::vector<std::string> recent_;
    engine::Subscription minute_;
};

class LiveStartPage : public engine::Component {
public:
    static LiveStartPage* ins;

    engine::Text* allMoneyT = nullptr;
    engine::Text* allTimeT = nullptr;
    engine::Text* maxT = nullptr;
    engine::GameObject* noGuildPanel = nullptr;
    engine::GameObject* guildPanel = nullptr;
    engine::Text* gname = nullptr;
    engine::Text* popRateT = nullptr;
    engine::Button* joinBtn = nullptr;
    engine::Button* guildBtn = nullptr;
    engine::Button* startBtn = nullptr;
    engine::Button* closeBtn = nullptr;
    LivingPage* living = nullptr;

    // Builds the hidden start page and stream page on their kept canvas (once).
    static LiveStartPage& Create(engine::Engine& engine);

    void Open();
    void Close();
    bool IsOpen() const;
    void UI();
    void ShowTotalData();
    void StartLive();
    // The popularity share a stream starts with.
    static float PopRate();

    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Subscription joined_, feeling_, left_;
};

}  // namespace lifesim
