// Owned furniture: every piece the player bought, placed in a room or in storage, kept in
// "/Room/Fur.kvs"; the component on a placed or moving piece; the room's list of its pieces and
// their comfort; and the loading of a room's pieces when its scene starts.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "furniture/FurnitureData.h"

namespace engine {
class Collider;
class Engine;
class KvsFile;
}  // namespace engine

namespace lifesim {

// One owned piece; persisted, fields in this order.
struct FurnitureSave {
    glm::vec3 Position{0.0f};
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::string id;
    int matIndex = 0;
    float scaleFactor = 1.0f;
    std::string storageScene;  // the room scene it stands in; "" in storage
};

class FurnitureController : public engine::Component {
public:
    struct Entry {
        std::string key;
        std::shared_ptr<FurnitureSave> save;
    };

    static FurnitureController* ins;
    static constexpr const char* SaveKey = "fur";
    // Every owned piece by storage key, in the order they were bought.
    std::vector<Entry> AllFurSaveData;

    static void Create(engine::Engine& e);
    static void LoadFromSlot();
    [[nodiscard]] static bool Save();
    static void Destroy();

    FurnitureSave* GetFur(const std::string& key) const;
    std::shared_ptr<FurnitureSave> GetFurShared(const std::string& key) const;
    // Adds only when the key is new; false otherwise.
    bool AddFurToList(const std::string& key, std::shared_ptr<FurnitureSave> save);

    // Reads the store as written under "fur"; damaged entries are logged through the file and
    // left out, kinds no longer in the catalogue and pieces outside their room go to storage
    // (logged when `log`).
    static std::vector<Entry> Read(const engine::KvsFile& file, bool log);

    void OnDestroy() override;
};

class FurnitureRoom;

// The component on a placed or moving piece (added to the piece's root when it is made).
class SetFurniture : public engine::Component {
public:
    const FurnitureDB* db = nullptr;
    std::shared_ptr<FurnitureSave> save;
    std::string StorageKey;
    engine::GameObject* Root = nullptr;
    std::vector<engine::Collider*> Collider;  // the piece's solid colliders
    std::vector<std::string> InitialMats;
    glm::vec3 modelScale{1.0f};
    bool preview = false;

    // id + "_" + seconds since the program started, "." as a space; unique among owned pieces.
    static std::string SetStorageKey(const FurnitureDB& db);
    // Makes a piece of `db` under the scene root: the model built, the component added. Null
    // (logged) when the model cannot be built.
    static SetFurniture* Instantiate(engine::Engine& e, const FurnitureDB& db, bool asPreview);

    void New(const FurnitureDB& db, std::shared_ptr<FurnitureSave> save, const std::string& key,
             engine::GameObject& root, bool ifNewFur);
    void Preview(const FurnitureDB& db, engine::GameObject& root,
                 std::shared_ptr<FurnitureSave> save);
    virtual void NewFur() {}
    virtual void LoadFur();
    // Into storage: the room lets it go, storageScene "", the piece is destroyed.
    virtual void Delete();
    // Set down in the current room.
    virtual void SetRoom(bool preview);

    void SetScale();
    // The colours of variant matIndex (slot i gets entry i).
    std::vector<std::string> GetMats() const;
    void ApplyMats(const std::vector<std::string>& mats);
    // Every shape of the piece in one colour (the cannot-place look).
    void ApplyOneColour(const std::string& colour);
    // Puts the piece at its save's position and rotation.
    void InitialTransform();
    // Copies the piece's pose into its save.
    void StorePose();
    int GetFinalPrice() const;
    int GetFinalComfort() const;
    void SetTipActive(bool on);

    void OnDestroy() override;
    // Tapped while decorating: the tool opens on it.
    void OnPointerClick() override;

private:
    void Collect();
};

// Final price and comfort of a base value at a scale: scale × value × scale, truncated.
int FurnitureFinal(int base, float scaleFactor);

// The quaternion of an object's Euler rotation and back (Y, then X, then Z, in degrees).
glm::quat FurnitureQuatFromEuler(const glm::vec3& eulerDeg);
glm::vec3 FurnitureEulerFromQuat(const glm::quat& q);

// The pieces of the current house room and their comfort; made when a room scene starts.
class FurnitureRoom : public engine::Component {
public:
    static FurnitureRoom* ins;
    std::string houseId;
    std::string scene;
    std::vector<SetFurniture*> AllFurnitureInScene;
    bool loading = false;
    engine::Event<> Loaded;

    void AddFur(SetFurniture& piece);
    void RemoveFur(SetFurniture& piece);
    void SetAllFurTipActive(bool on);
    bool Has(const SetFurniture& piece) const;

    void Start() override;
    void OnDestroy() override;

    // Makes the room of the scene just started when it is a house's room.
    static void OnSceneStarted(engine::Engine& e);
    // The whole load at once (the console and tests; the scene start loads one per frame).
    void LoadAllNow();

private:
    engine::Co LoadPieces();
    void LoadOne(const FurnitureController::Entry& entry);
};

}  // namespace lifesim
