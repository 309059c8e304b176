// Night materials.
#include "weather/MyNightMaterial.h"

#include <algorithm>

#include "core/TickOrder.h"
#include "engine/Content.h"
#include "engine/Scenes.h"

namespace lifesim {

// Makes an object's shapes glow, or gives them back their authored look, by rewriting their
// emissive colour. Start and the hourly tick go through Change, which asks Glows about the current
// hour, while a scenario's switch comes in through SetShapesGlow and SetLit. Both ways end in
// Apply, which records the authored shapes on its first run and afterwards skips a look that is
// already on. An object without a night material has no such record, so switching its glow off
// clears the emissive.
void SetShapesGlow(engine::GameObject& obj, bool glow, const std::string& glowColor) {
    if (auto* night = obj.GetComponent<MyNightMaterial>()) return night->SetLit(glow);
    std::vector<engine::Shape> shapes = obj.Shapes();
    bool changed = false;
    for (auto& s : shapes) {
        std::string want = glow ? glowColor : std::string();
        changed = changed || s.emissive != want;
        s.emissive = std::move(want);
    }
    if (changed) obj.SetShapes(std::move(shapes));
}

void MyNightMaterial::SetLit(bool glow) {
    Apply(glow);
}

// With night 19 and dawn 6, hour 22 passes the first test and hour 5 the second, while 6 and 18
// pass neither.
bool MyNightMaterial::Glows(int hour, int night, int dawn) {
    return hour >= night || hour < dawn;
}

void MyNightMaterial::Start() {
    Change();
}

void MyNightMaterial::OnEnable() {
    // OnDestroy is what takes an object out of the list, so one that is enabled again is still in
    // it and must not be added twice.
    if (std::find(all_.begin(), all_.end(), this) == all_.end()) all_.push_back(this);
    ListenWhileEnabled(TickOrder::Hourly(HourlyWork::lighting).Add([this](int) { Change(); }));
}

void MyNightMaterial::OnDestroy() {
    std::erase(all_, this);
}

void MyNightMaterial::Change() {
    Apply(Glows(GameTime::hour, nightTime, dawnTime));
}

void MyNightMaterial::Apply(bool glow) {
    engine::GameObject& obj = gameObject();
    // The first call must go on even for glow false, which equals the initial glowing_, or the
    // authored shapes would not be recorded.
    if (!captured_) {
        normal_ = obj.Shapes();
        captured_ = true;
    } else if (glow == glowing_) {
        return;
    }
    glowing_ = glow;
    // By day each shape gets back its authored emissive (a sign may glow a little all day).
    std::vector<engine::Shape> shapes = obj.Shapes();
    // A shape beyond the recorded ones has no authored emissive to return to and gets an empty
    // one.
    for (std::size_t i = 0; i < shapes.size(); ++i)
        shapes[i].emissive =
            glow ? EmissionColor : (i < normal_.size() ? normal_[i].emissive : std::string());
    obj.SetShapes(std::move(shapes));
}

void RegisterNightMaterial(engine::ComponentRegistry& registry) {
    registry.Register("MyNightMaterial", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& m = obj.AddComponent<MyNightMaterial>();
        r.Opt("nightTime", m.nightTime);
        r.Opt("dawnTime", m.dawnTime);
        engine::ReadColor(r, "EmissionColor", m.EmissionColor);
        for (const auto& [key, hour] :
             {std::pair{"nightTime", m.nightTime}, std::pair{"dawnTime", m.dawnTime}})
            if (hour < 0 || hour > 24)
                r.Fail(key, "hour " + std::to_string(hour) + " is outside 0–24");
    });
}

}  // namespace lifesim
