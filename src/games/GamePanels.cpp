// The game library's two panels on the computer screen.
#include "games/GamePanels.h"

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourUi.h"
#include "behaviours/Computer.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "games/BuildInGameController.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/ObjRef.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"

namespace lifesim {

// Builds and drives the library's two panels: a list of games whose rows open a card for one game.
// GameListPanel::Open stores the play action, behaviour data and live flag, and a row's tap hands
// them to GameInfoPanel::Open, which binds the game, subscribes to its changes and redraws. From
// the card, buying and breaking through spend money, while playing hands the Behavior panel a
// follow-up that passes on hours, proficiency and eggs once confirmed. The static ins pointers can
// outlive their panels, so they are checked against g_listRef and g_infoRef first.
// EnsureGamePanels has to run before either Open has an effect.
GameInfoPanel* GameInfoPanel::ins = nullptr;
GameListPanel* GameListPanel::ins = nullptr;

namespace {

// Arguments go in by index, one after the other: "{0}/{1}" with "a" and "b" becomes "a/b". A
// placeholder without an argument stays as it is, and an empty format gives an empty text.
std::string Fill(std::string text, const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string key = "{" + std::to_string(i) + "}";
        // The search goes on after the inserted text, so an argument that holds its own
        // placeholder cannot make the loop run forever.
        for (std::size_t at = text.find(key); at != std::string::npos;
             at = text.find(key, at + args[i].size()))
            text.replace(at, key.size(), args[i]);
    }
    return text;
}

// A percentage as the card shows it: 5%, 7.5%.
std::string Percent(float rate) {
    // Counts in tenths of a percent, with 0.5 added to round a non-negative rate to the nearest:
    // 0.075 gives 75, shown as 7.5%, and 0.05 gives 50, shown as 5% without a decimal.
    const int tenths = static_cast<int>(rate * 1000.0f + 0.5f);
    std::string s = std::to_string(tenths / 10);
    if (tenths % 10) s += "." + std::to_string(tenths % 10);
    return s + "%";
}

const GameLibraryData& Lib() {
    // Stands in while no library is loaded, so callers need no null check; its formats are empty
    // and the texts made from them come out empty.
    static const GameLibraryData empty;
    return GameLibraryData::ins ? *GameLibraryData::ins : empty;
}

// The panels sit on the computer screen, which is built hidden: their components never wake, so
// they cannot clear their own pointers when the screen goes. These tell a live panel from a gone.
ObjRef g_listRef, g_infoRef;

// Has to run before the static entry points read ins. A panel whose ref was not set counts as gone
// too, which is why EnsureGamePanels stores the ref of each panel it creates.
void DropGonePanels() {
    if (!g_listRef) GameListPanel::ins = nullptr;
    if (!g_infoRef) GameInfoPanel::ins = nullptr;
}

// Without a computer the result is 0, which shares no bit with any need, so the card then shows
// its weak-computer tip.
int CurrentComputerFlags() {
    return Computer::ins ? ComputerFlags(Computer::ins->Type) : 0;
}

}  // namespace

// ---- GameInfoPanel ----

std::string GameInfoPanel::NeedComputerName(int flags) {
    // Bits are tested from the lowest up, so flags 6 (2 and 4) name 中级电脑, the least computer that
    // will do.
    if (flags & 1) return "初级电脑";
    if (flags & 2) return "中级电脑";
    if (flags & 4) return "高级电脑";
    return "none";
}

