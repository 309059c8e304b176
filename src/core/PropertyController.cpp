// The property controller: the 33 values in their fixed order, lookups and checks with the
// standard warning texts, part dispatch, start-up load, and the hourly drain, sleepiness and
// inspiration.
#include "core/PropertyController.h"

#include <cmath>

#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/MyMath.h"
#include "core/SavedValue.h"
#include "core/TickOrder.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "save/KvsOperation.h"
#include "ui/WarningController.h"

namespace lifesim {

// Owns the character's properties and gives static access to them through the shared pointer
// `Property`. Awake builds the objects from the global data; EnsureStarted then loads their
// values, applies the influences, subscribes the hourly work and raises LoadedEvent. The static
// lookups find a property by record or field name, the checks compare its final value and can warn
// the player, and Set sends a delta to one of its parts. The hourly callbacks raise sleepiness and
// draw inspiration, while the drain runs when PropertyChangeIn60M is called.
PropertyController* PropertyController::Property = nullptr;
bool PropertyController::ifPassOut = false;

// The order must match the pointer table in BuildProperties, because entry i there receives the
// record found under name i here. GetPropertyByField relies on the same order to index
// AllProperty.
const std::array<const char*, PropertyController::kCount> PropertyController::FieldNames = {
    "Action",      "Mood",       "Clean",        "Tire",        "MaxAction",    "Money",
    "Cook",        "Talk",       "Strength",     "Voice",       "Music",        "Shit",
    "Job",         "Manage",     "Game",         "Inspiration", "VideoClip",    "Sleep",
    "BrainTalent", "BodyTalent", "Popularity",   "Develop",     "Charm",        "skin",
    "memory",      "knee",       "neurasthenia", "stomachflu",  "constipation", "depression",
    "throat",      "immunity",   "lumbar"};

// Ordered differently from FieldNames, so an index into one table does not fit the other: index 1
// is Mood there and 干净 here.
const std::array<const char*, PropertyController::kCount> PropertyController::pNames = {
    "体力",     "干净", "疲劳",   "体力上限",   "金钱",        "厨艺",     "口才",
    "力量",     "声乐", "音乐",   "便意",       "工作经验",    "管理经验", "游戏阅历",
    "视频制作", "灵感", "心情",   "睡意",       "脑力天赋",    "肢体天赋", "人气",
    "编程",     "魅力", "皮肤病", "记忆力衰退", "关节损伤",    "神经衰弱", "肠胃炎",
    "便秘",     "抑郁", "咽喉炎", "免疫力低",   "腰椎间盘突出"};

// Shown when a static call finds no controller to work on.
const char* const PropertyController::BrokenWarning =
    "属性系统出现故障：属性值暂时无法改变，也可能无法保存。请记下你刚才做了什么，并反馈给我们。";

PropertyController::PropertyController() = default;
PropertyController::~PropertyController() = default;

void PropertyController::Awake() {
    // The running game sets Property to the controller it creates; any other copy does nothing.
    if (Property) return;
    // Marks this copy as the working one: EnsureStarted and OnDestroy do nothing without it.
    registered_ = true;
    BuildProperties();
}

void PropertyController::BuildProperties() {
    const GlobalData* gd = GlobalData::ins;
    if (!gd) {
        engine::Log::Error("PropertyController: the global data is not loaded");
        return;
    }
    lifesim::Property** fields[kCount] = {
        &Action,      &Mood,       &Clean,        &Tire,        &MaxAction,    &Money,
        &Cook,        &Talk,       &Strength,     &Voice,       &Music,        &Shit,
        &Job,         &Manage,     &Game,         &Inspiration, &VideoClip,    &Sleep,
        &BrainTalent, &BodyTalent, &Popularity,   &Develop,     &Charm,        &skin,
        &memory,      &knee,       &neurasthenia, &stomachflu,  &constipation, &depression,
        &throat,      &immunity,   &lumbar};
    for (std::size_t i = 0; i < kCount; ++i) {
        const CharacterPropertyData* cp = gd->FindCharacterProperty(FieldNames[i]);
        if (!cp) {
            engine::Log::Error(std::string("PropertyController: no record for ") + FieldNames[i]);
            AllProperty.clear();
            return;
        }
        // Each property is allocated on its own, so the field pointers stay valid while the vector
        // grows.
        AllProperty.push_back(std::make_unique<lifesim::Property>(cp));
        *fields[i] = AllProperty.back().get();
    }
}

void PropertyController::Start() {
    EnsureStarted();
}

// Can be called ahead of Start by code that needs the values early; whichever call comes second
// does nothing.
void PropertyController::EnsureStarted() {
    if (!registered_ || startedUp_) return;
    // Set before loading, so a call that comes back here during the load returns at once.
    startedUp_ = true;
    InitialAllPropertyValue();
    StartSleepEvent();
    inspirationSub_ = TickOrder::Hourly(HourlyWork::inspiration).Add([this](int times) {
        RandomInspiration(times);
    });
    // Set before the event, so its listeners already see the controller as loaded.
    loaded_ = true;
    LoadedEvent.Raise();
}

void PropertyController::OnDestroy() {
    if (!registered_) return;
    // The hourly callbacks capture `this`, so they must be dropped before the object goes away.
    sleepSub_.Reset();
    inspirationSub_.Reset();
    registered_ = false;
}

void PropertyController::InitialAllPropertyValue() {
    // A property file that holds none of the properties, or a value that is no int, is damaged.
    KvsOperation::InitCacheFile(file_Property, KvsOperation::KvsPropertyFile(),
                                [this](const engine::KvsFile& f) {
                                    bool any = false;
                                    for (const auto& p : AllProperty) {
                                        // LoadSavedInt is called for its check alone, and for
                                        // every property, even after one key has been found.
                                        any = any || f.KeyExists(p->Record().ID);
                                        (void)LoadSavedInt(f, p->Record().ID);
                                    }
                                    // With no properties built, no key can be found, and without
                                    // the second test any file would count as damaged.
                                    if (!any && !AllProperty.empty())
                                        f.NoteDamage("", "holds none of the properties");
                                });
    // Without a file the properties keep their constructed values, and no influences are built.
    if (!file_Property) return;
    // Two passes: every influence target has its value before any influence is applied.
    for (auto& p : AllProperty) p->Load(*file_Property);
    // In a single pass, the Load of a later target would overwrite a basic value, rate or bound
    // that an influence had just changed.
    for (auto& p : AllProperty) p->InitialPropertyFunc();
}

bool PropertyController::SaveAllProperty() {
    // Having nothing to save counts as success, both for a copy that is not the running controller
    // and when no file was opened.
    if (Property != this || !file_Property) return true;
    for (auto& p : AllProperty) p->Save(*file_Property);
    return KvsOperation::Save(file_Property, KvsOperation::KvsPropertyFile());
}

// Matches by the address of the record, not by its ID. A record that matches none yields the first
// entry, which is Action, so a non-null result does not prove a match.
lifesim::Property* PropertyController::GetProperty(const PropertyDataBase* data) {
    if (!Property) {
        WarningController::Warn(BrokenWarning);
        return nullptr;
    }
    if (Property->AllProperty.empty()) return nullptr;
    for (auto& p : Property->AllProperty)
        if (p->CPdata->basicProperty == data) return p.get();
    return Property->AllProperty.front().get();
}

// Unlike the lookup by record, an unknown name gives null. The comparison is exact, including
// case: "skin" is found, "Skin" is not.
lifesim::Property* PropertyController::GetPropertyByField(std::string_view field) {
    if (!Property) {
        WarningController::Warn(BrokenWarning);
        return nullptr;
    }
    for (std::size_t i = 0; i < kCount && i < Property->AllProperty.size(); ++i)
        if (field == FieldNames[i]) return Property->AllProperty[i].get();
    return nullptr;
}

int PropertyController::GetPropertyVal(const lifesim::Property* p) {
    return p ? p->finalValue : 0;
}

// The caller names the member to read, for instance &PropertyController::Money. A missing
// controller or an unset field reads as 0.
int PropertyController::FinalValue(lifesim::Property* PropertyController::*field) {
    return Property && Property->*field ? (Property->*field)->finalValue : 0;
}

// 0 means either a match at the first place or no match at all, so the caller must know that the
// record is in the list.
int PropertyController::GetPropertyDataIndex(const lifesim::Property* p,
                                             const std::vector<PComVals>& list) {
    if (!p) return 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].property == p->CPdata->basicProperty) return static_cast<int>(i);
    return 0;
}

