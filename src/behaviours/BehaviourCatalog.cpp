// Loading of data/behaviours/*.json: records and videos, the panel's look, the computer and the
// TV, with every problem reported as "file: path: problem" before start-up refuses.
#include "behaviours/BehaviourCatalog.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "behaviours/BehaviourDialog.h"
#include "core/GlobalData.h"

namespace lifesim {

// The installed catalogue, tied to Content() further down. While it is null, FindBehaviourForScene
// refuses every lookup.
BehaviourCatalog* BehaviourCatalog::ins = nullptr;

namespace {

// Where a record was read from, kept so that the later phases can name the file and path of a
// problem.
struct Where {
    std::string file;
    std::string path;
};

bool ReadBehaviorType(engine::JsonReader& r, BehaviorDataType& out) {
    return engine::ReadEnum<BehaviorDataType>(r, "behaviorType",
                                              {{"食物", BehaviorDataType::食物},
                                               {"药物", BehaviorDataType::药物},
                                               {"其他", BehaviorDataType::其他}},
                                              out, "one of 食物, 药物, 其他 (or 0-2)");
}

void OptColor(engine::JsonReader& r, std::string_view key, std::string& out, bool withHash) {
    engine::ReadColor(r, key, out, withHash);
}

// Gives the path of a list element for messages, such as "allP[2]" behind the reader's own path.
std::string Index(engine::JsonReader& r, const char* key, std::size_t i) {
    return r.FieldPath(key) + "[" + std::to_string(i) + "]";
}

// A template because allP and allC hold different types that share propertyId and values. It
// reports repeated properties and lists with too few amounts.
template <class T>
void CheckList(const std::vector<T>& list, const char* key, std::size_t steps,
               const std::string& file, const std::string& path, engine::DataErrors& errors) {
    std::set<std::string> seen;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string at = path + "." + key + "[" + std::to_string(i) + "]";
        // insert fails for a property already seen, so the error lands on the repeat and not on
        // the first entry.
        if (!seen.insert(list[i].propertyId).second)
            errors.Add(file, at + ".property",
                       "property \"" + list[i].propertyId + "\" is already listed in " + key);
        // Only a shortage is an error: for 4 steps, 3 amounts are reported while 5 pass.
        if (list[i].values.size() < steps)
            errors.Add(file, at + ".values",
                       "has " + std::to_string(list[i].values.size()) +
                           " amounts but the behaviour has " + std::to_string(steps) +
                           (steps == 1 ? " step" : " steps"));
    }
}

}  // namespace