void GameInfoPanel::Open(BuildInGame& g, const BehaviorData* data, GamePlayAction action,
                         bool live) {
    DropGonePanels();
    // With no panel built the request is dropped silently.
    if (!ins) return;
    GameInfoPanel& p = *ins;
    // The card may already be showing another game; its subscriptions are let go before the new
    // game is bound, so the old one no longer redraws this card.
    p.subs_.clear();
    // The card does not own the game; it keeps a bare pointer that must stay valid for as long as
    // the card can use it.
    p.game = &g;
    p.playData = data;
    p.playAction = std::move(action);
    p.ifLive = live;
    p.gameObject().SetActive(true);
    p.subs_.push_back(g.SetProficiencyAction.Add([&p](int) { p.RefreshProficiency(); }));
    // n is the number of eggs just found. With n = 2 and an eggScore of 30, the message gets 60
    // for {1} and 2 for {2}.
    p.subs_.push_back(g.GetEggAction.Add([&p](int n) {
        p.RefreshEggs();
        const BuildInGameData* d = p.game ? p.game->GetData() : nullptr;
        if (d)
            WarningController::Info(Fill(
                Lib().eggFormat, {d->gName, std::to_string(n * d->eggScore), std::to_string(n)}));
    }));
    p.subs_.push_back(g.SetPlayTimeAction.Add([&p](int) {
        if (p.game) p.playTimeText->SetText(std::to_string(p.game->playTime) + "时");
    }));
    p.Refresh();
}

// Also false when the card's own flag is on but the computer screen above it is hidden.
bool GameInfoPanel::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

void GameInfoPanel::Close() {
    // Subscriptions are left to OnDisable; game, playData and playAction keep their last values
    // until the next Open.
    gameObject().SetActive(false);
}

void GameInfoPanel::OnDisable() {
    subs_.clear();
    // When the computer screen is what was hidden, the card's own flag is still on; turning it off
    // keeps the card from coming back with the screen.
    gameObject().SetActive(false);
}

void GameInfoPanel::OnDestroy() {
    // The check keeps an old panel, destroyed late, from clearing the pointer to a newer one.
    if (ins == this) ins = nullptr;
}

void GameInfoPanel::Refresh() {
    if (!game || !game->GetData()) return;
    const BuildInGameData& d = *game->GetData();
    // One shared bit is enough to hide the tip: needs of 6 on a computer of flag 4 give 4, while
    // on flag 1 they give 0 and the tip shows.
    weakTip->gameObject().SetActive((d.needComputer & CurrentComputerFlags()) == 0);
    nameText->SetText(d.gName);
    hotText->SetText("热度：" + std::to_string(game->hot));
    needText->SetText("推荐配置：" + NeedComputerName(d.needComputer));
    playTimeText->SetText(std::to_string(game->playTime) + "时");
    // Buy and play take turns on ifBuy, so the card offers one or the other.
    buyBtn->gameObject().SetActive(!game->ifBuy);
    buyBtn->SetText(Fill(Lib().buyFormat, {std::to_string(d.price)}));
    playBtn->gameObject().SetActive(game->ifBuy);
    RefreshEggs();
    RefreshProficiency();
}

void GameInfoPanel::RefreshEggs() {
    if (!game || !game->GetData()) return;
    const BuildInGameData& d = *game->GetData();
    // With 2 of 10 eggs found, a rate of 0.05 and a score of 30, the text reads 2/10 and below it
    // (5%、30点).
    eggText->SetText(std::to_string(game->eggFindCount) + "/" + std::to_string(d.maxEgg) +
                     "\n<size=15><color=#A9A9A9>(" + Percent(d.eggRate) + "、" +
                     std::to_string(d.eggScore) + "点)</color></size>");
}

void GameInfoPanel::RefreshProficiency() {
    if (!game) return;
    const int neck = game->GetCurrentProficiencyNeckVal();
    // A neck of 0 or less counts as reached, which also avoids dividing by zero. A proficiency of
    // 150 against a neck of 200 gives 0.75.
    const float r = neck > 0 ? static_cast<float>(game->proficiency) / neck : 1.0f;
    proficiencyText->SetText(std::to_string(game->proficiency) + "/" + std::to_string(neck));
    // The bar ends at 1, so proficiency beyond the neck fills it and no more, while the text above
    // keeps the real numbers.
    proficiencyBar->SetValue(std::min(r, 1.0f), false);
    const bool atNeck = r >= 1.0f;
    const bool left = game->HasNeckLeft();
    neckTip->gameObject().SetActive(atNeck);
    // Breaking through takes both a reached bottleneck and one left to break. The button's state
    // is also what the console's game.break reads before it taps.
    chargeBtn->SetInteractable(atNeck && left);
    // This case comes first because a game with no bottleneck left to break may also be at its
    // neck, and must not be offered a price.
    if (!left)
        priceText->SetText("没有更多的充值点了！");
    else if (atNeck)
        priceText->SetText(
            Fill(Lib().priceFormat, {std::to_string(game->GetCurrentProficiencyNeckPrice())}));
    else
        priceText->SetText("未到熟练度瓶颈！无法突破！");
}

