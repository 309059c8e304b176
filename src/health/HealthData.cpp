// Reading and checking the illness records and the hospital.
#include "health/HealthData.h"

#include <filesystem>
#include <memory>

#include "behaviours/BehaviourCatalog.h"
#include "core/GlobalData.h"

namespace lifesim {

// Content() hands this pointer to the LoadedContent holder, while the reading functions below work
// on the staged object instead.
HealthData* HealthData::ins = nullptr;

// The illness properties that need a record. Check demands exactly one for each name, so adding a
// name here requires a matching record in the data.
const std::array<const char*, 10> HealthData::kIllFields = {
    "skin",         "memory",     "knee",   "neurasthenia", "stomachflu",
    "constipation", "depression", "throat", "immunity",     "lumbar"};

// Gives the first department of the type, or null. The pointer leads into the sections vector and
// holds only as long as that vector is unchanged.
const HospitalData::Section* HospitalData::Find(SectionType t) const {
    for (const auto& s : sections)
        if (s.stype == t) return &s;
    return nullptr;
}

namespace {

struct TypeName {
    const char* name;
    HospitalData::SectionType type;
};
// One table for both directions, so names and types cannot drift apart. A new type needs its row
// here, and the message in ReadHospital lists the names as well.
constexpr TypeName kTypes[] = {
    {"bone", HospitalData::SectionType::bone},
    {"massage", HospitalData::SectionType::massage},
    {"cosmetic", HospitalData::SectionType::cosmetic},
    {"neurology", HospitalData::SectionType::neurology},
    {"psychology", HospitalData::SectionType::psychology},
    {"GE", HospitalData::SectionType::GE},
    {"OT", HospitalData::SectionType::OT},
    {"IM", HospitalData::SectionType::IM},
    {"emergency", HospitalData::SectionType::emergency},
};

}  // namespace

// A type without a row gives an empty text, not null, so the result can be used as a string
// directly.
const char* SectionTypeName(HospitalData::SectionType t) {
    for (const auto& k : kTypes)
        if (k.type == t) return k.name;
    return "";
}

// Accepts the exact name or the enum's number written in decimal. On failure the output keeps its
// old value, so callers must look at the result.
bool ParseSectionType(const std::string& text, HospitalData::SectionType& out) {
    for (const auto& k : kTypes)
        if (text == k.name || text == std::to_string(static_cast<int>(k.type))) {
            out = k.type;
            return true;
        }
    return false;
}

// Compares in file order and gives null for an unknown ID. The pointer leads into ills, so
// ReadIlls uses it just as a test while the vector still grows.
const IllDataBase* HealthData::FindIll(const std::string& id) const {
    for (const auto& i : ills)
        if (i.ID == id) return &i;
    return nullptr;
}

// The same search by property field. Check makes sure that the ten known fields have one record
// each, so the first hit is the sole one in checked data.
const IllDataBase* HealthData::IllOfProperty(const std::string& field) const {
    for (const auto& i : ills)
        if (i.propertyId == field) return &i;
    return nullptr;
}

namespace {

const char* const kIllsFile = "data/health/illnesses.json";
const char* const kHospitalFile = "data/health/hospital.json";

// Created on first use, so it does not depend on the order in which static objects of different
// files are set up.
engine::LoadedContent<HealthData>& Content() {
    static engine::LoadedContent<HealthData> content(HealthData::ins);
    return content;
}

// Reads the records one by one. A bad record is reported and left out while the rest are still
// read, so one load shows the errors of the whole file.
void ReadIlls(const std::string& dir, HealthData& hd, engine::DataErrors& errors) {
    auto doc = engine::ReadJsonFile((std::filesystem::path(dir) / "illnesses.json").string(),
                                    kIllsFile, errors);
    if (!doc) return;
    const engine::Json* list = engine::ReadTopList(*doc, kIllsFile, "illnesses", errors);
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string path = engine::RecordPath((*list)[i], "illnesses", i);
        engine::JsonReader r((*list)[i], kIllsFile, path, errors);
        if (!r.IsObject()) continue;
        IllDataBase d;
        // In the lines that follow, the read stands before the old ok, so it runs even after an
        // earlier failure and several faults of a record are reported together.
        bool ok = r.Get("ID", d.ID);
        if (!r.Has("property")) {
            // A missing property gets its own message, which says what the field is for.
            r.Fail("property", "is missing: an illness record names its illness property");
            ok = false;
        } else {
            ok = r.Get("property", d.propertyId) && ok;
        }
        // Names, text and icon default to the property's own.
        r.Opt("dataName", d.dataName);
        r.Opt("intro", d.intro);
        r.Opt("icon", d.icon);
        ok = engine::ReadColor(r, "iconColor", d.iconColor) && ok;
        ok = r.Opt("minValue", d.minValue) && ok;
        ok = r.Opt("maxValue", d.maxValue) && ok;
        ok = r.Opt("illValue", d.illValue) && ok;
        ok = r.Opt("ifInitialSetting", d.ifInitialSetting) && ok;
        ok = r.Opt("initialNeedPoint", d.initialNeedPoint) && ok;
        int initial = 0;
        ok = r.Opt("InitialValue", initial) && ok;
        // Zero is refused as well as negative values.
        if (d.illValue <= 0) {
            r.Fail("illValue", "must be above 0 (it is the size of one level)");
            ok = false;
        }
        // A range from 10 to 5 fails, as does one from -1 to 5; minimum and maximum may be equal.
        if (d.maxValue < d.minValue || d.minValue < 0) {
            r.Fail("maxValue", "must be at least minValue, and minValue at least 0");
            ok = false;
        }
        // With maxValue 100, both 0 and 100 pass and 101 fails. The value is not compared with
        // minValue.
        if (initial < 0 || initial > d.maxValue) {
            r.Fail("InitialValue", "must lie within 0 and maxValue");
            ok = false;
        }
        // Runs before the record can be dropped, so the reader's closing step also happens for
        // faulty records.
        r.Finish();
        if (!ok) continue;
        // The first record with an ID stays and later ones are reported. IDs must be unique
        // because departments name illnesses by them.
        if (hd.FindIll(d.ID)) {
            errors.Add(kIllsFile, path, "duplicate ID \"" + d.ID + "\"");
            continue;
        }
        hd.ills.push_back(std::move(d));
        // Entry i here belongs to entry i of ills, so both must be pushed together. The pointer
        // stays null for now, since a later push can move the records in memory; Resolve sets it.
        hd.characterIlls.push_back({nullptr, initial});
    }
}

// Reads the departments with their doctors, then what passing out does. The two parts are
// independent, so a fault in the first does not keep the second from being read.
void ReadHospital(const std::string& dir, HealthData& hd, engine::DataErrors& errors) {
    auto doc = engine::ReadJsonFile((std::filesystem::path(dir) / "hospital.json").string(),
                                    kHospitalFile, errors);
    if (!doc) return;
    if (!doc->is_object()) {
        errors.Add(kHospitalFile, "", "expected an object with sections and passOut");
        return;
    }
    engine::JsonReader top(*doc, kHospitalFile, "", errors);
    const engine::Json* list = top.Raw("sections");
    if (!list || !list->is_array()) {
        // Reported without returning, so passOut is still read and its faults show in the same
        // load.
        top.Fail("sections", "expected a list of departments");
    } else {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string path = "sections[" + std::to_string(i) + "]";
            engine::JsonReader r((*list)[i], kHospitalFile, path, errors);
            if (!r.IsObject()) continue;
            HospitalData::Section s;
            bool ok = r.Get("sName", s.sName);
            std::string type;
            if (r.Get("stype", type) && !ParseSectionType(type, s.stype)) {
                r.Fail("stype",
                       "expected bone, massage, cosmetic, neurology, psychology, GE, OT, IM or "
                       "emergency");
                ok = false;
            }
            // These are plain IDs at this stage; Resolve turns them into pointers once all
            // illnesses are known.
            ok = engine::ReadTextList(r, "props", s.propIds, "illness IDs") && ok;
            ok = r.Get("intro", s.intro) && ok;
            const engine::Json* docs = r.Raw("doctors");
            if (!docs || !docs->is_array()) {
                r.Fail("doctors", "expected a list of doctors");
                ok = false;
            } else {
                // One faulty doctor clears ok for the whole department, which is then not kept.
                // The loop still goes on to report the other doctors.
                for (std::size_t k = 0; k < docs->size(); ++k) {
                    const std::string dpath =
                        r.FieldPath("doctors") + "[" + std::to_string(k) + "]";
                    engine::JsonReader dr((*docs)[k], kHospitalFile, dpath, errors);
                    if (!dr.IsObject()) {
                        ok = false;
                        continue;
                    }
                    HospitalDocData dd;
                    ok = dr.Get("dName", dd.dName) && ok;
                    ok = dr.Get("behavior", dd.behaviorId) && ok;
                    // The hours are a structure with a reader of its own, so the raw value is
                    // passed on together with its path for the messages.
                    if (const engine::Json* jt = dr.Raw("jobTime"))
                        ok = ObjectShowTime::Read(*jt, kHospitalFile, dr.FieldPath("jobTime"),
                                                  errors, dd.jobTime) &&
                             ok;
                    else {
                        dr.Fail("jobTime", "is missing: a doctor has consulting hours");
                        ok = false;
                    }
                    dr.Finish();
                    // Added even when faulty; in that case the department is dropped below and the
                    // entry with it.
                    s.doctors.push_back(std::move(dd));
                }
            }
            r.Finish();
            if (ok) hd.hospital.sections.push_back(std::move(s));
        }
    }
    if (const engine::Json* po = top.Raw("passOut")) {
        engine::JsonReader r(*po, kHospitalFile, "passOut", errors);
        if (r.IsObject()) {
            // The results are not collected because there is no record to drop. Resolve looks the
            // behaviour up by its ID, and Check reports an empty scene or entrance.
            r.Get("behavior", hd.passOut.behaviorId);
            r.Opt("scene", hd.passOut.scene);
            r.Opt("entrance", hd.passOut.entrance);
            r.Opt("dialogue", hd.passOut.dialogue);
            r.Finish();
        }
    } else {
        top.Fail("passOut", "is missing: what passing out does");
    }
    top.Finish();
}

