// The music screens and the scene entries that open them.
#include "music/MusicPanels.h"

#include <algorithm>
#include <cmath>

#include "apps/SensitiveCheck.h"
#include "behaviours/Behavior.h"
#include "behaviours/BehaviourUi.h"
#include "behaviours/Computer.h"
#include "core/PropertyController.h"
#include "core/PropertyData.h"
#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/RichText.h"
#include "engine/Subsystem.h"
#include "live/Live.h"
#include "music/MusicData.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/ObjRef.h"
#include "ui/PanelLayout.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"

namespace lifesim {

// Builds and runs the music screens: writing a song, managing fragments, the song list, practice
// and the producer panel. EnsureMusicPanels and EnsureProducerPanel create the pages hidden, and
// each page is then reached through its static ins. The songs, fragments and sales live in
// PlayerMusicController; pages draw rows from it and send changes back to it. MusicEntry::Open
// leads from the scene to a page or straight to an action. Performing a song and creating a
// fragment register a callback in Behavior::OtherBehavior before the action starts, and the result
// is stored from there.
WriteSongPage* WriteSongPage::ins = nullptr;
MusicFragmentManagePage* MusicFragmentManagePage::ins = nullptr;
PlayMusicCanvas* PlayMusicCanvas::ins = nullptr;
MusicBehaviorPageController* MusicBehaviorPageController::ins = nullptr;
MusicProducerCanvas* MusicProducerCanvas::ins = nullptr;

// Song names are typed by the player and shown in rich text, so markup characters in them are
// escaped. The stored name stays as typed; escaping happens where it is shown.
std::string PlainName(std::string_view name) {
    return engine::RichText::Escape(name);
}

namespace {

// The producer panel has its own reference because it hangs under the computer's object, not under
// the music canvas, so either can go without the other.
ObjRef g_canvas, g_producer;
// Number for the next "_gone" name. It rises with each use, so rows on their way out do not share
// a name.
int g_gone = 0;

// Clears the ins pointers of pages whose root object no longer exists. Callers run it first, so
// that the null checks on ins that follow can be relied on.
void DropGone() {
    if (!g_canvas) {
        WriteSongPage::ins = nullptr;
        MusicFragmentManagePage::ins = nullptr;
        PlayMusicCanvas::ins = nullptr;
        MusicBehaviorPageController::ins = nullptr;
    }
    if (!g_producer) MusicProducerCanvas::ins = nullptr;
}

// Returns a reference, so the empty result needs a static string to refer to. An index outside 0
// to 3, or missing music data, gives that empty string.
const std::string& SectionName(int s) {
    static const std::string none;
    return MusicSo::ins && s >= 0 && s < 4 ? MusicSo::ins->sectionNames[s] : none;
}

// Children go under new names first, so the next rows may take the old ids this frame.
void ClearList(engine::GameObject& list) {
    // Rows are found again by name, as in Find("F" + key), and a leftover row with the same name
    // could be found in place of its successor.
    for (auto& ch : list.Children()) ch->SetName("_gone" + std::to_string(g_gone++));
    list.DestroyChildren();
}

std::string FragmentLine(const MusicFragment& f) {
    return ChangeNameColor(f) + "  <color=#A9A9A9>" + std::to_string(f.Score) + "分</color>";
}

// Creates the action screen the first time it is needed. Callers still test the result, since it
// is whatever Behavior::ins holds afterwards.
Behavior* EnsureBehaviour(engine::Engine& e) {
    if (!Behavior::ins) CreateBehaviourUi(e);
    return Behavior::ins;
}

// Common frame of the four pages on the music canvas: panel, layout, title and close button. The
// close action has two users, so UIStopPlayer gets a copy first and the button takes the original
// by move last; the other way round the copy would be made from a moved-out function.
engine::GameObject& Sheet(engine::GameObject& canvas, const char* name, const char* cls,
                          const std::string& title, std::function<void()> close, SheetLayout& out,
                          engine::Text** titleOut = nullptr) {
    auto& obj = canvas.CreateChild(name);
    obj.AddComponent<engine::Panel>();
    out = SheetLayout::Build(obj, cls);
    obj.AddComponent<UIStopPlayer>().close = close;
    auto& t = ui::AddText(*out.header, "Title", title, "title");
    if (titleOut) *titleOut = &t;
    auto& closeBtn = ui::AddButton(*out.header, "Close", "关闭");
    closeBtn.SetIcon("close");
    closeBtn.onClick.AddForever(std::move(close));
    return obj;
}

}  // namespace

// ---- WriteSongPage ----

WriteSongPage& WriteSongPage::Create(engine::GameObject& canvas) {
    SheetLayout sheet;
    WriteSongPage* self = nullptr;
    // Sheet wants a close action before the page component exists, so it gets one that does
    // nothing. The working ones are attached just below, once self points to the component.
    auto& obj = Sheet(
        canvas, "WriteSong", "music-write", "写歌", [&self] {}, sheet);
    auto& p = obj.AddComponent<WriteSongPage>();
    self = &p;
    obj.GetComponent<UIStopPlayer>()->close = [self] { self->Close(); };
    // UIStopPlayer holds one action, which was replaced above, while the button takes the working
    // action in addition to the empty one.
    sheet.header->Find("Close")->GetComponent<engine::Button>()->onClick.AddForever(
        [self] { self->Close(); });
    auto& slots = ui::AddPanel(*sheet.rows, "Slots", "grid 4", "music-slots");
    // The slot index equals the section number, MusicFragmentType, so RefreshSlots can place a
    // card by it directly.
    for (int s = 0; s < 4; ++s) {
        Slot& slot = p.slots[s];
        slot.root = &ui::AddPanel(slots, "Slot" + std::to_string(s), "column", "music-slot");
        ui::AddText(*slot.root, "Section", SectionName(s), "small");
        slot.chooseBtn = &ui::AddButton(*slot.root, "Choose", "选择片段", "small");
        slot.chooseBtn->onClick.AddForever([self, s] { self->OpenChooser(s); });
        slot.cards = &ui::AddPanel(*slot.root, "Cards", "column");
    }
    // The chooser takes the controls column above the name, beside the four areas it fills.
    p.chooser = &ui::AddPanel(*sheet.controls, "Chooser", "column", "music-chooser");
    auto& ch = ui::AddPanel(*p.chooser, "Header", "row");
    p.chooserTitle = &ui::AddText(ch, "Title", "", "small");
    ui::AddButton(ch, "Close", "收起", "small").onClick.AddForever([self] {
        self->CloseChooser();
    });
    p.chooserList = &p.chooser->CreateChild("List");
    p.chooserList->AddComponent<engine::ScrollList>().SetLayout("column");
    p.chooser->SetActive(false);
    auto& nameRow = ui::AddPanel(*sheet.controls, "NameRow", "row", "music-name");
    p.nameField = &nameRow.CreateChild("Name").AddComponent<engine::InputField>();
    p.nameField->SetPlaceholder("歌曲名称");
    p.nameField->SetCharacterLimit(16);
    p.scoreText = &ui::AddText(nameRow, "Score", "评分：0");
    p.fragmentsBtn = &ui::AddButton(*sheet.buttons, "Fragments", "管理片段");
    // The page is looked up at the tap rather than now, because EnsureMusicPanels creates the
    // fragment page after this one.
    p.fragmentsBtn->onClick.AddForever([] {
        if (MusicFragmentManagePage::ins) MusicFragmentManagePage::ins->Open();
    });
    p.composeBtn = &ui::AddButton(*sheet.buttons, "Compose", "作曲", "primary");
    p.composeBtn->onClick.AddForever([self] { self->Compose(); });
    obj.SetActive(false);
    ins = &p;
    return p;
}

// Earlier choices are kept between visits, less those whose fragment has been deleted. Cards and
// score are then redrawn from what remains.
void WriteSongPage::Open() {
    gameObject().SetActive(true);
    // Fragments may have gone since the page was last shown (the fragment list deletes them).
    std::erase_if(chosen, [](const auto& c) {
        return !PlayerMusicController::ins || !PlayerMusicController::ins->Fragment(c.first);
    });
    CloseChooser();
    RefreshSlots();
    ScoreRule();
}

// Hides the page but keeps the chosen fragments and the typed name for the next Open.
void WriteSongPage::Close() {
    CloseChooser();
    gameObject().SetActive(false);
}

// Also false when the page is active itself but an object above it is hidden.
bool WriteSongPage::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

// Fills the chooser with the player's fragments of one section, 0 to 3; other values are ignored.
// The list is emptied first, so it can switch straight from one section to another.
void WriteSongPage::OpenChooser(int section) {
    if (!PlayerMusicController::ins || section < 0 || section > 3) return;
    choosingSection = section;
    ClearList(*chooserList);
    chooserTitle->SetText("选择" + SectionName(section));
    chooser->SetActive(true);
    int n = 0;
    for (const auto& [key, f] : PlayerMusicController::ins->Fragments()) {
        // Skipped fragments do not count towards n, so the hint below appears when this section
        // has none, even if other sections have some.
        if (f.MusicFragmentType != section) continue;
        auto& line = chooserList->CreateChild("F" + key);
        auto& b = line.AddComponent<engine::Button>();
        b.SetLayout("row");
        b.SetStyleClass("card music-line");
        ui::AddText(line, "Name", FragmentLine(f), "small");
        // The handler outlives the loop, and the fragment may be deleted before the tap, so it
        // holds its own copy of the key.
        const std::string k = key;
        WriteSongPage* self = this;
        b.onClick.AddForever([self, k] { self->ChooseFragment(k); });
        ++n;
    }
    if (n == 0)
        ui::AddText(*chooserList, "Empty", "还没有这个段落的片段，去作曲桌创作吧。", "small");
}

void WriteSongPage::CloseChooser() {
    // -1 means that no section is being chosen for.
    choosingSection = -1;
    ClearList(*chooserList);
    chooser->SetActive(false);
}

// Gives null while the chooser is hidden or when the key is not among its lines.
engine::Button* WriteSongPage::ChooserLine(const std::string& key) const {
    engine::GameObject* line = chooser->ActiveSelf() ? chooserList->Find("F" + key) : nullptr;
    return line ? line->GetComponent<engine::Button>() : nullptr;
}

// Adds a fragment to the song. The key is looked up again because the list was drawn earlier and
// the fragment may be gone since.
void WriteSongPage::ChooseFragment(const std::string& key) {
    if (!PlayerMusicController::ins) return;
    const auto f = PlayerMusicController::ins->Fragment(key);
    if (!f) return;
    engine().PlaySound("click");
    CloseChooser();
    // A fragment can be in the song once; tapping it again just closes the chooser. The section is
    // not compared, so one section may hold several cards.
    for (const auto& c : chosen)
        if (c.first == key) return;
    chosen.emplace_back(key, *f);
    RefreshSlots();
    ScoreRule();
}

// Takes the fragment out of this song alone. The player keeps it and can choose it again.
void WriteSongPage::DeleteFragmentForShow(const std::string& key) {
    engine().PlaySound("swoosh");
    std::erase_if(chosen, [&](const auto& c) { return c.first == key; });
    RefreshSlots();
    ScoreRule();
}

// Searches every slot, since the key alone does not tell the section. Gives null for a fragment
// that is not chosen.
engine::Button* WriteSongPage::CardRemove(const std::string& key) const {
    for (const Slot& slot : slots)
        if (engine::GameObject* card = slot.cards->Find("C" + key))
            if (engine::GameObject* b = card->Find("Remove"))
                return b->GetComponent<engine::Button>();
    return nullptr;
}

// Redraws the cards from chosen, so it has to follow each change to that list.
void WriteSongPage::RefreshSlots() {
    WriteSongPage* self = this;
    for (Slot& slot : slots) ClearList(*slot.cards);
    for (const auto& [key, f] : chosen) {
        // Keeps the index inside the four slots: a type of -1 goes to slot 0 and a type of 7 to
        // slot 3.
        const int s = std::clamp(f.MusicFragmentType, 0, 3);
        auto& card = ui::AddPanel(*slots[s].cards, "C" + key, "row", "music-card");
        ui::AddText(card, "Text", FragmentLine(f), "small");
        const std::string k = key;
        ui::AddButton(card, "Remove", "移除", "small").onClick.AddForever([self, k] {
            self->DeleteFragmentForShow(k);
        });
    }
}

// Recomputes the score from the chosen fragments in the order they were picked, also when there
// are none. Compose stores this saved score, so it must be refreshed after each change to chosen.
void WriteSongPage::ScoreRule() {
    std::vector<MusicFragment> fs;
    for (const auto& c : chosen) fs.push_back(c.second);
    score = PlayerMusicController::ScoreRule(fs);
    scoreText->SetText("评分：" + std::to_string(score));
}

// Turns exactly four chosen fragments into a song. Every refusal comes before the first change, so
// on false the fragments, the choice and the typed name are as they were.
bool WriteSongPage::Compose() {
    if (!PlayerMusicController::ins || chosen.size() != 4) return false;
    const std::string name = nameField->Text();
    if (name.empty()) {
        WarningController::Warn("请输入音乐名称！");
        return false;
    }
    if (SensitiveCheck::Check(name)) {
        WarningController::Warn(SensitiveCheck::waringStr);
        return false;
    }
    if (MusicSo::ins) {
        std::string text = MusicSo::ins->composeFinalInfo;
        // The name is escaped for the notice only; the song gets it as typed. With the text "{0}:
        // {1}", the name Rain and a score of 80, the notice reads "Rain: 80". The 3 is the length
        // of a placeholder.
        const std::string n = PlainName(name), s = std::to_string(score);
        if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, n);
        if (auto at = text.find("{1}"); at != std::string::npos) text.replace(at, 3, s);
        WarningController::Info(text);
    }
    Music m;
    m.name = name;
    m.score = score;
    PlayerMusicController::ins->AddMusic(PlayerMusicController::ins->NewMusicKey(), std::move(m));
    // Composing uses the fragments up. Their keys are in chosen, so the deletion must come before
    // the list is cleared.
    for (const auto& c : chosen) PlayerMusicController::ins->DeleteFragment(c.first);
    chosen.clear();
    nameField->SetText("");
    RefreshSlots();
    // Brings the shown score back to that of an empty choice. The new song has already taken its
    // own score above.
    ScoreRule();
    return true;
}

