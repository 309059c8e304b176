// The courier job's authored record: the restaurants and customers with their distance tables,
// the deposit, fines and popularity changes, the three curves, the tip spread, the message
// fragments and the hourly order chances (data/takeout/takeout.json).
#pragma once

#include <string>
#include <vector>

#include "engine/Content.h"

namespace lifesim {

struct SceneSoData;

struct TakeoutDistance {
    std::string targetScene;  // a scene record's name
    int distance = 0;         // world units from the position to the way into targetScene
};

struct DeliverPostionInfo {
    std::string fullName;
    std::string ID;
    std::string inWhichScene;  // a scene record's name
    std::string positionStr;   // a named position of that scene
    std::vector<TakeoutDistance> distances;

    // The distance to the way into `scene`, or null when the table has none.
    const TakeoutDistance* DistanceTo(const std::string& scene) const;
};

struct RandomOrderUpdate {
    int hour = 0;
    float ramdomRatePerMinuteUpdate = 0.2f;
};

struct TakeoutControllerSo {
    std::vector<DeliverPostionInfo> positions_guest;
    std::vector<DeliverPostionInfo> positions_stall;
    int registerPrice = 100;
    int orderCountExitReg = 5;
    int DeliveredGetPopularity = 1;
    int DeliveredTimeoutPopularity = -1;
    int orderTimeOutFine = -50;
    int GetOrderInitCountDown = 30;
    engine::Curve estimateDeliveryTime;  // route units -> minutes
    engine::Curve DeliveryPrice;         // minutes -> money
    engine::Curve DeliveryMaxTip;        // charm -> largest tip
    std::string tipStr;
    std::string deliveryTimeoutStr;
    std::string deliveryedStr;
    float mean_tip = 0.4f;
    float var_tip = 0.25f;
    std::vector<RandomOrderUpdate> randomOrderUpdates;

    static TakeoutControllerSo* ins;

    // The first record of `list` with that ID; else the list's first record; null when empty.
    static const DeliverPostionInfo* Resolve(const std::vector<DeliverPostionInfo>& list,
                                             const std::string& id);
    // The first entry of that hour, or null.
    const RandomOrderUpdate* RateAt(int hour) const;
};

// Reads the document into `out`; problems go to `errors` as "file: path: problem".
void ReadTakeoutData(const engine::Json& doc, const std::string& file, TakeoutControllerSo& out,
                     engine::DataErrors& errors);
// The rules over the read record. `sceneObjects` answers whether a scene has a named object
// (null: every scene is taken to have them); scenes are looked up among the scene records.
using TakeoutNamedPositionCheck = bool (*)(const std::string& scene, const std::string& name);
void CheckTakeoutData(const TakeoutControllerSo& d, const std::string& file,
                      engine::DataErrors& errors, TakeoutNamedPositionCheck hasPosition);

// data/takeout/takeout.json.
const engine::Catalogue& TakeoutCatalogue();

}  // namespace lifesim
