// The charity page, its rows and the bank's screen.
#include "charity/RaiseFundPage.h"

#include <charconv>

#include "charity/RaiseFundData.h"
#include "core/MyMath.h"
#include "engine/Engine.h"
#include "engine/Subsystem.h"
#include "phone/PhoneCanvas.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"

namespace lifesim {

// Shows the open orders as rows and passes gifts on to `RaiseFundController`. `Build` creates the
// hidden page once; `Show` only asks for rows, and the next `Update` makes them through
// `BuildRows`, which ends by picking the first. In a row, the slider and the text field both set
// `amount`, which `ShowPreview` prices and `Donate` hands to the controller. `Hide` throws the
// rows away, so each showing starts from the controller's current list.
RaiseFundPage* RaiseFundPage::ins = nullptr;

namespace {

using ui::AddButton;
using ui::AddPanel;
using ui::AddText;

// Prefers the settings the controller holds and falls back to the global ones. The result can be
// null, so callers check it.
const RaiseFundSo* PageSo() {
    return RaiseFundController::ins && RaiseFundController::ins->so ? RaiseFundController::ins->so
                                                                    : RaiseFundSo::ins;
}

std::string PageColored(const std::string& text) {
    const RaiseFundSo* so = PageSo();
    return "<color=" + (so ? so->FundTColor : std::string("#e8833a")) + ">" + text + "</color>";
}

}  // namespace

// ---- rows ----

void RaiseFundRow::SliderFund(float value) {
    const int v = ClampToInt(static_cast<double>(value));
    // At 0 the method leaves early, so `amount` and the preview keep what they held before.
    if (v == 0) return;
    amount = v;
    ShowPreview();
}

// Trims spaces, parses the whole text, then lowers the number to the remainder. With 300 still
// missing, " 500 " becomes 300, and field, slider and preview all follow. Blank text changes
// nothing.
void RaiseFundRow::OnInput(const std::string& text) {
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) return;
    long long n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // `from_chars` stops at the first character it can't use, so "12a" ends early and is refused.
    // For a number too large it still moves past all the digits, which lets that case through to
    // the range handling below.
    const bool digitsOnly = end == s.data() + s.size();
    if (!digitsOnly || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
        WarningController::Warn("请输入整数金额");
        ResetInput();
        return;
    }
    // On overflow `from_chars` leaves `n` untouched at 0, so the sign picks a value: -1 runs into
    // the negative check, and 2^62 is lowered to the remainder.
    if (ec == std::errc::result_out_of_range) n = s.front() == '-' ? -1 : (1LL << 62);
    if (n < 0) {
        WarningController::Warn("捐款金额不能为负数");
        ResetInput();
        return;
    }
    const int max = SliderMax();
    if (n > max) {
        n = max;
        // The field shows the amount that can be given.
        if (input) input->SetText(std::to_string(max));
    }
    amount = ClampToInt(n);
    if (slider) slider->SetValue(static_cast<float>(amount), false);
    ShowPreview();
}

void RaiseFundRow::Donate() {
    if (!order || !RaiseFundController::ins) return;
    // The controller drops a completed order from its list, but this row's shared pointer keeps
    // the order alive for the call and for `Refresh`. With any other result the chosen amount
    // stays as it was.
    if (RaiseFundController::ins->Donate(*order, amount) != DonateResult::done) return;
    // Goes before `ResetInput`, so that the slider has the new remainder as its range when it is
    // put back to its minimum.
    Refresh();
    ResetInput();
}

void RaiseFundRow::ShowPreview() {
    const RaiseFundSo* so = PageSo();
    // The order's earlier gifts count, because the curve runs over the total given: the same
    // amount can earn a different popularity the second time.
    const int pop = so && order ? RaiseFundController::PopFor(*so, order->playerFund, amount) : 0;
    if (previewText)
        previewText->SetText("捐款" + PageColored(std::to_string(amount) + " " +
                                                  MyMath::SymbolNumber(pop) + "人气"));
}

