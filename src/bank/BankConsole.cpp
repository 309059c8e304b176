// Script-console commands of the bank. Each acts as the player does at the ATM: the panel opens,
// the amount is typed into its field and the area's button tapped.
#include "bank/AtmCanvas.h"
#include "bank/AtmController.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "ui/WarningController.h"

namespace lifesim {

using engine::ConsoleResult;
using engine::Json;
using engine::drive::Tap;

namespace {

// Runs the bank's script commands through the ATM panel's own widgets and answers with the
// resulting state as JSON. A handler first checks its arguments and the current record, then
// passes a small action to BankAct, which opens the panel, runs the action, gathers the state and
// the latest warning, and closes the panel. The plain "atm" command only reads the state.
// BankState dereferences AtmController::Ins directly, so its callers must have tested that pointer
// before.
Json BankState() {
    const AtmController& c = *AtmController::Ins;
    const int job = PropertyController::FinalValue(&PropertyController::Job);
    const int manage = PropertyController::FinalValue(&PropertyController::Manage);
    return Json{{"loan",
                 {{"status", static_cast<int>(c.loan.status)},
                  {"repay", c.loan.Money},
                  {"due", c.loan.Date},
                  {"dueText", GameTime::CalculateTimeReturnDateFormat(c.loan.Date)}}},
                {"invest",
                 {{"status", static_cast<int>(c.invest.status)},
                  {"initial", c.invest.initialInvestMoney},
                  {"current", c.invest.currentInvestMoney}}},
                {"limit", c.LoanLimit(job, manage)},
                {"now", GameTime::AllMinute},
                {"money", PropertyController::FinalValue(&PropertyController::Money)}};
}

// Searches from the end of the recent list and stops at the first message in Warn style, passing
// over other styles. With none found the text is empty, so the answer still carries a "message"
// entry.
std::string BankLastWarning() {
    auto recent = WarningController::Recent();
    for (auto it = recent.rbegin(); it != recent.rend(); ++it)
        if (it->style == MessageStyle::Warn) return it->text;
    return {};
}

// Opens the panel, runs `act`, answers with the state and the message it left.
template <class Fn>
ConsoleResult BankAct(Fn act) {
    // Both pointers are needed: BankState reads the controller and the action receives the panel.
    if (!AtmController::Ins || !ATM::ins) return ConsoleResult::Error("no game is running");
    ATM::Open();
    act(*ATM::ins);
    Json j = BankState();
    j["message"] = BankLastWarning();
    ATM::ins->Close();
    return ConsoleResult::Answer(j);
}

}  // namespace

void RegisterBankConsole(engine::ConsoleCommands& c, engine::Engine& e) {
    c.Register("atm", "atm", [](const std::vector<std::string>& a) {
        if (!a.empty()) return ConsoleResult::Error("atm takes no arguments");
        if (!AtmController::Ins) return ConsoleResult::Error("no game is running");
        return ConsoleResult::Answer(BankState());
    });
    c.Register("loan.take", "loan.take AMOUNT", [&e](const std::vector<std::string>& a) {
        if (a.size() != 1) return ConsoleResult::Error("usage: loan.take AMOUNT");
        long long v = 0;
        // v serves only this check. The text itself is typed into the field later, so the panel
        // does its own reading of the amount.
        if (!AtmParseAmount(a[0], v) || v == 0)
            return ConsoleResult::Error("AMOUNT must be a whole number above 0");
        // A null controller slips past this test on purpose of the short circuit and is answered
        // by BankAct with "no game is running".
        if (AtmController::Ins && AtmController::Ins->loan.status == LoanStatus::有贷款)
            return ConsoleResult::Error("a loan is already outstanding");
        // The inner action may capture the arguments by reference because BankAct runs it before
        // returning. The engine is also held by reference, but by the registered command, so it
        // must outlive the console's use of it.
        return BankAct([&](ATM& atm) {
            engine::drive::Type(e, atm.loanInput->Id(), a[0]);
            Tap(e, atm.loanBtn->Id());
        });
    });
    c.Register("loan.repay", "loan.repay", [&e](const std::vector<std::string>& a) {
        if (!a.empty()) return ConsoleResult::Error("loan.repay takes no arguments");
        if (AtmController::Ins && AtmController::Ins->loan.status != LoanStatus::有贷款)
            return ConsoleResult::Error("there is no loan to repay");
        return BankAct([&](ATM& atm) { Tap(e, atm.repayBtn->Id()); });
    });
    c.Register("invest", "invest AMOUNT", [&e](const std::vector<std::string>& a) {
        if (a.size() != 1) return ConsoleResult::Error("usage: invest AMOUNT");
        long long v = 0;
        // Zero is not refused here, unlike in loan.take; it is typed and tapped like any other
        // whole number.
        if (!AtmParseAmount(a[0], v)) return ConsoleResult::Error("AMOUNT must be a whole number");
        if (AtmController::Ins && AtmController::Ins->invest.status == InvestStatus::理财中)
            return ConsoleResult::Error("an investment is already running");
        return BankAct([&](ATM& atm) {
            engine::drive::Type(e, atm.investInput->Id(), a[0]);
            Tap(e, atm.investBtn->Id());
        });
    });
    c.Register("invest.withdraw", "invest.withdraw", [&e](const std::vector<std::string>& a) {
        if (!a.empty()) return ConsoleResult::Error("invest.withdraw takes no arguments");
        if (AtmController::Ins && AtmController::Ins->invest.status != InvestStatus::理财中)
            return ConsoleResult::Error("there is no investment to withdraw");
        return BankAct([&](ATM& atm) { Tap(e, atm.withdrawBtn->Id()); });
    });
}

}  // namespace lifesim
