// Snapshot and diff building.
#include "server/Publisher.h"

#include <algorithm>

#include "engine/Ui.h"

namespace server {

using engine::Json;

namespace {
// Mirrors the last JSON sent for each visible object and turns the engine's pending changes into
// numbered diff messages. Publish compares freshly serialized nodes with the mirror without the
// lock, then updates the mirror, the cached parts, the sequence number and the list of recent
// diffs in one locked step. Snapshot rebuilds the whole state from that same data, so its number
// says exactly which diffs it already contains. WaitNext sleeps until a newer diff exists and
// hands out the recent ones, or asks for a snapshot when the reader's next diff has been
// discarded.
constexpr std::size_t kRecentDiffs = 256;

// Rounding also settles what counts as a change: a move from 1.0001 to 1.0004 gives 1.0 both
// times, so Publish finds equal JSON and sends nothing.
Json Vec(const glm::vec3& v) {
    // Three decimals are plenty on screen and keep diffs small.
    auto r = [](float f) { return std::round(f * 1000.0f) / 1000.0f; };
    return Json::array({r(v.x), r(v.y), r(v.z)});
}

// The head must bring its own opening bracket, since only the closing one is added here. Parts are
// finished JSON text, so head ',"ui":[' with parts A and B gives ',"ui":[A,B]', and no parts give
// a valid empty array.
std::string JoinMessage(const char* head, const std::vector<const std::string*>& parts) {
    std::string out = head;
    bool first = true;
    for (const std::string* p : parts) {
        if (!first) out += ',';
        first = false;
        out += *p;
    }
    out += ']';
    return out;
}
}  // namespace

// Depth counts the steps up to the root, and top ends as the ancestor just below it. For root/A/B,
// asking about B gives depth 2 and top A.
bool Publisher::Publishable(const engine::GameObject& obj, int& depth) const {
    // Objects under the engine's staging holders ("__loading_…", "__check") are not shown yet.
    depth = 0;
    const engine::GameObject* top = &obj;
    for (const engine::GameObject* o = &obj; o->Parent(); o = o->Parent()) {
        top = o;
        ++depth;
    }
    if (!obj.Parent()) return false;  // a root
    // Only the name directly below the root is tested, which hides the holder's whole subtree at
    // once.
    if (top->Name().rfind("__", 0) == 0) return false;
    // A plain object inside a widget tree is not drawn.
    if (!obj.GetComponent<engine::Widget>()) {
        for (const engine::GameObject* p = obj.Parent(); p; p = p->Parent())
            if (p->GetComponent<engine::Widget>()) return false;
    }
    return true;
}

// Fills the entry with the text Publish compares and sends. The widget flag decides which kind of
// id later announces a removal: the string id for widgets, the number for other objects.
void Publisher::Serialize(engine::GameObject& obj, NodeEntry& e) const {
    if (auto* w = obj.GetComponent<engine::Widget>()) {
        Json j;
        w->WriteJson(j);
        e.widget = true;
        // WriteJson has to supply a string "id"; the JSON library throws here if it is missing or
        // of another type.
        e.widgetId = j["id"].get<std::string>();
        // With the replace handler, invalid UTF-8 in a text becomes a replacement character; the
        // default handler would throw.
        e.json = j.dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    Json j;
    j["id"] = obj.Id();
    const engine::GameObject* p = obj.Parent();
    // Roots are never published, so a parent that is a root is written as 0 and no client is
    // pointed at an object it did not receive.
    j["parent"] = (p && p->Parent()) ? p->Id() : 0;
    j["name"] = obj.Name();
    j["active"] = obj.ActiveSelf();
    j["pos"] = Vec(obj.LocalPosition());
    j["rot"] = Vec(obj.LocalRotation());
    j["scale"] = Vec(obj.LocalScale());
    if (!obj.Shapes().empty()) {
        Json shapes = Json::array();
        for (const auto& s : obj.Shapes()) {
            Json sj{{"kind", s.kind}, {"size", Vec(s.size)}, {"color", s.color}};
            // Optional shape fields are written only when they differ from zero offset, zero
            // rotation, full opacity or no emissive colour, so a reader must assume those
            // defaults.
            if (s.pos != glm::vec3(0.0f)) sj["pos"] = Vec(s.pos);
            if (s.rot != glm::vec3(0.0f)) sj["rot"] = Vec(s.rot);
            if (s.opacity < 1.0f) sj["opacity"] = s.opacity;
            if (!s.emissive.empty()) sj["emissive"] = s.emissive;
            shapes.push_back(std::move(sj));
        }
        j["shapes"] = std::move(shapes);
    }
    if (!obj.Label().empty()) j["label"] = obj.Label();
    if (!obj.Anim().empty()) j["anim"] = Json{{"name", obj.Anim()}, {"speed", obj.AnimSpeed()}};
    e.widget = false;
    e.widgetId.clear();
    e.json = j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Publisher::SettingsJson(engine::Engine& engine) const {
    return Json{{"music", engine.Volume("music")},
                {"sound", engine.Volume("sound")},
                {"quality", engine.Quality()}}
        .dump();
}

namespace {
std::string MusicJson(const engine::MusicState& m) {
    return Json{{"id", m.id}, {"vol", m.volume}, {"ramp", m.ramp}}.dump();
}
}  // namespace

std::string Publisher::Publish(engine::Engine& engine, double now, bool force) {
    // Leaves before taking the changes, so they stay with the engine for a later call. After a
    // publish at 10.00 s, a call at 10.02 s returns empty and one at 10.04 s goes ahead.
    if (!force && now - lastPublish_ < kMinInterval) return {};
    lastPublish_ = now;
    engine::Engine::Changes ch = engine.TakeChanges();

    // Work out the changed nodes outside the lock; the mirror is only written by this thread.
    struct Update {
        std::uint32_t id;
        NodeEntry entry;
    };
    std::vector<Update> updates;
    std::vector<std::uint32_t> goneIds;
    std::vector<std::string> uiGone;
    // Mirror keys to erase once the lock is held. Each id put here also puts an entry in goneIds
    // or uiGone, which is why the test for anything to send need not look at this list.
    std::vector<std::uint32_t> removeIds;
    std::vector<std::uint32_t> seen;

    std::vector<std::uint32_t> work = ch.dirty;
    std::sort(work.begin(), work.end());
    work.erase(std::unique(work.begin(), work.end()), work.end());
    std::vector<std::uint32_t> stack;
    // The lambda receives itself as an argument because it recurses into children. The seen list
    // keeps an object that is both dirty and below a new parent from being serialized twice.
    auto visit = [&](std::uint32_t id, auto&& self) -> void {
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) return;
        engine::GameObject* obj = engine.FindById(id);
        if (!obj) return;
        seen.push_back(id);
        int depth = 0;
        // This iterator stays valid through the recursion because the mirror is not modified until
        // the lock is taken below.
        auto old = mirror_.find(id);
        // An object that stopped being publishable is announced as gone if clients had it; one
        // they never received needs no message.
        if (!Publishable(*obj, depth)) {
            if (old != mirror_.end()) {
                if (old->second.widget)
                    uiGone.push_back(old->second.widgetId);
                else
                    goneIds.push_back(id);
                removeIds.push_back(id);
            }
            return;
        }
        NodeEntry e;
        e.depth = depth;
        Serialize(*obj, e);
        bool isNew = old == mirror_.end();
        bool idChanged = !isNew && old->second.widget && old->second.widgetId != e.widgetId;
        // A widget that was renamed or became a plain object leaves its old string id behind on
        // the client, so that id is retired. The mirror entry is kept, as the update overwrites it
        // under the same number.
        if (!isNew && old->second.widget && (!e.widget || idChanged))
            uiGone.push_back(old->second.widgetId);
        if (!isNew && !old->second.widget && e.widget) goneIds.push_back(id);
        // Dirty only means possibly changed: equal JSON is dropped here. The entry may be moved
        // from because the checks that need it are already done.
        if (isNew || old->second.json != e.json) updates.push_back({id, std::move(e)});
        // A subtree that appears or is renamed carries its descendants along.
        if (isNew || idChanged)
            for (auto& child : obj->Children()) self(child->Id(), self);
    };
    for (std::uint32_t id : work) visit(id, visit);
    for (std::uint32_t id : ch.gone) {
        auto it = mirror_.find(id);
        // An object created and destroyed between two publishes was never mirrored, so clients
        // hear nothing of it.
        if (it == mirror_.end()) continue;
        if (it->second.widget)
            uiGone.push_back(it->second.widgetId);
        else
            goneIds.push_back(id);
        removeIds.push_back(id);
    }

    // Parents come before their children: depth 1 with id 9 sorts ahead of depth 2 with id 3. The
    // id makes the order at equal depth repeatable.
    std::sort(updates.begin(), updates.end(), [](const Update& a, const Update& b) {
        return a.entry.depth != b.entry.depth ? a.entry.depth < b.entry.depth : a.id < b.id;
    });

    // Each of these stays empty unless its part changed, and the code below uses emptiness as the
    // sign to leave the cached copy and the message alone.
    std::string sceneJson, cameraJson, settingsJson;
    if (ch.look) {
        const auto& l = engine.Look();
        sceneJson = Json{
            {"name", l.name},
            {"sky", l.sky},
            {"fog", l.fog},
            {"ambient", l.ambient},
            {"sun",
             l.sun}}.dump();
    }
    if (ch.camera) {
        const auto& c = engine.Camera();
        cameraJson = Json{{"pos", Vec(c.pos)}, {"look", Vec(c.look)}, {"fov", c.fov}}.dump();
    }
    if (ch.volumes) settingsJson = SettingsJson(engine);
    // Changed channels with their new value; one that went is sent as null.
    std::vector<std::pair<std::string, std::string>> channels;
    // The text "null" marks removal below, so a channel whose value is itself JSON null is also
    // erased from the cached set.
    for (const std::string& name : ch.channels) {
        auto it = engine.Channels().find(name);
        channels.emplace_back(
            name, it == engine.Channels().end()
                      ? std::string("null")
                      : it->second.dump(-1, ' ', false, Json::error_handler_t::replace));
    }

    std::string musicJson;
    if (ch.music) musicJson = MusicJson(engine.Music());
    const std::string& bank = engine.AudioBank();

    bool any = !updates.empty() || !goneIds.empty() || !uiGone.empty() || !ch.sounds.empty() ||
               ch.camera || ch.look || ch.avatar || ch.volumes || ch.music || !channels.empty();

    // Held to the end of the method, so a reader cannot see new state paired with an old sequence
    // number.
    std::lock_guard lock(mutex_);
    for (std::uint32_t id : removeIds) mirror_.erase(id);
    if (!sceneJson.empty()) sceneJson_ = sceneJson;
    if (!cameraJson.empty()) cameraJson_ = cameraJson;
    if (!settingsJson.empty()) settingsJson_ = settingsJson;
    for (const auto& [name, value] : channels) {
        if (value == "null")
            channels_.erase(name);
        else
            channels_[name] = value;
    }
    if (!musicJson.empty()) musicJson_ = musicJson;
    // The bank is copied only when it differs. It travels in snapshots and does not by itself
    // cause a diff.
    if (bank.size() != audioBankJson_.size() || bank != audioBankJson_) audioBankJson_ = bank;
    avatar_ = engine.AvatarId();
    if (!any) return {};

    std::string msg = "{\"t\":\"diff\",\"seq\":" + std::to_string(seq_ + 1);
    if (!sceneJson.empty()) msg += ",\"scene\":" + sceneJson;
    std::vector<const std::string*> objs, widgets;
    // These pointers refer to strings inside updates, so the entries may be moved into the mirror
    // only after the message is complete.
    for (auto& u : updates) (u.entry.widget ? widgets : objs).push_back(&u.entry.json);
    if (!objs.empty()) msg += JoinMessage(",\"objects\":[", objs);
    if (!goneIds.empty()) msg += ",\"gone\":" + Json(goneIds).dump();
    if (!widgets.empty()) msg += JoinMessage(",\"ui\":[", widgets);
    if (!uiGone.empty())
        msg += ",\"uiGone\":" + Json(uiGone).dump(-1, ' ', false, Json::error_handler_t::replace);
    if (ch.avatar) msg += ",\"avatar\":" + std::to_string(avatar_);
    if (!cameraJson.empty()) msg += ",\"camera\":" + cameraJson;
    if (!settingsJson.empty()) msg += ",\"settings\":" + settingsJson;
    if (!channels.empty()) {
        msg += ",\"channels\":{";
        for (std::size_t i = 0; i < channels.size(); ++i) {
            if (i) msg += ',';
            // Dumping the name adds quotes and escapes; the value is already JSON text and is
            // appended as it stands.
            msg += Json(channels[i].first).dump() + ":" + channels[i].second;
        }
        msg += '}';
    }
    if (!musicJson.empty()) msg += ",\"music\":" + musicJson;
    // Sounds are one-time events: they go into the diff and are not cached, so a snapshot does not
    // replay them.
    if (!ch.sounds.empty()) {
        Json a = Json::array();
        for (auto& s : ch.sounds) a.push_back({{"id", s.id}, {"ch", s.channel}, {"vol", s.volume}});
        msg += ",\"audio\":" + a.dump();
    }
    msg += '}';

    for (auto& u : updates) mirror_[u.id] = std::move(u.entry);
    ++seq_;
    recent_.emplace_back(seq_, msg);
    // One diff is added per call, so removing one keeps the limit. At sequence 300 the list holds
    // 45 to 300.
    if (recent_.size() > kRecentDiffs) recent_.pop_front();
    cv_.notify_all();
    return msg;
}

std::string Publisher::Snapshot(std::uint64_t* seq) const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::pair<int, std::uint32_t>, const NodeEntry*>> order;
    order.reserve(mirror_.size());
    // Uses the same depth and id order as the diffs. The pointers into the mirror are good only
    // while the lock is held.
    for (auto& [id, e] : mirror_) order.push_back({{e.depth, id}, &e});
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const std::string*> objs, widgets;
    for (auto& [key, e] : order) (e->widget ? widgets : objs).push_back(&e->json);
    std::string msg = "{\"t\":\"snapshot\",\"seq\":" + std::to_string(seq_);
    msg += ",\"scene\":" + sceneJson_;
    msg += JoinMessage(",\"objects\":[", objs);
    msg += JoinMessage(",\"ui\":[", widgets);
    msg += ",\"avatar\":" + std::to_string(avatar_);
    msg += ",\"camera\":" + cameraJson_;
    msg += ",\"settings\":" + settingsJson_;
    msg += ",\"channels\":{";
    bool firstChannel = true;
    for (const auto& [name, value] : channels_) {
        if (!firstChannel) msg += ',';
        firstChannel = false;
        msg += Json(name).dump() + ":" + value;
    }
    msg += '}';

    msg += ",\"music\":" + musicJson_;
    if (!audioBankJson_.empty()) msg += ",\"audioBank\":" + audioBankJson_;
    msg += '}';
    // Read under the same lock as the state, so passing this number to WaitNext continues without
    // a gap or a repeat.
    if (seq) *seq = seq_;
    return msg;
}

bool Publisher::WaitNext(std::uint64_t after, std::vector<std::string>& out, bool& needSnapshot,
                         std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    needSnapshot = false;
    // False covers both timeout and closing; a caller that must tell them apart asks Closed().
    if (!cv_.wait_for(lock, timeout, [&] { return closed_ || seq_ > after; })) return false;
    if (closed_) return false;
    // With 45 as the oldest kept diff, a reader at 44 can continue since 45 is its next, while a
    // reader at 40 needs 41 and must take a snapshot.
    if (recent_.empty() || recent_.front().first > after + 1) {
        needSnapshot = true;
        return true;
    }
    for (auto& [s, m] : recent_)
        if (s > after) out.push_back(m);
    return true;
}

std::uint64_t Publisher::Seq() const {
    std::lock_guard lock(mutex_);
    return seq_;
}

// Setting the flag under the lock keeps a waiter from missing the wake-up between its check and
// its sleep. Nothing here reopens a closed publisher.
void Publisher::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    cv_.notify_all();
}

bool Publisher::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace server