void GameInfoPanel::Buy() {
    if (!game || !game->GetData() || game->ifBuy) return;
    auto* pc = PropertyController::Property;
    const int price = game->GetData()->price;
    // Money is checked before anything changes, so a refusal leaves both the purse and the game as
    // they were.
    if (!pc || !PropertyController::JudgeIfHaveEnoughValue(pc->Money, price, true)) return;
    // SetMoney takes a change, not a new total: a price of 60 is passed as -60.
    PropertyController::SetMoney(-price);
    game->ifBuy = true;
    WarningController::Info("已购买" + game->GetData()->gName + "！");
    // Swaps the buy button for the play button. The list's row keeps its 未购买 mark until the rows
    // are built again.
    Refresh();
}

void GameInfoPanel::Charge() {
    // Checks the conditions again rather than relying on the button being disabled.
    if (!game || !game->HasNeckLeft() || !game->CheckProficiencyNeckIndex()) return;
    auto* pc = PropertyController::Property;
    // Read before the index moves on, so the player pays for the bottleneck being broken and not
    // for the one after it.
    const int price = game->GetCurrentProficiencyNeckPrice();
    if (!pc || !PropertyController::JudgeIfHaveEnoughValue(pc->Money, price, true)) return;
    PropertyController::SetMoney(-price);
    game->UpgradeProficiencyNeckIndex();
    RefreshProficiency();
}

std::vector<int> GameInfoPanel::Gains() const {
    // Starts at zero, so a card without a game still gives five entries.
    std::vector<int> gains(5, 0);
    if (!game) return gains;
    const bool atNeck = game->CheckProficiencyNeckIndex();
    for (int i = 0; i < 5; ++i) {
        const int normal = BuildInGameController::ProficiencyAdd[i];
        const int neck = BuildInGameController::ProficiencyAdd_Neck[i];
        // Streaming earns one step less than plain play: below the bottleneck it uses the slower
        // ProficiencyAdd_Neck table, and at the bottleneck, where plain play drops to that table,
        // it gains 0.
        if (!atNeck)
            gains[i] = BuildInGame::ProficiencyFormula(ifLive ? neck : normal);
        else
            gains[i] = ifLive ? 0 : BuildInGame::ProficiencyFormula(neck);
    }
    return gains;
}

void GameInfoPanel::OpenBehavior() {
    if (!game || !game->ifBuy || !playData) return;
    // Worked out once, for both the row shown and the follow-up below, so what the player sees is
    // what is applied even if the game reaches its bottleneck before the confirmation.
    const std::vector<int> gains = Gains();
    const std::vector<BehaviorExtraProperty> extra = {
        {BuildInGameController::proficiencystr, gains}};
    // The card may be closed or on another game by the time the action is confirmed.
    BuildInGame* g = game;
    // Copied for the same reason as the game pointer: a later Open overwrites playAction.
    GamePlayAction follow = playAction;
    // i is the zero-based choice: i = 2 means 3 hours, so 3 goes to SetPlayTime and GetEgg, and
    // gains[2] to SetProficiency.
    Behavior::OtherBehavior.AddForever([g, gains, follow](int i) {
        if (i < 0 || i >= static_cast<int>(gains.size())) return;
        g->SetPlayTime(i + 1);
        g->SetProficiency(gains[i]);
        g->GetEgg(i + 1);
        // Comes last, so the caller's action sees the game with this session's results. It is
        // empty when the library was opened from the computer.
        if (follow) follow(*g, i);
    });
    if (!Behavior::ins) CreateBehaviourUi(engine());
    // extra is a local, so the pointer passed here is valid only for the length of this call.
    if (Behavior::ins) Behavior::ins->RenewBehaviorDataAndUI(playData, true, &extra);
}

