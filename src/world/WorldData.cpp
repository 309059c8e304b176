// Reading the world's records, and the rules of the movement ways.
#include "world/WorldData.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "core/PropertyController.h"
#include "engine/Kvs.h"

namespace lifesim {

// Loads the world's animations, movement ways and camera settings from JSON, and applies the rules
// that tie ways to the player's properties. Read fills a staged WorldData, Check tests the
// references between its records, and the catalogue's install step moves it into g_owned and
// points WorldData::ins at it. Reading therefore leaves the data in use untouched. Errors are
// collected and reading goes on, so one load can report many of them. The rule methods look
// properties up by field name and treat an absent property as no obstacle.
WorldData* WorldData::ins = nullptr;

const char* PlayerBodyJointName(PlayerBody body) {
    switch (body) {
        case PlayerBody::头顶1:
            return "MyHeadEnd";
        case PlayerBody::左手:
            return "MyLeftHand";
        case PlayerBody::右手:
            return "MyRightHand";
        case PlayerBody::左脚底:
            return "MyLeftFootEnd";
        case PlayerBody::右脚底:
            return "MyRightFootEnd";
        case PlayerBody::头:
            return "MyHead";
    }
    // Reached only by a value outside the enum, such as one made by a cast; the head then serves
    // as the joint.
    return "MyHead";
}

float RunSpeed(int strength, float runRate, float walkSpeed) {
    return (std::min(static_cast<float>(strength) / 2000.0f, 2.0f) + runRate) * walkSpeed;
}

namespace {
// Gives null while there is no property controller, so the way rules can be asked before a game's
// properties exist.
Property* FieldProperty(const std::string& field) {
    return PropertyController::Property ? PropertyController::GetPropertyByField(field) : nullptr;
}
}  // namespace

bool PlayerMoveWayDB::JudgeKnee(bool warn) const {
    Property* knee = FieldProperty("knee");
    if (!knee) return true;
    return PropertyController::JudgeIfHaveEnoughValue(knee, MyMathSymbol::less, NeedKnee, warn);
}

// The sign is turned because a cost is written as a negative change: a PropertyValue of -3 asks
// for 3 Action. Only the first Action entry is judged, and a way without one passes.
bool PlayerMoveWayDB::ActionJudge(bool warn) const {
    for (const auto& c : allPropertyChangeForTime) {
        if (c.property != "Action") continue;
        Property* action = FieldProperty("Action");
        if (!action) return true;
        return PropertyController::JudgeIfHaveEnoughValue(action, -c.PropertyValue, warn);
    }
    return true;
}

// Adds the frame time to each timer and applies a change at most once per call. With a time of 5,
// a timer at 4.9 and a dt of 0.3, the timer reaches 5.2, the change is applied and the timer
// restarts from 0; the extra 0.2 is not carried over.
void PlayerMoveWayDB::PropertyChange(float dt) {
    for (auto& c : allPropertyChangeForTime) {
        c.timer += dt;
        if (c.timer < static_cast<float>(c.time)) continue;
        c.timer = 0.0f;
        if (Property* p = FieldProperty(c.property)) p->SetBasicValue(c.PropertyValue);
    }
}

// Only a running way computes its speed, from the strength of the moment, so a gain in strength
// counts at the next call. Without a strength property the speed is runRate times the walking
// speed. If the walking way is not found, the former speed stays.
void PlayerMoveWayDB::InitialOnMoveStart() {
    if (type != PlayerMoveWayType::跑步 || !WorldData::ins) return;
    const PlayerMoveWayDB* walk = WorldData::ins->Way(walkWay);
    Property* strength = FieldProperty("Strength");
    if (!walk) return;
    waySpeed = RunSpeed(strength ? strength->finalValue : 0, runRate, walk->waySpeed);
}

void PlayerMoveWayDB::Save(engine::KvsFile& file) const {
    // Timers marked ifSave are stored part-way, so a wait that has begun goes on after loading
    // instead of starting over.
    for (const auto& c : allPropertyChangeForTime)
        if (c.ifSave) file.Save(c.SaveKey, c.timer);
}

void PlayerMoveWayDB::Load(const engine::KvsFile& file) {
    // A timer with no stored value starts at 0; those without ifSave are left untouched.
    for (auto& c : allPropertyChangeForTime)
        if (c.ifSave) c.timer = file.Load<float>(c.SaveKey, 0.0f);
}

void PlayerMoveWayDB::Reset() {
    for (auto& c : allPropertyChangeForTime) c.timer = 0.0f;
    // InitialOnMoveStart overwrites waySpeed for running ways, so the speed from the data file is
    // kept apart and restored here.
    waySpeed = authoredSpeed;
}

namespace {

// Holds what Read has built until the install step takes or drops it.
std::unique_ptr<WorldData> g_staged;
// Owns the data WorldData::ins points to, so the two must change together.
std::unique_ptr<WorldData> g_owned;
std::set<std::string> g_prefabs;  // prefab names, for the vehicles' models

// A missing key is allowed: `out` keeps its value and the result is true. A malformed value is
// reported and leaves `out` unchanged as well.
bool ReadVec(engine::JsonReader& r, const char* key, glm::vec3& out) {
    const engine::Json* v = r.Raw(key);
    if (!v) return true;
    if (!v->is_array() || v->size() != 3 || !(*v)[0].is_number() || !(*v)[1].is_number() ||
        !(*v)[2].is_number()) {
        r.Fail(key, "expected [x, y, z]");
        return false;
    }
    out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
    return true;
}

// Unlike ReadVec, a missing key is an error here. A radius of 0 or less is stored but reported.
void ReadRig(engine::JsonReader& r, const char* key, CameraConfig::Rig& rig) {
    const engine::Json* v = r.Raw(key);
    if (!v) return r.Fail(key, "is missing");
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
        return r.Fail(key, "expected [height, radius]");
    rig.height = (*v)[0].get<float>();
    rig.radius = (*v)[1].get<float>();
    if (rig.radius <= 0.0f) r.Fail(key, "the radius must be above 0");
}

void ReadAnims(const engine::Json& doc, const std::string& file, WorldData& d,
               engine::DataErrors& errors) {
    engine::JsonReader top(doc, file, "", errors);
    top.Opt("idle", d.idleAnim);
    const engine::Json* list = top.Raw("anims");
    top.Finish();
    // A missing or malformed list ends this part only; the other files are still read.
    if (!list || !list->is_array()) return errors.Add(file, "anims", "expected a list");
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string path = engine::RecordPath((*list)[i], "anims", i);
        engine::JsonReader r((*list)[i], file, path, errors);
        if (!r.IsObject()) continue;
        auto a = std::make_unique<AnimParamSo>();
        r.Get("paramStr", a->paramStr);
        r.Opt("clip", a->clip);
        r.Opt("ifSpeedChange", a->ifSpeedChange);
        r.Opt("paramSpeedStr", a->paramSpeedStr);
        r.Opt("speedRelationCurve", a->speedRelationCurve);
        r.Opt("BasicScale", a->BasicScale);
        r.Opt("action", a->action);
        if (!(a->clip > 0.0f)) r.Fail("clip", "must be above 0");
        // The animation speed is divided by scale / BasicScale, so BasicScale cannot be 0.
        if (!(a->BasicScale > 0.0f)) r.Fail("BasicScale", "must be above 0");
        if (a->ifSpeedChange && (a->paramSpeedStr.empty() || a->speedRelationCurve.Empty()))
            r.Fail("ifSpeedChange",
                   "a speed-following animation names paramSpeedStr and its curve");
        r.Finish();
        // Copied before the record is moved: function arguments have no fixed order of evaluation,
        // so reading a->paramStr in the same call could go through an emptied pointer.
        std::string id = a->paramStr;
        d.anims.Add(std::move(a), id, file, path, errors);
    }
}

// Reads the way list and checks what a record can show by itself; whether the IDs it names exist
// is left to Check. A record with errors is still added, so references to it are not reported as
// missing too. Entries that are not objects are skipped.
void ReadWays(const engine::Json& doc, const std::string& file, WorldData& d,
              engine::DataErrors& errors) {
    engine::JsonReader top(doc, file, "", errors);
    top.Opt("walkWay", d.walkWayID);
    top.Opt("runWay", d.runWayID);
    top.Opt("gravityVal", d.gravityVal);
    if (!(d.gravityVal > 0.0f)) top.Fail("gravityVal", "must be above 0");
    const engine::Json* list = top.Raw("ways");
    top.Finish();
    if (!list || !list->is_array()) return errors.Add(file, "ways", "expected a list");
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string path = engine::RecordPath((*list)[i], "ways", i);
        engine::JsonReader r((*list)[i], file, path, errors);
        if (!r.IsObject()) continue;
        auto w = std::make_unique<PlayerMoveWayDB>();
        r.Get("ID", w->ID);
        r.Get("name", w->name);
        r.Opt("waySpeed", w->waySpeed);
        engine::ReadEnum<PlayerMoveWayType>(r, "type",
                                            {{"行走", PlayerMoveWayType::行走},
                                             {"跑步", PlayerMoveWayType::跑步},
                                             {"载具", PlayerMoveWayType::载具}},
                                            w->type, "行走, 跑步 or 载具");
        r.Get("moveAnimation", w->moveAnimation);
        r.Get("stopAnimation", w->stopAnimation);
        r.Opt("Icon", w->Icon);
        r.Opt("NeedKnee", w->NeedKnee);
        r.Opt("runRate", w->runRate);
        r.Opt("walkWay", w->walkWay);
        if (const engine::Json* changes = r.Raw("allPropertyChangeForTime")) {
            if (!changes->is_array()) r.Fail("allPropertyChangeForTime", "expected a list");
            // The list test is repeated in the loop because Fail only records the error and
            // reading goes on.
            for (std::size_t k = 0; changes->is_array() && k < changes->size(); ++k) {
                engine::JsonReader c((*changes)[k], file,
                                     path + ".allPropertyChangeForTime[" + std::to_string(k) + "]",
                                     errors);
                if (!c.IsObject()) continue;
                PlayerMoveWayDB::PropertyChangeForTime ch;
                c.Get("time", ch.time);
                c.Get("property", ch.property);
                c.Get("PropertyValue", ch.PropertyValue);
                c.Opt("ifSave", ch.ifSave);
                c.Opt("SaveKey", ch.SaveKey);
                // PropertyChange compares the timer with this time, so 0 would apply the change on
                // every call.
                if (ch.time <= 0) c.Fail("time", "must be at least 1 second");
                // The rules find the property by this name during play, so a misspelt one is
                // caught while loading.
                bool known = false;
                for (const char* f : PropertyController::FieldNames)
                    known = known || ch.property == f;
                if (!known) c.Fail("property", "\"" + ch.property + "\" is not a property field");
                if (ch.ifSave && ch.SaveKey.empty())
                    c.Fail("SaveKey", "a saved timer needs its key");
                c.Finish();
                w->allPropertyChangeForTime.push_back(ch);
            }
        }
        if (const engine::Json* v = r.Raw("veihicle")) {
            engine::JsonReader vr(*v, file, path + ".veihicle", errors);
            if (vr.IsObject()) {
                // Set before the fields are read, so a vehicle with a damaged field is not also
                // reported as missing by the type test below.
                w->hasVehicle = true;
                VehicleDB& vd = w->veihicle;
                vr.Get("vName", vd.vName);
                vr.Get("vSpeed", vd.vSpeed);
                vr.Get("model", vd.model);
                engine::ReadEnum<PlayerBody>(
                    vr, "vehiclePos",
                    {{"头顶1", PlayerBody::头顶1},
                     {"左手", PlayerBody::左手},
                     {"右手", PlayerBody::右手},
                     {"左脚底", PlayerBody::左脚底},
                     {"右脚底", PlayerBody::右脚底},
                     {"头", PlayerBody::头}},
                    vd.vehiclePos, "a body joint (头顶1, 左手, 右手, 左脚底, 右脚底, 头)");
                ReadVec(vr, "vPos_boy", vd.vPos_boy);
                ReadVec(vr, "vPos_girl", vd.vPos_girl);
                ReadVec(vr, "vRo_boy", vd.vRo_boy);
                ReadVec(vr, "vRo_girl", vd.vRo_girl);
                if (!(vd.vSpeed > 0.0f && vd.vSpeed < 50.0f))
                    vr.Fail("vSpeed", "must be between 0 and 50");
                vr.Finish();
            }
        }
        if (w->type == PlayerMoveWayType::载具 && !w->hasVehicle)
            r.Fail("veihicle", "a vehicle way names its vehicle");
        if (w->type != PlayerMoveWayType::载具 && w->hasVehicle)
            r.Fail("veihicle", "only a vehicle way carries a vehicle");
        if (w->type == PlayerMoveWayType::跑步 && w->walkWay.empty())
            r.Fail("walkWay", "a running way names the walking way it builds on");
        // With a rate of 0.8 and a strength of 200, RunSpeed would give 0.1 + 0.8 = 0.9 of the
        // walking speed.
        if (w->type == PlayerMoveWayType::跑步 && w->runRate < 1.0f)
            r.Fail("runRate", "must be at least 1, or a weak character runs slower than it walks");
        // Only a walking way needs its own speed checked here: a running way computes it when a
        // move starts, and a vehicle way takes it from vSpeed, tested above.
        if (w->type == PlayerMoveWayType::行走 && !(w->waySpeed > 0.0f && w->waySpeed < 50.0f))
            r.Fail("waySpeed", "must be between 0 and 50");
        // The vehicle's speed replaces any waySpeed in the record. This has to come before
        // authoredSpeed is copied, or Reset would bring back the wrong speed.
        if (w->hasVehicle) w->waySpeed = w->veihicle.vSpeed;
        w->authoredSpeed = w->waySpeed;
        r.Finish();
        std::string id = w->ID;
        d.ways.Add(std::move(w), id, file, path, errors);
    }
}

