// The lighting catalogue and the choice of a scene's scenario.
#include "weather/LightMapSetting.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/GameTime.h"
#include "engine/Object.h"
#include "weather/MyNightMaterial.h"

namespace lifesim {

// Chooses how a scene is lit and describes the choice as JSON. A Loader reads the lighting folder
// into staged data, which readers reach through LightingData::ins once installed; they treat a
// null ins as a scene without lighting. ChangeLightMapSetting picks a scenario by hour and
// weather, remembers its name and switches the scene's objects. ApplySwitchesAgain and the look in
// ChannelJson go by that remembered name, so they follow the last choice and not the present hour.
LightingData* LightingData::ins = nullptr;

// The start hour is in and the end hour is out: with (6, 18), hour 6 fits and 18 does not. With
// (18, 6), hours 23 and 3 fit and 6 does not.
bool MyLightMapSettingScenario::Fits(int hour, WeatherType today) const {
    if (weatherType != today) return false;
    const auto [start, end] = TimeRange;
    if (start < end) return hour >= start && hour < end;
    return hour >= start || hour < end;  // wraps past midnight; equal means all day
}

namespace {
// Visits obj and everything below it, parents first, and goes on after a match, so objects sharing
// a name are all reached. fn runs during the walk and should not add or remove children.
void ForEachNamed(engine::GameObject& obj, const std::string& name,
                  const std::function<void(engine::GameObject&)>& fn) {
    if (obj.Name() == name) fn(obj);
    for (const auto& ch : obj.Children()) ForEachNamed(*ch, name, fn);
}

constexpr const char* kStreetLamp = "StreetLamp";

// Keeps three decimals and works in double, because a float 0.1 widened as it is would be written
// as 0.10000000149; here it comes out as 0.1.
engine::Json Round(float v) {
    return std::round(static_cast<double>(v) * 1000.0) / 1000.0;
}
}  // namespace

// Entries are applied in list order, so for two entries naming the same object the later one
// decides.
void MyLightMapSettingScenario::AllChange(engine::GameObject& sceneRoot) const {
    for (const auto& go : MLSGOs)
        ForEachNamed(sceneRoot, go.object, [&go](engine::GameObject& obj) {
            obj.SetActive(go.active);
            // An entry without a lit value leaves the object's glow as it was.
            if (go.lit) SetShapesGlow(obj, *go.lit, go.litColor);
        });
}

engine::Json MyLightMapSettingScenario::LookJson() const {
    return engine::Json{
        {"scenario", Sname},
        {"ambient", ambientColor},
        {"sun",
         {{"rot",
           {Round(MainLightRotation.x), Round(MainLightRotation.y), Round(MainLightRotation.z)}},
          {"intensity", Round(MainLightIntensity)},
          {"color", MainLightColor}}},
        {"sky",
         {{"color", SkyboxColor},
          {"blend", SkyboxBlendVal},
          {"fog", SkyBoxFogEnable},
          {"fogIntensity", Round(SkyBoxFogIntensity)}}},
        {"fog",
         {{"on", FogEnable},
          {"color", FogColor},
          {"start", Round(FogStart)},
          {"end", Round(FogEnd)}}},
    };
}

// The first fit in file order wins. An all-day scenario listed before one for 18 to 22 in the same
// weather hides it, so the narrower one must come first. Null when none fits.
const MyLightMapSettingScenario* MyLightMapSetting::Choose(int hour, WeatherType today) const {
    for (const auto& s : AllScenarios)
        if (s.Fits(hour, today)) return &s;
    return nullptr;
}

const MyLightMapSetting* LightingData::Find(std::string_view scene) const {
    auto it = scenes.find(scene);
    return it == scenes.end() ? nullptr : &it->second;
}

void SceneLighting::ChangeLightMapSetting(const std::string& scene, engine::GameObject& sceneRoot) {
    // Moving to another scene forgets the old scenario, whose name would mean nothing there.
    if (current_.scene != scene) current_ = {scene, {}};
    const MyLightMapSetting* setting = LightingData::ins ? LightingData::ins->Find(scene) : nullptr;
    if (!setting) return;
    const MyLightMapSettingScenario* s =
        setting->Choose(GameTime::hour, WeatherController::Weather.Today);
    // When no scenario fits, the same scene keeps the one chosen earlier, while a newly entered
    // scene stays without one.
    if (!s) return;
    // Only the name is kept, so the scenarios of a scene need distinct names for later lookups to
    // find this one.
    current_.scenario = s->Sname;
    s->AllChange(sceneRoot);
}

// Repeats the switches of the remembered scenario without choosing anew, even if the hour or
// weather has changed since.
void SceneLighting::ApplySwitchesAgain(engine::GameObject& sceneRoot) {
    const MyLightMapSetting* setting =
        LightingData::ins ? LightingData::ins->Find(current_.scene) : nullptr;
    if (!setting) return;
    for (const auto& s : setting->AllScenarios)
        if (s.Sname == current_.scenario) return s.AllChange(sceneRoot);
}

engine::Json SceneLighting::ChannelJson(int quality) {
    const MyLightMapSetting* setting =
        LightingData::ins ? LightingData::ins->Find(current_.scene) : nullptr;
    const MyLightMapSettingScenario* chosen = nullptr;
    if (setting)
        for (const auto& s : setting->AllScenarios)
            if (s.Sname == current_.scenario) chosen = &s;
    engine::Json j{{"scene", current_.scene}};
    // Null when no scenario has been chosen for the scene, or the scene has no lighting data.
    j["look"] = chosen ? chosen->LookJson() : engine::Json(nullptr);
    const bool outdoor = setting && setting->outdoor;
    // An indoor scene reports no rain, whatever the weather.
    j["rain"] = outdoor && WeatherController::IsRainToday();
    j["outdoor"] = outdoor;
    // Night follows the clock and not the chosen scenario.
    j["night"] = MyNightMaterial::Glows(GameTime::hour, GameTime::nightTime, GameTime::dawnTime);
    // Where street lamps glow now: the client lights the few nearest the camera.
    engine::Json lamps = engine::Json::array();
    for (const MyNightMaterial* m : MyNightMaterial::All()) {
        if (!m->Glowing() || !m->gameObject().ActiveInHierarchy()) continue;
        const engine::GameObject* parent = m->gameObject().Parent();
        // The glowing material may sit on the lamp object itself or directly below it; one level
        // deeper is not counted.
        if (m->gameObject().Name() != kStreetLamp && (!parent || parent->Name() != kStreetLamp))
            continue;
        const glm::vec3 p = m->gameObject().WorldPosition();
        lamps.push_back({Round(p.x), Round(p.y), Round(p.z)});
    }
    j["lamps"] = std::move(lamps);
    j["quality"] = quality;
    return j;
}

namespace {

engine::LoadedContent<LightingData> g_content(LightingData::ins);

// The file and the place in it where a scene was read, so that errors found later can point there.
struct Where {
    std::string file, path;
};

class Loader {
public:
    explicit Loader(engine::DataErrors& errors) : errs_(&errors) {}
    void SetErrors(engine::DataErrors& errors) { errs_ = &errors; }