void WriteSongPage::Update(float) {
    // Checked every frame, so typing in the name field needs no handler of its own. Compose tests
    // the same conditions again, since it can be called without the button.
    if (composeBtn) composeBtn->SetInteractable(chosen.size() == 4 && !nameField->Text().empty());
}

void WriteSongPage::OnDestroy() {
    // Another page may have taken over ins by now, and its pointer must not be cleared.
    if (ins == this) ins = nullptr;
}

// ---- MusicFragmentManagePage ----

MusicFragmentManagePage& MusicFragmentManagePage::Create(engine::GameObject& canvas) {
    SheetLayout sheet;
    // The close action goes through ins at the time of the tap, so it can be handed to Sheet
    // before the component exists.
    auto& obj = Sheet(
        canvas, "Fragments", "music-fragments", "我的片段",
        [] {
            if (ins) ins->Close();
        },
        sheet);
    auto& p = obj.AddComponent<MusicFragmentManagePage>();
    p.list = &sheet.rows->CreateChild("List");
    p.list->AddComponent<engine::ScrollList>().SetLayout("column");
    p.emptyText = &ui::AddText(*sheet.rows, "Empty", "还没有片段。", "small");
    obj.SetActive(false);
    ins = &p;
    return p;
}

void MusicFragmentManagePage::Open() {
    gameObject().SetActive(true);
    Build();
}