// StartPos may be left out, while all six rigs are required, since SetVCam blends each rig between
// its min and its max.
void ReadCamera(const engine::Json& doc, const std::string& file, WorldData& d,
                engine::DataErrors& errors) {
    engine::JsonReader r(doc, file, "", errors);
    CameraConfig& c = d.camera;
    if (const engine::Json* v = r.Raw("StartPos")) {
        if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
            r.Fail("StartPos", "expected [yaw, vertical]");
        else
            c.StartPos = {(*v)[0].get<float>(), (*v)[1].get<float>()};
    }
    ReadRig(r, "topRig_min", c.topRig_min);
    ReadRig(r, "midRig_min", c.midRig_min);
    ReadRig(r, "bomRig_min", c.bomRig_min);
    ReadRig(r, "topRig_max", c.topRig_max);
    ReadRig(r, "midRig_max", c.midRig_max);
    ReadRig(r, "bomRig_max", c.bomRig_max);
    r.Opt("vCamStartLerpVal", c.vCamStartLerpVal);
    r.Opt("mouseRate_editor", c.mouseRate_editor);
    r.Opt("mouseRate_mobile", c.mouseRate_mobile);
    r.Opt("lookHeight", c.lookHeight);
    r.Opt("fov", c.fov);
    // The vertical value runs from the bottom rig at 0 to the top rig at 1. The test stands
    // outside the StartPos block, so it covers the default as well.
    if (!(c.StartPos.y >= 0.0f && c.StartPos.y <= 1.0f))
        r.Fail("StartPos", "vertical must be 0 to 1");
    if (!(c.mouseRate_mobile > 0.0f)) r.Fail("mouseRate_mobile", "must be above 0");
    r.Finish();
}

