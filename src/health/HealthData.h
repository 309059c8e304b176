// The authored data of illness and the hospital: the ten illness records (data/health/
// illnesses.json), the hospital's departments with their doctors, and what passing out does
// (data/health/hospital.json).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/GameTime.h"
#include "core/PropertyData.h"
#include "engine/Content.h"

namespace lifesim {

struct BehaviorData;

struct IllDataBase : BaseDataSo {
    int minValue = 0;
    int maxValue = 999;
    // The value at which the character counts as ill, and the size of one level.
    int illValue = 100;
    bool ifInitialSetting = false;
    int initialNeedPoint = 0;
    std::string propertyId;
    const PropertyDataBase* property = nullptr;
};

struct CharacterIllData {
    const IllDataBase* basicIll = nullptr;
    int InitialValue = 0;
};

struct HospitalDocData {
    std::string dName;
    ObjectShowTime jobTime;
    std::string behaviorId;
    const BehaviorData* behavior = nullptr;
};

struct HospitalData {
    enum class SectionType : int {
        bone = 0,
        massage = 1,
        cosmetic = 2,
        neurology = 3,
        psychology = 4,
        GE = 5,
        OT = 6,
        IM = 7,
        emergency = 8,
    };
    struct Section {
        std::string sName;
        SectionType stype = SectionType::bone;
        std::vector<std::string> propIds;
        std::vector<const IllDataBase*> props;
        std::string intro;
        std::vector<HospitalDocData> doctors;
    };
    std::vector<Section> sections;

    // The first section of that type, or null.
    const Section* Find(SectionType t) const;
};

// The authored names of the section types, as written in data and typed in the console.
const char* SectionTypeName(HospitalData::SectionType t);
bool ParseSectionType(const std::string& text, HospitalData::SectionType& out);

// What passing out does: the behaviour applied without conditions, where the character is taken,
// and the wake-up dialogue there.
struct PassOutSo {
    std::string behaviorId;
    const BehaviorData* behavior = nullptr;
    std::string scene = "Hospital";
    std::string entrance = "Bed_ER";
    std::string dialogue;
};

class HealthData {
public:
    static HealthData* ins;

    // The fixed order of the ten illnesses; each record names one of these properties.
    static const std::array<const char*, 10> kIllFields;

    // The ten records, in kIllFields order.
    std::vector<IllDataBase> ills;
    std::vector<CharacterIllData> characterIlls;
    HospitalData hospital;
    PassOutSo passOut;

    const IllDataBase* FindIll(const std::string& id) const;
    // The record of the illness property `field`, or null.
    const IllDataBase* IllOfProperty(const std::string& field) const;
};

const engine::Catalogue& HealthCatalogue();

}  // namespace lifesim