bool ReadBehaviourRecord(const engine::Json& j, const std::string& file, const std::string& path,
                         engine::DataErrors& errors, BehaviorData& out) {
    engine::JsonReader r(j, file, path, errors);
    if (!r.IsObject()) {
        errors.Add(file, path, "expected an object");
        return false;
    }
    // Nested readers add to the same list, so comparing its length at the end catches problems at
    // any depth. It also leaves errors from earlier records out of the verdict on this one.
    std::size_t before = errors.Lines().size();
    r.Get("ID", out.ID);
    r.Get("behName", out.behName);
    if (const engine::Json* list = r.Raw("allP")) {
        if (!list->is_array()) {
            r.Fail("allP", "expected a list");
        } else {
            for (std::size_t i = 0; i < list->size(); ++i) {
                PComVals v;
                // A bad entry is left out and reading goes on, so further problems are reported
                // too; its error still makes the whole record fail at the end.
                if (ReadPComVals((*list)[i], file, Index(r, "allP", i), errors, v))
                    out.allP.push_back(std::move(v));
            }
        }
    }
    if (const engine::Json* list = r.Raw("allC")) {
        if (!list->is_array()) {
            r.Fail("allC", "expected a list");
        } else {
            for (std::size_t i = 0; i < list->size(); ++i) {
                PComJudge v;
                if (ReadPComJudge((*list)[i], file, Index(r, "allC", i), errors, v))
                    out.allC.push_back(std::move(v));
            }
        }
    }
    r.Opt("time", out.time);
    r.Opt("ifHourUnit", out.ifHourUnit);
    r.Opt("startTime", out.startTime);
    r.Opt("endTime", out.endTime);
    r.Opt("ifChangeSleep", out.ifChangeSleep);
    r.Opt("Clip", out.Clip);
    r.Opt("Clip_Girl", out.Clip_Girl);
    OptColor(r, "SceneFlashGO", out.SceneFlashGO, true);
    ReadBehaviorType(r, out.behaviorType);
    if (const engine::Json* list = r.Raw("incidents")) {
        if (!list->is_array()) {
            r.Fail("incidents", "expected a list");
        } else {
            for (std::size_t i = 0; i < list->size(); ++i) {
                engine::JsonReader ir((*list)[i], file, Index(r, "incidents", i), errors);
                if (!ir.IsObject()) {
                    errors.Add(file, Index(r, "incidents", i), "expected an object");
                    continue;
                }
                IncidentForBehavior inc;
                ir.Opt("Incident", inc.Incident);
                if (ir.Get("rate", inc.rate) && !(inc.rate >= 0))
                    ir.Fail("rate", "must be 0 or more");
                ir.Finish();
                // Added even after a bad rate, which does no harm: the error already causes the
                // record to be refused.
                out.incidents.push_back(std::move(inc));
            }
        }
    }
    r.Opt("AchievementData", out.AchievementData);
    // The target is kept as an ID for now; Loader::Resolve turns it into a pointer once all the
    // files are read.
    if (const engine::Json* w = r.Raw("withItem")) {
        engine::JsonReader wr(*w, file, path + ".withItem", errors);
        if (!wr.IsObject()) {
            errors.Add(file, path + ".withItem", "expected {\"item\": ID, \"behaviour\": ID}");
        } else {
            wr.Get("item", out.withItem.item);
            wr.Get("behaviour", out.withItem.behaviour);
            wr.Finish();
        }
    }
    // The object's real type decides, not a key in the file: ReadRecords creates the video type
    // for the "videos" list, and only then are these keys read.
    if (auto* v = dynamic_cast<BulidInVideoBehaviorData*>(&out)) {
        if (r.Opt("rate", v->rate) && v->rate < 0) r.Fail("rate", "must be 0 or more");
        r.Opt("Icon", v->Icon);
        r.Opt("minVideoLengthForBuildin", v->minVideoLengthForBuildin);
        r.Opt("maxVideoLengthForBuildin", v->maxVideoLengthForBuildin);
        engine::ReadTextList(r, "sameTimeAchis", v->sameTimeAchis);
        // Tested whether or not the keys were given, so a file that sets only the minimum is
        // measured against the default maximum.
        if (v->minVideoLengthForBuildin < 1 ||
            v->maxVideoLengthForBuildin < v->minVideoLengthForBuildin)
            r.Fail("maxVideoLengthForBuildin",
                   "the video lengths must be at least 1 and max ≥ min");
    }
    r.Finish();
    // True only if this record added no error of its own.
    return errors.Lines().size() == before;
}

void ResolveBehaviourRecord(const GlobalData& gd, BehaviorData& rec, const std::string& file,
                            const std::string& path, engine::DataErrors& errors) {
    // Pointers are written straight into the record, and the index goes into the path so that an
    // unknown property can be found in the file.
    for (std::size_t i = 0; i < rec.allP.size(); ++i)
        ResolveProperty(gd, rec.allP[i].propertyId, rec.allP[i].property, file,
                        path + ".allP[" + std::to_string(i) + "].property", errors);
    for (std::size_t i = 0; i < rec.allC.size(); ++i)
        ResolveProperty(gd, rec.allC[i].propertyId, rec.allC[i].property, file,
                        path + ".allC[" + std::to_string(i) + "].property", errors);
}

