// Scenes loaded by name from "<content>/scenes/<name>.json": objects with transforms, shapes,
// colliders, widgets and components with parameters; a registry maps component type names to
// classes. Prefabs ("<content>/prefabs/*.json") are object templates reused by name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Event.h"
#include "engine/Json.h"
#include "engine/Object.h"

namespace engine {

// Builds one component on an object from its authored parameters. Report problems through the
// reader (`r.Fail(...)`); keys the factory does not read are reported as unknown.
using ComponentFactory = std::function<void(GameObject& obj, JsonReader& r)>;

class ComponentRegistry {
public:
    void Register(const std::string& type, ComponentFactory f);
    const ComponentFactory* Find(const std::string& type) const;
    std::vector<std::string> Types() const;

    // A top-level block of scene files other than the objects (a city's map), checked by its
    // reader whenever a scene file is read; a scene file may carry only registered blocks.
    using BlockCheck = std::function<void(JsonReader& r)>;
    void RegisterBlock(const std::string& key, BlockCheck check);
    const std::map<std::string, BlockCheck>& Blocks() const { return blocks_; }

private:
    std::map<std::string, ComponentFactory> factories_;
    std::map<std::string, BlockCheck> blocks_;
};

// A background load: objects are built over several frames into an inactive staging object;
// at 0.9 the load waits for `allowSceneActivation`, then swaps scenes and reaches 1.
class AsyncSceneLoad {
public:
    float progress = 0;
    bool allowSceneActivation = true;
    bool isDone = false;
    bool failed = false;
    std::string scene;
};

class Scenes {
public:
    // Registers the engine's own components (CharacterController).
    explicit Scenes(Engine& engine);

    // Where scenes/ and prefabs/ live.
    void SetContentDir(std::string dir);
    const std::string& ContentDir() const { return contentDir_; }
    ComponentRegistry& Registry() { return registry_; }

    // Reads prefabs and checks every scene file against the registry (objects are built into a
    // detached inactive tree, so no component runs). All problems go to `errors`.
    void CheckAll(DataErrors& errors);
    bool HasScene(const std::string& name) const;
    std::vector<std::string> SceneNames() const;

    // Replaces the loaded scene now. False (with error lines) when the scene is unknown or broken;
    // the old scene stays then.
    bool Load(const std::string& name);
    // Starts a background load; the engine advances it each frame.
    std::shared_ptr<AsyncSceneLoad> LoadAsync(const std::string& name);
    void Advance();

    const std::string& CurrentName() const { return current_; }
    // A registered top-level block of the loaded scene's file, or nullptr when it has none.
    const Json* CurrentBlock(const std::string& key) const;
    // Raised after a new scene is active, and before the old one goes.
    Event<const std::string&>& SceneLoaded() { return sceneLoaded_; }
    Event<const std::string&>& SceneUnloading() { return sceneUnloading_; }

    // Builds one object from a prefab under `parent` (the prefabs are read first if needed);
    // null, with the problems in `errors`, when the prefab is unknown or broken.
    GameObject* BuildPrefab(const std::string& prefab, GameObject& parent, DataErrors& errors);
    // Builds one object (with children) from its JSON under `parent`; used by loaders and tests.
    GameObject* Build(const Json& j, GameObject& parent, const std::string& file,
                      const std::string& path, DataErrors& errors, bool asWidget);

private:
    struct Pending {
        std::shared_ptr<AsyncSceneLoad> op;
        Json doc;
        GameObject* staging = nullptr;
        std::size_t next = 0;
        std::size_t total = 0;
        DataErrors errors;
    };
    bool LoadPrefabs(DataErrors& errors);
    std::optional<Json> ReadScene(const std::string& name, DataErrors& errors) const;
    void ReadLook(const Json& doc, const std::string& file, DataErrors& errors, bool apply);
    void ReadBlocks(JsonReader& r);
    void BuildShapes(JsonReader& r, GameObject& obj);
    void BuildCollider(const Json& j, GameObject& obj, const std::string& file,
                       const std::string& path, DataErrors& errors);
    void Activate(GameObject& staging, const std::string& name);

    Engine& engine_;
    std::string contentDir_ = "data";
    ComponentRegistry registry_;
    std::map<std::string, Json> prefabs_;
    bool prefabsLoaded_ = false;
    std::string current_;
    std::map<std::string, Json> currentBlocks_, nextBlocks_;
    std::vector<Pending> pending_;
    Event<const std::string&> sceneLoaded_;
    Event<const std::string&> sceneUnloading_;
};

}  // namespace engine
