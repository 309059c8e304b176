// Colours of an owned garment, found in the clothes catalogue.
#include "clothing/ClothData.h"

#include "clothing/PlayerClothSO.h"
#include "items/ItemData.h"

namespace lifesim {

void ClothPropsSaveData::SetMat() {
    resolved_.clear();
    const ItemGlobalData* d = ItemGlobalData::ins;
    if (!d) {
        resolved_.assign(mats.size(), nullptr);
        return;
    }
    resolved_ = PlayerClothSO::FindAllMat(d->playerClothSO.AllClothMats, mats);
}

}  // namespace lifesim