void CheckBehaviourRecord(int barSteps, const BehaviorData& rec, const std::string& file,
                          const std::string& path, engine::DataErrors& errors,
                          const engine::DialogueLibrary* dialogues) {
    for (std::size_t i = 0; i < rec.incidents.size(); ++i) {
        const std::string& name = rec.incidents[i].Incident;
        // Without a dialogue library the names go unchecked; an incident with an empty name is
        // allowed.
        if (dialogues && !name.empty() && !dialogues->Find(name))
            errors.Add(file, path + ".incidents[" + std::to_string(i) + "].Incident",
                       "dialogue \"" + name + "\" is not defined");
    }
    // A record without durations counts as one step, so each of its properties still needs at
    // least one amount.
    const std::size_t steps = rec.time.empty() ? 1 : rec.time.size();
    CheckList(rec.allP, "allP", steps, file, path, errors);
    CheckList(rec.allC, "allC", steps, file, path, errors);
    for (std::size_t i = 0; i < rec.time.size(); ++i)
        if (rec.time[i] < 0)
            errors.Add(file, path + ".time[" + std::to_string(i) + "]",
                       "a duration cannot be negative");
    // A single duration fits any bar, otherwise the count must match exactly: with a bar of 5
    // steps, 1 or 5 durations pass and 3 are refused.
    if (rec.time.size() > 1 && static_cast<int>(rec.time.size()) != barSteps)
        errors.Add(file, path + ".time",
                   "has " + std::to_string(rec.time.size()) + " durations; the duration bar has " +
                       std::to_string(barSteps) + " steps, so give 1 or " +
                       std::to_string(barSteps));
    // Each hour is checked on its own, both ends included, so a start of 22 with an end of 6
    // passes.
    if (rec.startTime < 0 || rec.startTime > 24)
        errors.Add(file, path + ".startTime", "must be an hour from 0 to 24");
    if (rec.endTime < 0 || rec.endTime > 24)
        errors.Add(file, path + ".endTime", "must be an hour from 0 to 24");
}

namespace {

// Fills a catalogue in three phases that have to run in order: ReadAll, Resolve, Check. Resolving
// needs the records of all files, since one may name another from a file read later. Checking
// needs the pointers set by Resolve and the panel's bar size, which may stand in any file.
// Problems are collected, not thrown, so one run can report many.
class Loader {
public:
    Loader(BehaviourCatalog& cat, engine::DataErrors& errors) : cat_(cat), errors_(&errors) {}

    // The error list is held as a pointer so that it can be exchanged between phases.
    void SetErrors(engine::DataErrors& errors) { errors_ = &errors; }

    // Phase one: every file of the folder, then the flowcharts.
    void ReadAll(const std::string& contentDir) {
        // Kept because CheckDialogueCalls goes through the dialogue folder a second time.
        contentDir_ = contentDir;
        for (const auto& [file, doc] :
             engine::ReadJsonFolder(contentDir + "/behaviours", "data/behaviours/", E()))
            ReadFile(file, doc);
        // The operations are handed over so that the library knows which calls a flowchart may
        // make.
        cat_.dialogues.LoadFolder(contentDir + "/behaviours/dialogues",
                                  "data/behaviours/dialogues/", E(),
                                  &BehaviourDialog::Operations());
    }

    // Phase two: property IDs become pointers.
    void Resolve() {
        const GlobalData* gd = GlobalData::Latest();
        if (!gd) {
            // One error for the whole phase; without the property records each single lookup would
            // fail as well.
            E().Add("data/behaviours", "", "the property records must be loaded first");
            return;
        }
        for (const auto& rec : cat_.behaviours) {
            const Where& w = where_[rec.get()];
            ResolveBehaviourRecord(*gd, *rec, w.file, w.path, E());
            BehaviorWithItem& with = rec->withItem;
            if (with.Empty()) continue;
            // A plain pointer to a record of the same catalogue, which owns both, so it must not
            // outlive that catalogue.
            with.record = cat_.Find(with.behaviour);
            if (!with.record)
                E().Add(w.file, w.path + ".withItem.behaviour",
                        "behaviour \"" + with.behaviour + "\" is not defined");
        }
    }

