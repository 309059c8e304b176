// The computer screen and what opens it: the single screen with its clock and software icons
// (shown by the machine's type flags), a machine in a scene, the internet-café seat that charges
// by the quarter hour, and the learning-video entries of the video site.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "behaviours/BehaviorGo.h"
#include "behaviours/BehaviourCatalog.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

class Computer : public engine::Component {
public:
    static Computer* ins;

    ComputerType Type = ComputerType::none;
    BehaviorOpenAction CloseAction;
    engine::GameObject* gameInfoPanel = nullptr;
    engine::Event<> OpenEvent;
    engine::Event<> CloseEvent;
    std::string TimeStr;
    engine::Text* TimeT = nullptr;
    engine::GameObject* desktop = nullptr;
    engine::GameObject* videoWindow = nullptr;

    void Open(ComputerType type);
    void Close();
    ComputerType GetComputerType() const { return Type; }
    engine::GameObject* GetGameInfoPanel() const { return gameInfoPanel; }
    // Writes the clock text.
    void SetGametime();
    bool IsOpen() const;
    // Opens a window of the screen by name: the built-in "videos", or one an upper subsystem
    // registered. False when nothing answers to the name.
    bool OpenWindow(const std::string& name);
    // Upper subsystems register their windows from their boot hook; a second registration of a
    // name replaces the first (a new game boots again).
    static void RegisterWindow(std::string name, std::function<void()> open);
    // The video site's listing: `count` draws by `rate` (a video may come twice), each drawn
    // video's first step rewritten from a length between its bounds.
    static std::vector<BulidInVideoBehaviorData*> DrawVideos(
        const std::vector<BulidInVideoBehaviorData*>& videos, int count);
    static bool HasWindow(const std::string& name);
    // The video site's upper half: a subsystem hears each new listing (the combinations
    // watched together) and may add one button to the site's header.
    using VideoSiteListed = std::function<void(const std::vector<BulidInVideoBehaviorData*>&)>;
    static void SetVideoSiteListed(VideoSiteListed listed);
    static void SetVideoSiteButton(std::string text, std::function<void()> open);

    // The screen, made on first use.
    static Computer& Ensure(engine::Engine& engine);
    static Computer& Create(engine::GameObject& canvas);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
};

// One icon on the screen.
class ComputerSoftware : public engine::Component {
public:
    const ComputerSoftwareSo* data = nullptr;
    engine::Text* nameText = nullptr;
    Computer* owner = nullptr;

    // Shown exactly when every flag of the machine lies within the software's flags.
    static bool RunsOn(int softwareFlags, ComputerType machine);
    void Refresh();
    void OnTap();
};

// A window of the screen: hides itself whenever it is disabled, so the screen reopens on its
// desktop.
class ComputerWindow : public engine::Component {
public:
    void OnDisable() override;
};

// A machine in a scene.
class ComputerBehavior : public engine::Component, public TipAction {
public:
    ComputerType Type = ComputerType::none;
    std::string tipText = "使用电脑";

    void Open();

    std::string TipText() const override { return tipText; }
    std::string TipIcon() const override { return "settings"; }
    std::string TipId() const override { return "Computer"; }
    void OnTip() override { Open(); }
    bool OffersTip() const override;
};

// An internet-café seat: pays 1 at sitting down and `pricePerTime` per `priceTimeTimer` minutes
// used, and closes the computer when the money runs out. While a visit lasts, an action that moves
// the clock asks first what its minutes will cost here.
class NetBarComputer : public engine::Component, public TipAction {
public:
    engine::Text* computerUseInfoText = nullptr;
    int pricePerTime = 1;
    int priceTimeTimer = 15;
    int timer = 0;
    int allConsumeTimer = 0;
    int costPriceThisTime = 0;
    ComputerBehavior* computerBehavior = nullptr;
    std::string tipText = "上机";

    void OpenComputer();
    bool Visiting() const { return visiting_; }
    // What an advance of `minutes` will charge, from where the quarter-hour count stands.
    long long ChargeFor(int minutes) const;
    std::string InfoText() const;

    std::string TipText() const override { return tipText; }
    std::string TipIcon() const override { return "coin"; }
    std::string TipId() const override { return "NetBar"; }
    void OnTip() override { OpenComputer(); }

    void Start() override;
    void OnDestroy() override;

private:
    void Minutes(int m);
    void EndVisit();
    void ShowInfo();

    bool visiting_ = false;
    engine::Subscription minute_, close_, charge_;
};

// One entry of the video site's list of learning videos.
class BuildInVideo : public engine::Component {
public:
    engine::Text* NameText = nullptr;
    engine::Image* videoBG = nullptr;
    engine::Text* TimeText = nullptr;
    BulidInVideoBehaviorData* data = nullptr;
    bool ifWatched = false;

    void Initial(BulidInVideoBehaviorData* d);
    void OpenBehavior();

    static constexpr const char* WatchedWarn = "该视频无法继续提供知识。";

    // Builds an entry (with its widgets) under a list.
    static BuildInVideo& Create(engine::GameObject& list, const std::string& name);
};

void RegisterComputerComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
