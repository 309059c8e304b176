// The minimap.
#include "world/MiniMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Scenes.h"

namespace lifesim {

using engine::Json;

// Gathers what a corner map needs and sends it over two channels, one for the scene's map block
// with doors and markers, one for the avatar's position and heading. Awake and each scene load
// read the doors and then publish. After that LateUpdate sends the whole map again when the
// markers differ, and otherwise just the avatar when it has moved enough. The on switch and the
// marker sources are static and outlive a MiniMap object; the doors, the markers and the last sent
// avatar place belong to the instance.
MiniMap* MiniMap::ins = nullptr;
void MiniMap::SetMarkerSource(const std::string& key, std::function<std::vector<Marker>()> source) {
    if (source)
        markerSources_[key] = std::move(source);
    else
        markerSources_.erase(key);
}

// The sources sit in a sorted map, so unchanged sources give the same order each frame; LateUpdate
// compares the lists entry by entry and relies on that.
std::vector<MiniMap::Marker> MiniMap::CollectMarkers() {
    std::vector<Marker> out;
    for (const auto& [key, source] : markerSources_) {
        std::vector<Marker> some = source();
        out.insert(out.end(), some.begin(), some.end());
    }
    return out;
}
std::function<std::vector<MiniMap::Door>()> MiniMap::doorSource;

namespace {
constexpr const char* kMapChannel = "minimap";
constexpr const char* kAvatarChannel = "minimapAvatar";

// Keeps two decimals, so 12.3456 is sent as 12.35.
Json R(float v) {
    return std::round(static_cast<double>(v) * 100.0) / 100.0;
}

// The first two are prefix tests, so Door_Market matches; Taxi_Stop has to be the whole name.
bool IsDoorName(const std::string& n) {
    return n.rfind("Door_", 0) == 0 || n.rfind("Gate_", 0) == 0 || n == "Taxi_Stop";
}

// [x0, z0, x1, z1] with x0 < x1 and z0 < z1.
void CheckRect(engine::JsonReader& r, std::string_view key, const Json& v) {
    // The shape is checked first, so the comparison below reads exactly four numbers.
    if (!v.is_array() || v.size() != 4 ||
        !std::all_of(v.begin(), v.end(), [](const Json& x) { return x.is_number(); })) {
        r.Fail(key, "expected [x0, z0, x1, z1]");
        return;
    }
    // The comparison is strict: a rectangle with no width or no depth fails too.
    if (!(v[0].get<double>() < v[2].get<double>() && v[1].get<double>() < v[3].get<double>()))
        r.Fail(key, "x0 must be below x1 and z0 below z1");
}

// A list of {"name", "rect"} records.
void CheckNamedRects(engine::JsonReader& r, const char* key) {
    const Json* list = r.Raw(key);
    if (!list) return;
    if (!list->is_array()) return r.Fail(key, "expected a list of {\"name\", \"rect\"}");
    for (std::size_t i = 0; i < list->size(); ++i) {
        // The nested reader shares the error list and carries the entry's path, so a fault in the
        // third street is reported under streets[2].
        engine::JsonReader e((*list)[i], r.File(), r.FieldPath(key) + "[" + std::to_string(i) + "]",
                             r.Errors());
        if (!e.IsObject()) continue;
        std::string name;
        e.Get("name", name);
        if (const Json* rect = e.Raw("rect"))
            CheckRect(e, "rect", *rect);
        else
            e.Fail("rect", "is missing");
        e.Finish();
    }
}

// Walks the tree parent first. One object can land in both lists, when it has a door name and a
// sign text.
void CollectDoorObjects(engine::GameObject& obj, std::vector<engine::GameObject*>& named,
                        std::vector<engine::GameObject*>& signs) {
    if (IsDoorName(obj.Name())) named.push_back(&obj);
    if (!obj.Label().empty()) signs.push_back(&obj);
    for (const auto& ch : obj.Children()) CollectDoorObjects(*ch, named, signs);
}

// Squared distance on the ground; height is ignored. Limits compared with it must be squared as
// well.
float Dist2(const glm::vec3& a, const glm::vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}
}  // namespace

// The size is required, while streets, areas and water may be left out.
void MiniMap::CheckBlock(engine::JsonReader& r) {
    if (!r.IsObject()) return;
    const Json* size = r.Raw("size");
    if (!size || !size->is_array() || size->size() != 2 || !(*size)[0].is_number() ||
        !(*size)[1].is_number() || (*size)[0].get<double>() <= 0 || (*size)[1].get<double>() <= 0)
        r.Fail("size", "expected [width, depth] above 0");
    CheckNamedRects(r, "streets");
    CheckNamedRects(r, "areas");
    if (const Json* water = r.Raw("water")) {
        if (!water->is_array()) {
            r.Fail("water", "expected a list of [x0, z0, x1, z1]");
        } else {
            for (std::size_t i = 0; i < water->size(); ++i)
                CheckRect(r, "water[" + std::to_string(i) + "]", (*water)[i]);
        }
    }
    r.Finish();
}

void MiniMap::RegisterBlock(engine::ComponentRegistry& registry) {
    registry.RegisterBlock("map", CheckBlock);
}

bool MiniMap::SceneHasMap() {
    engine::Engine* e = engine::Engine::Current();
    return e && e->scenes().CurrentBlock("map") != nullptr;
}

// The choice is kept even with no minimap alive; the next Awake publishes by it.
void MiniMap::SetOn(bool on) {
    on_ = on;
    if (ins) ins->PublishMap();
}

void MiniMap::ResetStatics() {
    on_ = false;
    if (engine::Engine* e = engine::Engine::Current()) {
        e->ClearChannel(kMapChannel);
        e->ClearChannel(kAvatarChannel);
    }
}

void MiniMap::Awake() {
    ins = this;
    // The handler captures this, so its subscription is kept in subs_ and dropped in OnDestroy.
    subs_.push_back(engine().scenes().SceneLoaded().Add([this](const std::string& scene) {
        ReadScene(scene);
        PublishMap();
    }));
    // Covers the scene that is already current, without waiting for the next load event.
    ReadScene(engine().scenes().CurrentName());
    PublishMap();
}

void MiniMap::OnDestroy() {
    // A newer instance may have taken over ins, and it must stay registered.
    if (ins == this) ins = nullptr;
    subs_.clear();
    engine().ClearChannel(kMapChannel);
    engine().ClearChannel(kAvatarChannel);
}

// Markers are only emptied here; LateUpdate fills them from the sources on a later frame while the
// map is published.
void MiniMap::ReadScene(const std::string&) {
    doors_.clear();
    markers_.clear();
    if (!SceneHasMap()) return;
    // A door source replaces the search by name completely, even when it returns no doors.
    if (doorSource) {
        doors_ = doorSource();
        return;
    }
    std::vector<engine::GameObject*> named, signs;
    CollectDoorObjects(engine().SceneRoot(), named, signs);
    // One door per name: placed where its entrance stands (the unlabelled one of the name, the
    // last of two such), named by its own sign or the nearest one.
    std::vector<std::string> order;
    // Keeps the names in the order they are first met in the tree.
    for (engine::GameObject* o : named)
        if (std::find(order.begin(), order.end(), o->Name()) == order.end())
            order.push_back(o->Name());
    for (const std::string& name : order) {
        Door d;
        d.name = name;
        engine::GameObject* at = nullptr;
        for (engine::GameObject* o : named) {
            if (o->Name() != name) continue;
            if (!o->Label().empty() && d.label.empty()) d.label = o->Label();
            // Given a sign, then entrances A and B under one name, this ends on B. If all of them
            // carry labels, the first one stays.
            if (!at || o->Label().empty()) at = o;
        }
        d.pos = at->WorldPosition();
        if (d.label.empty()) {
            float best = std::numeric_limits<float>::max();
            for (engine::GameObject* s : signs) {
                const float dd = Dist2(s->WorldPosition(), d.pos);
                // Only signs within 8 metres count. Of two at 6 and 7 metres the squares 36 and 49
                // are compared and the first wins; on a tie the earlier sign in the tree stays.
                if (dd < best && dd <= 8.0f * 8.0f) {
                    best = dd;
                    d.label = s->Label();
                }
            }
        }
        if (d.label.empty()) d.label = name;
        doors_.push_back(std::move(d));
    }
}

void MiniMap::PublishMap() {
    // Forgets the last sent place. If no avatar exists yet, the first one to appear is then far
    // from these values and gets sent.
    avatarPos_ = glm::vec3(1e9f);
    avatarYaw_ = 1e9f;
    const Json* map = engine().scenes().CurrentBlock("map");
    if (!on_ || !map) {
        engine().ClearChannel(kMapChannel);
        engine().ClearChannel(kAvatarChannel);
        published_ = false;
        return;
    }
    // Works on a copy, so the doors and markers added below don't end up in the scene's own block.
    Json j = *map;
    j["scene"] = engine().scenes().CurrentName();
    Json doors = Json::array();
    for (const Door& d : doors_)
        doors.push_back({{"name", d.name}, {"label", d.label}, {"pos", {R(d.pos.x), R(d.pos.z)}}});
    j["doors"] = std::move(doors);
    Json markers = Json::array();
    for (const Marker& m : markers_)
        markers.push_back({{"name", m.name}, {"icon", m.icon}, {"pos", {R(m.pos.x), R(m.pos.z)}}});
    j["markers"] = std::move(markers);
    engine().SetChannel(kMapChannel, std::move(j));
    published_ = true;
    PublishAvatar(true);
}

void MiniMap::PublishAvatar(bool force) {
    engine::GameObject* avatar = engine().FindById(engine().AvatarId());
    if (!avatar) return;
    const glm::vec3 p = avatar->WorldPosition();
    const float yaw = avatar->LocalRotation().y;
    // A tenth of a metre or two degrees is as fine as a corner map shows.
    if (!force && Dist2(p, avatarPos_) < 0.01f && std::fabs(yaw - avatarYaw_) < 2.0f) return;
    // Stored only when sent, so slow steps add up: three moves of 4 cm in one direction pass the
    // 10 cm limit on the third. The 0.01 in the test is that limit squared.
    avatarPos_ = p;
    avatarYaw_ = yaw;
    engine().SetChannel(kAvatarChannel, Json{{"pos", {R(p.x), R(p.z)}}, {"heading", R(yaw)}});
}

void MiniMap::LateUpdate(float) {
    if (!published_) return;
    if (HasMarkerSources()) {
        std::vector<Marker> now = CollectMarkers();
        // A marker counts as changed when its owner or position differs from the one at the same
        // index.
        const bool same = now.size() == markers_.size() &&
                          std::equal(now.begin(), now.end(), markers_.begin(),
                                     [](const Marker& a, const Marker& b) {
                                         return a.owner == b.owner && a.pos == b.pos;
                                     });
        if (!same) {
            markers_ = std::move(now);
            // This sends the avatar too, so the frame is done.
            PublishMap();
            return;
        }
    }
    PublishAvatar(false);
}

}  // namespace lifesim