// Rebuilds the list from the player's fragments. Rows are named "F" plus the key, which is how
// DeleteFragment and DeleteButton find them.
void MusicFragmentManagePage::Build() {
    ClearList(*list);
    int n = 0;
    if (PlayerMusicController::ins)
        for (const auto& [key, f] : PlayerMusicController::ins->Fragments()) {
            auto& line = ui::AddPanel(*list, "F" + key, "row", "card music-line");
            ui::AddText(line, "Name", FragmentLine(f), "small");
            const std::string k = key;
            ui::AddButton(line, "Delete", "删除", "small").onClick.AddForever([k] {
                if (ins) ins->DeleteFragment(k);
            });
            ++n;
        }
    emptyText->gameObject().SetActive(n == 0);
}

// Deletes the fragment from the player's data, then removes its one row instead of rebuilding the
// list.
void MusicFragmentManagePage::DeleteFragment(const std::string& key) {
    if (!PlayerMusicController::ins) return;
    PlayerMusicController::ins->DeleteFragment(key);
    engine().PlaySound("swoosh");
    if (engine::GameObject* line = list->Find("F" + key)) {
        // Renamed for the same reason as in ClearList: lookups by key should stop finding this row
        // at once.
        line->SetName("_gone" + std::to_string(g_gone++));
        line->Destroy();
    }
    emptyText->gameObject().SetActive(PlayerMusicController::ins->Fragments().empty());
}