GameInfoPanel& GameInfoPanel::Create(engine::GameObject& parent) {
    auto& root = ui::AddPanel(parent, "GameInfo", "column", "card games-info");
    root.AddComponent<UIStopPlayer>();
    auto& p = root.AddComponent<GameInfoPanel>();
    // Set here and not in a wake hook, which would not run while the screen is hidden.
    ins = &p;
    GameInfoPanel* self = &p;
    if (auto* stop = root.GetComponent<UIStopPlayer>()) stop->close = [self] { self->Close(); };
    auto& header = ui::AddPanel(root, "Header", "row");
    p.nameText = &ui::AddText(header, "Name", "", "title");
    ui::AddButton(header, "Back", "返回").onClick.AddForever([self] { self->Close(); });
    p.weakTip = &ui::AddText(root, "WeakTip", "电脑配置不足，玩起来会有些卡顿。", "small warn");
    auto& facts = ui::AddPanel(root, "Facts", "row");
    p.hotText = &ui::AddText(facts, "Hot", "");
    p.needText = &ui::AddText(facts, "Need", "");
    p.playTimeText = &ui::AddText(facts, "PlayTime", "");
    auto& eggs = ui::AddPanel(root, "Eggs", "row");
    ui::AddText(eggs, "Label", "彩蛋");
    p.eggText = &ui::AddText(eggs, "EggText", "");
    auto& prof = ui::AddPanel(root, "Proficiency", "row");
    ui::AddText(prof, "Label", BuildInGameController::proficiencystr);
    p.proficiencyText = &ui::AddText(prof, "Text", "");
    p.proficiencyBar = &prof.CreateChild("Bar").AddComponent<engine::Slider>();
    p.proficiencyBar->SetRange(0, 1, false);
    // The slider only displays progress; the player must not drag it.
    p.proficiencyBar->SetInteractable(false);
    p.neckTip = &ui::AddText(root, "NeckTip", "已到熟练度瓶颈，熟练度增长变慢了。", "small");
    auto& actions = ui::AddPanel(root, "Actions", "row");
    p.priceText = &ui::AddText(actions, "Price", "", "small");
    p.chargeBtn = &ui::AddButton(actions, "Charge", "突破");
    p.chargeBtn->onClick.AddForever([self] { self->Charge(); });
    p.buyBtn = &ui::AddButton(actions, "Buy", "购买");
    p.buyBtn->onClick.AddForever([self] { self->Buy(); });
    p.playBtn = &ui::AddButton(actions, "Play", "开始游戏");
    p.playBtn->onClick.AddForever([self] { self->OpenBehavior(); });
    root.SetActive(false);
    return p;
}

// ---- GameListPanel ----

