// Dressing figures: slot shapes from garment models and materials, the worn records, the
// appearance record in the player file, character choice and the avatar's start.
#include "clothing/PlayerCloth.h"

#include "clothing/ClothData.h"
#include "clothing/PlayerClothSO.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "items/GamePropsBase.h"
#include "items/ItemData.h"
#include "save/KvsOperation.h"
#include "world/PlayerAvatar.h"
#include "world/PlayerMoveWays.h"

namespace lifesim {

// Dresses figures by copying garment and body models, coloured by chosen materials, onto the slot
// objects of a ClothStructure. The worn records and the appearance record are static, so all
// figures share them, while the drawn shapes belong to each structure. Loading fills the static
// state first; MyStart then builds both bodies, shows the recorded one and draws the worn garments
// over it. Later changes go through PropMakeUpCloth, which updates the drawing and the worn record
// together. Drawing calls accept a null structure, so records can change while no avatar exists.
std::shared_ptr<GamePropsBase> PlayerCloth::MakeUpedHair, PlayerCloth::MakeUpedTop,
    PlayerCloth::MakeUpedBottom, PlayerCloth::MakeUpedShoe, PlayerCloth::MakeUpedEye,
    PlayerCloth::MakeUpedMouse, PlayerCloth::MakeUpedEar;
std::optional<ClothSave> PlayerCloth::clothSave;

namespace {

// The player file, until the player controller keeps it.

constexpr const char* kSlotNames[PlayerCloth::kSlotCount] = {"head", "cloth", "pant", "shoe",
                                                             "eye",  "mouse", "ear"};

PlayerCloth::ClothType SlotAt(int i) {
    return static_cast<PlayerCloth::ClothType>(i);
}

}  // namespace

void to_json(engine::Json& j, const ClothSave& s) {
    j = engine::Json{{"gender", static_cast<int>(s.gender)},
                     {"SkinMatID", s.SkinMatID},
                     {"EyeMatID", s.EyeMatID}};
}

void from_json(const engine::Json& j, ClothSave& s) {
    int g = j.at("gender").get<int>();
    // PlayerGender::both (2) is refused too, since a stored figure must be one or the other. The
    // exception reaches ReadClothSave, which treats it as damage.
    if (g != 0 && g != 1) throw std::out_of_range("gender must be 0 (boy) or 1 (girl)");
    s.gender = static_cast<PlayerGender>(g);
    s.SkinMatID = j.at("SkinMatID").get<std::string>();
    s.EyeMatID = j.at("EyeMatID").get<std::string>();
}

const char* ClothTypeName(PlayerCloth::ClothType type) {
    int i = static_cast<int>(type);
    return i >= 0 && i < PlayerCloth::kSlotCount ? kSlotNames[i] : "?";
}

std::optional<PlayerCloth::ClothType> ParseClothType(std::string_view text) {
    // Takes the name or the index, so "pant" and "2" both give the pant slot. The match is exact,
    // with no trimming or change of case.
    for (int i = 0; i < PlayerCloth::kSlotCount; ++i)
        if (text == kSlotNames[i] || text == std::to_string(i)) return SlotAt(i);
    return std::nullopt;
}

const char* PlayerGenderName(PlayerGender g) {
    switch (g) {
        case PlayerGender::boy:
            return "boy";
        case PlayerGender::girl:
            return "girl";
        case PlayerGender::both:
            return "both";
    }
    return "?";
}

// Null comes back for a value outside the seven slots, and GiveMeshData ignores a null object.
engine::GameObject* ClothStructure::Slot(PlayerCloth::ClothType type) const {
    switch (type) {
        case PlayerCloth::ClothType::head:
            return Main_HairPos;
        case PlayerCloth::ClothType::cloth:
            return Main_TopPos;
        case PlayerCloth::ClothType::pant:
            return Main_BottomPos;
        case PlayerCloth::ClothType::shoe:
            return Main_ShoesPos;
        case PlayerCloth::ClothType::eye:
            return Main_EyePos;
        case PlayerCloth::ClothType::mouse:
            return Main_MousePos;
        case PlayerCloth::ClothType::ear:
            return Main_EarPos;
    }
    return nullptr;
}

const std::vector<const GamePropsClothDataBase*>& GenderClothList::ForSlot(
    PlayerCloth::ClothType type) const {
    // Shares the switch of the other overload. Casting const away changes nothing here, because
    // that overload only picks a member.
    return const_cast<GenderClothList*>(this)->ForSlot(type);
}

std::vector<const GamePropsClothDataBase*>& GenderClothList::ForSlot(PlayerCloth::ClothType type) {
    switch (type) {
        case PlayerCloth::ClothType::head:
            return allCloth_Hair;
        case PlayerCloth::ClothType::cloth:
            return allCloth_Top;
        case PlayerCloth::ClothType::pant:
            return allCloth_Bottom;
        case PlayerCloth::ClothType::shoe:
            return allCloth_Shoe;
        case PlayerCloth::ClothType::eye:
            return allCloth_EyePos;
        case PlayerCloth::ClothType::mouse:
            return allCloth_MousePos;
        case PlayerCloth::ClothType::ear:
            return allCloth_EarPos;
    }
    // A reference has to refer to some list, so a value outside the seven slots gets the hair
    // list.
    return allCloth_Hair;
}

// Defined here because destroying the unique_ptr members needs the whole ClothStructure, which the
// header only declares before this class.
PlayerCloth::PlayerCloth() = default;
PlayerCloth::~PlayerCloth() = default;

std::shared_ptr<GamePropsBase>* PlayerCloth::MakeUped(ClothType type) {
    switch (type) {
        case ClothType::head:
            return &MakeUpedHair;
        case ClothType::cloth:
            return &MakeUpedTop;
        case ClothType::pant:
            return &MakeUpedBottom;
        case ClothType::shoe:
            return &MakeUpedShoe;
        case ClothType::eye:
            return &MakeUpedEye;
        case ClothType::mouse:
            return &MakeUpedMouse;
        case ClothType::ear:
            return &MakeUpedEar;
    }
    return nullptr;
}

const PlayerClothSO* PlayerCloth::Catalogue() {
    // The pointer leads into the ItemGlobalData object, so it must not be used after that object
    // is gone.
    return ItemGlobalData::ins ? &ItemGlobalData::ins->playerClothSO : nullptr;
}

// ---- the appearance record ----

namespace {
// The stored appearance record; one that cannot be read is damage to the file.
std::optional<ClothSave> ReadClothSave(const engine::KvsFile& file) {
    const char* clothSaveKey = PlayerCloth::clothSaveKey;
    const engine::Json* v = file.Find(clothSaveKey);
    // A missing key is normal and leaves no note; only a record that is present but unreadable
    // counts as damage.
    if (!v) return std::nullopt;
    try {
        return v->get<ClothSave>();
    } catch (const std::exception& e) {
        file.NoteDamage(clothSaveKey, std::string("not an appearance record (") + e.what() +
                                          "); the boy's start is used");
        return std::nullopt;
    }
}
}  // namespace

void PlayerCloth::LoadClothSave(const engine::KvsFile& file) {
    // Cleared first, so a missing or damaged record leaves none from an earlier load, and MyStart
    // then falls back to the boy.
    clothSave.reset();
    const engine::Json* v = file.Find(clothSaveKey);
    if (!v) return;
    auto read = ReadClothSave(file);
    if (!read) return;
    ClothSave s = std::move(*read);
    // Unknown colours fall back to the gender's starting ones; the gender is kept.
    if (const PlayerClothSO* so = Catalogue()) {
        const auto& ini = so->Initial(s.gender);
        // The two IDs are checked separately, so a bad skin does not cost the player the chosen
        // eyes. Without a catalogue both IDs are kept unchecked.
        if (!PlayerClothSO::FindMat(so->AllSkinMats, s.SkinMatID)) {
            engine::Log::Error(file.Path() + ": " + clothSaveKey + ".SkinMatID: skin \"" +
                               s.SkinMatID + "\" is not defined; the starting skin is used");
            s.SkinMatID = PlayerClothSO::FindMatID(so->AllSkinMats, ini.mat_Skin);
        }
        if (!PlayerClothSO::FindMat(so->AllClothMats, s.EyeMatID)) {
            engine::Log::Error(file.Path() + ": " + clothSaveKey + ".EyeMatID: colour \"" +
                               s.EyeMatID + "\" is not defined; the starting eyes are used");
            s.EyeMatID = PlayerClothSO::FindMatID(so->AllClothMats, ini.mat_Eye);
        }
    }
    clothSave = s;
}

void PlayerCloth::SaveClothSave(engine::KvsFile& file) {
    if (clothSave)
        file.Save(clothSaveKey, *clothSave);
    else
        file.DeleteKey(clothSaveKey);
}

void PlayerCloth::LoadClothSaveFromSlot() {
    // The player file is the player controller's; the appearance is one record in it.
    LoadClothSave(PlayerController::File([](const engine::KvsFile& f) { (void)ReadClothSave(f); }));
}

bool PlayerCloth::SaveClothSaveToSlot() {
    SaveClothSave(PlayerController::File());
    return PlayerController::Save();
}

void PlayerCloth::ClearWorn() {
    // Drops the pointers without calling SetMakeUp(false), so the garments keep their worn state,
    // unlike with TakeOff.
    for (int i = 0; i < kSlotCount; ++i) MakeUped(SlotAt(i))->reset();
}

void PlayerCloth::ResetStatics() {
    ClearWorn();
    clothSave.reset();
}

void PlayerCloth::RecordGender(PlayerGender gender) {
    const PlayerClothSO* so = Catalogue();
    // Without the catalogue there are no starting colours to look up, so the previous record stays
    // as it was.
    if (!so) return;
    const auto& ini = so->Initial(gender);
    clothSave = ClothSave{gender, PlayerClothSO::FindMatID(so->AllSkinMats, ini.mat_Skin),
                          PlayerClothSO::FindMatID(so->AllClothMats, ini.mat_Eye)};
}

// ---- dressing ----

void PlayerCloth::GiveMeshData(engine::GameObject* pos, const ClothModel* ClothMesh,
                               const std::vector<const ClothMaterial*>& mat) {
    if (!pos) return;
    // No model means an empty slot: the shapes go, but the object keeps its last position,
    // rotation and scale until the next garment sets them.
    if (!ClothMesh) {
        if (!pos->Shapes().empty()) pos->SetShapes({});
        return;
    }
    pos->SetLocalPosition(ClothMesh->pos);
    pos->SetLocalRotation(ClothMesh->rot);
    pos->SetLocalScale(ClothMesh->scale);
    std::vector<engine::Shape> shapes;
    shapes.reserve(ClothMesh->shapes.size());
    for (const auto& cs : ClothMesh->shapes) {
        // Works on a copy, so colouring one figure does not alter the shared model.
        engine::Shape s = cs.shape;
        // The sign is tested before the cast, as -1 would turn into a huge index. With two
        // materials, a shape with mat 1 takes mat[1]'s colour, while mat -1, mat 2 or a null entry
        // leaves the shape its own colour.
        if (cs.mat >= 0 && static_cast<std::size_t>(cs.mat) < mat.size() && mat[cs.mat])
            s.color = mat[cs.mat]->color;
        shapes.push_back(std::move(s));
    }
    pos->SetShapes(std::move(shapes));
}

void PlayerCloth::MakeUpCloth(ClothStructure* cs, ClothType type, const ClothModel* ClothMesh,
                              const std::vector<const ClothMaterial*>& mat) {
    if (!cs) return;
    GiveMeshData(cs->Slot(type), ClothMesh, mat);
}

void PlayerCloth::MakeUpSkinMat(ClothStructure* cs, const ClothMaterial* mat) {
    if (!cs) return;
    // Entry 0 is skin and entry 1 is eyes. The new list is built from the old one before it is
    // assigned, so the eye material survives. The whole body is redrawn because both materials
    // colour the same model.
    cs->bodyMats = {mat, cs->bodyMats.size() > 1 ? cs->bodyMats[1] : nullptr};
    GiveMeshData(cs->Main_Body, cs->body, cs->bodyMats);
}

void PlayerCloth::MakeUpEyeMat(ClothStructure* cs, const ClothMaterial* mat) {
    if (!cs) return;
    // The mirror of MakeUpSkinMat: entry 0 is carried over and only the eyes change.
    cs->bodyMats = {cs->bodyMats.empty() ? nullptr : cs->bodyMats[0], mat};
    GiveMeshData(cs->Main_Body, cs->body, cs->bodyMats);
}

void PlayerCloth::ReBones(ClothStructure* cs) {
    // Our figures have no skeleton: the body's object is the frame every slot hangs from.
    if (!cs || !cs->Main_Body || !cs->Main_Body->Parent()) return;
    engine::GameObject* frame = cs->Main_Body->Parent();
    for (int i = 0; i < kSlotCount; ++i) {
        engine::GameObject* slot = cs->Slot(SlotAt(i));
        // Slots already under the frame are skipped, so repeated calls change nothing. For a
        // figure from BuildModel that holds from the start, as body and slots are made under one
        // parent.
        if (slot && slot->Parent() != frame) slot->SetParent(*frame);
    }
}

void PlayerCloth::MakeUpAll(ClothStructure* cs, const Outfit& outfit, const ClothMaterial* skinM,
                            const ClothMaterial* eyeM) {
    if (!cs) return;
    for (int i = 0; i < kSlotCount; ++i) {
        const SlotDress& d = outfit[static_cast<std::size_t>(i)];
        // A slot without a garment or without materials is left as it is drawn, not emptied.
        // Callers rely on this to pass partial outfits; MakeUpAllDefalt is the one that clears
        // empty slots.
        if (d.cloth && !d.mats.empty()) MakeUpCloth(cs, SlotAt(i), &d.cloth->go, d.mats);
    }
    MakeUpSkinMat(cs, skinM);
    MakeUpEyeMat(cs, eyeM);
}

void PlayerCloth::MakeUpForChoose(engine::GameObject* model, engine::GameObject* boyModel,
                                  engine::GameObject* girlModel, ClothStructure* cs,
                                  const SlotDress& hair, const SlotDress& top,
                                  const SlotDress& bottom, const SlotDress& shoes,
                                  const ClothMaterial* skinM, const ClothMaterial* eyeM) {
    // Compares pointers, so exactly the model that equals `model` is shown and the other is
    // hidden.
    if (boyModel) boyModel->SetActive(model == boyModel);
    if (girlModel) girlModel->SetActive(model == girlModel);
    ReBones(cs);
    // Eye, mouse and ear stay blank in this outfit, so MakeUpAll leaves whatever those three slots
    // already show.
    Outfit o{};
    o[static_cast<std::size_t>(ClothType::head)] = hair;
    o[static_cast<std::size_t>(ClothType::cloth)] = top;
    o[static_cast<std::size_t>(ClothType::pant)] = bottom;
    o[static_cast<std::size_t>(ClothType::shoe)] = shoes;
    MakeUpAll(cs, o, skinM, eyeM);
}

// Redraws all seven slots from the worn records, clearing those with no record or with one that
// lacks garment data or a garment save. It only draws: no record is put on or taken off, so
// SetMakeUp is not called.
void PlayerCloth::MakeUpAllDefalt(ClothStructure* cs) {
    if (!cs) return;
    for (int i = 0; i < kSlotCount; ++i) {
        const auto& worn = *MakeUped(SlotAt(i));
        const GamePropsClothDataBase* cd = worn ? worn->ClothData() : nullptr;
        if (cd && worn->ClothSave())
            GiveMeshData(cs->Slot(SlotAt(i)), &cd->go, worn->ClothSave()->GetMaterials());
        else
            GiveMeshData(cs->Slot(SlotAt(i)), nullptr, {});
    }
}

void PlayerCloth::PropMakeUpCloth(ClothStructure* cs, const std::shared_ptr<GamePropsBase>& prop,
                                  ClothType type, const ClothModel* ClothMesh,
                                  const std::vector<const ClothMaterial*>& mat) {
    std::shared_ptr<GamePropsBase>* slot = MakeUped(type);
    // Checked before anything is drawn, so an invalid type changes neither the figure nor the
    // records. A null `cs`, however, skips only the drawing, and the records below still change.
    if (!slot) return;
    MakeUpCloth(cs, type, ClothMesh, mat);
    auto keep = prop;  // `prop` may be the slot's own pointer
    // The old record is told first and the new one last. Wearing the garment that is already in
    // the slot therefore sends it false, then true, and it ends up worn.
    if (*slot) (*slot)->SetMakeUp(false);
    *slot = keep;
    if (keep) keep->SetMakeUp(true);
}

void PlayerCloth::InitialProps(const std::shared_ptr<GamePropsBase>& prop, ClothType type) {
    // Draws nothing either; the garment appears once MakeUpAllDefalt runs.
    if (auto* slot = MakeUped(type)) *slot = prop;
}

void PlayerCloth::RandomMakeUpAll(ClothStructure* cs, const GenderClothList& gc) {
    const PlayerClothSO* so = Catalogue();
    if (!cs || !so) return;
    engine::Random& rng = engine::Random::Global();
    auto pick = [&rng](std::size_t n) {
        // The result indexes a list of n entries, so for 3 entries it must be 0, 1 or 2. Callers
        // check that the list is not empty before picking.
        return static_cast<std::size_t>(rng.Range(0, static_cast<int>(n)));
    };
    Outfit o{};
    for (int i = 0; i < kSlotCount; ++i) {
        ClothType t = SlotAt(i);
        // Cloth is slot 1 and pant is slot 2, so the top is already chosen when this runs. A dress
        // leaves the pant entry blank, and MakeUpAll then does not touch that slot.
        if (t == ClothType::pant) {
            const auto* top = o[static_cast<std::size_t>(ClothType::cloth)].cloth;
            if (top && top->cType2 == ClothType2::dress) continue;
        }
        const auto& list = gc.ForSlot(t);
        if (list.empty()) continue;
        SlotDress& d = o[static_cast<std::size_t>(i)];
        d.cloth = list[pick(list.size())];
        if (so->AllClothMats.empty()) continue;
        // One colour is drawn for each material slot of the garment, independently, so a model
        // with two slots may get the same colour twice. The pointers lead into the catalogue,
        // which must outlive the outfit.
        for (int m = 0; m < d.cloth->go.MatCount(); ++m)
            d.mats.push_back(&so->AllClothMats[pick(so->AllClothMats.size())].mat);
    }
    // Skin and eyes come from the AllAi lists, not from those the player's record refers to. With
    // an empty list the material is null and the body shapes keep their own colours.
    const ClothMaterial* skin =
        so->AllAiSkinMats.empty() ? nullptr : so->AllAiSkinMats[pick(so->AllAiSkinMats.size())];
    const ClothMaterial* eye =
        so->AllAiEyeMats.empty() ? nullptr : so->AllAiEyeMats[pick(so->AllAiEyeMats.size())];
    ReBones(cs);
    MakeUpAll(cs, o, skin, eye);
}

std::unique_ptr<ClothStructure> PlayerCloth::BuildModel(engine::GameObject& parent,
                                                        const std::string& name,
                                                        const ClothModel& body) {
    // The extra object is the frame: body and slots hang from it as siblings, so hiding it hides
    // the whole figure, and Main_Body->Parent() finds it again.
    engine::GameObject& frame = parent.CreateChild(name);
    auto cs = std::make_unique<ClothStructure>();
    cs->Main_Body = &frame.CreateChild("Main_Body");
    cs->Main_HairPos = &frame.CreateChild("Main_HairPos");
    cs->Main_TopPos = &frame.CreateChild("Main_TopPos");
    cs->Main_BottomPos = &frame.CreateChild("Main_BottomPos");
    cs->Main_ShoesPos = &frame.CreateChild("Main_ShoesPos");
    cs->Main_EyePos = &frame.CreateChild("Main_EyePos");
    cs->Main_MousePos = &frame.CreateChild("Main_MousePos");
    cs->Main_EarPos = &frame.CreateChild("Main_EarPos");
    // Only the address is kept, and later skin and eye changes redraw from it, so the model must
    // outlive the structure.
    cs->body = &body;
    GiveMeshData(cs->Main_Body, cs->body, cs->bodyMats);
    return cs;
}

// ---- the avatar ----

PlayerCloth* PlayerCloth::Avatar() {
    if (!PlayerMove::PlayerIns) return nullptr;
    return PlayerMove::PlayerIns->gameObject().GetComponent<PlayerCloth>();
}

ClothStructure* PlayerCloth::AvatarStructure() {
    PlayerCloth* a = Avatar();
    return a ? a->Current() : nullptr;
}

ClothStructure* PlayerCloth::Current() const {
    // Reads the static record, so the answer changes as soon as RecordGender does. The pointer is
    // null until BuildModels has run.
    bool girl = clothSave && clothSave->gender == PlayerGender::girl;
    return girl ? Girl.get() : Boy.get();
}

void PlayerCloth::Wear(const std::shared_ptr<GamePropsBase>& prop) {
    if (!prop) return;
    const GamePropsClothDataBase* cd = prop->ClothData();
    const ClothPropsSaveData* cs = prop->ClothSave();
    if (!cd || !cs) return;
    // With no avatar the structure is null, yet the garment is still recorded as worn, and MyStart
    // draws it later.
    PropMakeUpCloth(AvatarStructure(), prop, cd->cType, &cd->go, cs->GetMaterials());
}

void PlayerCloth::TakeOff(ClothType type) {
    // The null record empties the slot and the null model clears its shapes, both through the same
    // path as wearing.
    PropMakeUpCloth(AvatarStructure(), nullptr, type, nullptr, {});
}

void PlayerCloth::TakeOffRecord(const GamePropsBase& prop) {
    // Compares addresses, not kind IDs, so a second garment of the same kind stays on.
    for (int i = 0; i < kSlotCount; ++i)
        if (MakeUped(SlotAt(i))->get() == &prop) TakeOff(SlotAt(i));
}

void PlayerCloth::BuildModels() {
    // Awake, MyStart and Choose all call this, and the flag lets only the first successful call
    // build. Without a catalogue the flag stays unset, so a later call can still do the work.
    if (built_ || !playerClothSO) return;
    built_ = true;
    Boy = BuildModel(gameObject(), "BoyModel", playerClothSO->BoyModel);
    Girl = BuildModel(gameObject(), "GirlModel", playerClothSO->GirlModel);
    BoyModel = Boy->Main_Body->Parent();
    GirlModel = Girl->Main_Body->Parent();
    // The boy is the model shown until MakeUpForChoose picks one.
    GirlModel->SetActive(false);
    // The figure is drawn by the models now, not by the object's placeholder shapes.
    gameObject().SetShapes({});
}

void PlayerCloth::MyStart() {
    BuildModels();
    if (!playerClothSO) return;
    if (!clothSave) {
        // This does more than draw: it also creates the appearance record and raises
        // ChooseGenderAction.
        ChooseBoy();
        return;
    }
    bool girl = clothSave->gender == PlayerGender::girl;
    const ClothMaterial* skin =
        PlayerClothSO::FindMat(playerClothSO->AllSkinMats, clothSave->SkinMatID);
    const ClothMaterial* eye =
        PlayerClothSO::FindMat(playerClothSO->AllClothMats, clothSave->EyeMatID);
    // The four garments are left blank on purpose. This call only shows the right model and
    // colours its body; the clothes come from the worn records in the next step, which also clears
    // the empty slots.
    MakeUpForChoose(girl ? GirlModel : BoyModel, BoyModel, GirlModel, Current(), {}, {}, {}, {},
                    skin, eye);
    MakeUpAllDefalt(Current());
    if (auto* p = gameObject().GetComponent<PlayerMove>()) p->StartBody(girl, BoyModel, GirlModel);
}

void PlayerCloth::ChooseBoy() {
    Choose(PlayerGender::boy);
}

void PlayerCloth::ChooseGirl() {
    Choose(PlayerGender::girl);
}

void PlayerCloth::Choose(PlayerGender gender) {
    BuildModels();
    if (!playerClothSO) return;
    // Recorded before dressing, so Current() already gives the new gender's structure when
    // StartBody and the listeners run.
    RecordGender(gender);
    const auto& ini = playerClothSO->Initial(gender);
    bool girl = gender == PlayerGender::girl;
    // The starting clothes are only drawn. They do not enter the worn slots, so a later
    // MakeUpAllDefalt replaces them with whatever is recorded there.
    MakeUpForChoose(girl ? GirlModel : BoyModel, BoyModel, GirlModel, girl ? Girl.get() : Boy.get(),
                    {ini.HairGo, ini.mat_hair}, {ini.TopGo, ini.mat_top},
                    {ini.BottomGo, ini.mat_bottom}, {ini.ShoeGo, ini.mat_Shoe}, ini.mat_Skin,
                    ini.mat_Eye);
    if (auto* p = gameObject().GetComponent<PlayerMove>()) p->StartBody(girl, BoyModel, GirlModel);
    // Raised last, so listeners find the record written, the right model shown and the body
    // started.
    ChooseGenderAction.Raise();
}

void PlayerCloth::Awake() {
    // The catalogue is fetched only here. If it is still null, BuildModels, MyStart and Choose
    // return without building or dressing anything.
    playerClothSO = Catalogue();
    BuildModels();
}

void PlayerCloth::Start() {
    if (autoStart) MyStart();
}

void RegisterClothComponents(engine::ComponentRegistry& registry) {
    registry.Register("PlayerCloth", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& c = obj.AddComponent<PlayerCloth>();
        // Must be set before Start runs, because Start reads it to decide whether to call MyStart.
        r.Opt("autoStart", c.autoStart);
    });
}

}  // namespace lifesim