// Gives null when the fragment has no row, for instance after the page was closed and its rows
// cleared.
engine::Button* MusicFragmentManagePage::DeleteButton(const std::string& key) const {
    engine::GameObject* line = list->Find("F" + key);
    engine::GameObject* b = line ? line->Find("Delete") : nullptr;
    return b ? b->GetComponent<engine::Button>() : nullptr;
}

void MusicFragmentManagePage::Close() {
    gameObject().SetActive(false);
}

bool MusicFragmentManagePage::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

// Drops the rows, which Open builds anew. Turning the page itself off means that, if it was
// disabled together with an object above it, it stays hidden until the next Open.
void MusicFragmentManagePage::OnDisable() {
    ClearList(*list);
    gameObject().SetActive(false);
}

void MusicFragmentManagePage::OnDestroy() {
    if (ins == this) ins = nullptr;
}

// ---- PlayMusicCanvas ----

PlayMusicCanvas& PlayMusicCanvas::Create(engine::GameObject& canvas) {
    SheetLayout sheet;
    engine::Text* title = nullptr;
    // The title object is asked back from Sheet because UpdateTitle rewrites the song count in it.
    auto& obj = Sheet(
        canvas, "Songs", "music-songs", "歌曲列表（数量0）",
        [] {
            if (ins) ins->Close();
        },
        sheet, &title);
    auto& p = obj.AddComponent<PlayMusicCanvas>();
    p.titleText = title;
    p.list = &sheet.rows->CreateChild("List");
    p.list->AddComponent<engine::ScrollList>().SetLayout("column");
    p.emptyText =
        &ui::AddText(*sheet.rows, "Empty", "还没有歌曲，去回响琴行的作曲桌写一首吧。", "small");
    obj.SetActive(false);
    ins = &p;
    return p;
}

void PlayMusicCanvas::Open(PlayMusicPlace where) {
    // Set before the rows are built, as it decides whether they get a button to perform the song.
    place = where;
    gameObject().SetActive(true);
    BuildRows();
}

void PlayMusicCanvas::BuildRows() {
    ClearList(*list);
    if (PlayerMusicController::ins)
        for (auto& [key, m] : PlayerMusicController::ins->allMusic) {
            // Runs for every song each time the list is built, for the place the list was opened
            // for, so the loop takes the songs by non-const reference.
            PlayerMusicController::ResetDailyCount(m, place);
            auto& row = ui::AddPanel(*list, "S" + key, "row", "card music-line");
            ui::AddText(row, "Name", PlainName(m.name));
            ui::AddText(row, "Score", std::to_string(m.score) + "分", "small");
            const std::string k = key;
            // The ordinary library offers deletion alone; the restaurant and the live stream also
            // let a song be performed.
            if (place != PlayMusicPlace::普通)
                ui::AddButton(row, "Play", "演唱", "primary small").onClick.AddForever([k] {
                    if (ins) ins->OpenBehavior(k);
                });
            ui::AddButton(row, "Delete", "删除", "small").onClick.AddForever([k] {
                if (ins) ins->DeleteMusic(k);
            });
        }
    UpdateTitle();
}