void GameListPanel::Open(GamePlayAction action, const BehaviorData* data, bool live) {
    DropGonePanels();
    // Without the controller there are no games to list, so the panel stays closed.
    if (!ins || !BuildInGameController::ins) return;
    GameListPanel& p = *ins;
    // Replaced even when the list is already open. The rows read these fields when tapped, so rows
    // built earlier follow the new action, data and live flag.
    p.playAction_ = std::move(action);
    p.playData_ = data;
    p.ifLive_ = live;
    p.gameObject().SetActive(true);
    // Opened again while open (the stream's list over the library's), the rows and their
    // hour texts' subscriptions stay.
    if (!p.rowsBuilt_) {
        p.subs_.clear();
        p.rowsBuilt_ = true;
        for (const auto& g : BuildInGameController::ins->allGame) {
            if (!g->GetData()) continue;
            // The row is named by the game's ID, which is what Row searches for.
            auto& row = p.list->CreateChild(g->GetData()->ID);
            auto& b = row.AddComponent<engine::Button>();
            b.SetLayout("row");
            b.SetStyleClass("card");
            ui::AddText(row, "Name", g->GetData()->gName);
            auto& time = ui::AddText(row, "PlayTime", std::to_string(g->playTime) + "时", "small");
            ui::AddText(row, "Owned", g->ifBuy ? "已拥有" : "未购买", "small");
            BuildInGame* gp = g.get();
            b.onClick.AddForever(
                [&p, gp] { GameInfoPanel::Open(*gp, p.playData_, p.playAction_, p.ifLive_); });
            engine::Text* tp = &time;
            // The callback writes to this row's text, so the subscription has to go before the row
            // does; OnDisable keeps that order.
            p.subs_.push_back(gp->SetPlayTimeAction.Add(
                [tp, gp](int) { tp->SetText(std::to_string(gp->playTime) + "时"); }));
        }
    }
}

bool GameListPanel::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

void GameListPanel::Close() {
    gameObject().SetActive(false);
}

engine::GameObject* GameListPanel::Row(const std::string& id) const {
    // While the list is closed no row is handed out, even if old ones are still waiting to be
    // destroyed.
    if (!rowsBuilt_) return nullptr;
    for (auto& ch : list->Children())
        if (ch->Name() == id) return ch.get();
    return nullptr;
}

void GameListPanel::OnDisable() {
    // Dropped before the rows are destroyed, because the callbacks hold pointers to their texts.
    subs_.clear();
    rowsBuilt_ = false;
    // Rows are made afresh on the next opening: their owned marks and hours may have changed.
    // Renamed apart, the old rows leave their ids to the new ones until the frame ends.
    static int gone = 0;
    for (auto& ch : list->Children()) ch->SetName("_gone" + std::to_string(gone++));
    list->DestroyChildren();
    // The card is opened from the list and goes away with it.
    if (GameInfoPanel::ins) GameInfoPanel::ins->Close();
    gameObject().SetActive(false);
}

void GameListPanel::OnDestroy() {
    if (ins == this) ins = nullptr;
}

GameListPanel& GameListPanel::Create(engine::GameObject& parent) {
    auto& root = ui::AddPanel(parent, "Games", "column", "card games-list");
    root.AddComponent<UIStopPlayer>();
    auto& p = root.AddComponent<GameListPanel>();
    ins = &p;
    GameListPanel* self = &p;
    if (auto* stop = root.GetComponent<UIStopPlayer>()) stop->close = [self] { self->Close(); };
    auto& header = ui::AddPanel(root, "Header", "row");
    ui::AddText(header, "Title", "游戏库", "title");
    ui::AddButton(header, "Back", "返回").onClick.AddForever([self] { self->Close(); });
    // Holds nothing but rows, so OnDisable can destroy all its children and leave the header
    // alone.
    p.list = &root.CreateChild("List");
    p.list->AddComponent<engine::ScrollList>().SetLayout("column");
    root.SetActive(false);
    return p;
}

void CloseGamePanels() {
    DropGonePanels();
    if (GameListPanel::ins) GameListPanel::ins->Close();
    // Closing the list closes the card too, but a card can be open without its list.
    if (GameInfoPanel::ins) GameInfoPanel::ins->Close();
}

void EnsureGamePanels(engine::Engine& engine) {
    DropGonePanels();
    // If either panel is gone, both are built anew.
    if (GameListPanel::ins && GameInfoPanel::ins) return;
    Computer& pc = Computer::Ensure(engine);
    g_listRef = &GameListPanel::Create(pc.gameObject()).gameObject();
    GameInfoPanel& info = GameInfoPanel::Create(pc.gameObject());
    g_infoRef = &info.gameObject();
    pc.gameInfoPanel = &info.gameObject();
}

}  // namespace lifesim
