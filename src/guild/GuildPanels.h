// The guild screens: the list of guilds, a guild's information with the join button, the
// signed guild's detail (opened from the stream start page), the withdrawal with its
// negotiation, and leaving. One canvas for the whole run holds all five.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

class Guild;

struct GuildIds {
    static constexpr std::string_view Canvas = "GuildCanvas";
    static constexpr std::string_view List = "GuildCanvas/List";
    static constexpr std::string_view Info = "GuildCanvas/Info";
    static constexpr std::string_view Detail = "GuildCanvas/Detail";
    static constexpr std::string_view Withdraw = "GuildCanvas/Withdraw";
    static constexpr std::string_view Quit = "GuildCanvas/Quit";
};

// The guild list: one entry per guild, each opening its information panel.
class GuildCanvas : public engine::Component {
public:
    static GuildCanvas* ins;
    engine::GameObject* panel = nullptr;
    engine::GameObject* content = nullptr;
    std::vector<engine::Button*> entries;
    std::vector<Guild*> entryGuilds;

    static void Open();
    void Close();
    bool IsOpen() const;
    bool Ready() const { return ready_; }

    void Awake() override;
    void OnDestroy() override;

private:
    friend void BuildGuildScreens(engine::Engine&);
    engine::Co Build();
    bool ready_ = false;
};

class GuildInfoPanel : public engine::Component {
public:
    static GuildInfoPanel* ins;
    Guild* guild = nullptr;
    engine::GameObject* panel = nullptr;
    engine::Text *gname = nullptr, *needPop = nullptr, *curPop = nullptr, *popRange = nullptr,
                 *popRate = nullptr, *weekly = nullptr, *face = nullptr, *lowCount = nullptr;
    engine::Button* joinBtn = nullptr;
    engine::Event<Guild*> JoinedEvent;

    static void Open(Guild* g);
    void Close();
    bool IsOpen() const;
    // True when the guild was joined.
    bool Join();

    void Awake() override;
    void OnDestroy() override;
};

class GuildDetailPanelInLive : public engine::Component {
public:
    static GuildDetailPanelInLive* ins;
    Guild* guild = nullptr;
    engine::GameObject* panel = nullptr;
    engine::Text *gname = nullptr, *tip = nullptr, *popRange = nullptr, *feeling = nullptr,
                 *money = nullptr, *day = nullptr, *weekHours = nullptr, *weekExtra = nullptr,
                 *lowCount = nullptr, *faceBadge = nullptr;
    engine::Button *withdrawBtn = nullptr, *quitBtn = nullptr;

    // Opens the detail of the signed guild; nothing without one.
    static void Open();
    void Close();
    bool IsOpen() const;
    bool Ready() const { return ready_; }
    void Refresh();
    void RefreshMoney();
    // Opens the withdrawal panel, or warns when the pending income is below the limit.
    bool OpenWithdraw();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Co ShowLater();
    engine::Subscription negotiateSub_;
    bool tipFormatted_ = false;
    bool ready_ = false;
};

class GuildLiveWithDrawPanel : public engine::Component {
public:
    static GuildLiveWithDrawPanel* ins;
    Guild* guild = nullptr;
    engine::GameObject* panel = nullptr;
    engine::GameObject* negotiateArea = nullptr;
    engine::Slider* optionSlider = nullptr;
    engine::Text *share = nullptr, *chance = nullptr, *expected = nullptr, *pending = nullptr;
    engine::Button* negotiateBtn = nullptr;
    int option = 0;
    // The last negotiation, for the console and the tests.
    struct Last {
        bool done = false;
        bool success = false;
        float share = 0;
        int amount = 0;
        std::string chat;
    } last;

    static void Open(Guild* g);
    void Close();
    bool IsOpen() const;
    void ChooseOption(int k);
    void Negotiate();

    void Awake() override;
    void OnDestroy() override;
};

class GuildQuitPanel : public engine::Component {
public:
    static GuildQuitPanel* ins;
    Guild* guild = nullptr;
    engine::GameObject* panel = nullptr;
    engine::Text *days = nullptr, *rule = nullptr, *forceText = nullptr;
    engine::Button *quitBtn = nullptr, *forceQuitBtn = nullptr;
    struct Last {
        bool done = false;
        bool early = false;
        long long paid = 0;
        std::string id;
    } last;

    static void Open(Guild* g);
    void Close();
    bool IsOpen() const;
    void Quit();
    void ForceQuit();

    void Awake() override;
    void OnDestroy() override;

private:
    void Finish(Guild* g);
};

// Builds the one canvas with the five screens, hidden, for the whole run.
void BuildGuildScreens(engine::Engine& e);
// Closes every guild screen (a game ends).
void CloseGuildScreens();

}  // namespace lifesim