// Takes the count from the player's data, not from the rows, so it is right straight after a
// deletion.
void PlayMusicCanvas::UpdateTitle() {
    const std::size_t n =
        PlayerMusicController::ins ? PlayerMusicController::ins->allMusic.size() : 0;
    titleText->SetText("歌曲列表（数量" + std::to_string(n) + "）");
    emptyText->gameObject().SetActive(n == 0);
}

engine::GameObject* PlayMusicCanvas::Row(const std::string& key) const {
    return list->Find("S" + key);
}

// Starts the performance of a song for the current place. The ordinary library matches neither
// branch, and neither does a place whose action is not set, so nothing starts there.
void PlayMusicCanvas::OpenBehavior(const std::string& key) {
    const MusicSo* so = MusicSo::ins;
    if (!so || !PlayerMusicController::ins || !PlayerMusicController::ins->Find(key)) return;
    Behavior* b = EnsureBehaviour(engine());
    if (!b) return;
    if (place == PlayMusicPlace::餐厅 && so->restaurantBehaviour) {
        // Any link from the property controller to the money's data name may be missing; the fixed
        // word is used then.
        const auto* money =
            PropertyController::Property ? PropertyController::Property->Money : nullptr;
        const std::string moneyName = money && money->CPdata && money->CPdata->basicProperty
                                          ? money->CPdata->basicProperty->dataName
                                          : "金钱";
        // One extra entry, for money, with a 0 for each step: an action of three steps gets {0, 0,
        // 0}.
        const std::vector<BehaviorExtraProperty> extra = {
            {moneyName, std::vector<int>(so->restaurantBehaviour->StepCount(), 0)}};
        // The callback keeps the key instead of a pointer to the song, because the song can be
        // deleted before the callback runs. It is looked up again then, and a missing song records
        // nothing.
        Behavior::OtherBehavior.AddForever([key](int) {
            if (!PlayerMusicController::ins) return;
            if (Music* m = PlayerMusicController::ins->Find(key))
                PlayerMusicController::ins->RecordRestaurant(*m);
        });
        b->RenewBehaviorDataAndUI(so->restaurantBehaviour, true, &extra);
    } else if (place == PlayMusicPlace::直播 && so->liveBehaviour) {
        Behavior::OtherBehavior.AddForever([key](int) {
            if (!PlayerMusicController::ins) return;
            Music* m = PlayerMusicController::ins->Find(key);
            if (!m) return;
            // The performance is recorded in any case; the score goes on to the live page only
            // while a stream is running.
            const int score = PlayerMusicController::ins->RecordLive(*m);
            if (LivingPage::ins && LivingPage::ins->Living())
                LivingPage::ins->HandleFinalScore(score);
        });
        b->RenewBehaviorDataAndUI(so->liveBehaviour, true);
    }
}

// Removes the song from the player's data first and then its row, so the title counts what is
// left.
void PlayMusicCanvas::DeleteMusic(const std::string& key) {
    if (!PlayerMusicController::ins) return;
    PlayerMusicController::ins->DeleteMusic(key);
    engine().PlaySound("swoosh");
    if (engine::GameObject* row = Row(key)) {
        row->SetName("_gone" + std::to_string(g_gone++));
        row->Destroy();
    }
    UpdateTitle();
}

void PlayMusicCanvas::Close() {
    gameObject().SetActive(false);
}

bool PlayMusicCanvas::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

void PlayMusicCanvas::OnDisable() {
    // As on the fragment page, the rows are not kept while hidden and the page waits for its next
    // Open.
    ClearList(*list);
    gameObject().SetActive(false);
}

void PlayMusicCanvas::OnDestroy() {
    if (ins == this) ins = nullptr;
}

// ---- MusicBehaviorPageController ----

MusicBehaviorPageController& MusicBehaviorPageController::Create(engine::GameObject& canvas) {
    SheetLayout sheet;
    auto& obj = Sheet(
        canvas, "Practice", "music-practice", "练习",
        [] {
            if (ins) ins->Close();
        },
        sheet);
    auto& p = obj.AddComponent<MusicBehaviorPageController>();
    p.introText = &ui::AddText(*sheet.rows, "Intro", "", "small");
    p.practiceBtn = &ui::AddButton(*sheet.buttons, "Practice", "开始练习", "primary");
    p.practiceBtn->onClick.AddForever([] {
        if (ins) ins->OpenPractice();
    });
    obj.SetActive(false);
    ins = &p;
    return p;
}

// Without a practice action the page still opens, but the button keeps its standard label and
// cannot be pressed. The texts are set before the page is shown.
void MusicBehaviorPageController::Open() {
    const MusicSo* so = MusicSo::ins;
    const BehaviorData* d = so ? so->practiceBehaviour : nullptr;
    introText->SetText(so ? so->practiceIntro : "");
    practiceBtn->SetText(d ? d->behName : "开始练习");
    practiceBtn->SetInteractable(d != nullptr);
    gameObject().SetActive(true);
}