    // Phase three: every record fits the panel, flowcharts name records that exist. The panel's
    // bar size is needed to check the records, wherever it is written.
    void Check() {
        for (const auto& rec : cat_.behaviours) {
            const Where& w = where_[rec.get()];
            // Uses the bar size as it stands after all files are read, hence not done in
            // ReadRecords.
            CheckBehaviourRecord(cat_.panel.barSteps, *rec, w.file, w.path, E(), &cat_.dialogues);
            const BehaviorWithItem& with = rec->withItem;
            // The item version needs durations to be shown and may not have an item version
            // itself, so the chain is never longer than one link. A null record was already
            // reported by Resolve.
            if (with.record && (with.record->time.empty() || !with.record->withItem.Empty()))
                E().Add(w.file, w.path + ".withItem.behaviour",
                        "behaviour \"" + with.behaviour +
                            "\" must have durations and no item version of its own");
        }
        CheckDialogueCalls();
        // Complains only if no file had a panel section. One that was there but lacked a usable
        // curve has been dealt with in ReadPanel.
        if (cat_.panel.profitCurve.Empty() && !sections_.Has("panel"))
            E().Add("data/behaviours", "panel", "the behaviour panel's data is missing");
    }

private:
    engine::DataErrors& E() { return *errors_; }

    void ReadFile(const std::string& file, const engine::Json& doc) {
        // A file may hold any mix of these sections. Records add up across files, while panel,
        // computer and tv are each accepted once for the whole folder.
        engine::JsonReader top(doc, file, "", E());
        if (!top.IsObject()) {
            E().Add(file, "", "expected an object");
            return;
        }
        if (const engine::Json* list = top.Raw("behaviours")) ReadRecords(file, *list, false);
        if (const engine::Json* list = top.Raw("videos")) ReadRecords(file, *list, true);
        // The && is used for its short circuit: if Once refuses a repeated section it is not read,
        // and the first one is not overwritten.
        if (const engine::Json* p = top.Raw("panel")) Once(file, "panel") && ReadPanel(file, *p);
        if (const engine::Json* c = top.Raw("computer"))
            Once(file, "computer") && ReadComputer(file, *c);
        if (const engine::Json* t = top.Raw("tv")) Once(file, "tv") && ReadTv(file, *t);
        top.Finish();
    }

    bool Once(const std::string& file, const std::string& key) {
        return sections_.Claim(file, key, E());
    }

    void ReadRecords(const std::string& file, const engine::Json& list, bool videos) {
        const char* key = videos ? "videos" : "behaviours";
        if (!list.is_array()) {
            E().Add(file, key, "expected a list");
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            // This path serves the messages here and, through where_, those of the later phases.
            std::string path = engine::RecordPath(list[i], key, i);
            std::unique_ptr<BehaviorData> rec;
            if (videos)
                rec = std::make_unique<BulidInVideoBehaviorData>();
            else
                rec = std::make_unique<BehaviorData>();
            // A record with errors is dropped, so others that name it may be reported as pointing
            // to something undefined.
            if (!ReadBehaviourRecord(list[i], file, path, E(), *rec)) continue;
            // Pointer and ID are taken before the move, as rec no longer owns the record
            // afterwards.
            BehaviorData* raw = rec.get();
            std::string id = rec->ID;
            // If Add refuses the record, raw must not be stored, so where_ and videos are filled
            // only after this line.
            if (!cat_.behaviours.Add(std::move(rec), id, file, path, E())) continue;
            where_[raw] = {file, path};
            // The cast holds because videos being true made the object a BulidInVideoBehaviorData
            // above. The list only refers to records; cat_.behaviours owns them.
            if (videos) cat_.videos.push_back(static_cast<BulidInVideoBehaviorData*>(raw));
        }
    }

