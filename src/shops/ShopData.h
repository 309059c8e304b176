// The shop records: what each shop sells at which price, whether it is a clothes shop, and its
// opening hours. One file per shop in data/shops.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameTime.h"
#include "engine/Content.h"

namespace lifesim {

struct GamePropsDataBase;

enum class StallType : int { normal = 0, cloth = 1 };

struct ShopData {
    struct Prop {
        const GamePropsDataBase* prop = nullptr;
        std::string propID;  // as authored, resolved into prop
        int price = 0;       // one unit in this shop
        bool priceSet = false;
        // Authoring aid: the row's price becomes the kind's list price.
        void GetPriceFromOld();
    };

    std::string ID;
    std::string name;  // the panel's title
    std::vector<Prop> props;
    StallType type = StallType::normal;
    bool ifUseOpenDuring = true;
    ObjectShowTime OpenDuring;

    bool IsCloth() const { return type == StallType::cloth; }
};

class ShopCatalog {
public:
    // The installed records, or null before a load succeeded.
    static ShopCatalog* ins;

    engine::Registry<ShopData> shops;
    const ShopData* Find(std::string_view id) const { return shops.Find(id); }
};

// data/shops: read after the item catalogue, whose kinds the rows name.
const engine::Catalogue& ShopsCatalogue();

}  // namespace lifesim