// Registers nothing in Behavior::OtherBehavior, unlike performing a song or creating a fragment,
// so no song or fragment is recorded from here.
void MusicBehaviorPageController::OpenPractice() {
    const MusicSo* so = MusicSo::ins;
    if (!so || !so->practiceBehaviour) return;
    if (Behavior* b = EnsureBehaviour(engine()))
        b->RenewBehaviorDataAndUI(so->practiceBehaviour, true);
}

void MusicBehaviorPageController::Close() {
    gameObject().SetActive(false);
}

bool MusicBehaviorPageController::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

void MusicBehaviorPageController::OnDestroy() {
    if (ins == this) ins = nullptr;
}

// ---- MusicProducerCanvas ----

MusicProducerCanvas& MusicProducerCanvas::Create(engine::GameObject& parent) {
    // Builds its own frame instead of using Sheet, as it sits inside the computer's object and
    // shows totals and the withdraw button in its header.
    auto& root = ui::AddPanel(parent, "Producer", "column", "card music-producer");
    root.AddComponent<UIStopPlayer>();
    auto& p = root.AddComponent<MusicProducerCanvas>();
    MusicProducerCanvas* self = &p;
    // Set after the page component is added, since the action needs its pointer.
    root.GetComponent<UIStopPlayer>()->close = [self] { self->Close(); };
    auto& header = ui::AddPanel(root, "Header", "row");
    ui::AddText(header, "Title", "声屿音乐人", "title");
    p.totalText = &ui::AddText(header, "Total", "总下载：0", "small");
    p.balanceText = &ui::AddText(header, "Balance", "可提现：0元", "small");
    p.withdrawBtn = &ui::AddButton(header, "WithDraw", "提现", "primary small");
    p.withdrawBtn->onClick.AddForever([self] { self->WithDraw(); });
    ui::AddButton(header, "Back", "返回").onClick.AddForever([self] { self->Close(); });
    p.list = &root.CreateChild("List");
    p.list->AddComponent<engine::ScrollList>().SetLayout("column");
    p.emptyText = &ui::AddText(root, "Empty", "还没有可以上架的歌。", "small");
    root.SetActive(false);
    ins = &p;
    return p;
}

void MusicProducerCanvas::Open() {
    gameObject().SetActive(true);
    // The rows come one frame after showing, as the screen lays itself out first.
    buildPending_ = true;
    // The rows hold pointers to widgets in the list, so both are emptied together. Until Update
    // builds the new rows, the download total therefore reads 0, while the balance is already
    // right.
    rows.clear();
    ClearList(*list);
    RefreshTotals();
}

// Builds the rows once per Open: the flag is cleared before building, and later frames return at
// once.
void MusicProducerCanvas::Update(float) {
    if (!buildPending_) return;
    buildPending_ = false;
    BuildRows();
}

void MusicProducerCanvas::BuildRows() {
    rows.clear();
    ClearList(*list);
    if (PlayerMusicController* lib = PlayerMusicController::ins)
        for (const auto& [key, m] : lib->allMusic) {
            // Songs without a sale record get no row, so the list can be empty although the player
            // has songs.
            if (!lib->Sale(key)) continue;
            Row row;
            row.key = key;
            auto& r = ui::AddPanel(*list, "S" + key, "column", "card music-sale");
            row.root = &r;
            auto& top = ui::AddPanel(r, "Top", "row");
            row.nameText =
                &ui::AddText(top, "Name", PlainName(m.name) + "(" + std::to_string(m.score) + ")");
            row.downloadText = &ui::AddText(top, "Download", "", "small");
            row.priceText = &ui::AddText(top, "Price", "", "small");
            row.statusText = &ui::AddText(top, "Status", "", "small");
            auto& bottom = ui::AddPanel(r, "Bottom", "row");
            ui::AddText(bottom, "FreshLabel", "新鲜度", "small");
            row.freshBar = &bottom.CreateChild("Fresh").AddComponent<engine::Slider>();
            // The gauge runs from 0 to 1 while freshness is kept on a scale of 100; RefreshRow
            // converts it. It is display only, hence not interactable.
            row.freshBar->SetRange(0, 1, false);
            row.freshBar->SetInteractable(false);
            row.freshBar->SetStyleClass("gauge");
            row.priceField = &bottom.CreateChild("PriceField").AddComponent<engine::InputField>();
            row.priceField->SetPlaceholder("价格");
            // Ten characters are enough for the largest maxPrice the settings may hold,
            // 1000000000.
            row.priceField->SetCharacterLimit(10);
            row.shelfBtn = &ui::AddButton(bottom, "Shelf", "上架", "primary small");
            row.offBtn = &ui::AddButton(bottom, "Off", "下架", "small");
            row.priceBtn = &ui::AddButton(bottom, "SetPrice", "改价", "small");
            MusicProducerCanvas* self = this;
            const std::string k = key;
            // The handlers carry the key, not a pointer to the Row: rows is a vector, and adding
            // to it can move its elements.
            row.shelfBtn->onClick.AddForever([self, k] { self->SetIfShelf(k, true); });
            row.offBtn->onClick.AddForever([self, k] { self->SetIfShelf(k, false); });
            row.priceBtn->onClick.AddForever([self, k] { self->SetPrice(k); });
            rows.push_back(row);
        }
    for (Row& r : rows) RefreshRow(r);
    emptyText->gameObject().SetActive(rows.empty());
    RefreshTotals();
}

