// The garment records: a garment kind (an item kind with its model, slot, gender and charm) and
// the save form of an owned garment (its colours and whether it is worn).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "clothing/PlayerCloth.h"
#include "items/GamePropsData.h"

namespace lifesim {

struct GamePropsClothDataBase : GamePropsDataBase {
    ClothModel go;
    PlayerCloth::ClothType cType = PlayerCloth::ClothType::head;
    PlayerCloth::ClothType2 cType2 = PlayerCloth::ClothType2::none;
    PlayerGender gender = PlayerGender::both;
    bool IfCanRemove = true;
    int CharmVal = 0;
};

struct ClothPropsSaveData : GamePropsSaveData {
    std::unique_ptr<GamePropsSaveData> Clone() const override {
        return std::make_unique<ClothPropsSaveData>(*this);
    }

    std::vector<std::string> mats;  // one material ID per material slot of the garment
    bool ifMakeUp = false;

    // Resolves `mats` in the clothes catalogue (unknown IDs stay null and keep the model's colour).
    void SetMat();
    const std::vector<const ClothMaterial*>& GetMaterials() const { return resolved_; }

private:
    std::vector<const ClothMaterial*> resolved_;
};

}  // namespace lifesim
