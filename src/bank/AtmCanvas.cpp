// The ATM panel.
#include "bank/AtmCanvas.h"

#include <climits>

#include "bank/AtmController.h"
#include "bank/AtmData.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Subsystem.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"

namespace lifesim {

// Shows the ATM panel and turns its buttons into calls on AtmController, which holds the loan and
// the investment. Open reads the player's work and management values, subscribes to the
// controller's ChangedEvent and shows the panel. Refresh then picks the visible views from the two
// statuses, so the panel keeps no account state of its own. Close ends the subscription.
// BuildAtmScreens has to run before Open can do anything.
ATM* ATM::ins = nullptr;

namespace {

using ui::AddButton;
using ui::AddPanel;
using ui::AddText;

const char* const kAtmBadAmount = "请输入有效的整数金额。";

}  // namespace

bool AtmParseAmount(const std::string& text, long long& out) {
    if (text.empty()) return false;
    long long v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        // Stops before v * 10 + 9 could overflow and holds the value at LLONG_MAX. The loop goes
        // on, so a later character that is not a digit still makes the text invalid. Leading zeros
        // are harmless: "0012" gives 12.
        if (v > (LLONG_MAX - 9) / 10) {
            v = LLONG_MAX;
            continue;
        }
        if (v != LLONG_MAX) v = v * 10 + (ch - '0');
    }
    out = v;
    return true;
}

void ATM::Awake() {
    // The first instance stays the one in use; a later one does not replace it.
    if (!ins) ins = this;
}

void ATM::OnDestroy() {
    // The handler refers to this object, so the subscription must end with it.
    changed_.Reset();
    if (ins == this) ins = nullptr;
}

bool ATM::IsOpen() const {
    return panel && panel->ActiveSelf();
}

void ATM::Open() {
    if (!ins || !AtmController::Ins) return;
    ATM& a = *ins;
    // Read once per opening, so the limit in the hint and the limit passed to TakeLoan agree while
    // the panel stays open.
    a.job = PropertyController::FinalValue(&PropertyController::Job);
    a.manage = PropertyController::FinalValue(&PropertyController::Manage);
    a.loanInput->SetText("");
    a.investInput->SetText("");
    // Lets changes from the daily work, such as an automatic repayment, appear while the panel is
    // open.
    a.changed_ = AtmController::Ins->ChangedEvent.Add([&a] { a.Refresh(); });
    a.panel->SetActive(true);
    a.Refresh();
}

int ATM::Limit() const {
    return AtmController::Ins ? AtmController::Ins->LoanLimit(job, manage) : -1;
}

void ATM::Refresh() {
    const AtmController* c = AtmController::Ins;
    // The hints below are built from the controller's data, which LoadFromSlot sets.
    if (!c || !c->so) return;
    const bool owing = c->loan.status == LoanStatus::有贷款;
    // Borrowing and repaying exclude each other: exactly one of the two views is visible. The
    // investment views below work the same way.
    borrowView->SetActive(!owing);
    repayView->SetActive(owing);
    if (owing)
        repayText->SetText("在" + GameTime::CalculateTimeReturnDateFormat(c->loan.Date) +
                           "时需还款：" + std::to_string(c->loan.Money));
    // A negative limit means that the work value is too low, so the hint names the value needed
    // instead of an amount.
    const int limit = Limit();
    loanInput->SetPlaceholder(limit < 0 ? "需要工作" + std::to_string(c->so->minLoanForJob)
                                        : "最多可贷款" + std::to_string(limit));
    const bool running = c->invest.status == InvestStatus::理财中;
    investView->SetActive(!running);
    runningView->SetActive(running);
    if (running)
        runningText->SetText("初始金额：" + std::to_string(c->invest.initialInvestMoney) +
                             "\n当前金额：" + std::to_string(c->invest.currentInvestMoney));
    investInput->SetPlaceholder(std::to_string(c->so->minInvestMoney) + "～" +
                                std::to_string(c->so->maxInvestMoney) + "元");
}

void ATM::Loan() {
    AtmController* c = AtmController::Ins;
    if (!c || !c->so || !PropertyController::Property) return;
    // Tests the current work property, not the value read at opening, and TakeLoan repeats the
    // test.
    if (!PropertyController::JudgeIfHaveEnoughValue(PropertyController::Property->Job,
                                                    c->so->minLoanForJob, true))
        return;
    const std::string& text = loanInput->Text();
    if (text.empty()) return;
    long long a = 0;
    // Zero is refused here because TakeLoan would turn it down without a message.
    if (!AtmParseAmount(text, a) || a == 0) {
        WarningController::Warn(kAtmBadAmount);
        return;
    }
    if (!c->TakeLoan(a, Limit())) return;
    loanInput->SetText("");
    engine().PlaySound("coin");
    Refresh();
}

