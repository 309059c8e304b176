// The bank's teller: one loan and one investment at a time. A loan is repaid ×1.3 within 30
// days, at the teller or automatically when due, or written off by wiping work and management
// experience and popularity; an investment locks money that drifts daily until withdrawn. One
// controller for the whole game, kept across scenes.
#pragma once

#include <string>

#include "engine/Event.h"
#include "engine/Object.h"

namespace engine {
class ConsoleCommands;
class Engine;
class KvsFile;
}  // namespace engine

namespace lifesim {

struct AtmSo;

enum class LoanStatus : int { 无贷款 = 0, 有贷款 = 1 };
enum class InvestStatus : int { 无理财 = 0, 理财中 = 1 };

struct NewATMLoanFormatKvs {
    int Money = 0;  // to repay
    int Date = 0;   // due, as a total game minute
    LoanStatus status = LoanStatus::无贷款;
};

struct NewATMInvestFormatKvs {
    int initialInvestMoney = 0;
    int currentInvestMoney = 0;
    InvestStatus status = InvestStatus::无理财;
};

class AtmController : public engine::Component {
public:
    static AtmController* Ins;
    static constexpr const char* loanKey = "Loan";
    static constexpr const char* investKey = "Invest";

    const AtmSo* so = nullptr;
    NewATMLoanFormatKvs loan;
    NewATMInvestFormatKvs invest;
    // A record changed (the panel refreshes).
    engine::Event<> ChangedEvent;

    static void Create(engine::Engine& e);
    // Reads "/ATM.kvs" of the current slot; a running record subscribes its daily operation.
    static void LoadFromSlot();
    [[nodiscard]] static bool Save();
    static void Destroy();
    // Reads the two records of a file (current form, else the older one); damage is noted.
    static void Read(const engine::KvsFile& file, NewATMLoanFormatKvs& loan,
                     NewATMInvestFormatKvs& invest);

    // The limit at these final values, or -1 when `job` is below the work needed.
    int LoanLimit(int job, int manage) const;
    // trunc(amount × the repayment factor), exact.
    long long RepayAmount(long long amount) const;

    // The teller's actions; each refusal is a warning and changes nothing.
    bool TakeLoan(long long amount, int limit);
    bool Repay();
    bool StartInvest(long long amount);
    bool Withdraw();

    // The daily operations.
    void Loan();
    void Invest();
    bool LoanSubscribed() const { return loanSub_.Active(); }
    bool InvestSubscribed() const { return investSub_.Active(); }

    void OnDestroy() override;

private:
    void SubscribeLoan(bool on);
    void SubscribeInvest(bool on);
    engine::Subscription loanSub_, investSub_;
};

void RegisterBankConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