    bool ReadPanel(const std::string& file, const engine::Json& j) {
        engine::JsonReader r(j, file, "panel", E());
        // The comma expression reports the problem and returns false in one statement.
        if (!r.IsObject()) return E().Add(file, "panel", "expected an object"), false;
        auto& p = cat_.panel;
        // An out-of-range value stays in the panel data; it is the error that keeps the catalogue
        // from being accepted.
        if (r.Opt("barSteps", p.barSteps) && (p.barSteps < 2 || p.barSteps > 12))
            r.Fail("barSteps", "must be 2 to 12");
        OptColor(r, "positiveValueColor", p.positiveValueColor, true);
        OptColor(r, "nagtiveValueColor", p.nagtiveValueColor, true);
        OptColor(r, "zeroColor", p.zeroColor, true);
        r.Get("profitCurve", p.profitCurve);
        r.Opt("OpenClip", p.OpenClip);
        r.Opt("openMotion", p.openMotion);
        if (r.Opt("motionSeconds", p.motionSeconds) && !(p.motionSeconds >= 0))
            r.Fail("motionSeconds", "must be 0 or more");
        r.Opt("extraIcon", p.extraIcon);
        r.Opt("conditionIcon", p.conditionIcon);
        r.Finish();
        // True even after errors in single fields, which are already in the list; the result only
        // completes the && in ReadFile.
        return true;
    }

    bool ReadComputer(const std::string& file, const engine::Json& j) {
        engine::JsonReader r(j, file, "computer", E());
        if (!r.IsObject()) return E().Add(file, "computer", "expected an object"), false;
        auto& c = cat_.computer;
        if (r.Opt("TimeStr", c.TimeStr)) {
            // Each missing place is reported by itself: "{0}/{1} {3}:{4}" gives one error, for
            // {2}. The order of the places is free.
            for (int i = 0; i < 5; ++i) {
                // Built piece by piece: GCC 12 misreads `"{" + std::to_string(i)` as an
                // overlapping copy and warns in optimised builds.
                std::string place(1, '{');
                (place += std::to_string(i)) += '}';
                if (c.TimeStr.find(place) == std::string::npos)
                    r.Fail("TimeStr",
                           "needs the five places {0} to {4} (month, day, weekday, "
                           "hour, minute)");
            }
        }
        r.Opt("title", c.title);
        if (r.Opt("MaxVideoCount", c.MaxVideoCount) && c.MaxVideoCount < 0)
            r.Fail("MaxVideoCount", "must be 0 or more");
        if (const engine::Json* list = r.Raw("software")) {
            if (!list->is_array()) {
                r.Fail("software", "expected a list");
            } else {
                // Catches repeated IDs within the software list only; behaviour records have their
                // own check when they are added.
                std::set<std::string> ids;
                for (std::size_t i = 0; i < list->size(); ++i) {
                    std::string path = "computer.software[" + std::to_string(i) + "]";
                    engine::JsonReader sr((*list)[i], file, path, E());
                    if (!sr.IsObject()) {
                        E().Add(file, path, "expected an object");
                        continue;
                    }
                    ComputerSoftwareSo s;
                    sr.Get("ID", s.ID);
                    sr.Get("csName", s.csName);
                    // Without this key the software keeps the default computer type.
                    if (const engine::Json* t = sr.Raw("computerType")) {
                        if (!ParseComputerType(*t, s.computerType))
                            sr.Fail(
                                "computerType",
                                "expected 初级电脑, 中级电脑, 高级电脑 or none, or a list of them");
                    }
                    sr.Opt("icon", s.icon);
                    sr.Opt("window", s.window);
                    sr.Opt("tip", s.tip);
                    // The names in the message repeat those in IsKnownComputerWindow, so a new
                    // window has to be added in both places.
                    if (!s.window.empty() && !IsKnownComputerWindow(s.window))
                        sr.Fail(
                            "window",
                            "unknown window \"" + s.window +
                                "\" (known: videos, games, live, boost, workshop, music, stocks)");
                    // Without a window the tip is all there is to show, so one of the two must be
                    // given.
                    if (s.window.empty() && s.tip.empty())
                        sr.Fail("tip", "software without a window needs a tip to show");
                    // An empty ID is left out here, so several entries without one are not
                    // reported as duplicates of each other.
                    if (!s.ID.empty() && !ids.insert(s.ID).second)
                        sr.Fail("ID", "duplicate ID \"" + s.ID + "\"");
                    sr.Finish();
                    c.software.push_back(std::move(s));
                }
            }
        }
        r.Finish();
        return true;
    }