// The pointer leads into the rows vector, so it must not be kept past the next rebuild or
// clearing. Null means the song has no row now.
MusicProducerCanvas::Row* MusicProducerCanvas::FindRow(const std::string& key) {
    for (Row& r : rows)
        if (r.key == key) return &r;
    return nullptr;
}

// Copies the state of the sale into the widgets. If the sale record is gone, the row keeps its
// last texts.
void MusicProducerCanvas::RefreshRow(Row& row) {
    const MusicProducerMusic* s =
        PlayerMusicController::ins ? PlayerMusicController::ins->Sale(row.key) : nullptr;
    if (!s) return;
    row.downloadText->SetText("下载：" + std::to_string(s->download));
    row.priceText->SetText("价格：" + std::to_string(s->price) + "元");
    row.statusText->SetText(s->ifShelf ? "已上架" : "未上架");
    // A freshness of 75 sets the gauge to 0.75.
    row.freshBar->SetValue(s->fresh / 100.0f, false);
    // A song off sale shows the button to put it on sale; one on sale shows those to take it off
    // and to change the price.
    row.shelfBtn->gameObject().SetActive(!s->ifShelf);
    row.offBtn->gameObject().SetActive(s->ifShelf);
    row.priceBtn->gameObject().SetActive(s->ifShelf);
}

void MusicProducerCanvas::RefreshTotals() {
    // Summed as long long, because the total of many songs can exceed what a single counter holds.
    long long total = 0;
    for (const Row& r : rows)
        if (const MusicProducerMusic* s =
                PlayerMusicController::ins ? PlayerMusicController::ins->Sale(r.key) : nullptr)
            total += s->download;
    totalText->SetText("总下载：" + std::to_string(total));
    // The balance is one sum for the player and does not depend on the rows.
    balanceText->SetText(
        "可提现：" +
        std::to_string(PlayerMusicController::ins ? PlayerMusicController::ins->mpSave : 0) + "元");
}

// Puts a song on sale or takes it off. With an empty price field the song goes on sale at the
// price it already has; when taking it off, the field is ignored.
void MusicProducerCanvas::SetIfShelf(const std::string& key, bool on) {
    MusicProducerMusic* s =
        PlayerMusicController::ins ? PlayerMusicController::ins->Sale(key) : nullptr;
    Row* row = FindRow(key);
    if (!s || !row) return;
    // A price typed before putting on sale goes with it; a bad one keeps the song off sale.
    if (on && !row->priceField->Text().empty() && !SetPrice(key)) return;
    PlayerMusicController::ins->SetIfShelf(*s, on);
    RefreshRow(*row);
}

// Reads the price typed in the row and stores it in the sale. It returns false and leaves the old
// price when the text is not accepted, which is what stops SetIfShelf.
bool MusicProducerCanvas::SetPrice(const std::string& key) {
    MusicProducerMusic* s =
        PlayerMusicController::ins ? PlayerMusicController::ins->Sale(key) : nullptr;
    Row* row = FindRow(key);
    if (!s || !row) return false;
    std::string problem;
    const auto price = PlayerMusicController::ParsePrice(row->priceField->Text(), problem);
    if (!price) {
        // ParsePrice may refuse without giving a message; then no warning appears.
        if (!problem.empty()) WarningController::Warn(problem);
        return false;
    }
    s->price = *price;
    // Emptied once used, because text left here would be taken as a new price the next time the
    // song is put on sale.
    row->priceField->SetText("");
    RefreshRow(*row);
    return true;
}

void MusicProducerCanvas::WithDraw() {
    if (!PlayerMusicController::ins) return;
    // The balance is read at the tap: income that came while the screen was open is paid too.
    if (PlayerMusicController::ins->WithDraw() > 0) engine().PlaySound("coin");
    // Refreshed even if nothing was paid out, since the balance on screen can be older than the
    // stored one.
    RefreshTotals();
}

void MusicProducerCanvas::Close() {
    gameObject().SetActive(false);
}

bool MusicProducerCanvas::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

void MusicProducerCanvas::OnDisable() {
    // The rows go first, so no pointer to a destroyed widget is left in them.
    rows.clear();
    ClearList(*list);
    // Closing before the next Update would otherwise leave the flag set, and rows would be built
    // at a moment when nobody asked for them.
    buildPending_ = false;
    gameObject().SetActive(false);
}

void MusicProducerCanvas::OnDestroy() {
    if (ins == this) ins = nullptr;
}

// ---- entries ----

bool MusicEntry::ParseKind(std::string_view s, Kind& out) {
    // The words that scene data may use for kind. The match is exact, including case; for an
    // unknown word out is left untouched and the result is false.
    static const std::pair<const char*, Kind> kinds[] = {
        {"fragment", Kind::fragment}, {"write", Kind::write}, {"fragments", Kind::fragments},
        {"songs", Kind::songs},       {"stage", Kind::stage}, {"practice", Kind::practice}};
    for (const auto& [name, k] : kinds)
        if (s == name) {
            out = k;
            return true;
        }
    return false;
}