int PropertyController::GetPropertyDataIndex(const lifesim::Property* p,
                                             const std::vector<PComJudge>& list) {
    if (!p) return 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].property == p->CPdata->basicProperty) return static_cast<int>(i);
    return 0;
}

// Puts the record's name before the signed number, so 5 ends in "+5"; without a property only the
// number is returned.
std::string PropertyController::Format(const lifesim::Property* p, int val) {
    if (!p) return MyMath::SymbolNumber(val);
    return p->Record().dataName + MyMath::SymbolNumber(val);
}

// Dereferences the property unchecked, so callers must rule out null first, as the checks below
// do.
std::string PropertyController::EnoughValueWarnStr(const lifesim::Property* property, int value) {
    return "需要" + property->Record().dataName + "：" + std::to_string(value) + "\n当前值：" +
           std::to_string(property->finalValue);
}

std::string PropertyController::JudgeValWarnStr(const lifesim::Property* property,
                                                const char* symbolStr, int value) {
    return "需要" + property->Record().dataName + symbolStr + std::to_string(value) + "\n当前值：" +
           std::to_string(property->finalValue);
}

bool PropertyController::JudgeIfHaveEnoughValue(const lifesim::Property* property, int value,
                                                bool ifNeedWarning) {
    if (!property) return false;
    // The limit itself passes: a final value of 10 meets a need of 10.
    if (property->finalValue >= value) return true;
    if (ifNeedWarning) WarningController::Warn(EnoughValueWarnStr(property, value));
    return false;
}