    bool ReadChannelHours(engine::JsonReader& r, const char* key, ObjectShowTime& out) {
        // The hours are required for each of the three channels, so a missing key is an error
        // here.
        const engine::Json* v = r.Raw(key);
        if (!v) {
            r.Fail(key, "is missing");
            return false;
        }
        if (!ObjectShowTime::Read(*v, r.File(), r.FieldPath(key), E(), out)) return false;
        static const char* days[] = {"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"};
        // The names are used only to build the path of a message, and their order must match
        // DayAt, where 0 is Monday.
        for (int d = 0; d < 7; ++d) {
            // Days that are hidden or open for 24 hours need no range.
            const auto& day = out.DayAt(d);
            // The menu shows the first range of today's hours.
            if (day.ifShow && !day.if24h && day.sceneOpenHour.empty())
                E().Add(r.File(), r.FieldPath(key) + "." + days[d] + ".sceneOpenHour",
                        "a channel day needs at least one range of hours");
        }
        return true;
    }

    bool ReadTv(const std::string& file, const engine::Json& j) {
        engine::JsonReader r(j, file, "tv", E());
        if (!r.IsObject()) return E().Add(file, "tv", "expected an object"), false;
        auto& t = cat_.tv;
        // The last argument differs from the panel's colours: this one is read without the hash
        // sign.
        OptColor(r, "NameTColor", t.NameTColor, false);
        r.Opt("GameChannelName", t.GameChannelName);
        r.Opt("FinanceChannelName", t.FinanceChannelName);
        r.Opt("HouseChannelName", t.HouseChannelName);
        ReadChannelHours(r, "Game", t.Game);
        ReadChannelHours(r, "Finance", t.Finance);
        ReadChannelHours(r, "House", t.House);
        r.Get("gameInitialNewsStr", t.gameInitialNewsStr);
        r.Get("financeInitialNewsStr", t.financeInitialNewsStr);
        r.Get("HouseInitialNewsStr", t.HouseInitialNewsStr);
        // Pairs a key with the list it fills, so that the seven news lists share one loop and the
        // same checks.
        struct ListKey {
            const char* key;
            std::vector<std::string>* out;
        };
        for (auto [key, out] : {ListKey{"GameNewsStr", &t.GameNewsStr},
                                ListKey{"CompanyGoodNewsStr", &t.CompanyGoodNewsStr},
                                ListKey{"CompanyBadNewsStr", &t.CompanyBadNewsStr},
                                ListKey{"CompanyDefaultNewsStr", &t.CompanyDefaultNewsStr},
                                ListKey{"HouseGoodNewsStr", &t.HouseGoodNewsStr},
                                ListKey{"HouseBadNewsStr", &t.HouseBadNewsStr},
                                ListKey{"HouseDefaultNewsStr", &t.HouseDefaultNewsStr}}) {
            // A missing key gets its own message, and the loop moves on so that the other lists
            // are still checked.
            if (!r.Has(key)) {
                r.Fail(key, "is missing");
                continue;
            }
            // If the list cannot be read the second test is skipped, so it is not reported as
            // empty as well.
            if (engine::ReadTextList(r, key, *out) && out->empty())
                r.Fail(key, "needs at least one news text");
        }
        for (auto [key, out] : {std::pair{"FinanceCorrectNewsRate", &t.FinanceCorrectNewsRate},
                                std::pair{"HouseCorrectNewsRate", &t.HouseCorrectNewsRate}}) {
            // Optional shares, not percentages: 0.7 passes and 70 is refused.
            if (r.Opt(key, *out) && !(*out >= 0 && *out <= 1)) r.Fail(key, "must be 0 to 1");
        }
        r.Opt("menuTitle", t.menuTitle);
        r.Get("noMarketStr", t.noMarketStr);
        r.Finish();
        return true;
    }

