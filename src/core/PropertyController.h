// Owner of the character's 33 values: lookups, the standard checks with their warning texts,
// money/inspiration/part changes, and the character's own slow processes (hourly drain,
// sleepiness, hourly inspiration). A component on a game-lifetime object.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Property.h"
#include "engine/Kvs.h"
#include "engine/Object.h"

namespace lifesim {

class PropertyController : public engine::Component {
public:
    // The registered controller (the first one created), or null.
    static PropertyController* Property;

    PropertyController();
    ~PropertyController() override;

    static constexpr std::size_t kCount = 33;
    // Field names in list order; each is also the ID of the property's record.
    static const std::array<const char*, kCount> FieldNames;
    // The Chinese names, in their own fixed order.
    static const std::array<const char*, kCount> pNames;
    // Shown when something asks for a property while no controller is registered.
    static const char* const BrokenWarning;

    std::vector<std::unique_ptr<lifesim::Property>> AllProperty;
    lifesim::Property* Action = nullptr;
    lifesim::Property* Mood = nullptr;
    lifesim::Property* Clean = nullptr;
    lifesim::Property* Tire = nullptr;
    lifesim::Property* MaxAction = nullptr;
    lifesim::Property* Money = nullptr;
    lifesim::Property* Cook = nullptr;
    lifesim::Property* Talk = nullptr;
    lifesim::Property* Strength = nullptr;
    lifesim::Property* Voice = nullptr;
    lifesim::Property* Music = nullptr;
    lifesim::Property* Shit = nullptr;
    lifesim::Property* Job = nullptr;
    lifesim::Property* Manage = nullptr;
    lifesim::Property* Game = nullptr;
    lifesim::Property* Inspiration = nullptr;
    lifesim::Property* VideoClip = nullptr;
    lifesim::Property* Sleep = nullptr;
    lifesim::Property* BrainTalent = nullptr;
    lifesim::Property* BodyTalent = nullptr;
    lifesim::Property* Popularity = nullptr;
    lifesim::Property* Develop = nullptr;
    lifesim::Property* Charm = nullptr;
    lifesim::Property* skin = nullptr;
    lifesim::Property* memory = nullptr;
    lifesim::Property* knee = nullptr;
    lifesim::Property* neurasthenia = nullptr;
    lifesim::Property* stomachflu = nullptr;
    lifesim::Property* constipation = nullptr;
    lifesim::Property* depression = nullptr;
    lifesim::Property* throat = nullptr;
    lifesim::Property* immunity = nullptr;
    lifesim::Property* lumbar = nullptr;

    // Set while a pass-out is under way.
    static bool ifPassOut;

    std::unique_ptr<engine::KvsFile> file_Property;

    // Lookups (each warns and yields nothing while no controller is registered).
    static lifesim::Property* GetProperty(const PropertyDataBase* data);
    static lifesim::Property* GetPropertyByField(std::string_view field);
    static int GetPropertyVal(const lifesim::Property* p);
    // The final value of one of the running game's properties; 0 without a game.
    static int FinalValue(lifesim::Property* PropertyController::*field);
    static int GetPropertyDataIndex(const lifesim::Property* p, const std::vector<PComVals>& list);
    static int GetPropertyDataIndex(const lifesim::Property* p, const std::vector<PComJudge>& list);
    static std::string Format(const lifesim::Property* p, int val);

    // Checks on the final value.
    static bool JudgeIfHaveEnoughValue(const lifesim::Property* property, int value,
                                       bool ifNeedWarning);
    static bool JudgeIfHaveEnoughValue(const PropertyDataBase* data, int value, bool ifNeedWarning);
    static bool JudgeIfHaveEnoughValue(const lifesim::Property* property, MyMathSymbol symbol,
                                       int value, bool ifNeedWarning);
    static bool JudgeIfHaveEnoughValue(const PropertyDataBase* data, MyMathSymbol symbol, int value,
                                       bool ifNeedWarning);
    static bool JudgeIfHaveEnoughMoney(int value);
    static std::string JudgeValWarnStr(const lifesim::Property* property, const char* symbolStr,
                                       int value);
    static std::string EnoughValueWarnStr(const lifesim::Property* property, int value);

    // Changes.
    static void SetMoney(int val);
    static void SetInsp(int val);
    static void Set(int val, lifesim::Property* item, BaseDataValueEnum valE);

    // Start-up and saving.
    void InitialAllPropertyValue();
    bool SaveAllProperty();
    bool Loaded() const { return loaded_; }
    // Raised once the values are loaded and influences built.
    engine::Event<> LoadedEvent;

    // Sleepiness follows the clock's sleep accumulator; actions that must not make the character
    // sleepier take it off while their time passes.
    void StartSleepEvent();
    void StopSleepEvent();
    void ChangeSleepValueByHour(int times);

    void RandomInspiration(int times);
    int RandomIspFormat(int depressionValue) const;
    static float VoiceForMusic(int score);
    // The natural hourly drain, run by the clock after 60 naturally elapsed minutes.
    static void PropertyChangeIn60M();

    // Runs the start-up once (the engine's Start calls it too; later calls do nothing).
    void EnsureStarted();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void BuildProperties();

    bool registered_ = false;
    bool startedUp_ = false;
    bool loaded_ = false;
    engine::Subscription sleepSub_;
    engine::Subscription inspirationSub_;
};

}  // namespace lifesim