// `Refresh` sets the slider's minimum to 0, so after it the amount ends at 0. A slider with
// another minimum would pass that on as the amount, keeping the two equal.
void RaiseFundRow::ResetInput() {
    if (input) input->SetText("");
    amount = 0;
    if (slider) {
        slider->SetValue(slider->Min(), false);
        if (slider->Min() != 0) amount = ClampToInt(static_cast<double>(slider->Min()));
    }
    ShowPreview();
}

// Rewrites every display from the order's current numbers without touching `amount`. Each widget
// is optional and skipped when null.
void RaiseFundRow::Refresh() {
    if (!order) return;
    const RaiseFundSo* so = PageSo();
    if (storyText && so) storyText->SetText(RaiseFundController::StoryText(*order, *so));
    if (fundText)
        fundText->SetText(std::to_string(order->getFund) + "/" + std::to_string(order->fullFund));
    if (bar) {
        // The upper end is at least 1, so a target of 0 can't give the bar an empty range.
        bar->SetRange(0, static_cast<float>(std::max(1, order->fullFund)), false);
        bar->SetValue(static_cast<float>(order->getFund), false);
    }
    if (countText) countText->SetText("当前已有" + std::to_string(order->pCount) + "人捐款");
    if (slider) slider->SetRange(0, static_cast<float>(SliderMax()), true);
    if (givenText) givenText->SetText("已捐出" + PageColored(std::to_string(order->playerFund)));
    if (giveTitle) giveTitle->SetText("还差" + std::to_string(SliderMax()) + "元");
    // At 500/500 the remainder is 0 and nothing more can be given, so the button is switched off.
    if (donateButton) donateButton->SetInteractable(SliderMax() > 0);
}

// ---- the page ----

void RaiseFundPage::Show() {
    if (!panel) return;
    panel->SetActive(true);
    if (auto* w = panel->GetComponent<engine::Panel>()) w->SetMotion("slideInBottom", 0.25f);
    open_ = true;
    buildNext_ = true;
}

void RaiseFundPage::Hide() {
    open_ = false;
    // Cancels a build still waiting from `Show`; otherwise the next `Update` would make rows for a
    // closed page.
    buildNext_ = false;
    DestroyRows();
    if (panel) panel->SetActive(false);
}

void RaiseFundPage::Update(float) {
    if (buildNext_) BuildRows();
}

void RaiseFundPage::BuildRows() {
    // Cleared here and not in `Update`, so a direct call also uses up the waiting build and the
    // rows aren't made twice.
    buildNext_ = false;
    DestroyRows();
    RaiseFundController* c = RaiseFundController::ins;
    if (!rowsBox) return;
    if (c)
        for (const auto& f : c->GetData()) {
            auto row = std::make_unique<RaiseFundRow>();
            // The callbacks keep this raw pointer. It stays valid when the `unique_ptr` moves into
            // `rows`, and ends with `DestroyRows`.
            RaiseFundRow* rp = row.get();
            row->order = f;
            row->page = this;
            // The number keeps rising over rebuilds, so new objects never share a name with
            // earlier ones; the amount panel below uses the same number.
            auto& r =
                AddPanel(*rowsBox, "Fund" + std::to_string(++nextRowId_), "column", "charity-row");
            row->row = &r;
            row->storyText = &AddText(r, "Story", "", "charity-story");
            auto& line = AddPanel(r, "Progress", "row", "charity-progress");
            auto& barObj = line.CreateChild("Bar");
            row->bar = &barObj.AddComponent<engine::Slider>();
            row->bar->SetInteractable(false);
            row->bar->SetStyleClass("charity-bar gauge");
            row->fundText = &AddText(line, "Fund", "", "small charity-fund");
            row->countText = &AddText(line, "Count", "", "small charity-count");
            row->givenText = &AddText(line, "Given", "", "small charity-given");
            row->pickButton = &AddButton(line, "Pick", "我要捐款");
            row->pickButton->onClick.AddForever([this, rp] { Pick(rp); });
            // The slider lives beside the list, not inside the part that scrolls.
            auto& give = AddPanel(*controlsBox, "Give" + std::to_string(nextRowId_), "column",
                                  "charity-give");
            row->givePanel = &give;
            row->giveTitle = &AddText(give, "Title", "", "small charity-give-title");
            auto& sl = give.CreateChild("Amount");
            row->slider = &sl.AddComponent<engine::Slider>();
            row->slider->SetStyleClass("charity-slider");
            row->slider->onValueChanged.AddForever([rp](float v) { rp->SliderFund(v); });
            auto& in = give.CreateChild("Input");
            row->input = &in.AddComponent<engine::InputField>();
            row->input->SetPlaceholder("输入金额");
            row->input->SetCharacterLimit(9);
            row->input->SetStyleClass("charity-input");
            row->input->onEndEdit.AddForever([rp](const std::string& t) { rp->OnInput(t); });
            row->previewText = &AddText(give, "Preview", "", "charity-preview");
            row->donateButton = &AddButton(give, "Donate", "捐款", "primary");
            row->donateButton->onClick.AddForever([rp] { rp->Donate(); });
            give.SetActive(false);
            // `Refresh` gives the slider its range first; `ResetInput` then reads the slider's
            // minimum.
            row->Refresh();
            row->ResetInput();
            rows.push_back(std::move(row));
        }
    if (emptyNote) emptyNote->gameObject().SetActive(rows.empty());
    if (controlsBox) controlsBox->SetActive(!rows.empty());
    Pick(rows.empty() ? nullptr : rows.front().get());
}

