// The ATM panel: the loan area (borrowing with its limit hint, or the repayment due) and the
// investment area (paying in, or the running investment with its withdrawal).
#pragma once

#include <string>
#include <string_view>

#include "behaviours/BehaviorGo.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"

namespace engine {
class Engine;
}

namespace lifesim {

struct AtmIds {
    static constexpr std::string_view Canvas = "AtmCanvas";
};

class ATM : public engine::Component {
public:
    static ATM* ins;
    engine::GameObject *panel = nullptr, *borrowView = nullptr, *repayView = nullptr,
                       *investView = nullptr, *runningView = nullptr;
    engine::InputField *loanInput = nullptr, *investInput = nullptr;
    engine::Text *repayText = nullptr, *runningText = nullptr;
    engine::Button *loanBtn = nullptr, *repayBtn = nullptr, *investBtn = nullptr,
                   *withdrawBtn = nullptr;
    // The final values read when the panel was shown.
    int job = 0;
    int manage = 0;

    static void Open();
    void Close();
    bool IsOpen() const;
    void Refresh();
    void Loan();
    void RepayInATM();
    void Invest();
    void GetInvest();
    // The limit from the values read at showing (-1 below the work needed).
    int Limit() const;

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Subscription changed_;
};

// An ATM in a scene: its tip opens the panel.
class AtmMachine : public engine::Component, public TipAction {
public:
    std::string tipText = "ATM·贷款与理财";
    std::string tipIcon = "coin";

    std::string TipText() const override { return tipText; }
    std::string TipIcon() const override { return tipIcon; }
    std::string TipId() const override { return "Atm"; }
    void OnTip() override { ATM::Open(); }
};

// A typed amount: digits only. False for anything else; more digits than fit give LLONG_MAX.
bool AtmParseAmount(const std::string& text, long long& out);

void BuildAtmScreens(engine::Engine& e);
void CloseAtmScreens();

}  // namespace lifesim
