// The workshop's panels on the computer screen.
#include "videos/VideoPanels.h"

#include <algorithm>

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourUi.h"
#include "behaviours/Computer.h"
#include "core/GameTime.h"
#include "engine/Engine.h"
#include "engine/RichText.h"
#include "games/BuildInGameController.h"
#include "games/GameData.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/ObjRef.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"
#include "videos/PlayerVideoController.h"

namespace lifesim {

// Builds and drives three panels on the computer screen: the list of videos, the form for a new
// one, and the recording and editing view. EnsureVideoPanels creates them hidden and must have run
// before the static Open and ContinueProduce calls, which return quietly when `ins` is null.
// Panels and rows hold only keys and look the video up in PlayerVideoController for each use;
// actions go to the controller first and the widgets are then redrawn from its state. Hiding the
// list panel closes the other two through OnDisable.
VideoProducePanel* VideoProducePanel::ins = nullptr;
CreateVideoPanel* CreateVideoPanel::ins = nullptr;
VideoRecordPanel* VideoRecordPanel::ins = nullptr;

namespace {

// The panels sit on the computer screen, which is built hidden: they never wake, so these tell a
// live panel from one gone with the screen.
ObjRef g_listRef, g_createRef, g_recordRef;

// Called before `ins` is relied on in the opening functions. A panel counts as live only through
// its reference, so whoever calls a Create function must store the reference, as EnsureVideoPanels
// does, or the next call here forgets the panel.
void DropGonePanels() {
    if (!g_listRef) VideoProducePanel::ins = nullptr;
    if (!g_createRef) CreateVideoPanel::ins = nullptr;
    if (!g_recordRef) VideoRecordPanel::ins = nullptr;
}

// Falls back to the id itself when the library is not loaded or does not know the game, so the
// label is still filled.
std::string GameName(const std::string& id) {
    const GameLibraryData* lib = GameLibraryData::ins;
    const BuildInGameData* g = lib ? lib->Find(id) : nullptr;
    return g ? g->gName : id;
}

// Renamed apart, old children leave their ids to the new ones until the frame ends.
void ClearList(engine::GameObject& list) {
    // Shared by all lists and never reset, so two discarded children do not get the same name.
    // Code that walks a list in the same frame must skip these leftovers by name, as Games, Row
    // and DeleteButtons do.
    static int gone = 0;
    for (auto& ch : list.Children()) ch->SetName("_gone" + std::to_string(gone++));
    list.DestroyChildren();
}

const char* ProgressName(const PlayerVideoKvs& v) {
    return v.ifInPostProduction ? "后期制作" : "初始制作";
}

}  // namespace

// ---- PlayerVideoInfo ----

void PlayerVideoInfo::Initial(const std::string& videoKey) {
    key = videoKey;
    Refresh();
}

// Shows one of two layouts: an unpublished video has its stage and perhaps the continue button, a
// published one has figures, freshness and money buttons. If the video can't be found, the widgets
// keep their last content.
void PlayerVideoInfo::Refresh() {
    PlayerVideoController* s = PlayerVideoController::ins;
    PlayerVideoKvs* v = s ? s->Find(key) : nullptr;
    if (!v) return;
    nameText->SetText(engine::RichText::Escape(v->name));
    typeText->SetText(GameName(v->whichGameKey));
    const bool pub = v->ifPubilshed;
    // Worked out when the list panel opens, not here, so it must be set before rows are made.
    const bool canProduce = VideoProducePanel::ins && VideoProducePanel::ins->canProduce;
    continueBtn->gameObject().SetActive(!pub && canProduce);
    progressText->gameObject().SetActive(!pub);
    statsText->gameObject().SetActive(pub);
    timeText->gameObject().SetActive(pub);
    freshBar->gameObject().SetActive(pub);
    withdrawBtn->gameObject().SetActive(pub);
    popularizeBtn->gameObject().SetActive(pub);
    if (!pub) {
        progressText->SetText(ProgressName(*v));
        return;
    }
    statsText->SetText("评分：" + std::to_string(v->score) + "  播放：" +
                       std::to_string(v->playAmount) + "  收入：" + std::to_string(v->totalReward) +
                       "  待提现：" + std::to_string(v->notCashOutReward) + "  推广：" +
                       std::to_string(v->PopularizeCount) + "次");
    timeText->SetText("发布时间：" + GameTime::CalculateTimeReturnDateFormat(v->publishTime));
    // Freshness counts to 100 and the bar to 1: 35 gives 0.35, and 150 is held at 1.
    freshBar->SetValue(std::clamp(v->fresh / 100.0f, 0.0f, 1.0f), false);
    withdrawBtn->SetInteractable(v->notCashOutReward > 0);
    popularizeBtn->SetText("推广（" + std::to_string(s->PopularizePrice(*v)) + "元）");
}

void PlayerVideoInfo::ContinueProduce() {
    VideoRecordPanel::ContinueProduce(key);
}

// The totals are redrawn only when the withdrawal returned more than 0; the row is redrawn either
// way.
void PlayerVideoInfo::WithDraw() {
    if (PlayerVideoController::ins && PlayerVideoController::ins->WithDrawOne(key) > 0 &&
        VideoProducePanel::ins)
        VideoProducePanel::ins->RefreshMoney();
    Refresh();
}

void PlayerVideoInfo::Popularize() {
    if (PlayerVideoController::ins) PlayerVideoController::ins->Popularize(key);
    Refresh();
}

void PlayerVideoInfo::Delete() {
    if (!PlayerVideoController::ins) return;
    const std::string k = key;
    // Renamed before the controller is called, so Row no longer matches this row even though the
    // object is still there until Destroy takes effect.
    gameObject().SetName("_deleted" + k);
    PlayerVideoController::ins->Delete(k);
    gameObject().Destroy();
}

// The "Video" plus key name is what Row looks for, so the two must change together. The handlers
// capture the component by pointer, which works because the buttons are children of the same row.
PlayerVideoInfo& PlayerVideoInfo::Create(engine::GameObject& list, const std::string& key) {
    auto& row = ui::AddPanel(list, "Video" + key, "column", "card videos-row");
    auto& r = row.AddComponent<PlayerVideoInfo>();
    PlayerVideoInfo* self = &r;
    auto& top = ui::AddPanel(row, "Top", "row");
    r.nameText = &ui::AddText(top, "Name", "", "title");
    r.typeText = &ui::AddText(top, "Type", "", "small");
    r.progressText = &ui::AddText(top, "Progress", "", "small");
    r.statsText = &ui::AddText(row, "Stats", "", "small");
    auto& mid = ui::AddPanel(row, "Mid", "row");
    r.timeText = &ui::AddText(mid, "Time", "", "small");
    r.freshBar = &mid.CreateChild("Fresh").AddComponent<engine::Slider>();
    r.freshBar->SetRange(0, 1, false);
    r.freshBar->SetInteractable(false);
    auto& acts = ui::AddPanel(row, "Actions", "row");
    r.continueBtn = &ui::AddButton(acts, "Continue", "继续制作");
    r.continueBtn->onClick.AddForever([self] { self->ContinueProduce(); });
    r.withdrawBtn = &ui::AddButton(acts, "Withdraw", "提现");
    r.withdrawBtn->onClick.AddForever([self] { self->WithDraw(); });
    r.popularizeBtn = &ui::AddButton(acts, "Popularize", "推广");
    r.popularizeBtn->onClick.AddForever([self] { self->Popularize(); });
    r.deleteBtn = &ui::AddButton(acts, "Delete", "删除");
    r.deleteBtn->onClick.AddForever([self] { self->Delete(); });
    // Comes last because Refresh writes through the widget pointers set above.
    r.Initial(key);
    return r;
}

// ---- VideoProducePanel ----

void VideoProducePanel::Open() {
    DropGonePanels();
    if (!ins || !PlayerVideoController::ins) return;
    const BehaviourCatalog* cat = BehaviourCatalog::ins;
    const ComputerSoftwareSo* sw = cat ? cat->FindSoftware("sw_workshop") : nullptr;
    const ComputerType machine = Computer::ins ? Computer::ins->Type : ComputerType::none;
    ins->canProduce =
        sw && machine != ComputerType::none && ComputerSoftware::RunsOn(sw->computerType, machine);
    ins->newBtn->gameObject().SetActive(ins->canProduce);
    ins->gameObject().SetActive(true);
    VideoProducePanel* self = ins;
    // Kept in `changed_` so that OnDisable can end the subscription. A change only refreshes the
    // rows already there; it adds none, which is why CreateNewVideo makes its own row.
    self->changed_ = PlayerVideoController::ins->ChangedEvent.Add([self] {
        self->RefreshMoney();
        for (auto& ch : self->list->Children())
            if (auto* r = ch->GetComponent<PlayerVideoInfo>()) r->Refresh();
    });
    // Must follow the `canProduce` assignment, which each new row reads.
    ins->RefreshList();
}

bool VideoProducePanel::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

void VideoProducePanel::Close() {
    gameObject().SetActive(false);
}

// Rebuilds one row for each video the controller holds. Without a controller the list is simply
// left empty.
void VideoProducePanel::RefreshList() {
    ClearList(*list);
    if (!PlayerVideoController::ins) return;
    for (const auto& [k, v] : PlayerVideoController::ins->videos) PlayerVideoInfo::Create(*list, k);
    RefreshMoney();
}

void VideoProducePanel::RefreshMoney() {
    if (!PlayerVideoController::ins) return;
    withdrawText->SetText("可提现：" +
                          std::to_string(PlayerVideoController::ins->WithdrawableMoney()) + "元");
    allMoneyText->SetText("累计收入：" + std::to_string(PlayerVideoController::ins->AllMoney()) +
                          "元");
}

void VideoProducePanel::WithDraw() {
    if (PlayerVideoController::ins) PlayerVideoController::ins->WithDraw();
    RefreshMoney();
}

// The key alone is not enough: rows discarded by ClearList or Delete keep their key until they are
// gone, but no longer carry the "Video" name.
PlayerVideoInfo* VideoProducePanel::Row(const std::string& key) const {
    for (auto& ch : list->Children())
        if (auto* r = ch->GetComponent<PlayerVideoInfo>();
            r && r->key == key && ch->Name() == "Video" + key)
            return r;
    return nullptr;
}

// Does the clean-up for Close, so hiding the panel by other means needs no extra code. Switching
// its own flag off matters when a parent was hidden: showing the computer again then does not
// bring the panel back.
void VideoProducePanel::OnDisable() {
    changed_.Reset();
    ClearList(*list);
    if (CreateVideoPanel::ins) CreateVideoPanel::ins->Close();
    if (VideoRecordPanel::ins) VideoRecordPanel::ins->Close();
    gameObject().SetActive(false);
}

void VideoProducePanel::OnDestroy() {
    // The test matters if a newer panel has taken over `ins`: destroying the old one must not
    // clear the pointer to its successor.
    if (ins == this) ins = nullptr;
}

VideoProducePanel& VideoProducePanel::Create(engine::GameObject& parent) {
    auto& root = ui::AddPanel(parent, "Workshop", "column", "card videos-list");
    root.AddComponent<UIStopPlayer>();
    auto& p = root.AddComponent<VideoProducePanel>();
    ins = &p;
    VideoProducePanel* self = &p;
    // Gives this component the same way out as the Back button, so both end in OnDisable.
    if (auto* stop = root.GetComponent<UIStopPlayer>()) stop->close = [self] { self->Close(); };
    auto& header = ui::AddPanel(root, "Header", "row");
    ui::AddText(header, "Title", "片场工坊 · 我的视频", "title");
    p.newBtn = &ui::AddButton(header, "New", "新建视频");
    // Captures nothing, because Open is static and finds the form through its own `ins` at the
    // time of the click.
    p.newBtn->onClick.AddForever([] { CreateVideoPanel::Open(); });
    ui::AddButton(header, "Back", "返回").onClick.AddForever([self] { self->Close(); });
    auto& money = ui::AddPanel(root, "Money", "row");
    p.withdrawText = &ui::AddText(money, "WithDrawMoney", "");
    p.allMoneyText = &ui::AddText(money, "AllMoney", "", "small");
    p.withdrawBtn = &ui::AddButton(money, "WithDraw", "全部提现");
    p.withdrawBtn->onClick.AddForever([self] { self->WithDraw(); });
    p.list = &root.CreateChild("List");
    p.list->AddComponent<engine::ScrollList>().SetLayout("column");
    // Starts hidden; Open fills the list before the player uses it.
    root.SetActive(false);
    return p;
}

// ---- CreateVideoPanel ----

void CreateVideoPanel::Open() {
    DropGonePanels();
    if (!ins) return;
    CreateVideoPanel& p = *ins;
    p.gameObject().SetActive(true);
    ClearList(*p.gameList);
    // Emptied so that the first game listed below becomes the default again, not a choice left
    // from the last opening.
    p.chosenGame.clear();
    // With no computer the mask is 0, and since 0 & x is 0 the test below then lists every game.
    const int machine = Computer::ins ? ComputerFlags(Computer::ins->Type) : 0;
    const GameLibraryData* lib = GameLibraryData::ins;
    if (!lib) return;
    for (const auto& g : lib->games) {
        // Listed when every bit of this computer lies within the game's needs.
        if ((machine & g->needComputer) != machine) continue;
        // The child is named after the game's ID, which Games returns and Choose searches for.
        auto& t = p.gameList->CreateChild(g->ID).AddComponent<engine::Toggle>();
        t.SetText(g->gName);
        t.SetGroup(p.group);
        CreateVideoPanel* self = &p;
        const std::string id = g->ID;
        // Only switching on is recorded. The toggle that the group turns off is ignored, so it
        // can't wipe the new choice.
        t.onValueChanged.AddForever([self, id](bool on) {
            if (on) self->chosenGame = id;
        });
        // Relies on the handler above to fill `chosenGame`, so it must come after it. Once the
        // first game has set it, the later ones fail this test and stay off.
        if (p.chosenGame.empty()) t.SetIsOn(true);
    }
}

bool CreateVideoPanel::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

void CreateVideoPanel::Close() {
    gameObject().SetActive(false);
}

// Lists the IDs on offer in display order. Toggles discarded earlier in the same frame are skipped
// by their "_gone" prefix.
std::vector<std::string> CreateVideoPanel::Games() const {
    std::vector<std::string> out;
    for (auto& ch : gameList->Children())
        if (ch->GetComponent<engine::Toggle>() && ch->Name().rfind("_gone", 0) != 0)
            out.push_back(ch->Name());
    return out;
}

// Goes through the toggle instead of setting `chosenGame`, so that the screen and the stored
// choice agree. An ID that is not listed changes nothing.
void CreateVideoPanel::Choose(const std::string& id) {
    for (auto& ch : gameList->Children())
        if (ch->Name() == id)
            if (auto* t = ch->GetComponent<engine::Toggle>()) t->SetIsOn(true);
}

void CreateVideoPanel::CreateNewVideo() {
    if (!PlayerVideoController::ins) return;
    const std::string key =
        PlayerVideoController::ins->CreateNewVideo(nameField->Text(), chosenGame);
    // An empty key means no video was made. The form then stays open with the typed name, so the
    // player can try again.
    if (key.empty()) return;
    // A closed list needs no row now, since its next Open rebuilds them all.
    if (VideoProducePanel::ins && VideoProducePanel::ins->IsOpen()) {
        PlayerVideoInfo::Create(*VideoProducePanel::ins->list, key);
    }
    if (const VideoGlobalData* d = VideoGlobalData::ins) engine().PlaySound(d->createSound);
    Close();
}

void CreateVideoPanel::OnDisable() {
    // Clears the typed name however the form was hidden, so the next opening starts blank.
    nameField->SetText("");
    gameObject().SetActive(false);
}

void CreateVideoPanel::OnDestroy() {
    if (ins == this) ins = nullptr;
}

CreateVideoPanel& CreateVideoPanel::Create(engine::GameObject& parent) {
    auto& root = ui::AddPanel(parent, "CreateVideo", "column", "card videos-create");
    root.AddComponent<UIStopPlayer>();
    auto& p = root.AddComponent<CreateVideoPanel>();
    ins = &p;
    CreateVideoPanel* self = &p;
    if (auto* stop = root.GetComponent<UIStopPlayer>()) stop->close = [self] { self->Close(); };
    auto& header = ui::AddPanel(root, "Header", "row");
    ui::AddText(header, "Title", "新建视频", "title");
    ui::AddButton(header, "Back", "返回").onClick.AddForever([self] { self->Close(); });
    p.nameField = &root.CreateChild("Name").AddComponent<engine::InputField>();
    p.nameField->SetPlaceholder("输入视频名字");
    p.nameField->SetCharacterLimit(20);
    ui::AddText(root, "GameLabel", "选择游戏", "small");
    p.gameList = &root.CreateChild("Games");
    // The group sits on the list object itself, not on a child, so it survives ClearList and
    // `group` stays usable between openings.
    p.group = &p.gameList->AddComponent<engine::ToggleGroup>();
    p.group->SetLayout("row wrap");
    p.createBtn = &ui::AddButton(root, "Create", "创建");
    p.createBtn->onClick.AddForever([self] { self->CreateNewVideo(); });
    root.SetActive(false);
    return p;
}

// ---- VideoRecordPanel ----

void VideoRecordPanel::ContinueProduce(const std::string& key) {
    DropGonePanels();
    if (!ins || !PlayerVideoController::ins || !PlayerVideoController::ins->Find(key)) return;
    VideoRecordPanel& p = *ins;
    p.videoKey = key;
    p.gameObject().SetActive(true);
    p.ListFragments();
    p.ShowRecordInfo();
    PlayerVideoKvs* v = p.Video();
    p.ShowPostProductionArea(v && v->ifInPostProduction);
    if (v && v->ifInPostProduction) {
        // Re-entering applies no minutes, measured against the length as it is now.
        PlayerVideoController::ins->ApplyProgress(key, 0);
        // After ApplyProgress, so that the bar and the publish button show the recalculated state.
        p.ShowProgress();
    }
}

bool VideoRecordPanel::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

void VideoRecordPanel::Close() {
    gameObject().SetActive(false);
}

// Looks the video up afresh and gives null when it or the controller is gone, so callers must test
// the result.
PlayerVideoKvs* VideoRecordPanel::Video() const {
    return PlayerVideoController::ins ? PlayerVideoController::ins->Find(videoKey) : nullptr;
}

void VideoRecordPanel::ListFragments() {
    ClearList(*fragmentList);
    PlayerVideoKvs* v = Video();
    if (!v) return;
    const VideoGlobalData* data = VideoGlobalData::ins;
    for (const auto& [fk, f] : PlayerVideoController::ins->Fragments(*v)) {
        auto& row = ui::AddPanel(*fragmentList, "Fragment" + fk, "row", "videos-fragment");
        ui::AddText(row, "Score", std::to_string(f.score));
        ui::AddText(row, "Length", std::to_string(f.length) + "分", "small");
        ui::AddText(row, "Name", f.fragmentName);
        // Indexes both the name table and the colours, so a quality must stay within 0 to 3.
        const int q = static_cast<int>(f.Quality);
        auto& qt = ui::AddText(row, "Quality", kVideoQualityNames[q], "videos-quality");
        if (data && !data->qualityColours[q].empty()) qt.SetColor(data->qualityColours[q]);
        VideoRecordPanel* self = this;
        // A copy, since the handler runs long after this loop variable has ended.
        const std::string key = fk;
        // The handler rebuilds the very list its button is in. This depends on ClearList only
        // marking children for removal, so that the button outlives its own click. The video is
        // looked up again after the deletion, and the editing area is redrawn from that state.
        ui::AddButton(row, "Delete", "删除").onClick.AddForever([self, key] {
            if (!PlayerVideoController::ins) return;
            PlayerVideoController::ins->DeleteFragment(self->videoKey, key);
            if (const VideoGlobalData* d = VideoGlobalData::ins)
                self->engine().PlaySound(d->deleteSound);
            self->ListFragments();
            self->ShowRecordInfo();
            PlayerVideoKvs* vv = self->Video();
            self->ShowPostProductionArea(vv && vv->ifInPostProduction);
            if (vv && vv->ifInPostProduction) self->ShowProgress();
        });
    }
}

// Gives the buttons in row order. The "Fragment" prefix leaves out rows discarded in this frame,
// which ClearList has renamed.
std::vector<engine::Button*> VideoRecordPanel::DeleteButtons() const {
    std::vector<engine::Button*> out;
    for (auto& ch : fragmentList->Children()) {
        if (ch->Name().rfind("Fragment", 0) != 0) continue;
        if (auto* d = ch->Find("Delete"))
            if (auto* b = d->GetComponent<engine::Button>()) out.push_back(b);
    }
    return out;
}

void VideoRecordPanel::ShowRecordInfo() {
    PlayerVideoKvs* v = Video();
    if (!v) return;
    nameText->SetText(engine::RichText::Escape(v->name));
    gameText->SetText(GameName(v->whichGameKey));
    countText->SetText(std::to_string(v->relateVideoFragmentKeys.size()) + "个");
    scoreText->SetText("评分：" + std::to_string(PlayerVideoController::ShownScore(*v)));
    lengthText->SetText("时长：" + std::to_string(PlayerVideoController::ins->VideoLength(*v)) +
                        "分钟");
    // Setting the toggle from code would otherwise reach IfFace, which writes the flag and calls
    // this method again.
    filling_ = true;
    faceToggle->SetIsOn(v->ifFace);
    filling_ = false;
}

// Starts the recording action and leaves a handler to add the fragment. Nothing happens without
// the action's record or the video.
void VideoRecordPanel::OpenRecordVideoBehavior() {
    const VideoGlobalData* data = VideoGlobalData::ins;
    if (!data || !data->recordGameBehaviorData || !Video()) return;
    // The handler keeps its own copy of the key, because by the time it runs the panel may be
    // showing another video or be gone.
    const std::string key = videoKey;
    // The step is ignored: one recording makes one fragment.
    Behavior::OtherBehavior.AddForever([key](int) {
        if (PlayerVideoController::ins) PlayerVideoController::ins->GetGameVideoFragment(key);
        // The fragment goes to the video either way; the screen is redrawn only if the panel is
        // open on that same video.
        if (ins && ins->IsOpen() && ins->videoKey == key) {
            ins->ListFragments();
            ins->ShowRecordInfo();
            if (PlayerVideoKvs* v = ins->Video(); v && v->ifInPostProduction) ins->ShowProgress();
        }
    });
    if (!Behavior::ins) CreateBehaviourUi(engine());
    if (Behavior::ins) Behavior::ins->RenewBehaviorDataAndUI(data->recordGameBehaviorData, true);
}

// Ignores changes made by ShowRecordInfo while it fills the toggle. A published video keeps the
// setting it was published with.
void VideoRecordPanel::IfFace(bool on) {
    if (filling_) return;
    PlayerVideoKvs* v = Video();
    if (!v || v->ifPubilshed) return;
    v->ifFace = on;
    ShowRecordInfo();
}

// Depends on the computer in use at the moment of the call, so the answer may differ between two
// calls; having no computer counts as type none.
int VideoRecordPanel::CurrentAbility() const {
    return PlayerVideoController::Ability(Computer::ins ? Computer::ins->Type : ComputerType::none);
}

// The controller decides whether editing may begin. If it refuses, the screen stays as it was.
void VideoRecordPanel::EnterPostProduction() {
    if (!PlayerVideoController::ins || !PlayerVideoController::ins->EnterPostProduction(videoKey))
        return;
    ShowPostProductionArea(true);
    ShowProgress();
}

// The editing area and the enter button replace each other, so exactly one of them is switched on.
void VideoRecordPanel::ShowPostProductionArea(bool shown) {
    ppArea->SetActive(shown);
    enterBtn->gameObject().SetActive(!shown);
    if (shown)
        abilityText->SetText("当前后期制作能力：" + std::to_string(CurrentAbility()) + "分每5小时");
}

void VideoRecordPanel::ShowProgress() {
    PlayerVideoKvs* v = Video();
    if (!v) return;
    const int length = PlayerVideoController::ins->VideoLength(*v);
    progressText->SetText(std::to_string(v->ppProgress) + "分/总时长：" + std::to_string(length) +
                          "分");
    // The cast comes before the division, as whole numbers would give 0 for 30 of 120 instead of
    // 0.25. Progress past the length, such as 150 of 120, is held at 1, and a video of length 0
    // shows an empty bar instead of dividing by zero.
    progressBar->SetValue(
        length > 0 ? std::min(1.0f, static_cast<float>(v->ppProgress) / length) : 0.0f, false);
    const bool done = PlayerVideoController::ins->Finished(*v);
    publishBtn->gameObject().SetActive(done);
    // One of the two events is raised on each call, not just when the state changes, so listeners
    // must cope with repeats.
    if (done)
        FinishProduceEvent.Raise();
    else
        NoFinishProduceEvent.Raise();
}

// Starts the editing action, which only a video already in post-production can have. The minutes
// for each step come from one row, shown to the player through `extra` and applied by the handler.
void VideoRecordPanel::OpenPostProductionBehvior() {
    const VideoGlobalData* data = VideoGlobalData::ins;
    PlayerVideoKvs* v = Video();
    if (!data || !data->postProductionBehviorData || !v || !v->ifInPostProduction) return;
    const std::vector<int> row = PlayerVideoController::AbilityRow(CurrentAbility());
    // Shows the row's last entry, so the row must not be empty.
    abilityText->SetText("当前后期制作能力：" + std::to_string(row.back()) + "分每5小时");
    // A local whose address is passed below, so that pointer is good only until this method
    // returns.
    const std::vector<BehaviorExtraProperty> extra = {{PlayerVideoController::abilityRowName, row}};
    const std::string key = videoKey;
    // The row is captured by value, so changing computers during the action does not alter its
    // yield. With a row of {10, 20, 30}, step 1 applies 20 and step 3 is ignored.
    Behavior::OtherBehavior.AddForever([key, row](int step) {
        if (step < 0 || step >= static_cast<int>(row.size()) || !PlayerVideoController::ins) return;
        PlayerVideoController::ins->ApplyProgress(key, row[step]);
        if (ins && ins->IsOpen() && ins->videoKey == key) ins->ShowProgress();
    });
    if (!Behavior::ins) CreateBehaviourUi(engine());
    if (Behavior::ins)
        Behavior::ins->RenewBehaviorDataAndUI(data->postProductionBehviorData, true, &extra);
}

// Applies one editing step to the open video directly, without starting the action. Unlike the
// handler above, it works out the row anew on each call.
void VideoRecordPanel::Postproduction(int step) {
    const std::vector<int> row = PlayerVideoController::AbilityRow(CurrentAbility());
    if (step < 0 || step >= static_cast<int>(row.size()) || !PlayerVideoController::ins) return;
    PlayerVideoController::ins->ApplyProgress(videoKey, row[step]);
    ShowProgress();
}

void VideoRecordPanel::Abandonpostproduction() {
    if (PlayerVideoController::ins) PlayerVideoController::ins->Abandonpostproduction(videoKey);
    if (const VideoGlobalData* d = VideoGlobalData::ins) engine().PlaySound(d->abandonSound);
    // Also brings back the enter button, so that editing can be started again.
    ShowPostProductionArea(false);
}

// If the controller refuses to publish, the panel stays open. Otherwise the video's row is
// refreshed to its published layout; Row gives null when the list holds no such row.
void VideoRecordPanel::FinishVideo() {
    if (!PlayerVideoController::ins || !PlayerVideoController::ins->FinishVideo(videoKey)) return;
    if (VideoProducePanel::ins)
        if (PlayerVideoInfo* r = VideoProducePanel::ins->Row(videoKey)) r->Refresh();
    Close();
}

void VideoRecordPanel::OnDisable() {
    // The rows are rebuilt by the next ContinueProduce, so none are kept while hidden.
    ClearList(*fragmentList);
    gameObject().SetActive(false);
}

void VideoRecordPanel::OnDestroy() {
    if (ins == this) ins = nullptr;
}

VideoRecordPanel& VideoRecordPanel::Create(engine::GameObject& parent) {
    auto& root = ui::AddPanel(parent, "RecordVideo", "column", "card videos-record");
    root.AddComponent<UIStopPlayer>();
    auto& p = root.AddComponent<VideoRecordPanel>();
    ins = &p;
    VideoRecordPanel* self = &p;
    if (auto* stop = root.GetComponent<UIStopPlayer>()) stop->close = [self] { self->Close(); };
    auto& header = ui::AddPanel(root, "Header", "row");
    p.nameText = &ui::AddText(header, "Name", "", "title");
    ui::AddButton(header, "Back", "返回").onClick.AddForever([self] { self->Close(); });
    auto& info = ui::AddPanel(root, "Info", "row");
    p.gameText = &ui::AddText(info, "Game", "");
    p.countText = &ui::AddText(info, "Count", "");
    p.scoreText = &ui::AddText(info, "Score", "");
    p.lengthText = &ui::AddText(info, "Length", "");
    p.faceToggle = &info.CreateChild("Face").AddComponent<engine::Toggle>();
    p.faceToggle->SetText("露脸");
    // Fires for changes made by code as well as by the player, which is why IfFace checks
    // `filling_`.
    p.faceToggle->onValueChanged.AddForever([self](bool on) { self->IfFace(on); });
    p.fragmentList = &root.CreateChild("Fragments");
    p.fragmentList->AddComponent<engine::ScrollList>().SetLayout("column");
    auto& acts = ui::AddPanel(root, "Actions", "row");
    p.recordBtn = &ui::AddButton(acts, "Record", "录制片段");
    p.recordBtn->onClick.AddForever([self] { self->OpenRecordVideoBehavior(); });
    p.enterBtn = &ui::AddButton(acts, "Enter", "后期制作");
    p.enterBtn->onClick.AddForever([self] { self->EnterPostProduction(); });
    p.ppArea = &ui::AddPanel(root, "PostProduction", "column", "videos-pp");
    p.abilityText = &ui::AddText(*p.ppArea, "Ability", "", "small");
    auto& bar = ui::AddPanel(*p.ppArea, "Bar", "row");
    p.progressText = &ui::AddText(bar, "Progress", "");
    p.progressBar = &bar.CreateChild("ProgressBar").AddComponent<engine::Slider>();
    p.progressBar->SetRange(0, 1, false);
    p.progressBar->SetInteractable(false);
    auto& ppActs = ui::AddPanel(*p.ppArea, "Actions", "row");
    p.editBtn = &ui::AddButton(ppActs, "Edit", "剪辑");
    p.editBtn->onClick.AddForever([self] { self->OpenPostProductionBehvior(); });
    p.abandonBtn = &ui::AddButton(ppActs, "Abandon", "放弃后期");
    p.abandonBtn->onClick.AddForever([self] { self->Abandonpostproduction(); });
    // Lies inside the editing area, so it is visible only when that area is shown and ShowProgress
    // has found the video finished.
    p.publishBtn = &ui::AddButton(ppActs, "Publish", "发布");
    p.publishBtn->onClick.AddForever([self] { self->FinishVideo(); });
    // Hidden until ContinueProduce or EnterPostProduction decides, from the video's state, whether
    // it belongs on screen.
    p.ppArea->SetActive(false);
    root.SetActive(false);
    return p;
}

// Closes the inner panels by name instead of leaving it to the list's OnDisable, which covers the
// case where one is open while the list is not.
void CloseVideoPanels() {
    DropGonePanels();
    if (VideoRecordPanel::ins) VideoRecordPanel::ins->Close();
    if (CreateVideoPanel::ins) CreateVideoPanel::ins->Close();
    if (VideoProducePanel::ins) VideoProducePanel::ins->Close();
}

// Can be called repeatedly: with all three panels alive it does nothing. They share the computer's
// object as parent, so they disappear with it and are built again on the next call.
void EnsureVideoPanels(engine::Engine& engine) {
    DropGonePanels();
    if (VideoProducePanel::ins && CreateVideoPanel::ins && VideoRecordPanel::ins) return;
    Computer& pc = Computer::Ensure(engine);
    // Stored straight after creation, because DropGonePanels treats a panel without a live
    // reference as gone.
    g_listRef = &VideoProducePanel::Create(pc.gameObject()).gameObject();
    g_createRef = &CreateVideoPanel::Create(pc.gameObject()).gameObject();
    g_recordRef = &VideoRecordPanel::Create(pc.gameObject()).gameObject();
}

}  // namespace lifesim
