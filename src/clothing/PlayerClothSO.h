// The clothing catalogue: garment colours, skins, the starting outfits, the passers-by wardrobes
// and the two body models, with the material lookups every dressing operation uses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "clothing/PlayerCloth.h"
#include "engine/Content.h"

namespace lifesim {

class PlayerClothSO {
public:
    using GenderCloth = GenderClothList;

    // A starting outfit with its colours and the starting skin and eyes.
    struct InitialCloth {
        const GamePropsClothDataBase* HairGo = nullptr;
        const GamePropsClothDataBase* TopGo = nullptr;
        const GamePropsClothDataBase* BottomGo = nullptr;
        const GamePropsClothDataBase* ShoeGo = nullptr;
        std::vector<const ClothMaterial*> mat_hair, mat_top, mat_bottom, mat_Shoe;
        const ClothMaterial* mat_Skin = nullptr;
        const ClothMaterial* mat_Eye = nullptr;
    };

    InitialCloth Boy_initial, Girl_initial;
    std::vector<MyMat> AllClothMats;  // every garment colour, also the eye colours
    std::vector<MyMat> AllSkinMats;
    GenderCloth BoyAIRandomAll, GirlAIRandomAll;
    std::vector<const ClothMaterial*> AllAiEyeMats, AllAiSkinMats;
    ClothModel BoyModel, GirlModel;

    const InitialCloth& Initial(PlayerGender g) const {
        return g == PlayerGender::girl ? Girl_initial : Boy_initial;
    }
    const ClothModel& Model(PlayerGender g) const {
        return g == PlayerGender::girl ? GirlModel : BoyModel;
    }

    // Material of the first entry with that ID (null when none).
    static const ClothMaterial* FindMat(const std::vector<MyMat>& list, std::string_view id);
    // One material per ID, in order (null for unknown IDs).
    static std::vector<const ClothMaterial*> FindAllMat(const std::vector<MyMat>& list,
                                                        const std::vector<std::string>& ids);
    // ID of the first entry holding that material ("" when none).
    static std::string FindMatID(const std::vector<MyMat>& list, const ClothMaterial* mat);
    static std::vector<std::string> FindAllMatID(const std::vector<MyMat>& list,
                                                 const std::vector<const ClothMaterial*>& mats);
    static std::vector<std::string> TransMyMatToID(const std::vector<MyMat>& mats);
    static std::vector<const ClothMaterial*> TransMyMatToMat(const std::vector<MyMat>& mats);
};

// The clothes catalogue (data/clothes): its garments and this catalogue are read into the item
// data being loaded, so it runs right after the item catalogue and is installed with it.
const engine::Catalogue& ClothesCatalogue();

// Reads a garment or body model: {"pos","rot","scale","shapes":[{kind,size,pos,rot,color,
// opacity,emissive,mat}]}.
bool ReadClothModel(const engine::Json& j, const std::string& file, const std::string& path,
                    engine::DataErrors& errors, ClothModel& out);

}  // namespace lifesim
