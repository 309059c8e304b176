// The scratch-card panel and the kiosk.
#include "lottery/Lottery.h"

#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Subsystem.h"
#include "lottery/LotteryData.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"

namespace lifesim {

Lottery* Lottery::ins = nullptr;

namespace {

// Adding a half before the cut rounds to the nearest whole percent: 0.296 becomes 30.1 and then
// 30. This works for shares of zero and above.
int LotteryPercent(float share) {
    return static_cast<int>(share * 100.0f + 0.5f);
}

}  // namespace

// An empty text means open. The closing hour itself is already closed: with hours 8 and 20, the
// kiosk serves from 8:00 through 19:59.
std::string Lottery::WhyClosed() {
    const LotteryData* d = LotteryData::ins;
    if (!d) return "彩票亭暂时不能使用";
    if (GameTime::hour < d->openHour || GameTime::hour >= d->closeHour) return d->closedText;
    return {};
}

// Doesn't draw a card itself but raises a flag, which the next Update or a quick Buy acts on.
void Lottery::Show() {
    if (!panel) return;
    panel->SetActive(true);
    if (auto* w = panel->GetComponent<engine::Panel>()) w->SetMotion("scaleIn", 0.2f);
    open_ = true;
    // A paid card waits to be collected; an unpaid one is drawn anew.
    if (!bought_) prepareNext_ = true;
    ShowState();
}

void Lottery::Hide() {
    open_ = false;
    if (panel) panel->SetActive(false);
}

// Draws the outcome before any money is paid and writes it on the surface, which stays covered and
// locked until Buy. The flag is cleared first, so one request gives one card.
void Lottery::PrepareCard() {
    prepareNext_ = false;
    const LotteryData* d = LotteryData::ins;
    bought_ = false;
    progress_ = 0;
    if (d) completeProgress = d->completeProgress;
    if (surface) {
        surface->Reset();
        surface->SetInteractable(false);
    }
    if (cover) cover->SetActive(true);
    currentPrice = 0;
    // Row -1 stands for a draw that hit no row. A row with a reward of 0 also shows the no-prize
    // text, but keeps its own index for the event.
    rewardIndex = -1;
    if (d) {
        rewardIndex = LotteryDraw(d->probability, engine::Random::Global());
        if (rewardIndex >= 0)
            currentPrice = d->probability[static_cast<std::size_t>(rewardIndex)].reward;
    }
    if (surface)
        surface->SetText(currentPrice <= 0 ? NoPrizeText : std::to_string(currentPrice) + "元");
    prepared_ = true;
    ShowState();
}

bool Lottery::Buy() {
    if (bought_) return false;
    // Covers a purchase made before Update had its turn, so a card is never sold undrawn. If the
    // money then falls short, the drawn card stays and another try while the panel is open sells
    // that same card.
    if (prepareNext_ || !prepared_) PrepareCard();
    const LotteryData* d = LotteryData::ins;
    const int price = d ? d->price : 5;
    if (!PropertyController::JudgeIfHaveEnoughMoney(price)) return false;
    PropertyController::SetMoney(-price);
    bought_ = true;
    if (cover) cover->SetActive(false);
    if (surface) surface->SetInteractable(true);
    if (auto* e = engine::Engine::Current()) e->PlaySound("pop");
    ShowState();
    return true;
}

void Lottery::ScratchProgress(float fraction) {
    // Progress only grows: after 0.4 a report of 0.3 is ignored. The negated comparison also turns
    // away a NaN, which a plain "less or equal" test would let through.
    if (!bought_ || !(fraction > progress_)) return;
    progress_ = std::min(fraction, 1.0f);
    ShowState();
}

// Ends the paid card before paying out, so Buy is possible again and the next Update draws a fresh
// card. The prize and row are copied first, so they remain those of this card whatever the calls
// below do.
bool Lottery::GetReward() {
    if (!CanCollect()) return false;
    if (collectButton) collectButton->SetInteractable(false);
    bought_ = false;
    prepareNext_ = true;
    const int prize = currentPrice;
    const int row = rewardIndex;
    if (surface) surface->SetInteractable(false);
    if (prize > 0) {
        PropertyController::SetMoney(prize);
        if (auto* e = engine::Engine::Current()) e->PlaySound("coin");
    }
    // Raised for losing cards too, then with the row of the draw or -1.
    GetRewardEvent.Raise(row);
    ShowState();
    return true;
}

// Brings buttons and text in line with the current state, and is called after each change of it.
// Missing widgets are skipped. The fallback price of 5 must match the one in Buy, or the label
// would differ from the charge.
void Lottery::ShowState() {
    const LotteryData* d = LotteryData::ins;
    if (buyButton) {
        buyButton->SetText("购买（" + std::to_string(d ? d->price : 5) + "元）");
        buyButton->SetInteractable(!bought_);
    }
    if (collectButton) collectButton->SetInteractable(CanCollect());
    if (progressText) {
        const std::string need = std::to_string(LotteryPercent(completeProgress)) + "%";
        progressText->SetText(bought_ ? "已刮开" + std::to_string(LotteryPercent(progress_)) +
                                            "%，刮开超过" + need + "即可领奖"
                                      : "购买后刮开涂层，刮开超过" + need + "即可领奖");
    }
}

void Lottery::Update(float) {
    if (prepareNext_) PrepareCard();
}

// Drops the card without refund or prize, even a paid one. No new draw is requested; that waits
// for Show or Buy.
void Lottery::Forget() {
    bought_ = false;
    prepared_ = false;
    prepareNext_ = false;
    progress_ = 0;
    currentPrice = 0;
    rewardIndex = -1;
    Hide();
}

void Lottery::OnDestroy() {
    if (ins == this) ins = nullptr;
}

Lottery& Lottery::Build(engine::Engine& e) {
    using ui::AddButton;
    using ui::AddPanel;
    using ui::AddText;
    // The component sits on the kept canvas and the visible panel is its child. Hide switches off
    // just the child, so the card's state survives closing.
    auto& canvas = engine::CreateKeptObject(e, "LotteryCanvas");
    canvas.AddComponent<engine::Canvas>();
    auto& c = canvas.AddComponent<Lottery>();
    ins = &c;
    Lottery* cp = &c;
    auto& root = canvas.CreateChild("Lottery");
    root.AddComponent<engine::Panel>();
    SheetLayout s = SheetLayout::Build(root, "lottery");
    root.AddComponent<UIStopPlayer>().close = [cp] { cp->Hide(); };
    c.panel = &root;
    AddText(*s.header, "Title", "刮刮乐", "title");
    s.rows->SetActive(false);
    auto& card = AddPanel(*s.controls, "Card", "", "lottery-card");
    auto& surf = card.CreateChild("Surface");
    c.surface = &surf.AddComponent<engine::ScratchSurface>();
    c.surface->SetStyleClass("lottery-surface");
    c.surface->SetInteractable(false);
    c.surface->onScratch.AddForever([cp](float f) { cp->ScratchProgress(f); });
    auto& cover = AddPanel(card, "Cover", "column", "lottery-cover");
    AddText(cover, "Text", "栖梧刮刮乐", "lottery-cover-title");
    AddText(cover, "Note", "最高奖金10000元", "small");
    c.cover = &cover;
    c.progressText = &AddText(*s.controls, "Progress", "", "small lottery-progress");
    c.buyButton = &AddButton(*s.buttons, "Buy", "购买", "primary");
    c.buyButton->onClick.AddForever([cp] { cp->Buy(); });
    c.collectButton = &AddButton(*s.buttons, "Collect", "领奖", "primary");
    c.collectButton->onClick.AddForever([cp] { cp->GetReward(); });
    auto& close = AddButton(*s.buttons, "Close", "关闭");
    close.onClick.AddForever([cp] { cp->Hide(); });
    // Called once all widgets are assigned, since it passes over those still null and would leave
    // their texts blank.
    c.ShowState();
    root.SetActive(false);
    return c;
}

void LotteryKiosk::OnTip() {
    // Show doesn't look at the hours itself, so this check is what turns customers away outside
    // them.
    const std::string why = Lottery::WhyClosed();
    if (!why.empty()) {
        WarningController::Warn(why);
        return;
    }
    if (Lottery::ins) Lottery::ins->Show();
}

}  // namespace lifesim
