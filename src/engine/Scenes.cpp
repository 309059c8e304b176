// Scene loading from authored JSON, prefabs, background loads and the component registry.
#include "engine/Scenes.h"

#include <algorithm>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Ui.h"

namespace engine {

namespace {
// Caps the objects one `Advance` call builds, so a big scene does not stall a single frame. Only
// top-level entries count: an entry with a hundred children still costs one of the 64.
constexpr std::size_t kObjectsPerFrame =
    64;  // background loads build this many top objects a frame

// Accepts exactly three numbers. Components are written as they are read, so after a false return
// `out` may already hold the leading ones: [1, 2, "x"] leaves 1 and 2 in it.
bool ReadVec3(const Json& v, glm::vec3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

// The name is pasted straight into a file path, so dots and slashes are refused: "town_2" passes,
// while "../town", an empty name and one of 65 characters do not.
bool ValidSceneName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

// Reads an optional [x, y, z].
void OptVec3(JsonReader& r, const char* key, glm::vec3& out) {
    if (const Json* v = r.Raw(key)) {
        if (!ReadVec3(*v, out)) r.Fail(key, "expected [x, y, z]");
    }
}
}  // namespace

// Registering a type name again replaces the earlier factory.
void ComponentRegistry::Register(const std::string& type, ComponentFactory f) {
    factories_[type] = std::move(f);
}

// The pointer refers to the entry inside the map. Adding other types leaves it valid; registering
// the same type again changes the function behind it.
const ComponentFactory* ComponentRegistry::Find(const std::string& type) const {
    auto it = factories_.find(type);
    return it == factories_.end() ? nullptr : &it->second;
}

void ComponentRegistry::RegisterBlock(const std::string& key, BlockCheck check) {
    blocks_[key] = std::move(check);
}

// Points into the loaded scene's own blocks, which the next activation replaces, so callers must
// not keep the pointer across a scene change.
const Json* Scenes::CurrentBlock(const std::string& key) const {
    auto it = currentBlocks_.find(key);
    return it == currentBlocks_.end() ? nullptr : &it->second;
}

// Asking for each registered key also marks it as read on `r`. A top-level key that nobody
// registered stays unread, and the caller's `Finish` can then report it. Blocks are optional, so
// an absent one is skipped without an error.
void Scenes::ReadBlocks(JsonReader& r) {
    for (const auto& [key, check] : registry_.Blocks()) {
        const Json* block = r.Raw(key);
        if (!block) continue;
        JsonReader b(*block, r.File(), key, r.Errors());
        check(b);
    }
}

std::vector<std::string> ComponentRegistry::Types() const {
    std::vector<std::string> out;
    for (auto& [k, v] : factories_) out.push_back(k);
    return out;
}

Scenes::Scenes(Engine& engine) : engine_(engine) {
    // Keys missing from the file keep the defaults declared in the class, because `Opt` writes
    // only what it finds.
    registry_.Register("CharacterController", [](GameObject& obj, JsonReader& r) {
        auto& c = obj.AddComponent<CharacterController>();
        r.Opt("radius", c.radius);
        r.Opt("height", c.height);
        r.Opt("stepOffset", c.stepOffset);
        r.Opt("gravity", c.gravity);
        // A capsule's two round ends take up twice the radius, so a shorter height has no valid
        // shape. With the default radius of 0.3 the height must be at least 0.6. A zero or
        // negative radius is reported under the same key.
        if (c.radius <= 0 || c.height < 2 * c.radius)
            r.Fail("height", "must be at least twice the radius");
    });
}

// Drops the cached templates so that the next build or load reads them from the new folder. The
// current scene and loads already queued keep the documents they have.
void Scenes::SetContentDir(std::string dir) {
    contentDir_ = std::move(dir);
    prefabsLoaded_ = false;
    prefabs_.clear();
}

// Fills `prefabs_` once and then answers from the cache. Only a read without problems counts as
// loaded, so after an error the next call reads the folder again and reports the problems again.
bool Scenes::LoadPrefabs(DataErrors& errors) {
    if (prefabsLoaded_) return true;
    prefabs_.clear();
    // Problems are gathered separately so that the result depends on the prefab files alone, not
    // on errors the caller had already collected.
    DataErrors local;
    for (auto& [file, doc] : ReadJsonFolder(contentDir_ + "/prefabs", "data/prefabs/", local)) {
        JsonReader r(doc, file, "", local);
        const Json* list = r.Raw("prefabs");
        r.Finish();
        if (!list || !list->is_object()) {
            local.Add(file, "prefabs", "expected an object of prefab name -> object");
            continue;
        }
        for (auto it = list->begin(); it != list->end(); ++it) {
            // The first definition of a name wins. A later one is reported and dropped, even when
            // it comes from a different file.
            if (prefabs_.count(it.key())) {
                local.Add(file, "prefabs." + it.key(), "a prefab of this name already exists");
                continue;
            }
            if (!it->is_object()) {
                local.Add(file, "prefabs." + it.key(), "expected an object");
                continue;
            }
            prefabs_[it.key()] = *it;
        }
    }
    errors.Merge(local);
    prefabsLoaded_ = local.Empty();
    return local.Empty();
}

bool Scenes::HasScene(const std::string& name) const {
    if (!ValidSceneName(name)) return false;
    // With an error code the file check returns false on a file system problem instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(contentDir_ + "/scenes/" + name + ".json", ec);
}

std::vector<std::string> Scenes::SceneNames() const {
    std::vector<std::string> out;
    std::error_code ec;
    // If the folder cannot be opened, the error-code form gives an empty range, so the result is
    // an empty list. Names are not validated here; `CheckAll` reports the ones that cannot be
    // loaded.
    for (auto& e : std::filesystem::directory_iterator(contentDir_ + "/scenes", ec))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting keeps the list and the order of error lines the same
    // from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<Json> Scenes::ReadScene(const std::string& name, DataErrors& errors) const {
    if (!HasScene(name)) {
        errors.Add("data/scenes/" + name + ".json", "", "no such scene");
        return std::nullopt;
    }
    return ReadJsonFile(contentDir_ + "/scenes/" + name + ".json", "data/scenes/" + name + ".json",
                        errors);
}

// Serves two passes: with `apply` false it only collects problems, before anything is built; with
// `apply` true it hands the look to the engine. A scene without a "look" block still applies a
// default one, so the previous scene's look does not carry over.
void Scenes::ReadLook(const Json& doc, const std::string& file, DataErrors& errors, bool apply) {
    SceneLook look;
    if (auto it = doc.find("look"); it != doc.end()) {
        JsonReader r(*it, file, "look", errors);
        r.Opt("sky", look.sky);
        r.Opt("fog", look.fog);
        r.Opt("ambient", look.ambient);
        r.Opt("sun", look.sun);
        r.Finish();
    }
    if (apply) {
        look.name = doc.value("name", std::string());
        engine_.SetLook(look);
    }
}

// Collects the whole list and sets it on the object in one go. A faulty shape is still added,
// since the recorded error is what makes the scene load fail. Without a "shapes" key the object's
// shapes are left alone.
void Scenes::BuildShapes(JsonReader& r, GameObject& obj) {
    const Json* list = r.Raw("shapes");
    if (!list) return;
    if (!list->is_array()) return r.Fail("shapes", "expected a list");
    std::vector<Shape> shapes;
    for (std::size_t i = 0; i < list->size(); ++i) {
        JsonReader s((*list)[i], r.File(), r.FieldPath("shapes") + "[" + std::to_string(i) + "]",
                     r.Errors());
        Shape sh;
        s.Get("kind", sh.kind);
        static const char* kinds[] = {"box", "sphere", "cylinder", "cone", "capsule", "plane"};
        if (std::find(std::begin(kinds), std::end(kinds), sh.kind) == std::end(kinds))
            s.Fail("kind", "unknown shape \"" + sh.kind + "\"");
        // A sphere gives [radius], a cylinder [radius, height], a box [x, y, z].
        if (const Json* size = s.Raw("size")) {
            bool ok = size->is_array() && !size->empty() && size->size() <= 3;
            // Sizes not given stay 0: [0.5] becomes (0.5, 0, 0) and [0.5, 2] becomes (0.5, 2, 0).
            // `sh.size` is assigned only when the whole list is good, so a bad one leaves the
            // default.
            glm::vec3 v(0.0f);
            for (std::size_t k = 0; ok && k < size->size(); ++k) {
                ok = (*size)[k].is_number() && (*size)[k].get<float>() >= 0.0f;
                if (ok) v[static_cast<int>(k)] = (*size)[k].get<float>();
            }
            if (ok)
                sh.size = v;
            else
                s.Fail("size", "expected one to three sizes, none negative");
        }
        OptVec3(s, "pos", sh.pos);
        OptVec3(s, "rot", sh.rot);
        s.Opt("color", sh.color);
        s.Opt("opacity", sh.opacity);
        s.Opt("emissive", sh.emissive);
        // The range is checked only for a slot that was written in the file and read successfully,
        // so the field's default value is not judged.
        if (s.Raw("slot") && s.Opt("slot", sh.slot) && (sh.slot < 0 || sh.slot > 31))
            s.Fail("slot", "expected a material slot 0-31");
        s.Finish();
        shapes.push_back(std::move(sh));
    }
    obj.SetShapes(std::move(shapes));
}

// Adds one more collider per call, which is how a "colliders" list puts several on one object. An
// unknown kind is reported and the collider stays a box.
void Scenes::BuildCollider(const Json& j, GameObject& obj, const std::string& file,
                           const std::string& path, DataErrors& errors) {
    JsonReader r(j, file, path, errors);
    if (!r.IsObject()) return;
    auto& c = obj.AddComponent<Collider>();
    std::string kind = "box";
    r.Opt("kind", kind);
    if (kind == "box")
        c.kind = ColliderKind::Box;
    else if (kind == "sphere")
        c.kind = ColliderKind::Sphere;
    else if (kind == "capsule")
        c.kind = ColliderKind::Capsule;
    else
        r.Fail("kind", "unknown collider \"" + kind + "\"");
    OptVec3(r, "center", c.center);
    OptVec3(r, "size", c.size);
    r.Opt("radius", c.radius);
    r.Opt("height", c.height);
    r.Opt("trigger", c.isTrigger);
    r.Finish();
}

// Wraps the name in a one-key object, {"prefab": name}, so that `Build` does the lookup and
// expansion. A problem in any prefab file makes this return null, even when the requested prefab
// itself is fine.
GameObject* Scenes::BuildPrefab(const std::string& prefab, GameObject& parent, DataErrors& errors) {
    if (!LoadPrefabs(errors)) return nullptr;
    return Build(Json{{"prefab", prefab}}, parent, "data/prefabs", prefab, errors, false);
}

// Returns null only when the prefab reference cannot be resolved or the value is not an object.
// Other problems go to `errors` while building continues, so one pass reports as many as possible;
// a non-null result therefore does not mean the object was free of errors.
GameObject* Scenes::Build(const Json& jIn, GameObject& parent, const std::string& file,
                          const std::string& path, DataErrors& errors, bool asWidget) {
    Json j = jIn;
    // A prefab instance: the prefab's keys, overridden by the instance's own.
    if (j.is_object() && j.contains("prefab")) {
        if (!j["prefab"].is_string()) {
            errors.Add(file, path + ".prefab", "expected a prefab name");
            return nullptr;
        }
        std::string name = j["prefab"].get<std::string>();
        auto it = prefabs_.find(name);
        if (it == prefabs_.end()) {
            errors.Add(file, path + ".prefab", "prefab \"" + name + "\" is not defined");
            return nullptr;
        }
        // Works on a copy, so the stored template stays unchanged. The merge is shallow: a
        // template with pos [0, 1, 0] and two components, used with pos [4, 0, 2], keeps both
        // components, but an instance that has its own "components" list replaces the template's
        // list entirely. A "prefab" key inside the template is not expanded.
        Json merged = it->second;
        for (auto kv = j.begin(); kv != j.end(); ++kv)
            if (kv.key() != "prefab") merged[kv.key()] = kv.value();
        j = std::move(merged);
    }
    JsonReader r(j, file, path, errors);
    if (!r.IsObject()) return nullptr;
    std::string name;
    r.Get("name", name);
    GameObject& obj = parent.CreateChild(name);

    bool active = true;
    r.Opt("active", active);
    glm::vec3 v(0.0f);
    OptVec3(r, "pos", v);
    obj.SetLocalPosition(v);
    // `v` is reused, so it is reset to the default of the next field; otherwise an object without
    // "rot" would take its position as its rotation.
    v = glm::vec3(0.0f);
    OptVec3(r, "rot", v);
    obj.SetLocalRotation(v);
    v = glm::vec3(1.0f);
    OptVec3(r, "scale", v);
    obj.SetLocalScale(v);
    std::vector<std::string> tags;
    r.Opt("tags", tags);
    for (auto& t : tags) obj.AddTag(t);
    int layer = 0;
    // Accepts a layer name or a whole number from 0 to 31. The number is compared as `long long`
    // before it is narrowed to `int`, so a huge value cannot wrap into range. After an error the
    // object goes on layer 0.
    if (const Json* lj = r.Raw("layer")) {
        if (lj->is_string()) {
            layer = LayerByName(lj->get<std::string>());
            if (layer < 0) {
                r.Fail("layer", "unknown layer name \"" + lj->get<std::string>() + "\"");
                layer = 0;
            }
        } else if (!lj->is_number_integer() || lj->get<long long>() < 0 ||
                   lj->get<long long>() > 31) {
            r.Fail("layer", "must be 0 to 31 or a layer name");
        } else {
            layer = lj->get<int>();
        }
    }
    obj.SetLayer(layer);

    // Widgets and world objects read different keys: shapes, labels and colliders are read only
    // for world objects, text and layout only for widgets. Components and children, further down,
    // are common to both.
    if (asWidget) {
        std::string type = "panel";
        r.Opt("type", type);
        WidgetType wt{};
        if (!WidgetTypeFromName(type, wt)) {
            r.Fail("type", "unknown widget type \"" + type + "\"");
            // Falls back to a panel so that the rest of the object can still be checked; the
            // recorded error remains.
            wt = WidgetType::Panel;
        }
        // `w` is used without a null check below, so each `WidgetType` needs a case in this
        // switch. A new type without one would crash on its first "text" key.
        Widget* w = nullptr;
        switch (wt) {
            case WidgetType::Canvas:
                w = &obj.AddComponent<Canvas>();
                break;
            case WidgetType::Panel:
                w = &obj.AddComponent<Panel>();
                break;
            case WidgetType::Text:
                w = &obj.AddComponent<Text>();
                break;
            case WidgetType::Image:
                w = &obj.AddComponent<Image>();
                break;
            case WidgetType::Button:
                w = &obj.AddComponent<Button>();
                break;
            case WidgetType::Toggle:
                w = &obj.AddComponent<Toggle>();
                break;
            case WidgetType::ToggleGroup:
                w = &obj.AddComponent<ToggleGroup>();
                break;
            case WidgetType::Slider:
                w = &obj.AddComponent<Slider>();
                break;
            case WidgetType::Scrollbar:
                w = &obj.AddComponent<Scrollbar>();
                break;
            case WidgetType::Input:
                w = &obj.AddComponent<InputField>();
                break;
            case WidgetType::Scroll:
                w = &obj.AddComponent<ScrollList>();
                break;
            case WidgetType::Scratch:
                w = &obj.AddComponent<ScratchSurface>();
                break;
            case WidgetType::Chart:
                w = &obj.AddComponent<Chart>();
                break;
        }
        std::string s;
        // Each setter runs only when its key is present, so an absent key keeps the widget's own
        // default rather than clearing it.
        if (r.Opt("text", s)) w->SetText(s);
        bool b = true;
        if (r.Opt("interactable", b)) w->SetInteractable(b);
        s.clear();
        if (r.Opt("layout", s)) w->SetLayout(s);
        s.clear();
        if (r.Opt("cls", s)) w->SetStyleClass(s);
        s.clear();
        if (r.Opt("anchor", s)) w->SetAnchor(s);
        s.clear();
        if (r.Opt("icon", s)) w->SetIcon(s);
        s.clear();
        if (r.Opt("color", s)) w->SetColor(s);
        if (auto* sl = dynamic_cast<Slider*>(w)) {
            float lo = 0, hi = 1, val = 0;
            bool whole = false;
            r.Opt("min", lo);
            r.Opt("max", hi);
            r.Opt("whole", whole);
            r.Opt("value", val);
            // The range goes in before the value, so the value is set against the authored limits
            // and not the slider's initial ones.
            sl->SetRange(lo, hi, whole);
            sl->SetValue(val, false);
        }
        if (auto* t = dynamic_cast<Toggle*>(w)) {
            bool on = false;
            r.Opt("on", on);
            t->SetIsOn(on, false);
            std::string group;
            if (r.Opt("group", group) && !group.empty()) {
                // The group is a sibling (or a sibling's descendant) named by relative path.
                GameObject* g = parent.Find(group);
                auto* tg = g ? g->GetComponent<ToggleGroup>() : nullptr;
                if (!tg)
                    r.Fail("group", "no toggle group \"" + group + "\" beside this toggle");
                else
                    t->SetGroup(tg);
            }
        }
        if (auto* tg = dynamic_cast<ToggleGroup*>(w)) r.Opt("allowSwitchOff", tg->allowSwitchOff);
        if (auto* in = dynamic_cast<InputField*>(w)) {
            std::string ph;
            if (r.Opt("placeholder", ph)) in->SetPlaceholder(ph);
            int limit = 0;
            if (r.Opt("limit", limit)) in->SetCharacterLimit(limit);
        }
    } else {
        BuildShapes(r, obj);
        std::string label;
        if (r.Opt("label", label)) obj.SetLabel(label);
        if (const Json* c = r.Raw("collider"))
            BuildCollider(*c, obj, file, r.FieldPath("collider"), errors);
        if (const Json* cs = r.Raw("colliders")) {
            if (!cs->is_array())
                r.Fail("colliders", "expected a list");
            else
                for (std::size_t i = 0; i < cs->size(); ++i)
                    BuildCollider((*cs)[i], obj, file,
                                  r.FieldPath("colliders") + "[" + std::to_string(i) + "]", errors);
        }
    }

    if (const Json* comps = r.Raw("components")) {
        if (!comps->is_array()) {
            r.Fail("components", "expected a list");
        } else {
            for (std::size_t i = 0; i < comps->size(); ++i) {
                std::string cpath = r.FieldPath("components") + "[" + std::to_string(i) + "]";
                JsonReader cr((*comps)[i], file, cpath, errors);
                std::string type;
                if (!cr.Get("type", type)) continue;
                const ComponentFactory* f = registry_.Find(type);
                if (!f) {
                    cr.Fail("type", "unknown component type \"" + type + "\"");
                    continue;
                }
                (*f)(obj, cr);
                // Runs after the factory has taken its parameters, so whatever is left unread can
                // be reported as unknown.
                cr.Finish();
            }
        }
    }
    if (const Json* kids = r.Raw("children")) {
        if (!kids->is_array()) {
            r.Fail("children", "expected a list");
        } else {
            // Children are built by the same function, so they may be prefab instances too, and
            // they inherit `asWidget`: everything below a widget is read as a widget.
            for (std::size_t i = 0; i < kids->size(); ++i)
                Build((*kids)[i], obj, file,
                      r.FieldPath("children") + "[" + std::to_string(i) + "]", errors, asWidget);
        }
    }
    r.Finish();
    // The flag is applied last, when the components and children exist, so that the change of
    // state covers the finished subtree.
    obj.SetActive(active);
    return &obj;
}

// Goes on after a broken scene so that one run lists the problems of all of them. Clearing the
// flag first forces the prefab files to be read again, even if they were loaded before.
void Scenes::CheckAll(DataErrors& errors) {
    prefabsLoaded_ = false;
    LoadPrefabs(errors);
    GameObject& staging = engine_.PersistentRoot().CreateChild("__check");
    staging.SetActive(false);
    for (const std::string& name : SceneNames()) {
        std::string file = "data/scenes/" + name + ".json";
        if (!ValidSceneName(name)) {
            errors.Add(file, "", "scene names use letters, digits, '_' and '-' only");
            continue;
        }
        auto doc = ReadScene(name, errors);
        if (!doc) continue;
        JsonReader r(*doc, file, "", errors);
        std::string shownName;
        r.Get("name", shownName);
        // `Load` finds a scene by its file name, so a different name inside the file would
        // mislead.
        if (!shownName.empty() && shownName != name)
            r.Fail("name", "must match the file name \"" + name + "\"");
        // Marks the key as read on `r`; `ReadLook` uses its own reader, so `Finish` would
        // otherwise see "look" as an unknown key.
        r.Raw("look");
        ReadLook(*doc, file, errors, false);
        ReadBlocks(r);
        // Each scene gets its own parent, so a toggle's group lookup cannot find an object of
        // another scene.
        GameObject& holder = staging.CreateChild(name);
        for (const char* key : {"objects", "ui"}) {
            const Json* list = r.Raw(key);
            if (!list) continue;
            if (!list->is_array()) {
                r.Fail(key, "expected a list");
                continue;
            }
            for (std::size_t i = 0; i < list->size(); ++i)
                Build((*list)[i], holder, file, std::string(key) + "[" + std::to_string(i) + "]",
                      errors, std::string(key) == "ui");
        }
        r.Finish();
    }
    staging.Destroy();
    engine_.FlushDestroyed();
}

// Runs the background path to its end within this call. A file that fails its first checks is
// never queued, so the early return leaves the queue untouched.
bool Scenes::Load(const std::string& name) {
    auto op = LoadAsync(name);
    if (op->failed) return false;
    // Build everything now, ahead of any background load (which may be waiting for activation).
    std::rotate(pending_.begin(), pending_.end() - 1, pending_.end());
    while (!op->isDone && !op->failed) Advance();
    return !op->failed;
}

// The result is never null. When the file or the prefabs have problems, the operation comes back
// already failed and done, with the errors logged and nothing queued. Otherwise building starts
// with the next `Advance`.
std::shared_ptr<AsyncSceneLoad> Scenes::LoadAsync(const std::string& name) {
    auto op = std::make_shared<AsyncSceneLoad>();
    op->scene = name;
    DataErrors errors;
    LoadPrefabs(errors);
    auto doc = ReadScene(name, errors);
    if (doc) {
        // The file's own keys are checked before anything is built (objects are checked as built).
        const std::string file = "data/scenes/" + name + ".json";
        JsonReader r(*doc, file, "", errors);
        std::string shownName;
        r.Opt("name", shownName);
        if (r.Raw("look")) ReadLook(*doc, file, errors, false);
        ReadBlocks(r);
        for (const char* key : {"objects", "ui"}) {
            const Json* list = r.Raw(key);
            if (list && !list->is_array()) r.Fail(key, "expected a list");
        }
        r.Finish();
    }
    if (!doc || !errors.Empty()) {
        for (auto& line : errors.Lines()) Log::Error(line);
        op->failed = true;
        op->isDone = true;
        return op;
    }
    Pending p;
    p.op = op;
    p.doc = std::move(*doc);
    // The staging object hangs under the persistent root because activating another scene destroys
    // everything under the scene root. It is switched off before anything is built into it.
    p.staging = &engine_.PersistentRoot().CreateChild("__loading_" + name);
    p.staging->SetActive(false);
    // Counts the top-level entries of both lists; `Advance` walks them as one sequence, objects
    // first.
    for (const char* key : {"objects", "ui"})
        if (p.doc.contains(key) && p.doc[key].is_array()) p.total += p.doc[key].size();
    pending_.push_back(std::move(p));
    return op;
}

// Does one frame's work on the front load only, so a load waiting for activation holds up those
// behind it. The call that builds the last entry can also activate the scene.
void Scenes::Advance() {
    if (pending_.empty()) return;
    Pending& p = pending_.front();
    std::string file = "data/scenes/" + p.op->scene + ".json";
    std::size_t built = 0;
    std::size_t objCount =
        p.doc.contains("objects") && p.doc["objects"].is_array() ? p.doc["objects"].size() : 0;
    while (p.next < p.total && built < kObjectsPerFrame) {
        // Maps the running index onto the two lists. With 100 objects and 30 widgets, the first
        // call builds objects 0-63, the second objects 64-99 and widgets 0-27, and the third the
        // last two widgets. Progress goes 0.44, 0.89, 0.9.
        bool ui = p.next >= objCount;
        std::size_t i = ui ? p.next - objCount : p.next;
        const char* key = ui ? "ui" : "objects";
        Build(p.doc[key][i], *p.staging, file, std::string(key) + "[" + std::to_string(i) + "]",
              p.errors, ui);
        ++p.next;
        ++built;
    }
    p.op->progress = p.total == 0 ? 0.9f : 0.9f * static_cast<float>(p.next) / p.total;
    if (p.next < p.total) return;
    // Errors are judged only after everything is built, so the log lists all of them. The old
    // scene has not been touched yet and simply stays.
    if (!p.errors.Empty()) {
        for (auto& line : p.errors.Lines()) Log::Error(line);
        p.op->failed = true;
        p.op->isDone = true;
        p.staging->Destroy();
        pending_.erase(pending_.begin());
        engine_.FlushDestroyed();
        return;
    }
    if (!p.op->allowSceneActivation) return;  // waits at 0.9
    // What is still needed is taken out of `p` before the erase, which leaves the reference
    // dangling. The entry goes before `Activate` because callbacks raised there may start loads of
    // their own and change `pending_`.
    std::string name = p.op->scene;
    GameObject* staging = p.staging;
    auto op = p.op;
    Json doc = std::move(p.doc);
    pending_.erase(pending_.begin());
    DataErrors checkedAlready;  // the look was checked when the load began
    ReadLook(doc, file, checkedAlready, true);
    // Keeps just the registered blocks of the file, held aside until the old scene is gone so that
    // its teardown still sees its own blocks.
    nextBlocks_.clear();
    for (const auto& [key, check] : registry_.Blocks())
        if (auto it = doc.find(key); it != doc.end()) nextBlocks_[key] = *it;
    Activate(*staging, name);
    op->progress = 1.0f;
    // Set after `Activate` returns, so handlers of the scene-loaded event still see this operation
    // as not done.
    op->isDone = true;
}

// The order matters: unloading handlers run while the old objects and name are still in place, the
// old objects are then destroyed for good, and only after that do the new ones move in. The first
// scene raises no unloading event.
void Scenes::Activate(GameObject& staging, const std::string& name) {
    if (!current_.empty()) sceneUnloading_.Raise(current_);
    GameObject& root = engine_.SceneRoot();
    for (auto& ch : root.Children()) ch->Destroy();
    engine_.FlushDestroyed();
    // Move everything in while inactive, then enable in order, so every object of the new scene
    // already exists when the first Awake runs.
    std::vector<std::pair<GameObject*, bool>> tops;
    // Copied into a list because reparenting changes `staging.Children()`, which must not happen
    // while iterating over it. The authored active flag is kept beside each object, to be restored
    // once all have moved.
    for (auto& ch : staging.Children()) tops.emplace_back(ch.get(), ch->ActiveSelf());
    for (auto& [obj, act] : tops) obj->SetActive(false);
    for (auto& [obj, act] : tops) obj->SetParent(root);
    // The name and blocks are switched before the objects are enabled, so `Awake` code that calls
    // `CurrentName` or `CurrentBlock` gets the new scene's data.
    current_ = name;
    currentBlocks_ = std::move(nextBlocks_);
    nextBlocks_.clear();
    for (auto& [obj, act] : tops) obj->SetActive(act);
    staging.Destroy();
    engine_.FlushDestroyed();
    sceneLoaded_.Raise(name);
}

}  // namespace engine