void Read(const std::string& contentDir, engine::DataErrors& errors) {
    // Starts from an empty record set, so nothing of an earlier read remains. A file that cannot
    // be read leaves its part at the defaults.
    g_staged = std::make_unique<WorldData>();
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(contentDir) / "world";
    struct Part {
        const char* name;
        void (*read)(const engine::Json&, const std::string&, WorldData&, engine::DataErrors&);
    };
    // The order of the three files does not matter to the readers, as references from ways to
    // animations wait for Check.
    for (Part p : {Part{"anims.json", ReadAnims}, Part{"ways.json", ReadWays},
                   Part{"camera.json", ReadCamera}}) {
        const std::string shown = std::string("data/world/") + p.name;
        if (auto doc = engine::ReadJsonFile((dir / p.name).string(), shown, errors))
            p.read(*doc, shown, *g_staged, errors);
    }
    // Cleared first, or a prefab removed since the last read would still pass the vehicle model
    // test.
    g_prefabs.clear();
    engine::DataErrors ignored;  // the scenes report broken prefab files themselves
    for (auto& [file, doc] :
         engine::ReadJsonFolder((fs::path(contentDir) / "prefabs").string(), "", ignored))
        if (doc.is_object() && doc.contains("prefabs") && doc["prefabs"].is_object())
            for (auto it = doc["prefabs"].begin(); it != doc["prefabs"].end(); ++it)
                g_prefabs.insert(it.key());
}