    void CheckDialogueCalls();

    BehaviourCatalog& cat_;
    engine::DataErrors* errors_;
    std::string contentDir_;
    // Keyed by the record's address, which stays put because each record is held through a
    // unique_ptr.
    std::map<const BehaviorData*, Where> where_;
    // Remembers which single sections have been claimed, across all files of one load.
    engine::OnceSections sections_;  // "panel", "tv", "computer"
};

// A flowchart that applies a record names one that exists.
void Loader::CheckDialogueCalls() {
    const BehaviourCatalog& cat = cat_;
    engine::DataErrors& errors = E();
    const std::string& contentDir = contentDir_;
    engine::DataErrors again;  // unreadable files were reported when the library loaded
    for (const auto& [file, doc] : engine::ReadJsonFolder(contentDir + "/behaviours/dialogues",
                                                          "data/behaviours/dialogues/", again)) {
        // Charts are looked up by bare file name: "data/behaviours/dialogues/talk.json" becomes
        // "talk".
        const std::string name = std::filesystem::path(file).stem().string();
        const engine::Flowchart* chart = cat.dialogues.Find(name);
        // No chart of that name was loaded, so there are no steps to look at.
        if (!chart) continue;
        for (const auto& [block, b] : chart->blocks) {
            for (std::size_t i = 0; i < b.steps.size(); ++i) {
                const auto& step = b.steps[i];
                // Other steps do not name a record: only a call to the "behaviour" operation takes
                // a behaviour ID.
                if (step.kind != engine::DialogueStep::Kind::Call || step.name != "behaviour")
                    continue;
                const std::string at = "blocks." + block + "[" + std::to_string(i) + "].args";
                // Tested from left to right: args[0] may be touched only after the array is known
                // to have an element, and it must be a string before it is read as one below.
                if (!step.args.is_array() || step.args.empty() || !step.args[0].is_string()) {
                    errors.Add(file, at, "expected [\"behaviour ID\"]");
                    continue;
                }
                // Only the first argument is the record's ID; further ones are not looked at here.
                const std::string id = step.args[0].get<std::string>();
                if (!cat.Find(id)) errors.Add(file, at, "behaviour \"" + id + "\" is not defined");
            }
        }
    }
}

}  // namespace

// Takes the exact names only; an empty name is unknown too, which is why the caller tests for it
// first.
bool IsKnownComputerWindow(const std::string& name) {
    return name == "videos" || name == "games" || name == "live" || name == "boost" ||
           name == "workshop" || name == "music" || name == "stocks";
}

// Accepts one value or a list and merges everything into one set of bits. flags is written only if
// all of it is valid, so on failure the caller keeps its old value.
bool ParseComputerType(const engine::Json& v, int& flags) {
    auto one = [](const engine::Json& e, int& out) {
        if (e.is_number_integer()) {
            // A number is taken as ready-made bits, and 0 to 7 covers the combinations of three: 5
            // sets bits 1 and 4.
            int i = e.get<int>();
            if (i < 0 || i > 7) return false;
            out |= i;
            return true;
        }
        if (!e.is_string()) return false;
        const std::string s = e.get<std::string>();
        // Adds no bits, so in a list beside other types it changes nothing.
        if (s == "none") return true;
        // Bits are added, not assigned, so list entries build on each other; the comma then gives
        // true as the result.
        if (s == "初级电脑") return out |= ComputerFlags(ComputerType::初级电脑), true;
        if (s == "中级电脑") return out |= ComputerFlags(ComputerType::中级电脑), true;
        if (s == "高级电脑") return out |= ComputerFlags(ComputerType::高级电脑), true;
        return false;
    };
    // Collected apart from flags: the list [1, 4] ends as 5, while [1, 9] fails at 9 and leaves
    // flags untouched.
    int out = 0;
    if (v.is_array()) {
        for (const auto& e : v)
            if (!one(e, out)) return false;
    } else if (!one(v, out)) {
        return false;
    }
    flags = out;
    return true;
}