// A text from the scene data wins; an empty one falls back to a standard text for the kind.
std::string MusicEntry::TipText() const {
    if (!tipText.empty()) return tipText;
    switch (kind) {
        case Kind::fragment:
            return "创作片段";
        case Kind::write:
            return "写歌";
        case Kind::fragments:
            return "我的片段";
        case Kind::songs:
            return "歌曲库";
        case Kind::stage:
            return "驻唱";
        case Kind::practice:
            return "练习";
    }
    return "";
}

// Depends on the kind alone, so a custom tip text does not change the id.
std::string MusicEntry::TipId() const {
    switch (kind) {
        case Kind::fragment:
            return "MusicFragment";
        case Kind::write:
            return "WriteSong";
        case Kind::fragments:
            return "MusicFragments";
        case Kind::songs:
            return "Songs";
        case Kind::stage:
            return "Stage";
        case Kind::practice:
            return "MusicPractice";
    }
    return "Music";
}

// Does what the entry stands for; nothing happens without a player's music data. The pages are
// created first, because the cases below reach them through ins.
void MusicEntry::Open() {
    if (!PlayerMusicController::ins) return;
    EnsureMusicPanels(engine());
    switch (kind) {
        case Kind::fragment: {
            const MusicSo* so = MusicSo::ins;
            // The action screen is created only if the settings name a fragment action.
            Behavior* b = so && so->fragmentBehaviour ? EnsureBehaviour(engine()) : nullptr;
            if (!b) return;
            // The step passed to the callback goes on to GetFragment, which gives the player the
            // new fragment. The callback is added before the action starts.
            Behavior::OtherBehavior.AddForever([](int step) {
                if (PlayerMusicController::ins) PlayerMusicController::ins->GetFragment(step);
            });
            b->RenewBehaviorDataAndUI(so->fragmentBehaviour, true);
            break;
        }
        case Kind::write:
            if (WriteSongPage::ins) WriteSongPage::ins->Open();
            break;
        case Kind::fragments:
            if (MusicFragmentManagePage::ins) MusicFragmentManagePage::ins->Open();
            break;
        case Kind::songs:
            // The library and the stage share one page; the place passed here makes the
            // difference, and only the stage rows can be performed.
            if (PlayMusicCanvas::ins) PlayMusicCanvas::ins->Open(PlayMusicPlace::普通);
            break;
        case Kind::stage:
            if (PlayMusicCanvas::ins) PlayMusicCanvas::ins->Open(PlayMusicPlace::餐厅);
            break;
        case Kind::practice:
            if (MusicBehaviorPageController::ins) MusicBehaviorPageController::ins->Open();
            break;
    }
}

// ---- building ----

void EnsureMusicPanels(engine::Engine& engine) {
    // Runs before the test below, so that if the canvas has gone, its four stale page pointers are
    // cleared before new pages are made.
    DropGone();
    if (g_canvas) return;
    auto& canvas = engine::CreateKeptObject(engine, std::string(MusicIds::Canvas));
    canvas.AddComponent<engine::Canvas>();
    // The four pages are children of this one canvas, so a single reference is enough to tell
    // whether they still exist.
    g_canvas = &canvas;
    WriteSongPage::Create(canvas);
    MusicFragmentManagePage::Create(canvas);
    PlayMusicCanvas::Create(canvas);
    MusicBehaviorPageController::Create(canvas);
}

void EnsureProducerPanel(engine::Engine& engine) {
    DropGone();
    if (g_producer) return;
    // The panel becomes a child of the computer's object, so that object has to exist first. If it
    // is destroyed, the panel goes with it and the next call builds a new one.
    Computer& pc = Computer::Ensure(engine);
    g_producer = &MusicProducerCanvas::Create(pc.gameObject()).gameObject();
}

void CloseMusicPanels() {
    // Closing creates nothing: pages not built yet are skipped, and pointers to pages already gone
    // are cleared before use.
    DropGone();
    if (WriteSongPage::ins) WriteSongPage::ins->Close();
    if (MusicFragmentManagePage::ins) MusicFragmentManagePage::ins->Close();
    if (PlayMusicCanvas::ins) PlayMusicCanvas::ins->Close();
    if (MusicBehaviorPageController::ins) MusicBehaviorPageController::ins->Close();
    if (MusicProducerCanvas::ins) MusicProducerCanvas::ins->Close();
}

void RegisterMusicComponents(engine::ComponentRegistry& registry) {
    registry.Register("MusicEntry", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& c = obj.AddComponent<MusicEntry>();
        std::string kind;
        // ParseKind runs only when a kind was read, so a failed read does not bring a second
        // error. A word it does not know leaves the entry's default kind in place and is reported.
        if (r.Get("kind", kind) && !MusicEntry::ParseKind(kind, c.kind))
            r.Fail("kind", "expected fragment, write, fragments, songs, stage or practice");
        r.Opt("tipText", c.tipText);
    });
}

}  // namespace lifesim
