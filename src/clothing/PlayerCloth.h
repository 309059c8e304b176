// Clothing and appearance: body slots, garment and body models drawn as shape lists, the
// appearance record, the worn garment of each slot and every dressing operation.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Scenes.h"

namespace engine {
class KvsFile;
}

namespace lifesim {

struct GamePropsClothDataBase;
class GamePropsBase;
class PlayerClothSO;

// One flat colour a garment, skin or eye can take.
struct ClothMaterial {
    std::string name;   // the colour's Chinese name
    std::string color;  // "#rrggbb"
};

struct MyMat {
    std::string ID;
    ClothMaterial mat;
};

// One primitive of a garment or body; `mat` picks the model's material slot that colours it
// (-1 keeps the shape's own colour: soles, buttons, underwear).
struct ClothShape {
    engine::Shape shape;
    int mat = -1;
};

// A garment's (or a body's) look: where its slot object sits and the shapes it draws there.
struct ClothModel {
    glm::vec3 pos{0.0f};
    glm::vec3 rot{0.0f};
    glm::vec3 scale{1.0f};
    std::vector<ClothShape> shapes;
    // Number of material slots: one past the highest slot a shape uses.
    int MatCount() const;
};

enum class PlayerGender : int { boy = 0, girl = 1, both = 2 };

// The appearance record of one game.
struct ClothSave {
    PlayerGender gender = PlayerGender::boy;
    std::string SkinMatID;  // an ID of AllSkinMats
    std::string EyeMatID;   // an ID of AllClothMats
};
void to_json(engine::Json& j, const ClothSave& s);
void from_json(const engine::Json& j, ClothSave& s);

struct ClothStructure;

// The dressing component of a figure: the avatar's, character creation's model, a passer-by's.
class PlayerCloth : public engine::Component {
public:
    enum class ClothType : int {
        head = 0,
        cloth = 1,
        pant = 2,
        shoe = 3,
        eye = 4,
        mouse = 5,
        ear = 6
    };
    enum class ClothType2 : int { none = 0, dress = 1 };
    static constexpr int kSlotCount = 7;

    // The worn record of each slot (none when empty).
    static std::shared_ptr<GamePropsBase> MakeUpedHair, MakeUpedTop, MakeUpedBottom, MakeUpedShoe,
        MakeUpedEye, MakeUpedMouse, MakeUpedEar;
    // The worn record of a slot by its type; null for values outside the seven slots.
    static std::shared_ptr<GamePropsBase>* MakeUped(ClothType type);

    // The appearance record of the running game, and its key in the player file. The player
    // controller holds it; until that controller exists the helpers below keep the file.
    static std::optional<ClothSave> clothSave;
    static constexpr const char* clothSaveKey = "clothSave";
    static void LoadClothSave(const engine::KvsFile& file);
    static void SaveClothSave(engine::KvsFile& file);
    // Opens the current slot's player file and reads the record (at game creation).
    static void LoadClothSaveFromSlot();
    // Writes the record into the player file and flushes it. True when written.
    static bool SaveClothSaveToSlot();
    // The game is torn down: no worn records, no appearance record.
    static void ResetStatics();
    // Empties the seven worn-record slots (the item controller goes away).
    static void ClearWorn();
    // A new appearance record for `gender` with its starting skin and eyes.
    static void RecordGender(PlayerGender gender);

    engine::GameObject* BoyModel = nullptr;
    engine::GameObject* GirlModel = nullptr;
    std::unique_ptr<ClothStructure> Boy;
    std::unique_ptr<ClothStructure> Girl;
    const PlayerClothSO* playerClothSO = nullptr;
    engine::Event<> ChooseGenderAction;
    // The avatar dresses itself when it starts; character creation's model waits for a choice.
    bool autoStart = true;

    PlayerCloth();
    ~PlayerCloth() override;

    // Catalogue of the running program (null before the item data is loaded).
    static const PlayerClothSO* Catalogue();

    // Dressing.
    static void GiveMeshData(engine::GameObject* pos, const ClothModel* ClothMesh,
                             const std::vector<const ClothMaterial*>& mat);
    static void MakeUpCloth(ClothStructure* cs, ClothType type, const ClothModel* ClothMesh,
                            const std::vector<const ClothMaterial*>& mat);
    static void MakeUpSkinMat(ClothStructure* cs, const ClothMaterial* mat);
    static void MakeUpEyeMat(ClothStructure* cs, const ClothMaterial* mat);
    static void ReBones(ClothStructure* cs);

