// The teller at run time and its save file.
#include "bank/AtmController.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "bank/AtmData.h"
#include "core/GameTime.h"
#include "core/MyMath.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "engine/Engine.h"
#include "engine/Kvs.h"
#include "engine/Random.h"
#include "engine/Subsystem.h"
#include "save/KvsOperation.h"
#include "ui/WarningController.h"

namespace lifesim {

// Keeps the player's one loan and one investment, moves the money for them and stores both in the
// save slot. TakeLoan and StartInvest set a status and subscribe to the daily work; Repay,
// Withdraw or the due date end it again. Status and subscription must change together, and
// ChangedEvent is raised after both so that listeners see a finished state. LoadFromSlot rebuilds
// the subscriptions from the saved statuses. Create has to come first, since the static functions
// work on Ins.
AtmController* AtmController::Ins = nullptr;

namespace {

// The slot's file, kept between loading and saving and let go in Destroy.
std::unique_ptr<engine::KvsFile> g_atmFile;

bool AtmIntAt(const engine::Json& v, int& out) {
    if (!v.is_number_integer()) return false;
    const long long x = v.get<long long>();
    // Tested before the cast, which would otherwise turn a number too large for an int into a
    // different one.
    if (x < INT_MIN || x > INT_MAX) return false;
    out = static_cast<int>(x);
    return true;
}

// Three whole numbers, from the current form (named fields) or the older one (a list in the same
// order); the status must be 0 or 1.
bool AtmTriple(const engine::Json& j, const char* a, const char* b, const char* c, int out[3]) {
    // The list [1300, 50000, 1] reads the same as an object with Money 1300, Date 50000 and status
    // 1. On failure, out may be partly filled and must not be used.
    if (j.is_object()) {
        const char* keys[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            auto it = j.find(keys[i]);
            if (it == j.end() || !AtmIntAt(*it, out[i])) return false;
        }
    } else if (j.is_array() && j.size() == 3) {
        for (int i = 0; i < 3; ++i)
            if (!AtmIntAt(j[static_cast<std::size_t>(i)], out[i])) return false;
    } else {
        return false;
    }
    // Both status enums are cast from this number, so other values must not get through.
    return out[2] == 0 || out[2] == 1;
}

// The pointer to member picks the property, and delta is a change rather than a new value: -300
// takes 300 away. Without loaded properties nothing happens.
void AtmAdd(lifesim::Property* PropertyController::*field, long long delta) {
    if (!PropertyController::Property) return;
    if (lifesim::Property* p = PropertyController::Property->*field)
        p->SetBasicValue(ClampToInt(delta));
}

// The stored value back to nothing (its floor).
void AtmWipe(lifesim::Property* PropertyController::*field) {
    if (!PropertyController::Property) return;
    // Negated as long long because the negative of INT_MIN does not fit an int.
    if (lifesim::Property* p = PropertyController::Property->*field)
        p->SetBasicValue(ClampToInt(-static_cast<long long>(p->basicValue)));
}

}  // namespace

void AtmController::Read(const engine::KvsFile& file, NewATMLoanFormatKvs& l,
                         NewATMInvestFormatKvs& inv) {
    // Starting from empty records makes a missing key mean no loan or no investment.
    l = {};
    inv = {};
    int v[3] = {0, 0, 0};
    if (const engine::Json* j = file.Find(loanKey)) {
        // The amount owed must not be negative. A record that fails is noted as damaged and
        // loading goes on with the other one.
        if (AtmTriple(*j, "Money", "Date", "status", v) && v[0] >= 0) {
            l.Money = v[0];
            l.Date = v[1];
            l.status = static_cast<LoanStatus>(v[2]);
        } else {
            file.NoteDamage(loanKey, "is not a loan record; there is no loan");
        }
    }
    if (const engine::Json* j = file.Find(investKey)) {
        if (AtmTriple(*j, "initialInvestMoney", "currentInvestMoney", "status", v) && v[0] >= 0 &&
            v[1] >= 0) {
            inv.initialInvestMoney = v[0];
            inv.currentInvestMoney = v[1];
            inv.status = static_cast<InvestStatus>(v[2]);
        } else {
            file.NoteDamage(investKey, "is not an investment record; there is no investment");
        }
    }
}

void AtmController::Create(engine::Engine& e) {
    if (Ins) return;  // only the first instance acts
    auto& obj = engine::CreateKeptObject(e, "AtmController");
    Ins = &obj.AddComponent<AtmController>();
}

void AtmController::LoadFromSlot() {
    if (!Ins) return;
    Ins->so = AtmSo::ins;
    KvsOperation::InitCacheFile(g_atmFile, KvsOperation::KvsATMFile(),
                                [](const engine::KvsFile& f) {
                                    // These records are thrown away; the live ones are filled from
                                    // g_atmFile below.
                                    NewATMLoanFormatKvs l;
                                    NewATMInvestFormatKvs i;
                                    Read(f, l, i);
                                });
    if (g_atmFile)
        Read(*g_atmFile, Ins->loan, Ins->invest);
    else
        Ins->loan = {}, Ins->invest = {};
    // Called for both outcomes, so daily work left from an earlier slot also stops when the new
    // one has no loan.
    Ins->SubscribeLoan(Ins->loan.status == LoanStatus::有贷款);
    Ins->SubscribeInvest(Ins->invest.status == InvestStatus::理财中);
}

bool AtmController::Save() {
    // Without a controller there is nothing to store, and that counts as success.
    if (!Ins) return true;
    const std::string path = KvsOperation::KvsATMFile();
    KvsOperation::InitCacheFile(g_atmFile, path);
    // Writes the form with named fields, so a slot read in the older list form is converted by its
    // next save.
    g_atmFile->SaveJson(loanKey, engine::Json{{"Money", Ins->loan.Money},
                                              {"Date", Ins->loan.Date},
                                              {"status", static_cast<int>(Ins->loan.status)}});
    g_atmFile->SaveJson(investKey,
                        engine::Json{{"initialInvestMoney", Ins->invest.initialInvestMoney},
                                     {"currentInvestMoney", Ins->invest.currentInvestMoney},
                                     {"status", static_cast<int>(Ins->invest.status)}});
    return KvsOperation::Save(g_atmFile, path);
}

void AtmController::Destroy() {
    if (Ins) {
        Ins->loanSub_.Reset();
        Ins->investSub_.Reset();
        Ins->ChangedEvent.Clear();
    }
    Ins = nullptr;
    g_atmFile.reset();
}

void AtmController::OnDestroy() {
    // The daily handlers capture this object, so they must be gone before it is.
    loanSub_.Reset();
    investSub_.Reset();
    if (Ins == this) Ins = nullptr;
}

void AtmController::SubscribeLoan(bool on) {
    if (!on) return loanSub_.Reset();
    if (!loanSub_.Active()) loanSub_ = TickOrder::Daily(DailyWork::bank).Add([this] { Loan(); });
}

void AtmController::SubscribeInvest(bool on) {
    if (!on) return investSub_.Reset();
    // Without this test a second call would add a second handler, and the investment would change
    // twice a day.
    if (!investSub_.Active())
        investSub_ = TickOrder::Daily(DailyWork::bank).Add([this] { Invest(); });
}

int AtmController::LoanLimit(int job, int manage) const {
    if (!so || job < so->minLoanForJob) return -1;
    // With a base of 1000, 50 per point of work above a minimum of 10 and 20 per point of
    // management, work 30 and management 5 give 1000 + 1000 + 100 = 2100. The sum is formed as
    // long long and then clamped to int.
    const long long limit = static_cast<long long>(so->baseLoanValue) +
                            static_cast<long long>(job - so->minLoanForJob) * so->loanValuePerJob +
                            static_cast<long long>(so->loanValuePerMan) * manage;
    return ClampToInt(limit);
}

long long AtmController::RepayAmount(long long amount) const {
    // The rate is in ten-thousandths, so 13000 means 1.3 times. The division drops the fraction:
    // 1000 becomes 1300, and 999 becomes 1298.
    const long long rate = so ? so->loanRateE4 : 13000;
    return amount * rate / 10000;
}

bool AtmController::TakeLoan(long long amount, int limit) {
    if (!so || loan.status == LoanStatus::有贷款 || !PropertyController::Property) return false;
    if (!PropertyController::JudgeIfHaveEnoughValue(PropertyController::Property->Job,
                                                    so->minLoanForJob, true))
        return false;
    if (amount <= 0) return false;
    // A limit of -1 refuses every amount that gets this far.
    if (amount > limit) {
        WarningController::Warn("超过了可贷款金额：" + std::to_string(limit));
        return false;
    }
    AtmAdd(&PropertyController::Money, amount);
    // Stores what must be paid back, not what was borrowed: a loan of 1000 at 13000 is kept as
    // 1300.
    loan.Money = ClampToInt(RepayAmount(amount));
    // The due time is a point on the game's minute count, so it stays valid across saving and
    // loading.
    loan.Date = ClampToInt(static_cast<long long>(GameTime::AllMinute) + so->loanMinutes);
    loan.status = LoanStatus::有贷款;
    WarningController::Warn("贷款成功30天后将自动收款，也可提前还款！");
    SubscribeLoan(true);
    ChangedEvent.Raise();
    return true;
}

bool AtmController::Repay() {
    if (loan.status != LoanStatus::有贷款) return false;
    if (!PropertyController::JudgeIfHaveEnoughMoney(loan.Money)) return false;
    AtmAdd(&PropertyController::Money, -static_cast<long long>(loan.Money));
    // The amount and the date stay in the record; the status alone decides whether a loan exists.
    loan.status = LoanStatus::无贷款;
    WarningController::Warn("还款成功！感谢您的合作！");
    SubscribeLoan(false);
    ChangedEvent.Raise();
    return true;
}

void AtmController::Loan() {
    if (loan.status != LoanStatus::有贷款) return SubscribeLoan(false);
    // Runs once per day of work, so the loan is collected on the first such run at or after the
    // due minute.
    if (GameTime::AllMinute < loan.Date) return;
    const int due = loan.Money;
    std::string message;
    // If the money falls short, none of it is taken; work, management and popularity are wiped
    // instead. Either way the loan is over afterwards.
    if (PropertyController::FinalValue(&PropertyController::Money) < due) {
        AtmWipe(&PropertyController::Job);
        AtmWipe(&PropertyController::Manage);
        AtmWipe(&PropertyController::Popularity);
        message = "没有能力偿还贷款：" + std::to_string(due) + "，扣除所有工作、管理和人气！";
    } else {
        AtmAdd(&PropertyController::Money, -static_cast<long long>(due));
        message = "已自动还清贷款：" + std::to_string(due);
    }
    WarningController::Warn(message);
    SubscribeLoan(false);
    loan.status = LoanStatus::无贷款;
    ChangedEvent.Raise();
}

bool AtmController::StartInvest(long long amount) {
    if (!so || invest.status == InvestStatus::理财中) return false;
    // Comes before the casts to int below, so an amount above the maximum is not narrowed. The
    // panel can pass one as large as LLONG_MAX.
    if (amount < so->minInvestMoney || amount > so->maxInvestMoney) {
        WarningController::Warn("金额超出办理范围。");
        return false;
    }
    if (!PropertyController::JudgeIfHaveEnoughMoney(static_cast<int>(amount))) return false;
    AtmAdd(&PropertyController::Money, -amount);
    // The initial amount stays as paid in, for display; the current one changes daily.
    invest.initialInvestMoney = invest.currentInvestMoney = static_cast<int>(amount);
    invest.status = InvestStatus::理财中;
    WarningController::Warn("业务办理成功。");
    SubscribeInvest(true);
    ChangedEvent.Raise();
    return true;
}

void AtmController::Invest() {
    if (invest.status != InvestStatus::理财中) return SubscribeInvest(false);
    // The fixed bounds stand in when no data is set.
    const float lo = so ? so->investLow : 0.988f;
    const float hi = so ? so->investHigh : 1.015f;
    const double factor = engine::Random::Global().Range(lo, hi);
    // Each day builds on the result of the day before, and the fraction is dropped: 1003 times
    // 1.01 is 1013.03 and gives 1013, while 50 times 1.01 is 50.5 and stays at 50.
    invest.currentInvestMoney = ClampToInt(std::trunc(invest.currentInvestMoney * factor));
    ChangedEvent.Raise();
}

bool AtmController::Withdraw() {
    if (invest.status != InvestStatus::理财中) return false;
    // Pays out the current value, which may be below the amount paid in.
    AtmAdd(&PropertyController::Money, invest.currentInvestMoney);
    invest.status = InvestStatus::无理财;
    WarningController::Warn("提现成功。");
    SubscribeInvest(false);
    ChangedEvent.Raise();
    return true;
}

}  // namespace lifesim