// Turns the names from both files into pointers and fills in defaults. It must run after reading,
// when the ills vector no longer grows, because it hands out pointers to its elements. Without
// global data or a behaviour catalogue, the lookups that need them are skipped without an error.
void Resolve(HealthData& hd, engine::DataErrors& errors) {
    const GlobalData* gd = GlobalData::Latest();
    const BehaviourCatalog* beh = BehaviourCatalog::Latest();
    for (std::size_t i = 0; i < hd.ills.size(); ++i) {
        auto& d = hd.ills[i];
        // Set before any test below can skip the record, so each entry gets its illness even if
        // the property cannot be resolved.
        hd.characterIlls[i].basicIll = &d;
        const std::string path = d.ID + ".property";
        if (!gd) continue;
        const PropertyDataBase* p = gd->FindProperty(d.propertyId);
        if (!p) {
            errors.Add(kIllsFile, path, "property \"" + d.propertyId + "\" is not defined");
            continue;
        }
        // The property exists but is of another kind; the record's property pointer stays unset,
        // as for an unknown name.
        if (p->pType != PropertyTypeEnum::疾病) {
            errors.Add(kIllsFile, path, "property \"" + d.propertyId + "\" is no illness");
            continue;
        }
        d.property = p;
        // Only empty texts are filled. A record with its own name but no icon keeps the name and
        // takes the property's icon.
        if (d.dataName.empty()) d.dataName = p->dataName;
        if (d.intro.empty()) d.intro = p->intro;
        if (d.icon.empty()) d.icon = p->icon;
        if (d.iconColor.empty()) d.iconColor = p->iconColor;
    }
    for (std::size_t i = 0; i < hd.hospital.sections.size(); ++i) {
        auto& s = hd.hospital.sections[i];
        const std::string path = "sections[" + std::to_string(i) + "]";
        // Unknown IDs are reported and not added, so props can be shorter than propIds and the two
        // must not be matched by index.
        for (std::size_t k = 0; k < s.propIds.size(); ++k) {
            const IllDataBase* ill = hd.FindIll(s.propIds[k]);
            if (!ill)
                errors.Add(kHospitalFile, path + ".props[" + std::to_string(k) + "]",
                           "illness \"" + s.propIds[k] + "\" is not defined");
            else
                s.props.push_back(ill);
        }
        for (std::size_t k = 0; k < s.doctors.size(); ++k) {
            auto& doc = s.doctors[k];
            const std::string dpath = path + ".doctors[" + std::to_string(k) + "].behavior";
            // Null can mean no catalogue or an unknown ID; only the second is reported, below.
            doc.behavior = beh ? beh->Find(doc.behaviorId) : nullptr;
            if (!beh) continue;
            if (!doc.behavior)
                errors.Add(kHospitalFile, dpath,
                           "treatment behaviour \"" + doc.behaviorId + "\" is not defined");
            else if (doc.behavior->time.empty())
                errors.Add(kHospitalFile, dpath,
                           "treatment behaviour \"" + doc.behaviorId +
                               "\" has no durations, so the panel cannot show it");
        }
    }
    if (beh) {
        hd.passOut.behavior = beh->Find(hd.passOut.behaviorId);
        if (!hd.passOut.behavior)
            errors.Add(kHospitalFile, "passOut.behavior",
                       "behaviour \"" + hd.passOut.behaviorId + "\" is not defined");
        // The dialogue is optional: an empty name is accepted, while one that is given must exist.
        if (!hd.passOut.dialogue.empty() && !beh->dialogues.Find(hd.passOut.dialogue))
            errors.Add(kHospitalFile, "passOut.dialogue",
                       "dialogue \"" + hd.passOut.dialogue + "\" is not defined");
    }
}