    // What one slot is dressed in by MakeUpAll: a garment kind and its materials.
    struct SlotDress {
        const GamePropsClothDataBase* cloth = nullptr;
        std::vector<const ClothMaterial*> mats;
    };
    using Outfit = std::array<SlotDress, kSlotCount>;  // indexed by ClothType
    static void MakeUpAll(ClothStructure* cs, const Outfit& outfit, const ClothMaterial* skinM,
                          const ClothMaterial* eyeM);
    static void MakeUpForChoose(engine::GameObject* model, engine::GameObject* boyModel,
                                engine::GameObject* girlModel, ClothStructure* cs,
                                const SlotDress& hair, const SlotDress& top,
                                const SlotDress& bottom, const SlotDress& shoes,
                                const ClothMaterial* skinM, const ClothMaterial* eyeM);
    static void MakeUpAllDefalt(ClothStructure* cs);
    // Wears `prop` in slot `type` (or empties the slot when `prop` is null): the record worn
    // there before is taken off (its charm removed), the new one put on (its charm added).
    static void PropMakeUpCloth(ClothStructure* cs, const std::shared_ptr<GamePropsBase>& prop,
                                ClothType type, const ClothModel* ClothMesh,
                                const std::vector<const ClothMaterial*>& mat);
    // Only records the slot's worn record (loading: the stored charm already counts it).
    static void InitialProps(const std::shared_ptr<GamePropsBase>& prop, ClothType type);
    static void RandomMakeUpAll(ClothStructure* cs, const struct GenderClothList& gc);

    // Builds a figure under `parent`: the body and its seven slot objects, named as
    // ClothStructure names them. The structure points into the new objects.
    static std::unique_ptr<ClothStructure> BuildModel(engine::GameObject& parent,
                                                      const std::string& name,
                                                      const ClothModel& body);

    // Wears an owned garment on the avatar (in its own slot), or empties a slot.
    static void Wear(const std::shared_ptr<GamePropsBase>& prop);
    static void TakeOff(ClothType type);
    // Takes off `prop` wherever it is worn (a worn record is being emptied).
    static void TakeOffRecord(const GamePropsBase& prop);
    // The avatar's dressing component and the structure of its current gender, or null.
    static PlayerCloth* Avatar();
    static ClothStructure* AvatarStructure();
    // The structure of the recorded gender (the boy's when there is no record).
    ClothStructure* Current() const;

    // Avatar start: dress the recorded body and worn garments (the boy when there is no record).
    void MyStart();
    void ChooseBoy();
    void ChooseGirl();

    void Awake() override;
    void Start() override;

private:
    void Choose(PlayerGender gender);
    void BuildModels();
    bool built_ = false;
};

// The seven slot objects of a figure and its body (whose two materials are skin, then eyes).
struct ClothStructure {
    engine::GameObject* Main_HairPos = nullptr;
    engine::GameObject* Main_TopPos = nullptr;
    engine::GameObject* Main_BottomPos = nullptr;
    engine::GameObject* Main_ShoesPos = nullptr;
    engine::GameObject* Main_Body = nullptr;
    engine::GameObject* Main_EyePos = nullptr;
    engine::GameObject* Main_MousePos = nullptr;
    engine::GameObject* Main_EarPos = nullptr;
    const ClothModel* body = nullptr;
    std::vector<const ClothMaterial*> bodyMats{nullptr, nullptr};

    engine::GameObject* Slot(PlayerCloth::ClothType type) const;
};

// A passers-by wardrobe: the garment kinds each slot may draw from.
struct GenderClothList {
    std::vector<const GamePropsClothDataBase*> allCloth_Hair, allCloth_Top, allCloth_Bottom,
        allCloth_Shoe, allCloth_EyePos, allCloth_MousePos, allCloth_EarPos;
    const std::vector<const GamePropsClothDataBase*>& ForSlot(PlayerCloth::ClothType type) const;
    std::vector<const GamePropsClothDataBase*>& ForSlot(PlayerCloth::ClothType type);
};

const char* ClothTypeName(PlayerCloth::ClothType type);
std::optional<PlayerCloth::ClothType> ParseClothType(std::string_view text);
const char* PlayerGenderName(PlayerGender g);

void RegisterClothComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