const ComputerSoftwareSo* BehaviourCatalog::FindSoftware(std::string_view id) const {
    // Returns a pointer into the vector itself, valid only while the software list is not changed.
    for (const auto& s : computer.software)
        if (s.ID == id) return &s;
    return nullptr;
}

namespace {

engine::LoadedContent<BehaviourCatalog>& Content() {
    // Made at first use and bound to BehaviourCatalog::ins, so the loaded content and the public
    // pointer are managed in one place.
    static engine::LoadedContent<BehaviourCatalog> content(BehaviourCatalog::ins);
    return content;
}

// Lives between the phases of a load, because the later ones need the record locations gathered
// while reading.
std::unique_ptr<Loader> g_load;  // the load underway

}  // namespace

const engine::Catalogue& BehaviourCatalogue() {
    static const engine::Catalogue catalogue = engine::LoaderCatalogue(
        "behaviours", g_load,
        [](const std::string& contentDir, engine::DataErrors& errors) {
            // The loader writes into the staged catalogue, not into the installed one; whether it
            // takes over is decided at the end by the flag passed to Finish.
            g_load = std::make_unique<Loader>(Content().Stage(), errors);
            g_load->ReadAll(contentDir);
        },
        [] { Content().Clear(); }, [](bool install) { Content().Finish(install); });
    return catalogue;
}

const BehaviourCatalog* BehaviourCatalog::Latest() {
    return Content().Latest();
}

const BehaviorData* BehaviourCatalog::Resolve(const std::string& id, const char* file,
                                              const std::string& key, engine::DataErrors& errors) {
    const BehaviourCatalog* cat = Latest();
    // No catalogue at all is treated like an unknown ID: one error and a null result.
    const BehaviorData* b = cat ? cat->Find(id) : nullptr;
    if (!b) errors.Add(file, key, "behaviour \"" + id + "\" is not defined");
    return b;
}

std::unique_ptr<BehaviourCatalog> BehaviourCatalog::Read(const std::string& contentDir,
                                                         engine::DataErrors& errors) {
    // A list of its own, so success is judged on this read alone, even if the caller's list
    // already has entries.
    engine::DataErrors mine;
    auto cat = std::make_unique<BehaviourCatalog>();
    // Works on a local catalogue, so neither Content() nor ins is touched and the caller owns the
    // result.
    Loader loader(*cat, mine);
    loader.ReadAll(contentDir);
    // Resolve and Check run even after read errors, so the caller gets the problems of all three
    // phases at once.
    loader.Resolve();
    loader.Check();
    errors.Merge(mine);
    if (!mine.Empty()) return nullptr;
    return cat;
}

bool LoadBehaviourData(const std::string& contentDir, engine::DataErrors& errors) {
    // Loads this one catalogue on its own, through the same phases it has as a member of a larger
    // load.
    return engine::LoadCatalogues({&BehaviourCatalogue()}, contentDir, errors);
}

void UnloadBehaviourData() {
    Content().Clear();
}

const BehaviorData* FindBehaviourForScene(engine::JsonReader& r, std::string_view key,
                                          const std::string& id, bool needsPanel) {
    // Looks at the installed catalogue, unlike Resolve above, which asks for the latest one.
    if (!BehaviourCatalog::ins) {
        r.Fail(key, "the behaviour data is not loaded");
        return nullptr;
    }
    const BehaviorData* d = BehaviourCatalog::ins->Find(id);
    if (!d) {
        r.Fail(key, "behaviour \"" + id + "\" is not defined");
        return nullptr;
    }
    // Null is returned although the record exists, so a scene entry never holds one that the panel
    // could not show.
    if (needsPanel && d->time.empty()) {
        r.Fail(key, "behaviour \"" + id + "\" has no durations, so the panel cannot show it");
        return nullptr;
    }
    return d;
}

}  // namespace lifesim
