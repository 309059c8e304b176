// The homes' authored records (data/housing/housing.json): each house with its scene, rent,
// price, starting comfort and cleanliness, cleaning gains and paintable surfaces; the market's
// drift; the two room curves; the paint palette; the agency's hours; the bins' find lists.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameTime.h"
#include "engine/Content.h"

namespace lifesim {

// The status label on the panels shows the member name itself.
enum class HouseStatus : int { 已购买 = 0, 已租房 = 1, 空房 = 2 };
const char* HouseStatusName(HouseStatus s);

struct HouseMatFormat {
    std::string fname;  // surface name shown
    int matIndex = 0;   // material slot of the room's mesh
    int paintPrice = 0;
};

struct HouseSoData {
    std::string ID;
    std::string sceneName;
    std::string hName;
    std::string imageShowInCanvas;
    std::string Intro;
    HouseStatus initialHouseStatus = HouseStatus::空房;
    int initialHouseRentPrice = 0;
    bool IfCanBuy = false;
    int intialHouseBuyPrice = 0;
    int initialComfortableValue = 0;
    int initialCleanValue = 100;
    std::vector<int> roomCleanValue;  // clean gain per repeat choice of the cleaning action
    std::vector<HouseMatFormat> matFormats;
    std::vector<std::string> defaultMats;  // palette key per material slot
    std::string roomObject = "Room";       // the scene object whose shapes carry the slots
};

struct HouseMat {
    std::string key;
    std::string name;
    std::string color;
};

// One searchable bin's finds: an item ID ("" finds nothing) and its weight.
struct RubbishFind {
    std::string item;
    float rate = 0;
};
struct RubbishList {
    std::string id;
    std::string searchData;  // the search behaviour
    float searchTime = 2.0f;
    std::vector<RubbishFind> finds;
};

struct HouseControllerSo {
    int bigFloatTime = 12;
    std::array<float, 2> nextValFloatingArea{-0.12f, 0.18f};
    std::array<float, 2> smallValFloatingArea{-0.03f, 0.04f};
    float GaussianVariance = 0.6f;
    ObjectShowTime LianjiaOpenDuring;
    engine::Curve cleanForPlayerClean;
    engine::Curve comfortableForTire;
    std::vector<HouseMat> allHouseMats;
    std::vector<HouseSoData> allHouseData;
    std::vector<RubbishList> rubbish;

    const HouseMat* FindMat(std::string_view key) const;
    // The key of the palette entry of that colour; "" when none.
    std::string FindMatKey(std::string_view color) const;
    const HouseSoData* FindHouse(std::string_view id) const;
    const HouseSoData* FindHouseOfScene(std::string_view scene) const;
    const RubbishList* FindRubbish(std::string_view id) const;

    static HouseControllerSo* ins;
};

void ReadHouseData(const engine::Json& doc, const std::string& file, HouseControllerSo& out,
                   engine::DataErrors& errors);
// The material slots of a house's room object in its scene file; null means every slot counts.
using HouseRoomSlots = int (*)(const std::string& scene, const std::string& object);
void CheckHouseData(const HouseControllerSo& d, const std::string& file, engine::DataErrors& errors,
                    HouseRoomSlots slots);

// data/housing/housing.json.
const engine::Catalogue& HouseCatalogue();

}  // namespace lifesim