bool PropertyController::JudgeIfHaveEnoughValue(const PropertyDataBase* data, int value,
                                                bool ifNeedWarning) {
    // The lookup falls back to the first property, so a record that matches none is tested against
    // Action.
    return JudgeIfHaveEnoughValue(GetProperty(data), value, ifNeedWarning);
}

bool PropertyController::JudgeIfHaveEnoughValue(const lifesim::Property* property,
                                                MyMathSymbol symbol, int value,
                                                bool ifNeedWarning) {
    if (!property) return false;
    // The final value stands on the left of the symbol: with ≤ and 20, a value of 15 passes and 25
    // is refused. An unknown symbol is refused too.
    if (MyMath::ReturnMathSymbolCalRel(symbol, property->finalValue, value)) return true;
    if (ifNeedWarning)
        WarningController::Warn(JudgeValWarnStr(property, MyMath::ReturnSymbol(symbol), value));
    return false;
}

bool PropertyController::JudgeIfHaveEnoughValue(const PropertyDataBase* data, MyMathSymbol symbol,
                                                int value, bool ifNeedWarning) {
    return JudgeIfHaveEnoughValue(GetProperty(data), symbol, value, ifNeedWarning);
}

bool PropertyController::JudgeIfHaveEnoughMoney(int value) {
    if (!Property) {
        WarningController::Warn(BrokenWarning);
        return false;
    }
    // A shortage is always announced here, so this is not a silent test for colouring a button.
    return JudgeIfHaveEnoughValue(Property->Money, MyMathSymbol::greaterEqual, value, true);
}

// `val` is a delta, not a new balance: -200 on a balance of 500 leaves 300 if the bounds allow it.
// Gains go through the property's gain rate, while costs are taken as given.
void PropertyController::SetMoney(int val) {
    if (!Property) {
        WarningController::Warn(BrokenWarning);
        return;
    }
    if (Property->Money) Property->Money->SetBasicValue(val);
}

// Also a delta, scaled and clamped in the same way as money.
void PropertyController::SetInsp(int val) {
    if (!Property) {
        WarningController::Warn(BrokenWarning);
        return;
    }
    if (Property->Inspiration) Property->Inspiration->SetBasicValue(val);
}