void ATM::RepayInATM() {
    if (!AtmController::Ins || !AtmController::Ins->Repay()) return;
    engine().PlaySound("coin");
    Refresh();
}

void ATM::Invest() {
    AtmController* c = AtmController::Ins;
    if (!c) return;
    const std::string& text = investInput->Text();
    if (text.empty()) return;
    long long a = 0;
    // Zero may pass, as StartInvest tests the range itself and warns about it.
    if (!AtmParseAmount(text, a)) {
        WarningController::Warn(kAtmBadAmount);
        return;
    }
    if (!c->StartInvest(a)) return;
    investInput->SetText("");
    engine().PlaySound("coin");
    Refresh();
}

void ATM::GetInvest() {
    if (!AtmController::Ins || !AtmController::Ins->Withdraw()) return;
    engine().PlaySound("coin");
    Refresh();
}

void ATM::Close() {
    // A hidden panel needs no refreshing, and Open subscribes anew.
    changed_.Reset();
    if (panel) panel->SetActive(false);
}

void BuildAtmScreens(engine::Engine& e) {
    auto& canvas = engine::CreateKeptObject(e, std::string(AtmIds::Canvas));
    canvas.AddComponent<engine::Canvas>();
    auto& atm = canvas.AddComponent<ATM>();
    // The handlers keep this raw pointer. The sheet hangs under the same canvas object that
    // carries the ATM component.
    ATM* ap = &atm;

    auto& sheet = canvas.CreateChild("Atm");
    sheet.AddComponent<engine::Panel>();
    SheetLayout layout = SheetLayout::Build(sheet, "atm");
    // This way out, the header button and the button at the bottom share Close, so each of them
    // ends the subscription.
    sheet.AddComponent<UIStopPlayer>().close = [ap] { ap->Close(); };
    AddText(*layout.header, "Title", "梧桐银行 · ATM", "title");
    auto& closeBtn = AddButton(*layout.header, "Close", "关闭");
    closeBtn.SetIcon("close");
    closeBtn.onClick.AddForever([ap] { ap->Close(); });
    atm.panel = &sheet;

    auto& loanArea = AddPanel(*layout.rows, "LoanArea", "column", "atm-area");
    AddText(loanArea, "Title", "贷款", "atm-area-title");
    // This wording is fixed, while the term and the rate applied come from loanMinutes and
    // loanRateE4. A change to those needs a change here.
    AddText(loanArea, "Note", "30天内还款，本息为借款的1.3倍；到期自动扣款。", "small");
    atm.borrowView = &AddPanel(loanArea, "Borrow", "row", "atm-view");
    atm.loanInput = &atm.borrowView->CreateChild("Amount").AddComponent<engine::InputField>();
    // Twelve digits can exceed an int, which is why typed amounts are handled as long long until
    // the controller has checked them.
    atm.loanInput->SetCharacterLimit(12);
    atm.loanBtn = &AddButton(*atm.borrowView, "Loan", "贷款", "primary");
    atm.loanBtn->onClick.AddForever([ap] { ap->Loan(); });
    atm.repayView = &AddPanel(loanArea, "Repay", "row", "atm-view");
    atm.repayText = &AddText(*atm.repayView, "Due", "", "atm-due");
    atm.repayBtn = &AddButton(*atm.repayView, "Repay", "还款", "primary");
    atm.repayBtn->onClick.AddForever([ap] { ap->RepayInATM(); });

    auto& investArea = AddPanel(*layout.rows, "InvestArea", "column", "atm-area");
    AddText(investArea, "Title", "理财", "atm-area-title");
    AddText(investArea, "Note", "资金锁定，每日随市场浮动，随时可提现。", "small");
    atm.investView = &AddPanel(investArea, "Input", "row", "atm-view");
    atm.investInput = &atm.investView->CreateChild("Amount").AddComponent<engine::InputField>();
    atm.investInput->SetCharacterLimit(12);
    atm.investBtn = &AddButton(*atm.investView, "Invest", "理财", "primary");
    atm.investBtn->onClick.AddForever([ap] { ap->Invest(); });
    atm.runningView = &AddPanel(investArea, "Running", "row", "atm-view");
    atm.runningText = &AddText(*atm.runningView, "Values", "", "atm-due");
    atm.withdrawBtn = &AddButton(*atm.runningView, "Withdraw", "提现", "primary");
    atm.withdrawBtn->onClick.AddForever([ap] { ap->GetInvest(); });

    auto& done = AddButton(*layout.buttons, "Done", "完成");
    done.onClick.AddForever([ap] { ap->Close(); });
    // Starts hidden, with the views not yet chosen; Open shows the sheet and refreshes it.
    sheet.SetActive(false);
}

void CloseAtmScreens() {
    if (ATM::ins) ATM::ins->Close();
}

}  // namespace lifesim