// Changes nothing and only reports. It looks at the records that survived reading, so a record
// dropped there for another fault also makes its property count as missing here.
void Check(const HealthData& hd, engine::DataErrors& errors) {
    // One record per illness property, so every bar and every save key has its illness.
    for (const char* field : HealthData::kIllFields) {
        int seen = 0;
        // Each match adds 1, so two records naming knee give 2 and lead to the second message.
        for (const auto& d : hd.ills) seen += d.propertyId == field;
        if (seen == 0)
            errors.Add(kIllsFile, "illnesses",
                       std::string("no illness record names the property \"") + field + "\"");
        if (seen > 1)
            errors.Add(kIllsFile, "illnesses",
                       std::string("property \"") + field + "\" is named by several records");
    }
    for (std::size_t i = 0; i < hd.hospital.sections.size(); ++i) {
        const auto& s = hd.hospital.sections[i];
        // An empty doctors list passes the reader, which asks only for a list, so it is caught
        // here.
        if (s.doctors.empty())
            errors.Add(kHospitalFile, "sections[" + std::to_string(i) + "].doctors",
                       "a department needs at least one doctor");
    }
    // These also catch a passOut part that could not be read and so left the fields empty.
    if (hd.passOut.entrance.empty()) errors.Add(kHospitalFile, "passOut.entrance", "is empty");
    if (hd.passOut.scene.empty()) errors.Add(kHospitalFile, "passOut.scene", "is empty");
}

}  // namespace

// Builds the catalogue once from three steps: read, resolve and check. They share the staged
// object, and their order matters, since Resolve needs the records read and takes pointers into
// them.
const engine::Catalogue& HealthCatalogue() {
    static const engine::Catalogue catalogue = engine::ContentCatalogue(
        "health", Content(),
        [](const std::string& contentDir, engine::DataErrors& errors) {
            // The new data goes into a staged object, not straight into HealthData::ins.
            auto& hd = Content().Stage();
            const auto dir = (std::filesystem::path(contentDir) / "health").string();
            ReadIlls(dir, hd, errors);
            ReadHospital(dir, hd, errors);
        },
        [](engine::DataErrors& errors) {
            // There may be no staged object, in which case this step and the next do nothing.
            if (auto* hd = Content().Staged()) Resolve(*hd, errors);
        },
        [](engine::DataErrors& errors) {
            if (auto* hd = Content().Staged()) Check(*hd, errors);
        });
    return catalogue;
}

}  // namespace lifesim