    void Read(const std::string& contentDir) {
        engine::DataErrors& errors = *errs_;
        // Kept for Check(), which looks for the scene files after reading is done.
        contentDir_ = contentDir;
        LightingData& d = g_content.Stage();
        const std::string dir = contentDir + "/lighting";
        // A missing folder is no error; the staged data stays empty.
        if (!std::filesystem::is_directory(dir)) return;
        for (const auto& [file, doc] : engine::ReadJsonFolder(dir, "data/lighting/", errors)) {
            const engine::Json* list = engine::ReadTopList(doc, file, "scenes", errors);
            if (!list) continue;
            for (std::size_t i = 0; i < list->size(); ++i)
                ReadScene(d, file, "scenes[" + std::to_string(i) + "]", (*list)[i], errors);
        }
    }

    void Resolve() {}

    // Each lit scene is one the game has.
    void Check() const {
        engine::DataErrors& errors = *errs_;
        for (const auto& [scene, w] : where_) {
            // With the error code, a path that cannot be examined counts as missing and is
            // reported, where the other overload would throw.
            std::error_code ec;
            if (!std::filesystem::exists(contentDir_ + "/scenes/" + scene + ".json", ec))
                errors.Add(w.file, w.path + ".scene", "unknown scene \"" + scene + "\"");
        }
    }

private:
    void ReadScene(LightingData& d, const std::string& file, const std::string& path,
                   const engine::Json& j, engine::DataErrors& errors) {
        engine::JsonReader r(j, file, path, errors);
        if (!r.IsObject()) return;
        MyLightMapSetting setting;
        if (!r.Get("scene", setting.scene)) {
            (void)r.Raw("AllScenarios");
            return r.Finish();
        }
        // The first entry for a scene stays and a later one is refused, naming the file that has
        // it. where_ is filled together with d.scenes, so the lookup finds an entry.
        if (d.scenes.count(setting.scene)) {
            r.Fail("scene", "scene \"" + setting.scene + "\" is lit already in " +
                                where_[setting.scene].file);
            (void)r.Raw("AllScenarios");  // refused whole, not unknown
            return r.Finish();
        }
        (void)r.Opt("outdoor", setting.outdoor);
        const engine::Json* list = r.Raw("AllScenarios");
        if (!list || !list->is_array()) {
            r.Fail("AllScenarios", "expected a list of scenarios");
        } else {
            for (std::size_t i = 0; i < list->size(); ++i) {
                const std::string at = r.FieldPath("AllScenarios") + "[" + std::to_string(i) + "]";
                MyLightMapSettingScenario s;
                // A bad scenario is left out but the scene is still stored: if the second of three
                // fails, the first and third remain, in the order Choose() relies on.
                if (ReadScenario(file, at, (*list)[i], s, errors))
                    setting.AllScenarios.push_back(std::move(s));
            }
        }
        r.Finish();
        // Recorded before the next line moves setting into the map.
        where_[setting.scene] = {file, path};
        d.scenes.emplace(setting.scene, std::move(setting));
    }

