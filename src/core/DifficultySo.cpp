// The difficulties and their daily ageing, and the reading of their authored file.
#include "core/DifficultySo.h"

#include <cmath>
#include <filesystem>
#include <memory>

#include "core/GlobalData.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"

namespace lifesim {

// Holds the difficulty records and applies their daily loss to the properties they list. Loading
// goes in stages: Read parses the JSON into a staged copy, Resolve turns property ids into record
// pointers and writes the rule text, Check looks for missing or repeated entries, and Finish is
// told whether to install the result. During a game, Init binds a record's properties and joins
// the daily tick, which calls SetAllVal until Stop ends it. Find searches the catalogue that ins
// points to.
DifficultySo* DifficultySo::ins = nullptr;

bool IsDifficultyType(int dType) {
    return dType == static_cast<int>(DifficultySo::Type::easy) ||
           dType == static_cast<int>(DifficultySo::Type::diff);
}

// Caches the live property behind the catalogue record. Without a record the cache stays null and
// SetVal skips this entry.
void DifficultySo::Prop::Init() {
    p_ = pData ? PropertyController::GetProperty(pData) : nullptr;
}

// Takes one day's loss, worked out from finalValue and rounded up, so a positive value loses at
// least 1. For example, 250 gives 2.5 and passes -3, while 40 gives 0.4 and passes -1. Zero and
// negative values are left alone.
void DifficultySo::Prop::SetVal() {
    if (!p_) return;
    const int v = p_->finalValue;
    if (v <= 0) return;
    // Single precision on purpose: the rule is authored as a float percentage.
    const float loss = static_cast<float>(v) * 0.01f;
    p_->SetBasicValue(-static_cast<int>(std::ceil(loss)));
}

// Binds the properties before joining the tick, so the first daily call finds them cached. The
// listener captures this, so the record must keep its address for as long as daily_ holds the
// listener.
void DifficultySo::Diff::Init() {
    for (auto& p : props) p.Init();
    daily_ = TickOrder::Daily(DailyWork::ageing).Add([this] { SetAllVal(); });
}

void DifficultySo::Diff::SetAllVal() {
    for (auto& p : props) p.SetVal();
}

// Starts with an assignment, so calling it again rebuilds the text instead of extending it.
// Properties named A and B give the rule line followed by "A|B".
void DifficultySo::Diff::SetIntro() {
    intro2 = "衰老：每日减少下列所有属性1%（向上取整）\n";
    for (std::size_t i = 0; i < props.size(); ++i) {
        if (i) intro2 += "|";
        if (props[i].pData) intro2 += props[i].pData->dataName;
    }
}

// Ends the daily listener and then clears the bindings; Init has to run again before this
// difficulty ages anything.
void DifficultySo::Diff::Stop() {
    daily_.Reset();
    for (auto& p : props) p.Clear();
}

// Gives null when no catalogue is installed or no record matches. DifficultyController relies on
// this when it passes -1 for "nothing in effect".
DifficultySo::Diff* DifficultySo::Find(int dType) {
    return ins ? ins->FindIn(dType) : nullptr;
}

DifficultySo::Diff* DifficultySo::FindIn(int dType) {
    for (auto& d : diffs)
        if (static_cast<int>(d.dType) == dType) return &d;
    return nullptr;
}

namespace {

const char* const kShown = "data/difficulty/difficulties.json";

engine::LoadedContent<DifficultySo>& DifficultyContent() {
    static engine::LoadedContent<DifficultySo> content(DifficultySo::ins);
    return content;
}

void Read(const std::string& contentDir, DifficultySo& so, engine::DataErrors& errors) {
    auto doc = engine::ReadJsonFile(
        (std::filesystem::path(contentDir) / "difficulty" / "difficulties.json").string(), kShown,
        errors);
    if (!doc) return;
    const engine::Json* list = engine::ReadTopList(*doc, kShown, "diffs", errors);
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string path = "diffs[" + std::to_string(i) + "]";
        engine::JsonReader r((*list)[i], kShown, path, errors);
        if (!r.IsObject()) continue;
        DifficultySo::Diff d;
        // The reader calls stand to the left of "&& ok", so they still run after an earlier
        // failure and one load can report several bad fields of the same record.
        bool ok = r.Get("typeName", d.typeName);
        ok = r.Get("intro", d.intro) && ok;
        // Only a difficulty without ageing words its second line; the others get the rule.
        const engine::Json* authoredProps = r.Raw("props");
        const bool ages = authoredProps && authoredProps->is_array() && !authoredProps->empty();
        // Resolve calls SetIntro for a record with ageing properties, which would overwrite an
        // authored second line, so giving both is an error.
        if (r.Opt("intro2", d.intro2) && r.Has("intro2") && ages) {
            r.Fail("intro2", "is written from the ageing properties; leave it out");
            ok = false;
        }
        if (!r.Has("dType")) {
            r.Fail("dType", "is missing");
            ok = false;
        }
        ok = engine::ReadEnum<DifficultySo::Type>(
                 r, "dType",
                 {{"easy", DifficultySo::Type::easy}, {"diff", DifficultySo::Type::diff}}, d.dType,
                 "easy or diff (or 0, 1)") &&
             ok;
        ok = r.Get("icon", d.icon) && ok;
        ok = engine::ReadColor(r, "color", d.color, true, true) && ok;
        // A missing props key is accepted and means a difficulty without ageing.
        if (const engine::Json* props = r.Raw("props")) {
            if (!props->is_array()) {
                r.Fail("props", "expected a list of ageing properties");
                ok = false;
            } else {
                for (std::size_t k = 0; k < props->size(); ++k) {
                    engine::JsonReader pr((*props)[k], kShown,
                                          r.FieldPath("props") + "[" + std::to_string(k) + "]",
                                          errors);
                    if (!pr.IsObject()) {
                        ok = false;
                        continue;
                    }
                    DifficultySo::Prop p;
                    ok = pr.Get("pData", p.pId) && ok;
                    pr.Finish();
                    d.props.push_back(std::move(p));
                }
            }
        }
        r.Finish();
        // One bad field or entry drops the whole record, while the loop goes on to read the
        // others.
        if (ok) so.diffs.push_back(std::move(d));
    }
}

void Resolve(DifficultySo& so, engine::DataErrors& errors) {
    const GlobalData* gd = GlobalData::Latest();
    for (std::size_t i = 0; i < so.diffs.size(); ++i) {
        auto& d = so.diffs[i];
        for (std::size_t k = 0; k < d.props.size(); ++k) {
            auto& p = d.props[k];
            PropertyDataBase* rec = nullptr;
            if (gd)
                ResolveProperty(
                    *gd, p.pId, rec, kShown,
                    "diffs[" + std::to_string(i) + "].props[" + std::to_string(k) + "].pData",
                    errors);
            // Without global data rec is still null here, so the entry ends up unbound.
            p.pData = rec;
        }
        // The second description line tells the rule with the properties as authored.
        if (!d.props.empty()) d.SetIntro();
    }
}

void Check(const DifficultySo& so, engine::DataErrors& errors) {
    // Creation offers one toggle per type and a saved type must name a difficulty.
    for (int t : {0, 1}) {
        // Counts the records of this type; exactly one passes. Two "diff" records and no "easy"
        // give two errors, one for each type.
        int seen = 0;
        for (const auto& d : so.diffs) seen += static_cast<int>(d.dType) == t;
        const std::string name = t == 0 ? "easy" : "diff";
        if (seen == 0) errors.Add(kShown, "diffs", "no difficulty of type " + name);
        if (seen > 1)
            errors.Add(kShown, "diffs", "difficulty type " + name + " is given more than once");
    }
    for (std::size_t i = 0; i < so.diffs.size(); ++i) {
        const auto& d = so.diffs[i];
        const std::string path = "diffs[" + std::to_string(i) + "]";
        if (d.typeName.empty()) errors.Add(kShown, path + ".typeName", "is empty");
        if (d.icon.empty()) errors.Add(kShown, path + ".icon", "is empty");
        // Compares each entry with the ones before it, since a property listed twice would lose
        // its share twice a day. Unresolved entries are skipped, because their null pointers would
        // count as equal.
        for (std::size_t k = 0; k < d.props.size(); ++k)
            for (std::size_t j = 0; j < k; ++j)
                if (d.props[j].pData && d.props[j].pData == d.props[k].pData)
                    errors.Add(
                        kShown, path + ".props[" + std::to_string(k) + "]",
                        "property \"" + d.props[k].pId + "\" already ages under this difficulty");
    }
}

}  // namespace

// Resolve has to come before Check, because Check finds repeated properties by comparing the
// resolved pointers. Both steps do nothing when no copy is staged.
const engine::Catalogue& DifficultyCatalogue() {
    static const engine::Catalogue catalogue{
        "difficulty",
        [](const std::string& contentDir, engine::DataErrors& errors) {
            Read(contentDir, DifficultyContent().Stage(), errors);
        },
        [](engine::DataErrors& errors) {
            if (auto* so = DifficultyContent().Staged()) Resolve(*so, errors);
        },
        [](engine::DataErrors& errors) {
            if (auto* so = DifficultyContent().Staged()) Check(*so, errors);
        },
        [] { DifficultyContent().Clear(); },
        [](bool install) { DifficultyContent().Finish(install); }};
    return catalogue;
}

}  // namespace lifesim
