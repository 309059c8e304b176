// The five guild screens.
#include "guild/GuildPanels.h"

#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Subsystem.h"
#include "guild/GuildController.h"
#include "guild/GuildText.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"

namespace lifesim {

// These pointers are set in Awake by the first instance of a class and cleared in OnDestroy by
// that same instance. The static Open functions and the cross-panel Close calls test them for
// null, so such calls do nothing before the screens are built or after they are destroyed.
GuildCanvas* GuildCanvas::ins = nullptr;
GuildInfoPanel* GuildInfoPanel::ins = nullptr;
GuildDetailPanelInLive* GuildDetailPanelInLive::ins = nullptr;
GuildLiveWithDrawPanel* GuildLiveWithDrawPanel::ins = nullptr;
GuildQuitPanel* GuildQuitPanel::ins = nullptr;

namespace {

using ui::AddButton;
using ui::AddPanel;
using ui::AddText;

// A sheet panel under the canvas, hidden, with its title and close button.
struct Sheet {
    // A child object of the canvas that a panel switches on and off to show or hide its screen.
    engine::GameObject* obj = nullptr;
    SheetLayout layout;
    engine::Text* title = nullptr;
};

// The same close callable goes to the UIStopPlayer component and to the close button, so both end
// in the panel's own Close and run whatever that also shuts or resets. The sheet is still active
// when returned; BuildGuildScreens hides all five at its end.
template <class Fn>
Sheet MakeSheet(engine::GameObject& canvas, const char* name, const char* title, Fn close) {
    Sheet s;
    s.obj = &canvas.CreateChild(name);
    s.obj->AddComponent<engine::Panel>();
    s.layout = SheetLayout::Build(*s.obj, "guild");
    s.obj->AddComponent<UIStopPlayer>().close = close;
    s.title = &AddText(*s.layout.header, "Title", title, "title");
    auto& closeBtn = AddButton(*s.layout.header, "Close", "关闭");
    closeBtn.SetIcon("close");
    closeBtn.onClick.AddForever(close);
    return s;
}

// One "label value" line of a figures grid; the value text.
engine::Text& Figure(engine::GameObject& grid, const std::string& name, const std::string& label) {
    auto& cell = AddPanel(grid, name, "row", "guild-figure");
    AddText(cell, "Label", label, "small guild-label");
    return AddText(cell, "Value", "", "guild-value");
}

// Gives 0 when there is no property object or it has no popularity, so the information panel can
// open without either.
int FinalPopularity() {
    auto* p = PropertyController::Property;
    return p && p->Popularity ? p->Popularity->finalValue : 0;
}

const GuildControllerSoData* Data() {
    return GuildController::GetData();
}

}  // namespace

// ---- list ----

void GuildCanvas::Awake() {
    // A second instance leaves the first one registered.
    if (!ins) ins = this;
}
void GuildCanvas::OnDestroy() {
    // A destroyed duplicate must not clear the pointer of the instance that is still in use.
    if (ins == this) ins = nullptr;
}
bool GuildCanvas::IsOpen() const {
    return panel && panel->ActiveSelf();
}

void GuildCanvas::Open() {
    // Without a controller there is no guild list to show, so the panel stays as it was.
    if (!ins || !GuildController::ins) return;
    // Ready() answers false from here until Build has filled the entries, one frame later at the
    // earliest. Code that reads the entries after Open should wait for it.
    ins->ready_ = false;
    ins->panel->SetActive(true);
    ins->StartCoroutine(ins->Build());
}

void GuildCanvas::Close() {
    // The information panel is opened from this list, so it is closed along with it.
    if (GuildInfoPanel::ins) GuildInfoPanel::ins->Close();
    if (panel) panel->SetActive(false);
}

// Fills the list from the controller's guilds, reusing the buttons of earlier openings and making
// new ones just for indices that have none yet.
engine::Co GuildCanvas::Build() {
    co_await engine::NextFrame{};
    // The controller was tested in Open, but a frame has passed and it may be gone. In that case
    // ready_ stays false.
    if (!GuildController::ins) co_return;
    const auto& guilds = GuildController::ins->guilds;
    for (std::size_t i = 0; i < guilds.size(); ++i) {
        // With three buttons from before and five guilds now, indices 0 to 2 are reused and G3 and
        // G4 are created.
        if (i >= entries.size()) {
            auto& b = AddButton(*content, "G" + std::to_string(i), "", "guild-entry");
            // The handler keeps the index, not the guild, because a button outlives one filling of
            // the list. A click looks up entryGuilds at that moment and so finds the guild now
            // shown on the button.
            const std::size_t at = i;
            b.onClick.AddForever([this, at] {
                if (at < entryGuilds.size()) GuildInfoPanel::Open(entryGuilds[at]);
            });
            entries.push_back(&b);
            // Both vectors grow together, so an index valid in entries is valid in entryGuilds.
            // The guild itself is stored just below, for new and reused buttons alike.
            entryGuilds.push_back(nullptr);
        }
        entries[i]->gameObject().SetActive(true);
        // A plain pointer to a guild that the controller's list holds; this panel does not own it.
        entryGuilds[i] = guilds[i].get();
        const bool signedHere = guilds[i]->liveSave.ifJoin;
        entries[i]->SetText(guilds[i]->data->gname + (signedHere ? "（已签约）" : ""));
    }
    // Buttons beyond the current number of guilds are hidden but kept for reuse. Their guild is
    // set to null so no old pointer remains, and GuildInfoPanel::Open ignores a null guild.
    for (std::size_t i = guilds.size(); i < entries.size(); ++i) {
        entries[i]->gameObject().SetActive(false);
        entryGuilds[i] = nullptr;
    }
    ready_ = true;
}

// ---- information ----

void GuildInfoPanel::Awake() {
    if (!ins) ins = this;
}
void GuildInfoPanel::OnDestroy() {
    if (ins == this) ins = nullptr;
}
bool GuildInfoPanel::IsOpen() const {
    return panel && panel->ActiveSelf();
}
void GuildInfoPanel::Close() {
    if (panel) panel->SetActive(false);
}

void GuildInfoPanel::Open(Guild* g) {
    // Checked before any text is touched, so a refused call leaves the panel showing what it
    // showed before.
    if (!ins || !g || !g->data) return;
    GuildInfoPanel& p = *ins;
    // Join acts on this guild, so it has to be the one whose terms are filled in below.
    p.guild = g;
    const GuildSoData& d = *g->data;
    p.gname->SetText(d.gname);
    p.needPop->SetText(std::to_string(d.NeedPopVal));
    p.curPop->SetText(std::to_string(FinalPopularity()));
    p.popRange->SetText(g->PopRateRangeText());
    // Four places instead of the usual three, since the bonus per point can be tiny: 0.0004 shows
    // as 0.0004 here but would round to 0 with three.
    p.popRate->SetText(guildtext::Plain(d.popRateForFeelingRate, 4) + "/每羁绊");
    p.weekly->SetText(std::to_string(d.needWeeklyLiveTime) + "时");
    p.face->SetText(d.ifNeedFace ? "是" : "否");
    p.lowCount->SetText(std::to_string(d.lowPerformanceWeeklyCount) + "次");
    p.panel->SetActive(true);
}

// Signs with the guild on show if no guild is joined yet and popularity suffices. A refusal
// changes no guild and leaves the panels open; success closes this panel and the list.
bool GuildInfoPanel::Join() {
    const GuildControllerSoData* d = Data();
    if (!guild || !guild->data || !d) return false;
    // Tested before popularity, so a player who is already signed gets this warning whatever their
    // popularity is.
    if (GuildController::JoinedGuild) {
        WarningController::Warn(d->AlreadyJoinedWarn);
        return false;
    }
    auto* pc = PropertyController::Property;
    if (!pc ||
        !PropertyController::JudgeIfHaveEnoughValue(pc->Popularity, guild->data->NeedPopVal, true))
        return false;
    // A local copy keeps the event, the message and the signing on the same guild even if a
    // listener changes the member.
    Guild* g = guild;
    g->JoinLive();
    // Raised after JoinLive, so listeners run once the signing call is done, and before the panels
    // close.
    JoinedEvent.Raise(g);
    WarningController::Info("成功加入公会：" + g->data->gname + "！");
    Close();
    // The list's Close also closes the information panel; the call above covers the case where
    // there is no list.
    if (GuildCanvas::ins) GuildCanvas::ins->Close();
    return true;
}

// ---- detail ----

void GuildDetailPanelInLive::Awake() {
    if (!ins) ins = this;
}
void GuildDetailPanelInLive::OnDestroy() {
    // The subscribed callback holds a plain pointer to this component, so the subscription must
    // end before the component does.
    negotiateSub_.Reset();
    if (ins == this) ins = nullptr;
}
bool GuildDetailPanelInLive::IsOpen() const {
    return panel && panel->ActiveSelf();
}

void GuildDetailPanelInLive::Open() {
    Guild* g = GuildController::JoinedGuild;
    // The guild comes from the controller and not from a parameter, so this screen can show no
    // guild but the signed one.
    if (!ins || !g || !g->data) return;
    GuildDetailPanelInLive& p = *ins;
    const GuildControllerSoData* d = Data();
    // The rule text depends on shared settings and not on the guild, so it is filled once. If the
    // settings are not there yet, the flag stays false and the next opening tries again.
    if (!p.tipFormatted_ && d) {
        // The order of the list fixes the numbering in weeklyRuleTip: {0} is the base reward, {1}
        // the punishment, {2} the extra reward, and {3} and {4} the reward and punishment for low
        // performance.
        p.tip->SetText(guildtext::Places(
            d->weeklyRuleTip,
            {std::to_string(d->weeklyLiveTimeComReward_Base),
             std::to_string(d->weeklyLiveTimeComPunish),
             std::to_string(d->weeklyLiveTimeComReward_Extra),
             std::to_string(d->LowPerformanceReward), std::to_string(d->LowPerformancePunish)}));
        p.tipFormatted_ = true;
    }
    p.guild = g;
    p.ready_ = false;
    GuildDetailPanelInLive* self = &p;
    // Keeps the money figure current while the panel is open, for instance after a withdrawal. The
    // member holds the subscription so that Close and OnDestroy can end it.
    p.negotiateSub_ = g->NegotiateEvent.Add([self] { self->RefreshMoney(); });
    p.panel->SetActive(true);
    p.StartCoroutine(p.ShowLater());
}

// Fills the figures one frame after the panel is shown, and only then lets Ready() answer true.
engine::Co GuildDetailPanelInLive::ShowLater() {
    co_await engine::NextFrame{};
    Refresh();
    ready_ = true;
}

void GuildDetailPanelInLive::Refresh() {
    if (!guild || !guild->data) return;
    const GuildSoData& d = *guild->data;
    const Guild::LiveSave& s = guild->liveSave;
    gname->SetText(d.gname);
    popRange->SetText(guild->PopRateRangeText());
    feeling->SetText(std::to_string(s.feeling));
    RefreshMoney();
    day->SetText("第" + std::to_string(s.weeklyTimer) + "天");
    // The same hours are set against two targets. With 12 hours done and targets of 20 and 30, the
    // lines read 12/20 and 12/30.
    const int hours = guild->GetLiveTimeWeekly();
    weekHours->SetText(std::to_string(hours) + "/" + std::to_string(d.needWeeklyLiveTime) + "时");
    weekExtra->SetText(std::to_string(hours) + "/" + std::to_string(d.needWeeklyLiveTime_Extra) +
                       "时");
    lowCount->SetText(std::to_string(s.completeLowPerformanceWeeklyCount) + "/" +
                      std::to_string(d.lowPerformanceWeeklyCount) + "次");
    faceBadge->gameObject().SetActive(d.ifNeedFace);
}

void GuildDetailPanelInLive::RefreshMoney() {
    // Kept apart from Refresh because the negotiation event needs just this one text renewed.
    if (guild) money->SetText(std::to_string(guild->liveSave.money) + "元");
}

void GuildDetailPanelInLive::Close() {
    // Withdrawal and quitting are opened from this panel, so they go first; neither should stay up
    // without it.
    if (GuildLiveWithDrawPanel::ins) GuildLiveWithDrawPanel::ins->Close();
    if (GuildQuitPanel::ins) GuildQuitPanel::ins->Close();
    // A closed panel needs no updates, and Open subscribes again.
    negotiateSub_.Reset();
    if (panel) panel->SetActive(false);
}

bool GuildDetailPanelInLive::OpenWithdraw() {
    const GuildControllerSoData* d = Data();
    if (!guild || !d) return false;
    // Exactly the limit is enough: with withDrawLimit at 100, an income of 99 warns and 100 opens
    // the panel.
    if (guild->liveSave.money < d->withDrawLimit) {
        WarningController::Warn("需要收入大于" + std::to_string(d->withDrawLimit));
        return false;
    }
    GuildLiveWithDrawPanel::Open(guild);
    return true;
}

// ---- withdrawal ----

void GuildLiveWithDrawPanel::Awake() {
    if (!ins) ins = this;
}
void GuildLiveWithDrawPanel::OnDestroy() {
    if (ins == this) ins = nullptr;
}
bool GuildLiveWithDrawPanel::IsOpen() const {
    return panel && panel->ActiveSelf();
}
void GuildLiveWithDrawPanel::Close() {
    if (panel) panel->SetActive(false);
}

// Starts a fresh withdrawal for the guild: the last result is wiped, the first option chosen and
// the button enabled again.
void GuildLiveWithDrawPanel::Open(Guild* g) {
    const GuildControllerSoData* d = Data();
    if (!ins || !g || !d) return;
    GuildLiveWithDrawPanel& p = *ins;
    p.guild = g;
    p.last = {};
    // The slider positions are indices into priceShares, so four shares give 0 to 3. With no
    // shares the range is 0 to 0 instead of ending at -1.
    const int n = static_cast<int>(d->priceShares.size());
    p.optionSlider->SetRange(0, static_cast<float>(n > 0 ? n - 1 : 0), true);
    p.optionSlider->SetValue(0, false);
    p.negotiateArea->SetActive(true);
    // Negotiate disables the button, so each opening has to enable it again.
    p.negotiateBtn->SetInteractable(true);
    // Fills the texts directly, so they are right even if setting the slider calls no handler.
    p.ChooseOption(0);
    p.panel->SetActive(true);
}

// Stores the option and shows its share, chance and expected amount, plus the pending income.
// Negotiate later uses the stored option, so what is played is what was shown.
void GuildLiveWithDrawPanel::ChooseOption(int k) {
    if (!guild) return;
    option = k;
    share->SetText(guildtext::Plain(guild->GetPriceShareRate(k)));
    // The chance is a fraction and is shown as a percentage with one place. 0.3125 becomes 31.25
    // and, halves going to even, 31.2%.
    const double c = guildtext::RoundTo(static_cast<double>(guild->NegotiateChance(k)) * 100.0, 1);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f%%", c);
    chance->SetText(buf);
    expected->SetText(std::to_string(guild->ExpectedAmount(k)) + "元");
    pending->SetText(std::to_string(guild->liveSave.money) + "元");
}

void GuildLiveWithDrawPanel::Negotiate() {
    if (!guild) return;
    const Guild::NegotiateResult r = guild->Negotiate(option);
    // Kept after the panel closes so the outcome can still be read; the next Open wipes it.
    last = {true, r.success, r.share, r.amount, r.chat};
    // One negotiation per opening.
    negotiateBtn->SetInteractable(false);
    // Reads the guild again, so the pending income and the other figures are those after the
    // negotiation.
    ChooseOption(option);
    Close();
}

// ---- leaving ----

void GuildQuitPanel::Awake() {
    if (!ins) ins = this;
}
void GuildQuitPanel::OnDestroy() {
    if (ins == this) ins = nullptr;
}
bool GuildQuitPanel::IsOpen() const {
    return panel && panel->ActiveSelf();
}
void GuildQuitPanel::Close() {
    if (panel) panel->SetActive(false);
}

// Shows how long the guild has been signed and offers either the free exit or the early one,
// depending on JudgeIfCanQuit.
void GuildQuitPanel::Open(Guild* g) {
    const GuildControllerSoData* d = Data();
    if (!ins || !g || !d) return;
    GuildQuitPanel& p = *ins;
    p.guild = g;
    p.last = {};
    p.days->SetText(std::to_string(g->liveSave.stayTime) + "天");
    p.rule->SetText("签约满" + std::to_string(d->needStayTime) + "天后可自由退出");
    const bool can = g->JudgeIfCanQuit();
    // The two buttons are opposites, so exactly one can be pressed.
    p.quitBtn->SetInteractable(can);
    p.forceQuitBtn->SetInteractable(!can);
    // {0} is the guild's allMoney and {1} the forceQuitForFeeling setting. The text is filled
    // either way but shown only when leaving would be early.
    p.forceText->SetText(guildtext::Places(
        d->ForceQuitStr,
        {std::to_string(g->liveSave.allMoney), std::to_string(d->forceQuitForFeeling)}));
    p.forceText->gameObject().SetActive(!can);
    p.panel->SetActive(true);
}

void GuildQuitPanel::Quit() {
    // Asked again here, since the buttons reflect the answer at opening and this method can also
    // be called directly.
    if (!guild || !guild->JudgeIfCanQuit()) return;
    Guild* g = guild;
    g->Quit();
    // The id is read after Quit, and Finish still reads the name, so the Guild object and its data
    // must outlive leaving.
    last = {true, false, 0, g->liveSave.id};
    Finish(g);
}

void GuildQuitPanel::ForceQuit() {
    // The reverse of the test in Quit: once free exit is possible, the early one does nothing.
    if (!guild || guild->JudgeIfCanQuit()) return;
    Guild* g = guild;
    // The return value goes into last.paid; a free exit records 0 there.
    const long long paid = g->ForceQuit();
    last = {true, true, paid, g->liveSave.id};
    Finish(g);
}

// Shared end of both ways out: reports, forgets the guild and closes this panel and the detail
// panel.
void GuildQuitPanel::Finish(Guild* g) {
    WarningController::Info("已退出公会：" + g->data->gname);
    // With no guild, a second press of either button returns at once. The name above therefore
    // comes from the parameter.
    guild = nullptr;
    Close();
    // The detail panel describes a guild that is no longer signed. Its Close also shuts the
    // withdrawal panel.
    if (GuildDetailPanelInLive::ins) GuildDetailPanelInLive::ins->Close();
}

// ---- building ----

void BuildGuildScreens(engine::Engine& e) {
    // All five components sit on this one object and switch separate child sheets, so hiding a
    // sheet does not deactivate the component that has to open it again.
    auto& canvas = engine::CreateKeptObject(e, std::string(GuildIds::Canvas));
    canvas.AddComponent<engine::Canvas>();

    auto& list = canvas.AddComponent<GuildCanvas>();
    // The handlers below hold plain component pointers. The buttons are children of the object
    // that carries the components, so both belong to the same canvas.
    GuildCanvas* lp = &list;
    Sheet ls = MakeSheet(canvas, "List", "公会", [lp] { lp->Close(); });
    list.panel = ls.obj;
    AddText(*ls.layout.controls, "Hint", "选择一家公会查看签约条件", "small guild-hint");
    list.content = &AddPanel(*ls.layout.rows, "Guilds", "column", "guild-list");

    auto& info = canvas.AddComponent<GuildInfoPanel>();
    GuildInfoPanel* ip = &info;
    Sheet is = MakeSheet(canvas, "Info", "公会信息", [ip] { ip->Close(); });
    info.panel = is.obj;
    auto& ig = AddPanel(*is.layout.rows, "Figures", "grid 2", "guild-figures");
    info.gname = &Figure(ig, "Name", "公会");
    info.needPop = &Figure(ig, "NeedPop", "所需人气");
    info.curPop = &Figure(ig, "CurPop", "当前人气");
    info.popRange = &Figure(ig, "PopRange", "人气分成");
    info.popRate = &Figure(ig, "PopRate", "羁绊加成");
    info.weekly = &Figure(ig, "Weekly", "每周直播");
    info.face = &Figure(ig, "Face", "需要露脸");
    info.lowCount = &Figure(ig, "Low", "每周敷衍表演");
    AddText(*is.layout.controls, "Note", "签约后直播打赏全部进入公会账户，需谈判分成后提现。",
            "small guild-hint");
    info.joinBtn = &AddButton(*is.layout.buttons, "Join", "加入", "primary");
    info.joinBtn->onClick.AddForever([ip] { ip->Join(); });

    auto& detail = canvas.AddComponent<GuildDetailPanelInLive>();
    GuildDetailPanelInLive* dp = &detail;
    Sheet ds = MakeSheet(canvas, "Detail", "我的公会", [dp] { dp->Close(); });
    detail.panel = ds.obj;
    auto& dg = AddPanel(*ds.layout.rows, "Figures", "grid 2", "guild-figures");
    detail.gname = &Figure(dg, "Name", "公会");
    detail.popRange = &Figure(dg, "PopRange", "人气分成");
    detail.feeling = &Figure(dg, "Feeling", "羁绊");
    detail.money = &Figure(dg, "Money", "待提现收入");
    detail.day = &Figure(dg, "Day", "本周");
    detail.weekHours = &Figure(dg, "WeekHours", "直播时长");
    detail.weekExtra = &Figure(dg, "WeekExtra", "额外时长");
    detail.lowCount = &Figure(dg, "Low", "敷衍表演");
    detail.faceBadge = &AddText(*ds.layout.controls, "Face", "需露脸", "guild-badge");
    detail.tip = &AddText(*ds.layout.controls, "Tip", "", "small guild-hint");
    detail.withdrawBtn = &AddButton(*ds.layout.buttons, "Withdraw", "提现", "primary");
    detail.withdrawBtn->onClick.AddForever([dp] { dp->OpenWithdraw(); });
    detail.quitBtn = &AddButton(*ds.layout.buttons, "Quit", "退出公会");
    // Reads the guild at the moment of the click; at build time there is none.
    detail.quitBtn->onClick.AddForever([dp] {
        if (dp->guild) GuildQuitPanel::Open(dp->guild);
    });

    auto& wd = canvas.AddComponent<GuildLiveWithDrawPanel>();
    GuildLiveWithDrawPanel* wp = &wd;
    Sheet ws = MakeSheet(canvas, "Withdraw", "提现", [wp] { wp->Close(); });
    wd.panel = ws.obj;
    auto& wg = AddPanel(*ws.layout.rows, "Figures", "grid 2", "guild-figures");
    wd.pending = &Figure(wg, "Pending", "待提现收入");
    wd.share = &Figure(wg, "Share", "分成比例");
    wd.chance = &Figure(wg, "Chance", "谈判成功率");
    wd.expected = &Figure(wg, "Expected", "预计到手");
    wd.negotiateArea = &AddPanel(*ws.layout.controls, "Negotiate", "column", "guild-negotiate");
    AddText(*wd.negotiateArea, "Label", "选择想要的分成", "small");
    wd.optionSlider = &wd.negotiateArea->CreateChild("Option").AddComponent<engine::Slider>();
    // A first range only; Open sets the real one from the number of price shares.
    wd.optionSlider->SetRange(0, 3, true);
    // The slider reports a float and the option is an index, so the fraction is cut off: 2.0 gives
    // option 2.
    wd.optionSlider->onValueChanged.AddForever(
        [wp](float v) { wp->ChooseOption(static_cast<int>(v)); });
    AddText(*wd.negotiateArea, "Note", "谈判失败时按最低分成结算，剩余收入归公会。",
            "small guild-hint");
    wd.negotiateBtn = &AddButton(*ws.layout.buttons, "Negotiate", "谈判提现", "primary");
    wd.negotiateBtn->onClick.AddForever([wp] { wp->Negotiate(); });

    auto& qp = canvas.AddComponent<GuildQuitPanel>();
    GuildQuitPanel* pp = &qp;
    Sheet qs = MakeSheet(canvas, "Quit", "退出公会", [pp] { pp->Close(); });
    qp.panel = qs.obj;
    auto& qg = AddPanel(*qs.layout.rows, "Figures", "grid 2", "guild-figures");
    qp.days = &Figure(qg, "Days", "已签约");
    qp.rule = &AddText(*qs.layout.controls, "Rule", "", "small guild-hint");
    qp.forceText = &AddText(*qs.layout.controls, "ForceText", "", "small guild-warn");
    qp.quitBtn = &AddButton(*qs.layout.buttons, "QuitFree", "退出", "primary");
    qp.quitBtn->onClick.AddForever([pp] { pp->Quit(); });
    qp.forceQuitBtn = &AddButton(*qs.layout.buttons, "ForceQuit", "提前解约", "danger");
    qp.forceQuitBtn->onClick.AddForever([pp] { pp->ForceQuit(); });

    // Hidden last, when all the contents exist, by switching the sheets off directly.
    for (engine::GameObject* o : {ls.obj, is.obj, ds.obj, ws.obj, qs.obj}) o->SetActive(false);
}

// Goes from the inner screens outwards. Some are closed twice, as the detail and list panels close
// their own followers, which does no harm because Close just hides the sheet and drops a
// subscription.
void CloseGuildScreens() {
    if (GuildQuitPanel::ins) GuildQuitPanel::ins->Close();
    if (GuildLiveWithDrawPanel::ins) GuildLiveWithDrawPanel::ins->Close();
    if (GuildDetailPanelInLive::ins) GuildDetailPanelInLive::ins->Close();
    if (GuildInfoPanel::ins) GuildInfoPanel::ins->Close();
    if (GuildCanvas::ins) GuildCanvas::ins->Close();
}

}  // namespace lifesim