    // Returns false if a field was bad; s may then be partly filled, and the caller drops it.
    // Reading goes on after a failure, so one pass reports the errors of the whole scenario.
    static bool ReadScenario(const std::string& file, const std::string& path,
                             const engine::Json& j, MyLightMapSettingScenario& s,
                             engine::DataErrors& errors) {
        engine::JsonReader r(j, file, path, errors);
        if (!r.IsObject()) return false;
        bool ok = r.Get("Sname", s.Sname);
        // Set before the optional read, so that a scenario without MLSdata takes its own name.
        s.MLSdata = s.Sname;
        // The read stands left of && on purpose: with ok first, an earlier failure would skip it
        // and its errors would go unreported.
        ok = r.Opt("MLSdata", s.MLSdata) && ok;
        ok = engine::ReadEnum(r, "weatherType",
                              {{"晴天", WeatherType::晴天}, {"雨天", WeatherType::雨天}},
                              s.weatherType, "晴天 or 雨天") &&
             ok;
        if (const engine::Json* range = r.Raw("TimeRange")) {
            ok = ReadTimeRange(r, *range, s.TimeRange) && ok;
        } else {
            r.Fail("TimeRange", "is missing");
            ok = false;
        }
        ok = engine::ReadColor(r, "ambientColor", s.ambientColor) && ok;
        // Unlike TimeRange, the rotation may be left out; it fails only when present and not three
        // numbers.
        if (const engine::Json* rot = r.Raw("MainLightRotation")) {
            if (rot->is_array() && rot->size() == 3 && (*rot)[0].is_number() &&
                (*rot)[1].is_number() && (*rot)[2].is_number()) {
                s.MainLightRotation = {(*rot)[0].get<float>(), (*rot)[1].get<float>(),
                                       (*rot)[2].get<float>()};
            } else {
                r.Fail("MainLightRotation", "expected [x, y, z] in degrees");
                ok = false;
            }
        }
        ok = r.Opt("MainLightIntensity", s.MainLightIntensity) && ok;
        ok = engine::ReadColor(r, "MainLightColor", s.MainLightColor) && ok;
        ok = r.Opt("SkyBoxFogEnable", s.SkyBoxFogEnable) && ok;
        ok = r.Opt("SkyboxBlendVal", s.SkyboxBlendVal) && ok;
        ok = engine::ReadColor(r, "SkyboxColor", s.SkyboxColor) && ok;
        ok = r.Opt("SkyBoxFogIntensity", s.SkyBoxFogIntensity) && ok;
        ok = r.Opt("FogEnable", s.FogEnable) && ok;
        ok = engine::ReadColor(r, "FogColor", s.FogColor) && ok;
        ok = r.Opt("FogStart", s.FogStart) && ok;
        ok = r.Opt("FogEnd", s.FogEnd) && ok;
        // Tested only when the fog is on. A start of 10 with an end of 10 is refused too, since
        // the fog needs some depth.
        if (s.FogEnable && s.FogEnd <= s.FogStart) {
            r.Fail("FogEnd", "the fog must end beyond where it starts");
            ok = false;
        }
        if (const engine::Json* gos = r.Raw("MLSGOs")) {
            if (!gos->is_array()) {
                r.Fail("MLSGOs", "expected a list of switched objects");
                ok = false;
            } else {
                for (std::size_t i = 0; i < gos->size(); ++i) {
                    engine::JsonReader g((*gos)[i], file,
                                         r.FieldPath("MLSGOs") + "[" + std::to_string(i) + "]",
                                         errors);
                    if (!g.IsObject()) {
                        ok = false;
                        continue;
                    }
                    MyLightMapSettingGo go;
                    bool gok = g.Get("object", go.object);
                    gok = g.Get("active", go.active) && gok;
                    bool lit = false;
                    // Presence is asked first, because a missing lit must stay unset: false would
                    // make AllChange set the glow.
                    if (g.Raw("lit")) {
                        gok = g.Get("lit", lit) && gok;
                        go.lit = lit;
                    }
                    gok = engine::ReadColor(g, "litColor", go.litColor) && gok;
                    g.Finish();
                    if (gok) s.MLSGOs.push_back(std::move(go));
                    // One bad entry fails the whole scenario, though the remaining entries are
                    // still read for their errors.
                    ok = ok && gok;
                }
            }
        }
        r.Finish();
        return ok;
    }

