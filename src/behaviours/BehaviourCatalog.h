// The authored data of the behaviours: every behaviour record and learning video, the behaviour
// panel's look, the computer's software list and the TV's channels and news. Loaded once from
// data/behaviours/*.json in phases (read every file, resolve property IDs, check), after the
// character core's data, since records point at its property records.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "behaviours/BehaviorData.h"
#include "core/GameTime.h"
#include "engine/Content.h"
#include "engine/Dialogue.h"

namespace lifesim {

class GlobalData;

// The behaviour panel's authored parts that are data rather than widgets.
struct BehaviourPanelSo {
    // The duration bar's fixed number of steps: a record with several durations has this many.
    int barSteps = 5;
    std::string positiveValueColor = "#5E9F6B";
    std::string nagtiveValueColor = "#D46347";
    std::string zeroColor = "#9A9088";
    // constipation -> profit factor of food.
    engine::Curve profitCurve;
    std::string OpenClip;
    std::string openMotion = "scaleIn";
    float motionSeconds = 0.2f;
    std::string extraIcon = "star";  // the default icon of extra lines
    std::string conditionIcon = "check";
};

// Flags of the machines a piece of software runs on.
enum class ComputerType : int {
    none = 0,
    初级电脑 = 1,
    中级电脑 = 2,
    高级电脑 = 4,
};
inline int ComputerFlags(ComputerType t) {
    return static_cast<int>(t);
}
// Reads one member name or a list of them; anything else is refused.
bool ParseComputerType(const engine::Json& v, int& flags);

// The windows a software icon may open. A fixed list, so the data check does not depend on which
// subsystems have booted and registered their openers.
bool IsKnownComputerWindow(const std::string& name);

struct ComputerSoftwareSo {
    std::string ID;
    std::string csName;
    int computerType = 0;  // ComputerType flags
    std::string icon;
    std::string window;  // the screen window it opens ("videos", "games", ...), or empty
    std::string tip;     // shown when it opens no window, or its window is not there
};

struct ComputerSo {
    // Month, day, weekday, hour (two digits), minute (two digits) for {0}..{4}.
    std::string TimeStr = "{0}月{1}日 {2} {3}:{4}";
    std::vector<ComputerSoftwareSo> software;
    std::string title = "我的电脑";
    // How many learning videos the video site lists a day (drawn by their `rate`).
    int MaxVideoCount = 6;
};

struct TVShowSO {
    std::string NameTColor = "E0A030";  // six hex digits
    std::string GameChannelName = "游戏频道";
    std::string FinanceChannelName = "证券频道";
    std::string HouseChannelName = "房产频道";
    ObjectShowTime Game;
    ObjectShowTime Finance;
    ObjectShowTime House;
    std::string gameInitialNewsStr;
    std::vector<std::string> GameNewsStr;
    std::string financeInitialNewsStr;
    std::vector<std::string> CompanyGoodNewsStr;
    std::vector<std::string> CompanyBadNewsStr;
    std::vector<std::string> CompanyDefaultNewsStr;
    float FinanceCorrectNewsRate = 0.8f;
    std::string HouseInitialNewsStr;
    std::vector<std::string> HouseGoodNewsStr;
    std::vector<std::string> HouseBadNewsStr;
    std::vector<std::string> HouseDefaultNewsStr;
    float HouseCorrectNewsRate = 0.5f;
    std::string menuTitle = "看电视";
    // Said when the stock or housing market has nothing to report yet.
    std::string noMarketStr;
};

class BehaviourCatalog {
public:
    // The loaded data of the running program, or null before LoadBehaviourData succeeded.
    static BehaviourCatalog* ins;

    // Every behaviour record, learning videos included, by ID in file order.
    engine::Registry<BehaviorData> behaviours;
    // The learning videos among them, in file order.
    std::vector<BulidInVideoBehaviorData*> videos;
    BehaviourPanelSo panel;
    ComputerSo computer;
    TVShowSO tv;
    // Flowcharts of chance incidents and the TV (data/behaviours/dialogues/*.json).
    engine::DialogueLibrary dialogues;

    BehaviorData* Find(std::string_view id) const { return behaviours.Find(id); }
    const ComputerSoftwareSo* FindSoftware(std::string_view id) const;

    // Reads everything below `contentDir`/behaviours; null with every problem in `errors`.
    static std::unique_ptr<BehaviourCatalog> Read(const std::string& contentDir,
                                                  engine::DataErrors& errors);
    // What other catalogues resolve behaviour IDs against: the data being loaded while a load
    // runs, else `ins`.
    static const BehaviourCatalog* Latest();
    // Another catalogue's reference to a behaviour, resolved against Latest(): the behaviour, or
    // nothing and the problem `file: key: behaviour "id" is not defined`.
    static const BehaviorData* Resolve(const std::string& id, const char* file,
                                       const std::string& key, engine::DataErrors& errors);
};

// The behaviour catalogue (data/behaviours); after the property catalogue, whose records the
// behaviours point at.
const engine::Catalogue& BehaviourCatalogue();

// Loads the behaviour catalogue alone; on success it becomes BehaviourCatalog::ins.
// The character core's data (GlobalData::ins) must be loaded first. Load it before checking the
// scenes: entry components look their records up while a scene is checked.
bool LoadBehaviourData(const std::string& contentDir, engine::DataErrors& errors);
// Drops the installed data (only when no game is running).
void UnloadBehaviourData();

// One behaviour record as authored (a learning video when `out` is one), its property IDs
// resolved against the property records, and its step counts checked against the duration bar;
// for every loader of records (item kinds write their use behaviour inside the kind).
bool ReadBehaviourRecord(const engine::Json& j, const std::string& file, const std::string& path,
                         engine::DataErrors& errors, BehaviorData& out);
void ResolveBehaviourRecord(const GlobalData& gd, BehaviorData& rec, const std::string& file,
                            const std::string& path, engine::DataErrors& errors);
// With `dialogues`, every incident must name one of its flowcharts.
void CheckBehaviourRecord(int barSteps, const BehaviorData& rec, const std::string& file,
                          const std::string& path, engine::DataErrors& errors,
                          const engine::DialogueLibrary* dialogues = nullptr);

// The lookup scene components use to name a record; reports an unknown or unusable one.
const BehaviorData* FindBehaviourForScene(engine::JsonReader& r, std::string_view key,
                                          const std::string& id, bool needsPanel);

}  // namespace lifesim
