// Reading and checking the shop records.
#include "shops/ShopData.h"

#include "clothing/ClothData.h"
#include "items/ItemData.h"

namespace lifesim {

// Loads the shop records in stages, so that a failed load leaves the installed catalogue in use.
// The read callback parses the files into g_staged, the next links the rows to item kinds, the
// next checks the links, and the last either moves g_staged into g_installed or drops it. ins is a
// plain pointer to what g_installed owns and has to change together with it. g_read remembers the
// file of each staged shop, so that the later stages can name it in their errors.
ShopCatalog* ShopCatalog::ins = nullptr;

// Does nothing while prop is unresolved, so Resolve calls it after the lookup.
void ShopData::Prop::GetPriceFromOld() {
    if (prop) price = prop->price;
}

namespace {

std::unique_ptr<ShopCatalog> g_installed;
std::unique_ptr<ShopCatalog> g_staged;

struct ReadShop {
    std::string file;
    // Borrowed from g_staged, so the entry is good only while the staged catalogue lives; the
    // callbacks clear g_read along with it.
    ShopData* shop;
};
std::vector<ReadShop> g_read;

// Problems are added to errors and reading goes on, so one load can report several mistakes in the
// same file.
void ReadFile(const std::string& file, const engine::Json& j, engine::DataErrors& errors) {
    engine::JsonReader r(j, file, "", errors);
    if (!r.IsObject()) return;
    auto shop = std::make_unique<ShopData>();
    r.Get("ID", shop->ID);
    r.Get("name", shop->name);
    std::string type = "normal";
    r.Opt("type", type);
    // The name and the enum's number are both taken as text: "cloth" and "1" give the same shop.
    // Without the field the shop is normal.
    if (type == "normal" || type == "0")
        shop->type = StallType::normal;
    else if (type == "cloth" || type == "1")
        shop->type = StallType::cloth;
    else
        r.Fail("type", "unknown shop type \"" + type + "\" (normal or cloth)");
    r.Opt("ifUseOpenDuring", shop->ifUseOpenDuring);
    // Hours are read even when ifUseOpenDuring is off, but are required when it is on. Since it is
    // on by default, a shop without hours must switch it off.
    if (const engine::Json* hours = r.Raw("OpenDuring"))
        ObjectShowTime::Read(*hours, file, r.FieldPath("OpenDuring"), errors, shop->OpenDuring);
    else if (shop->ifUseOpenDuring)
        r.Fail("OpenDuring", "a shop with opening hours needs OpenDuring");
    const engine::Json* rows = r.Raw("props");
    if (!rows || !rows->is_array()) {
        r.Fail("props", "a list of goods is required");
    } else {
        for (std::size_t i = 0; i < rows->size(); ++i) {
            const std::string path = "props[" + std::to_string(i) + "]";
            engine::JsonReader pr((*rows)[i], file, path, errors);
            if (!pr.IsObject()) continue;
            ShopData::Prop p;
            pr.Get("prop", p.propID);
            // Keeps a written price of 0 apart from a missing one: the first makes the goods free,
            // the second takes the kind's list price in Resolve.
            p.priceSet = pr.Has("price");
            pr.Opt("price", p.price);
            if (p.price < 0) pr.Fail("price", "a price cannot be negative");
            pr.Finish();
            shop->props.push_back(std::move(p));
        }
    }
    r.Finish();
    // Taken before the move below, after which shop no longer holds the record.
    ShopData* raw = shop.get();
    const std::string id = shop->ID;
    // A record the registry refuses is left out of g_read, so Resolve and Check do not touch it.
    if (g_staged->shops.Add(std::move(shop), id, file, "ID", errors)) g_read.push_back({file, raw});
}

// Prefers the item catalogue being loaded to the installed one, so that the rows point at kinds of
// the same load.
const ItemGlobalData* Items() {
    if (const ItemGlobalData* d = ItemDataBeingLoaded()) return d;
    return ItemGlobalData::ins;
}

void Resolve(engine::DataErrors& errors) {
    const ItemGlobalData* items = Items();
    for (auto& [file, shop] : g_read) {
        for (std::size_t i = 0; i < shop->props.size(); ++i) {
            ShopData::Prop& p = shop->props[i];
            const std::string path = "props[" + std::to_string(i) + "].prop";
            p.prop = items ? items->Find(p.propID) : nullptr;
            if (!p.prop) {
                errors.Add(file, path, "unknown item kind \"" + p.propID + "\"");
                // prop stays null, and Check passes over such a row instead of reporting it twice.
                continue;
            }
            if (!p.priceSet) p.GetPriceFromOld();
        }
    }
}

void Check(engine::DataErrors& errors) {
    for (auto& [file, shop] : g_read) {
        for (std::size_t i = 0; i < shop->props.size(); ++i) {
            const ShopData::Prop& p = shop->props[i];
            if (!p.prop) continue;
            const std::string path = "props[" + std::to_string(i) + "].prop";
            // A garment is sold with its colours, which only a clothes shop offers.
            if (shop->IsCloth() && !p.prop->IsCloth())
                errors.Add(file, path, "a clothes shop sells only garments: \"" + p.propID + "\"");
            if (!shop->IsCloth() && p.prop->IsCloth())
                errors.Add(file, path,
                           "a garment is sold only in a clothes shop: \"" + p.propID + "\"");
            // ListedGoods compares a garment's gender with the character's, so such a row would
            // silently stay out of the panel; here it is reported at load.
            if (shop->IsCloth())
                if (auto* g = dynamic_cast<const GamePropsClothDataBase*>(p.prop);
                    g && g->gender == PlayerGender::both)
                    errors.Add(file, path,
                               "a garment for both genders is never listed: \"" + p.propID + "\"");
        }
    }
}

}  // namespace

const engine::Catalogue& ShopsCatalogue() {
    static const engine::Catalogue catalogue{
        "shops",
        [](const std::string& contentDir, engine::DataErrors& errors) {
            g_staged = std::make_unique<ShopCatalog>();
            g_read.clear();
            for (auto& [file, json] :
                 engine::ReadJsonFolder(contentDir + "/shops", "data/shops/", errors))
                ReadFile(file, json, errors);
        },
        [](engine::DataErrors& errors) {
            if (g_staged) Resolve(errors);
        },
        [](engine::DataErrors& errors) {
            if (g_staged) Check(errors);
        },
        [] {
            g_installed.reset();
            g_staged.reset();
            g_read.clear();
            ShopCatalog::ins = nullptr;
        },
        [](bool install) {
            g_read.clear();
            if (install && g_staged) {
                // The move destroys the catalogue installed before, and with it the target of each
                // ShopData pointer taken from it.
                g_installed = std::move(g_staged);
                ShopCatalog::ins = g_installed.get();
            }
            // When nothing is installed this drops the new records, and ins keeps pointing at the
            // former ones.
            g_staged.reset();
        }};
    return catalogue;
}

}  // namespace lifesim