    // [start, end], whole game hours from 0 to 24.
    static bool ReadTimeRange(engine::JsonReader& r, const engine::Json& v,
                              std::pair<int, int>& out) {
        // Whole numbers must be written as such: 6.5 is refused, and so is 6.0, which JSON parsing
        // stores as a float.
        if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() ||
            !v[1].is_number_integer()) {
            r.Fail("TimeRange", "expected [start, end] in whole game hours");
            return false;
        }
        for (const auto& h : v) {
            // Read as long long so that a huge number is tested before it is narrowed to int. 24
            // is allowed, so that [0, 24] covers the day.
            const long long hour = h.get<long long>();
            if (hour < 0 || hour > 24) {
                r.Fail("TimeRange", "hour " + std::to_string(hour) + " is outside 0–24");
                return false;
            }
        }
        out = {v[0].get<int>(), v[1].get<int>()};
        return true;
    }

    // A pointer and not a reference, because SetErrors can turn the same loader to another list.
    engine::DataErrors* errs_;
    std::string contentDir_;
    std::map<std::string, Where> where_;
};

std::unique_ptr<Loader> g_load;  // the load underway

}  // namespace

const engine::Catalogue& LightingCatalogue() {
    static const engine::Catalogue kLighting = engine::LoaderCatalogue(
        "lighting", g_load,
        [](const std::string& contentDir, engine::DataErrors& errors) {
            // A new Loader for each read starts with an empty where_, so scenes of an earlier load
            // do not count as duplicates.
            g_load = std::make_unique<Loader>(errors);
            g_load->Read(contentDir);
        },
        [] {
            g_load.reset();
            // The remembered scene and scenario go together with the data they name.
            SceneLighting::Reset();
            g_content.Clear();
        },
        [](bool install) { g_content.Finish(install); });
    return kLighting;
}

}  // namespace lifesim