void PropertyController::Set(int val, lifesim::Property* item, BaseDataValueEnum valE) {
    if (!item) return;
    switch (valE) {
        // The final value is derived from the other parts and cannot be changed directly, so this
        // case does nothing.
        case BaseDataValueEnum::当前值:
            return;
        case BaseDataValueEnum::基础值:
            item->SetBasicValue(val);
            return;
        case BaseDataValueEnum::额外值:
            item->SetExtraValue(val);
            return;
        case BaseDataValueEnum::总值百分比:
            item->SetRate(val);
            return;
        case BaseDataValueEnum::基础值收益率:
            // Affects gains made from now on; the value already stored is not rescaled.
            item->SetAddValueRate(val);
            return;
        case BaseDataValueEnum::最大值:
            item->SetMaxValue(val);
            return;
        case BaseDataValueEnum::最小值:
            item->SetMinValue(val);
            return;
    }
}

void PropertyController::StartSleepEvent() {
    if (!GameTime::SleepTimerEvent.Empty()) return;  // never twice: one point per hour
    sleepSub_ = GameTime::SleepTimerEvent.Add([this](int times) { ChangeSleepValueByHour(times); });
}

void PropertyController::StopSleepEvent() {
    // Leaves the event free of this listener, so StartSleepEvent can subscribe again later.
    sleepSub_.Reset();
}

void PropertyController::ChangeSleepValueByHour(int times) {
    // Several hours arrive as one gain, which matters for rounding: at gain rate 150, 8 hours add
    // 12, whereas eight single points would each be cut back to 1.
    if (Sleep) Sleep->SetBasicValue(times);
}

void PropertyController::RandomInspiration(int times) {
    if (!Inspiration || !depression) return;
    // Each hour gets its own draw, and depression is read again each time because the previous
    // change may have shifted it through influences.
    for (int i = 0; i < times; ++i)
        Inspiration->SetBasicValue(RandomIspFormat(depression->finalValue));
}

int PropertyController::RandomIspFormat(int depressionValue) const {
    const GlobalData* gd = GlobalData::ins;
    if (!gd) return 0;
    int c = ClampToInt(
        static_cast<double>(gd->ispForDepression.Evaluate(static_cast<float>(depressionValue))));
    // The curve moves the upper limit, and the mean and spread below scale with it. If the base
    // limit were 10 and the curve gave -4, the top would be 6, and a mean factor of 0.5 would
    // centre the draws on 3.
    float top = gd->randomIsp.y + static_cast<float>(c);
    float draw = MyMath::NextGaussian(gd->ispMean * top, gd->ispVar * top, gd->randomIsp.x, top);
    // The fraction is cut off, so a draw of 3.9 counts as 3.
    return ClampToInt(static_cast<double>(draw));
}

float PropertyController::VoiceForMusic(int score) {
    if (!Property || !Property->Voice) return 0.0f;
    int v = Property->Voice->finalValue;
    // A value of 500 gives a factor of 1 and leaves the score as it is; 100 gives about 0.53 and
    // 1000 about 1.32, since there is no cap. Negative values are kept out because pow of a
    // negative base with a fractional exponent is NaN.
    float f = v >= 0 ? std::pow(static_cast<float>(v) * 0.002f, 0.4f) : 0.0f;
    return f * static_cast<float>(score);
}

void PropertyController::PropertyChangeIn60M() {
    if (!Property || !Property->Action) return;
    // Changing a value also runs its listeners. If an exception gets out, the changes already made
    // stay, the remaining ones are skipped and the error is logged instead of reaching the caller.
    try {
        Property->Action->SetBasicValue(-2);
        Property->Clean->SetBasicValue(-1);
        // A gain, so it passes through the gain rate, while the two losses above are taken whole.
        Property->Tire->SetBasicValue(1);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("hourly drain stopped: ") + e.what());
    } catch (...) {
        engine::Log::Error("hourly drain stopped");
    }
}

}  // namespace lifesim
