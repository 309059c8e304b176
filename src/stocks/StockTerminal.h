// The bank's stock terminal: its tip opens the trading screens.
#pragma once

#include <string>

#include "behaviours/BehaviorGo.h"
#include "engine/Object.h"

namespace lifesim {

class StockTerminal : public engine::Component, public TipAction {
public:
    std::string tipText = "股票交易";
    std::string tipIcon = "coin";

    std::string TipText() const override { return tipText; }
    std::string TipIcon() const override { return tipIcon; }
    std::string TipId() const override { return "Stocks"; }
    void OnTip() override;
};

}  // namespace lifesim