// Exactly the matching row gets its amount panel and the picked style. Null matches no row, so
// every panel is hidden.
void RaiseFundPage::Pick(RaiseFundRow* row) {
    picked_ = row;
    for (const auto& r : rows) {
        if (r->givePanel) r->givePanel->SetActive(r.get() == row);
        if (r->row)
            r->row->GetComponent<engine::Widget>()->SetStyleClass(
                r.get() == row ? "charity-row picked" : "charity-row");
    }
}

RaiseFundRow* RaiseFundPage::RowOf(const RaiseFund* order) const {
    for (const auto& r : rows)
        if (r->order.get() == order) return r.get();
    return nullptr;
}

void RaiseFundPage::DestroyRows() {
    // Cleared first, since it points at a row that is about to be freed.
    picked_ = nullptr;
    for (auto& r : rows)
        for (engine::GameObject* o : {r->row, r->givePanel})
            if (o) {
                // The new name keeps a lookup by the old one from finding an object on its way
                // out.
                o->SetName("_gone");
                o->Destroy();
            }
    rows.clear();
}

void RaiseFundPage::OnDestroy() {
    // A later `Build` may have put another page in `ins`, which must then stay.
    if (ins == this) ins = nullptr;
}

RaiseFundPage& RaiseFundPage::Build(engine::Engine& e) {
    auto& canvas = engine::CreateKeptObject(e, "RaiseFundCanvas");
    canvas.AddComponent<engine::Canvas>();
    auto& page = canvas.AddComponent<RaiseFundPage>();
    ins = &page;
    RaiseFundPage* pp = &page;
    auto& root = canvas.CreateChild("Charity");
    root.AddComponent<engine::Panel>();
    SheetLayout s = SheetLayout::Build(root, "charity");
    root.AddComponent<UIStopPlayer>().close = [pp] { pp->Hide(); };
    page.panel = &root;
    AddText(*s.header, "Title", "微光公益", "title");
    AddText(*s.header, "Motto", "每一份微光，都能照亮一段路", "small charity-motto");
    page.controlsBox = s.controls;
    page.rowsBox = &AddPanel(*s.rows, "Funds", "column", "charity-funds");
    page.emptyNote = &AddText(*s.rows, "Empty", "暂时没有正在筹款的项目", "small charity-empty");
    auto& close = AddButton(*s.buttons, "Close", "关闭");
    close.onClick.AddForever([pp] { pp->Hide(); });
    root.SetActive(false);
    // The callback looks up `ins` when the app is opened instead of keeping this page's pointer,
    // so after the page is destroyed it does nothing.
    PhoneCanvas::RegisterApp(AppId, "微光公益", [] {
        if (RaiseFundPage::ins) RaiseFundPage::ins->Show();
    });
    return page;
}

void CharityScreen::OnTip() {
    if (RaiseFundPage::ins) RaiseFundPage::ins->Show();
}

}  // namespace lifesim
