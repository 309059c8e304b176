// The bank's teller as a player meets it: the loan limit from work and management experience,
// borrowing at the ATM with its refusals, repaying at the teller, the automatic repayment on the
// due day and the write-off, the investment's bounds and daily drift, and the save file read in
// its current and older forms or survived when damaged.
#include "bank/AtmCanvas.h"
#include "bank/AtmController.h"
#include "bank/AtmData.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "support/GameTestSupport.h"

namespace gametest {
namespace {

using lifesim::ATM;
using lifesim::AtmController;
using lifesim::GameTime;
using lifesim::InvestStatus;
using lifesim::LoanStatus;
using lifesim::PropertyController;

// Drives the teller through its widgets, the clock and the script console. Properties are set
// directly, while borrowing and investing go through typed text and clicks, so the tests cover the
// parsing and the refusals as well as the arithmetic in the controller.
class BankTest : public GameFixture {
protected:
    BankTest() : GameFixture("bank") {}

    lifesim::Property& P(const char* field) {
        return *PropertyController::GetPropertyByField(field);
    }
    int Val(const char* field) { return P(field).finalValue; }
    // SetBasicValue takes a change, not a target, so the wanted value is turned into a difference:
    // with a basic value of 100, Set to 500 passes 400. Val reads finalValue instead, so the two
    // agree only while nothing else modifies the property.
    void Set(const char* field, int v) { P(field).SetBasicValue(v - P(field).basicValue); }
    AtmController& C() { return *AtmController::Ins; }
    // Pushes the text as an input event addressed to the field by id, then runs one frame so the
    // event is handled before the caller clicks a button.
    void Type(engine::InputField* f, const std::string& text) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::TextInput;
        e.id = f->Id();
        e.text = text;
        engine_->Inputs().Push(e);
        Frames(1);
    }
    // Opens the teller anew on each call, so the view matches properties the test has just
    // changed. A refusal shows up only as a warning and unchanged state; nothing is returned.
    void Borrow(const std::string& amount) {
        ATM::Open();
        Type(ATM::ins->loanInput, amount);
        Click(ATM::ins->loanBtn->Id());
    }
    void Invest(const std::string& amount) {
        ATM::Open();
        Type(ATM::ins->investInput, amount);
        Click(ATM::ins->investBtn->Id());
    }
    // Whole days of the clock, each with its daily tick.
    static void Days(int n) {
        // One step of 1440 minutes per day rather than a single jump of n days, so that each day
        // gets its own tick.
        for (int i = 0; i < n; ++i) GameTime::TimeForTheGame->SetTime(1440);
    }
    // For commands that must succeed: an error fails the test but does not stop it, and a command
    // without an answer yields an empty Json. Commands meant to fail go to the console directly.
    engine::Json Run(const std::string& line) {
        auto r = game_->Console().Run(line);
        EXPECT_TRUE(r.error.empty()) << line << ": " << r.error;
        return r.answer.value_or(engine::Json());
    }
};

TEST_F(BankTest, TheLoanLimitFollowsWorkAndManagement) {
    struct Case {
        int job, manage, limit;
    };
    // Below 500 work there is no loan at all, marked by -1. From there the limit is 3000, plus 5
    // for each point of work above 500, plus 25 for each point of management: 700 and 10 give 3000
    // + 1000 + 250 = 4250. The last row checks that large values are not capped.
    const Case cases[] = {{499, 0, -1},       {500, 0, 3000},
                          {700, 10, 4250},    {1500, 100, 10500},
                          {4000, 500, 33000}, {99999, 99999, 3000 + 99499 * 5 + 25 * 99999}};
    for (const Case& k : cases) EXPECT_EQ(C().LoanLimit(k.job, k.manage), k.limit) << k.job;
    // Repayment is 1.3 times the loan with the fraction dropped: 1001 gives 1301.3, so 1301.
    EXPECT_EQ(C().RepayAmount(1001), 1301);
    EXPECT_EQ(C().RepayAmount(3000), 3900);

    Set("Job", 400);
    ATM::Open();
    EXPECT_EQ(ATM::ins->loanInput->Placeholder(), "需要工作500");
    Set("Job", 700);
    Set("Manage", 10);
    // The placeholder is checked after a fresh opening, since the properties changed while the
    // teller was already open.
    ATM::Open();
    EXPECT_EQ(ATM::ins->loanInput->Placeholder(), "最多可贷款4250");
}

TEST_F(BankTest, BorrowingPaysOutAndRecordsTheRepaymentDueInThirtyDays) {
    Set("Job", 500);
    Set("Money", 100);
    // Taken before borrowing, because the due minute counts from the moment of the loan: 30 days
    // of 1440 minutes are 43200.
    const int now = GameTime::AllMinute;
    Borrow("1001");
    EXPECT_EQ(Val("Money"), 1101);
    EXPECT_EQ(C().loan.status, LoanStatus::有贷款);
    EXPECT_EQ(C().loan.Money, 1301);
    EXPECT_EQ(C().loan.Date, now + 43200);
    EXPECT_TRUE(C().LoanSubscribed());
    EXPECT_EQ(Warnings().back(), "贷款成功30天后将自动收款，也可提前还款！");
    EXPECT_TRUE(ATM::ins->repayView->ActiveSelf());
    EXPECT_FALSE(ATM::ins->borrowView->ActiveSelf());
    EXPECT_EQ(ATM::ins->repayText->Text(),
              "在" + GameTime::CalculateTimeReturnDateFormat(now + 43200) + "时需还款：1301");

    // Repaying at the teller.
    ATM::Open();
    // One less than the 1301 owed. The click must leave the whole loan standing, with no part
    // payment.
    Set("Money", 1300);
    Click(ATM::ins->repayBtn->Id());
    EXPECT_EQ(C().loan.status, LoanStatus::有贷款);  // one yuan short
    // Enough this time: 1400 - 1301 leaves 99.
    Set("Money", 1400);
    Click(ATM::ins->repayBtn->Id());
    EXPECT_EQ(Val("Money"), 99);
    EXPECT_EQ(C().loan.status, LoanStatus::无贷款);
    EXPECT_FALSE(C().LoanSubscribed());
    EXPECT_EQ(Warnings().back(), "还款成功！感谢您的合作！");
}

TEST_F(BankTest, BorrowingRefusalsChangeNothing) {
    struct Case {
        int job;
        const char* typed;
        const char* warning;
    };
    // An amount too long for an integer counts as over the limit, not as malformed text. Trailing
    // characters spoil the whole entry, so 12 is not read out of the fourth row, and zero and
    // negative amounts get the same message as text that is no number.
    const Case cases[] = {
        {499, "1000", nullptr},  // the property warning
        {500, "3001", "超过了可贷款金额：3000"},
        {500, "99999999999999999999", "超过了可贷款金额：3000"},
        {500, "12元", "请输入有效的整数金额。"},
        {500, "-5", "请输入有效的整数金额。"},
        {500, "0", "请输入有效的整数金额。"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        Set("Job", k.job);
        Set("Money", 50);
        // Warnings pile up across the cases and two neighbouring rows expect the same text, so the
        // count must grow as well; otherwise the previous row's warning could satisfy the check.
        const auto before = Warnings().size();
        Borrow(k.typed);
        EXPECT_EQ(Val("Money"), 50);
        EXPECT_EQ(C().loan.status, LoanStatus::无贷款);
        EXPECT_FALSE(C().LoanSubscribed());
        ASSERT_GT(Warnings().size(), before);
        if (k.warning) {
            EXPECT_EQ(Warnings().back(), k.warning);
        }
    }
}

TEST_F(BankTest, TheLoanIsCollectedOnItsDueDayOrWrittenOff) {
    // Both outcomes run in one game. Each pass ends with the loan closed, which lets the next one
    // borrow again, and the properties are set afresh because the first pass changes the money.
    for (bool shortOne : {false, true}) {
        SCOPED_TRACE(shortOne ? "one yuan short" : "enough money");
        Set("Job", 800);
        Set("Manage", 40);
        Set("Popularity", 300);
        Set("Money", 0);
        Borrow("2000");  // repays 2600
        ASSERT_EQ(C().loan.Money, 2600);
        // 29 days are 41760 minutes, 1440 short of the due minute, so none of these ticks may
        // collect.
        Days(29);
        EXPECT_EQ(C().loan.status, LoanStatus::有贷款);
        // The due check alone, on the last tick before the due minute and on the one at it.
        GameTime::AllMinute = C().loan.Date - 1;
        // Set only now, right before the check, so that the amount is exact whatever the 29 daily
        // ticks did to the money.
        Set("Money", shortOne ? 2599 : 3000);
        lifesim::TickOrder::RunDaily();
        EXPECT_EQ(C().loan.status, LoanStatus::有贷款) << "a tick before the due day does nothing";
        EXPECT_EQ(Val("Money"), shortOne ? 2599 : 3000);
        // The due minute itself already counts as due. The clock is set by hand and the daily
        // handlers run directly, so no time passes between the two checks.
        GameTime::AllMinute = C().loan.Date;
        lifesim::TickOrder::RunDaily();
        EXPECT_EQ(C().loan.status, LoanStatus::无贷款);
        EXPECT_FALSE(C().LoanSubscribed());
        if (shortOne) {
            // A write-off takes no money, not even in part; the price is work, management and
            // popularity dropping to their minimum.
            EXPECT_EQ(Val("Money"), 2599);
            EXPECT_EQ(P("Job").basicValue, P("Job").minVal);
            EXPECT_EQ(P("Manage").basicValue, P("Manage").minVal);
            EXPECT_EQ(P("Popularity").basicValue, P("Popularity").minVal);
            EXPECT_EQ(Warnings().back(), "没有能力偿还贷款：2600，扣除所有工作、管理和人气！");
        } else {
            EXPECT_EQ(Val("Money"), 400);
            EXPECT_EQ(Val("Job"), 800);
            EXPECT_EQ(Warnings().back(), "已自动还清贷款：2600");
        }
    }
}

TEST_F(BankTest, AnInvestmentLocksMoneyDriftsDailyAndIsWithdrawn) {
    struct Case {
        const char* typed;
        bool taken;
    };
    // The accepted row comes last because it leaves an investment running, which would hide the
    // refusals of any row after it. 200 is the lowest amount taken, and 199 just misses it.
    const Case cases[] = {{"199", false},
                          {"1000000", false},
                          {"99999999999999999999", false},
                          {"abc", false},
                          {"200", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        // More than the 1000000 typed in one row, so that row is refused for its range and not for
        // lack of money.
        Set("Money", 5000000);
        Invest(k.typed);
        EXPECT_EQ(C().invest.status == InvestStatus::理财中, k.taken);
        if (!k.taken) {
            // The typed text is wrapped in a string because comparing two char pointers would
            // compare addresses, not characters.
            EXPECT_EQ(Warnings().back(), std::string(k.typed) == "abc" ? "请输入有效的整数金额。"
                                                                       : "金额超出办理范围。");
        }
    }
    ATM::Open();
    // Closes the 200 left running by the last case, so the next part starts without an investment.
    Click(ATM::ins->withdrawBtn->Id());
    EXPECT_EQ(Warnings().back(), "提现成功。");
    EXPECT_FALSE(C().InvestSubscribed());

    Set("Money", 500);
    Invest("1000");  // not enough money: the property warning
    EXPECT_EQ(C().invest.status, InvestStatus::无理财);
    Set("Money", 1500);
    Invest("1000");
    EXPECT_EQ(Val("Money"), 500);
    EXPECT_EQ(Warnings().back(), "业务办理成功。");
    EXPECT_EQ(ATM::ins->runningText->Text(), "初始金额：1000\n当前金额：1000");
    lifesim::TickOrder::RunDaily();
    // The daily factor varies, so only its bounds can be checked: 1000 may fall to 988 or rise to
    // 1015 in one tick.
    EXPECT_GE(C().invest.currentInvestMoney, 988);
    EXPECT_LE(C().invest.currentInvestMoney, 1015);
    // Kept before withdrawing, as the drifted value cannot be known in advance and the payout must
    // match it exactly.
    const int value = C().invest.currentInvestMoney;
    ATM::Open();
    Click(ATM::ins->withdrawBtn->Id());
    EXPECT_EQ(Val("Money"), 500 + value);
    EXPECT_EQ(C().invest.status, InvestStatus::无理财);
    lifesim::TickOrder::RunDaily();
    // The record keeps its last amount after withdrawal instead of being zeroed, so the status,
    // not the amount, tells whether an investment runs.
    EXPECT_EQ(C().invest.currentInvestMoney, value);  // no drift once withdrawn
}

TEST_F(BankTest, RecordsOutliveASaveAndOlderOrDamagedFormsAreRead) {
    // Announced before the restart that reads the damaged file and logs the error. The loan has
    // text for its money and the investment a status of 9, and both must fall back to none,
    // without a daily subscription.
    ExpectErrorLine("/ATM.kvs");
    WriteSlotFile("ATM.kvs", R"({"Loan": {"Money": "lots", "Date": 1, "status": 1},
                                 "Invest": {"initialInvestMoney": 5, "currentInvestMoney": 5,
                                            "status": 9}})");
    Restart();
    EXPECT_EQ(C().loan.status, LoanStatus::无贷款);
    EXPECT_EQ(C().invest.status, InvestStatus::无理财);
    EXPECT_FALSE(C().LoanSubscribed());
    EXPECT_FALSE(C().InvestSubscribed());

    // The older form stores each record as an array by position: money, due minute and status for
    // the loan, then initial amount, current amount and status for the investment. A status of 1
    // must also bring back the daily subscription.
    WriteSlotFile("ATM.kvs", R"({"Loan": [900, 12345, 1], "Invest": [300, 310, 1]})");
    Restart();
    EXPECT_EQ(C().loan.Money, 900);
    EXPECT_EQ(C().loan.Date, 12345);
    EXPECT_EQ(C().invest.currentInvestMoney, 310);
    EXPECT_TRUE(C().LoanSubscribed());
    EXPECT_TRUE(C().InvestSubscribed());

    // Settles both loaded records first, so that a new loan and a new investment can be taken and
    // saved in the current form.
    ATM::Open();
    Set("Money", 2000);
    Click(ATM::ins->repayBtn->Id());
    Click(ATM::ins->withdrawBtn->Id());
    Set("Job", 600);
    Borrow("500");
    Invest("800");
    SaveAndRestart();
    EXPECT_EQ(C().loan.status, LoanStatus::有贷款);
    // 500 borrowed at 1.3 is 650 to repay, and it is this sum that the save holds.
    EXPECT_EQ(C().loan.Money, 650);
    EXPECT_TRUE(C().LoanSubscribed());
    EXPECT_EQ(C().invest.initialInvestMoney, 800);
    EXPECT_TRUE(C().InvestSubscribed());
}

TEST_F(BankTest, TheConsoleBorrowsInvestsWithdrawsAndRepays) {
    Set("Job", 500);
    Set("Money", 1000);
    auto atm = Run("atm");
    EXPECT_EQ(atm["limit"], 3000);
    auto loan = Run("loan.take 2000");
    EXPECT_EQ(loan["loan"]["repay"], 2600);
    EXPECT_EQ(loan["money"], 3000);
    auto inv = Run("invest 500");
    EXPECT_EQ(inv["invest"]["status"], 1);
    EXPECT_EQ(inv["money"], 2500);
    // No daily tick has run since investing, so exactly the 500 put in comes back: 2500 + 500 =
    // 3000.
    auto out = Run("invest.withdraw");
    EXPECT_EQ(out["money"], 3000);
    Set("Money", 3000);
    auto repaid = Run("loan.repay");
    EXPECT_EQ(repaid["loan"]["status"], 0);
    EXPECT_EQ(repaid["money"], 400);
    // This list has to follow the withdrawal and the repayment above: its last two commands are
    // errors only because nothing is left to withdraw or repay.
    for (const char* bad : {"loan.take", "loan.take -3", "loan.take 1.5", "invest x",
                            "invest.withdraw", "loan.repay"})
        EXPECT_FALSE(game_->Console().Run(bad).error.empty()) << bad;
    // Going over the limit is an answer with a message, not a console error, so it can pass
    // through Run, unlike the malformed commands before it.
    auto over = Run("loan.take 999999");
    EXPECT_EQ(over["message"], "超过了可贷款金额：3000");
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

TEST(AtmData, RefusesConstantsTheTellerCannotUse) {
    struct Case {
        const char* json;
        const char* line;
    };
    // Each row breaks one rule and leaves the other constants out, so the expected line can be
    // traced to that one entry.
    const Case cases[] = {
        {R"({"investDailyFactor": [1.015, 0.988]})",
         "b.json: investDailyFactor: its bounds are reversed"},
        {R"({"minInvestMoney": 500, "maxInvestMoney": 100})",
         "b.json: maxInvestMoney: is below minInvestMoney"},
        {R"({"LoanRate": 0.5})", "b.json: LoanRate: must be a factor from 1 to 100"},
        {R"({"loanMinutes": 0})", "b.json: loanMinutes: must be at least 1 minute"},
        {R"({"investDailyFactor": "wide"})", "b.json: investDailyFactor: expected two numbers"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.json);
        lifesim::AtmSo so;
        engine::DataErrors errors;
        lifesim::ReadAtmData(engine::Json::parse(k.json), "b.json", so, errors);
        // Reading and checking add to the same list, so a row passes whichever of the two steps
        // reports its line.
        lifesim::CheckAtmData(so, "b.json", errors);
        bool found = false;
        // Looks for the text inside any line, so further errors or a longer message do not fail
        // the row.
        for (const auto& l : errors.Lines()) found = found || l.find(k.line) != std::string::npos;
        EXPECT_TRUE(found) << (errors.Empty() ? "no errors" : errors.Lines().front());
    }
    // The authored 1.3 is kept exact.
    lifesim::AtmSo so;
    engine::DataErrors errors;
    lifesim::ReadAtmData(engine::Json::parse(R"({"LoanRate": 1.3})"), "b.json", so, errors);
    EXPECT_TRUE(errors.Empty());
    // The rate is held as a whole number of ten-thousandths, 1.3 becoming 13000, because 1.3 has
    // no exact binary form and a slightly low product could lose a yuan when the fraction is
    // dropped.
    EXPECT_EQ(so.loanRateE4, 13000);
}

}  // namespace
}  // namespace gametest
