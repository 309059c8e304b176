// The market's authored records: the stocks in list order and the market's settings
// (data/stocks/stocks.json).
#pragma once

#include <string>
#include <vector>

#include "engine/Content.h"

namespace lifesim {

struct StockSo {
    enum class Status : int { normal = 0, limitUP = 1, limitDown = 2 };
    std::string id;
    std::string sname;
    float startVal = 0;
};

struct StockRange {
    float x = 0;
    float y = 0;
};

struct StockControllerSO {
    StockRange nextValFloatingArea{-0.2f, 0.2f};
    StockRange smallValFloatingArea{-0.12f, 0.12f};
    float GaussianVariance = 0.04f;
    float GaussianMeanFactor = 0.5f;
    float limitForSmallFloating = 0.1f;
    float stockMaxPrice = 999;
    float stockMinPrice = 1;
    int tradeMaxVolume = 5000;
    int historyPriceListLength = 15;
    std::string limitUpStr = "涨停";
    std::string limitDownStr = "跌停";
    std::string limitUpCantBuyStr = "该股票涨停不能买入！";
    std::string limitFallCantSellStr = "该股票跌停不能卖出！";
    std::string riseColor = "#d8453a";
    std::string fallColor = "#2f9a5a";
    std::string normalColor = "#8a8580";
    std::string riseBgColor = "#f3c4bd";
    std::string fallBgColor = "#bfe3cb";
    std::vector<StockSo> stocks;

    static StockControllerSO* ins;
    const StockSo* Find(const std::string& id) const;
};

// Reads the document into `out`; problems go to `errors` as "file: path: problem".
void ReadStockData(const engine::Json& doc, const std::string& file, StockControllerSO& out,
                   engine::DataErrors& errors);
// The rules the daily move needs to finish: positive start values, bounds in order, a spread
// above zero, means inside the daily bounds, targets that can move both ways.
void CheckStockData(const StockControllerSO& d, const std::string& file,
                    engine::DataErrors& errors);

// data/stocks/stocks.json.
const engine::Catalogue& StockCatalogue();

}  // namespace lifesim