// Tests references once all parts are read: way to animation, running way to walking way, vehicle
// to prefab. With nothing staged there is nothing to test.
void Check(engine::DataErrors& errors) {
    if (!g_staged) return;
    WorldData& d = *g_staged;
    const char* ways = "data/world/ways.json";
    auto anim = [&](const std::string& id, const std::string& path) {
        if (!d.anims.Find(id))
            errors.Add(ways, path, "no animation \"" + id + "\" in data/world/anims.json");
    };
    if (!d.anims.Find(d.idleAnim))
        errors.Add("data/world/anims.json", "idle", "no animation \"" + d.idleAnim + "\"");
    for (const auto& w : d.ways) {
        anim(w->moveAnimation, w->ID + ".moveAnimation");
        anim(w->stopAnimation, w->ID + ".stopAnimation");
        if (w->type == PlayerMoveWayType::跑步) {
            // The type is tested as well as the ID, because the run speed is built on this way's
            // waySpeed, which must be an authored one.
            const PlayerMoveWayDB* walk = d.ways.Find(w->walkWay);
            if (!walk || walk->type != PlayerMoveWayType::行走)
                errors.Add(ways, w->ID + ".walkWay", "\"" + w->walkWay + "\" is not a walking way");
        }
        if (w->hasVehicle && !g_prefabs.count(w->veihicle.model))
            errors.Add(ways, w->ID + ".veihicle.model",
                       "prefab \"" + w->veihicle.model + "\" is not defined");
    }
    // The two default ways must exist with the right type: walking is the fallback for a refused
    // way, and the saved way is compared with both IDs to pick a button.
    auto kind = [&](const std::string& id, PlayerMoveWayType t, const char* key) {
        const PlayerMoveWayDB* w = d.ways.Find(id);
        if (!w || w->type != t) errors.Add(ways, key, "\"" + id + "\" is not a way of that kind");
    };
    kind(d.walkWayID, PlayerMoveWayType::行走, "walkWay");
    kind(d.runWayID, PlayerMoveWayType::跑步, "runWay");
}

}  // namespace

const engine::Catalogue& WorldCatalogue() {
    static const engine::Catalogue catalogue{"world",
                                             Read,
                                             nullptr,
                                             Check,
                                             [] {
                                                 // The pointer is cleared before the data is freed,
                                                 // so it does not point at destroyed records.
                                                 WorldData::ins = nullptr;
                                                 g_owned.reset();
                                             },
                                             [](bool install) {
                                                 // Without install the staged data is simply dropped
                                                 // and the data in use stays.
                                                 if (install && g_staged) {
                                                     // This frees the former data with its way records.
                                                     // Pointers taken from it, such as a button's db or
                                                     // the avatar's currentMoveWay, must be fetched again
                                                     // afterwards.
                                                     g_owned = std::move(g_staged);
                                                     WorldData::ins = g_owned.get();
                                                 }
                                                 g_staged.reset();
                                             }};
    return catalogue;
}

}  // namespace lifesim
