// The start page and its save list.
#include "start/StartPage.h"

#include <algorithm>
#include <functional>

#include "core/GameFlow.h"
#include "core/GameTime.h"
#include "engine/Engine.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "save/KvsOperation.h"
#include "scenes/TheScene.h"
#include "settings/SettingPanel.h"
#include "start/StartData.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"

namespace lifesim {

// Builds the start page in code and runs what its buttons do. Start lays out the canvas, then a
// coroutine adds a SavePrefeb row for each slot, and each row renames, deletes or loads its own
// slot through StartSlots. Page and rows reach each other through StartPage::ins and the entries
// list, which points to the rows without owning them. A new game and a load both pass the
// agreement test first, and that test reads the stored tick.
StartPage* StartPage::ins = nullptr;

namespace {

using ui::AddButton;
using ui::AddPanel;
using ui::AddText;

// The client reads this channel to tell a closed game from a dropped connection.
constexpr const char* kClosedChannel = "closed";

}  // namespace

// ---- SavePrefeb ----

void SavePrefeb::Initial(const std::string& saveDirName) {
    // The slot must be read first: every widget below is filled from it, and the later actions use
    // its key.
    slot = StartSlots::Read(saveDirName);
    difficulty = StartSlots::Difficulty(slot.difficulty);
    auto& row = gameObject();
    auto& info = AddPanel(row, "Info", "column", "start-slot-info");
    nameT = &AddText(info, "Name", slot.name, "start-slot-name");
    timeT = &AddText(info, "Date", GameTime::CalculateTimeReturnDateFormat2(slot.minutes), "small");
    auto& line = AddPanel(info, "Line", "row", "start-slot-line");
    moneyT = &AddText(line, "Money", "存款：" + std::to_string(slot.money), "small");
    diffIcon = &line.CreateChild("Difficulty").AddComponent<engine::Image>();
    diffIcon->SetIcon(difficulty.icon);
    diffIcon->SetColor(difficulty.color);
    diffIcon->SetText(difficulty.name);
    auto& edit = AddPanel(row, "Edit", "row", "start-slot-edit");
    nameInput = &edit.CreateChild("NameInput").AddComponent<engine::InputField>();
    nameInput->SetPlaceholder("新的存档名");
    nameInput->SetCharacterLimit(12);
    nameInput->SetText(slot.name);
    AddButton(edit, "Rename", "改名").onClick.AddForever([this] { (void)Rename(); });
    auto& buttons = AddPanel(row, "Buttons", "row", "start-slot-buttons");
    AddButton(buttons, "Delete", "删除", "danger").onClick.AddForever([this] { AskDelete(); });
    AddButton(buttons, "Load", "读取", "primary").onClick.AddForever([this] { (void)Load(); });
}

// Checks the text, writes the file, and only then changes what the row shows, so the row never
// shows a name that was not saved.
bool SavePrefeb::Rename() {
    const std::string text = nameInput ? nameInput->Text() : std::string();
    if (StartSlots::NameBlocked(text)) {
        WarningController::Warn(StartSlots::BlockedWarning());
        // Only a blocked text is replaced by the last saved name; after an empty name or a failed
        // write the field stays as typed, ready for another try.
        if (nameInput) nameInput->SetText(slot.name);
        return false;
    }
    if (text.empty()) {
        WarningController::Warn("存档名不能为空");
        return false;
    }
    if (!StartSlots::Rename(slot.key, text)) {
        WarningController::Warn("改名失败，请稍后再试");
        return false;
    }
    // This is also the name a blocked text falls back to: after "A" is renamed to "B", a refused
    // entry brings back "B".
    slot.name = text;
    if (nameT) nameT->SetText(text);
    return true;
}

void SavePrefeb::AskDelete() {
    if (!GlobalConfirmCanvas::ins) {
        engine::Log::Error("no confirmation dialog: the slot is not deleted");
        return;
    }
    // The callback holds this row's pointer, so the row must still exist when the dialog is
    // confirmed.
    GlobalConfirmCanvas::ins->Open([this] { (void)Delete(); }, "删除", DeleteQuestion);
}

bool SavePrefeb::Delete() {
    // The files go first; if that fails the row stays in the list and the player can try again.
    if (!StartSlots::Delete(slot.key)) {
        WarningController::Warn("删除失败，请稍后再试");
        return false;
    }
    // Taken out of entries before the object is destroyed, so that Find and the save list never
    // meet a dead pointer.
    if (StartPage::ins) StartPage::ins->Forget(this);
    gameObject().Destroy();
    WarningController::Warn(DeletedText);
    return true;
}

bool SavePrefeb::Load() {
    if (!StartPage::ins || !StartPage::ins->JudgeStartAndLoad()) return false;
    // The slot may have gone since the list was built (another page deleted it).
    if (!StartSlots::Listed(slot.key)) {
        WarningController::Warn(StartPage::CannotStart);
        return false;
    }
    // A scene name the engine does not know, say from a damaged slot, would leave nothing to open,
    // so Village1 stands in. The slot's own record is not changed here.
    const std::string scene =
        engine().scenes().HasScene(slot.scene) ? slot.scene : std::string("Village1");
    if (scene != slot.scene)
        engine::Log::Error("slot \"" + slot.key + "\" remembers no scene \"" + slot.scene +
                           "\"; it goes on in Village1");
    if (!ChangeScene::LoadGame(engine(), slot.key, scene)) {
        WarningController::Warn(StartPage::CannotStart);
        return false;
    }
    return true;
}

// ---- StartPage ----

void StartPage::Awake() {
    // The first page to wake keeps the pointer; a second one leaves it alone.
    if (!ins) ins = this;
}

void StartPage::OnDestroy() {
    // Only the page that holds the pointer clears it, so the end of a second page does not unset
    // the first.
    if (ins == this) ins = nullptr;
}

void StartPage::Start() {
    engine::CameraState cam;
    cam.pos = cameraPos;
    cam.look = cameraLook;
    engine().SetCamera(cam);
    // Takes back the mark QuitGame sets; left standing, it would tell the client that the game is
    // closed while this page is open.
    engine().ClearChannel(kClosedChannel);
    const StartData& data = StartData::Global();

    auto& canvasObj = gameObject().CreateChild("StartCanvas");
    canvasObj.AddComponent<engine::Canvas>();
    auto& header = AddPanel(canvasObj, "Header", "column", "start-header");
    header.GetComponent<engine::Panel>()->SetAnchor("top-left");
    AddText(header, "Title", data.title, "title start-title");
    AddText(header, "Version", "版本 " + data.version, "small start-version");

    auto& saves = AddPanel(canvasObj, "Saves", "column", "card start-saves");
    saves.GetComponent<engine::Panel>()->SetAnchor("left");
    AddText(saves, "Title", "存档", "start-saves-title");
    empty_ = &AddText(saves, "Empty", "还没有存档，点“新游戏”开始吧", "small").gameObject();
    auto& list = saves.CreateChild("List");
    list.AddComponent<engine::ScrollList>().SetStyleClass("start-list");
    list_ = &list;

    auto& menu = AddPanel(canvasObj, "Menu", "column", "card start-menu");
    menu.GetComponent<engine::Panel>()->SetAnchor("right");
    AddButton(menu, "NewGame", "新游戏", "primary").onClick.AddForever([this] { (void)NewGame(); });
    AddButton(menu, "Settings", "设置").onClick.AddForever([] {
        if (Setting::ins) Setting::ins->Open(true);
    });
    AddButton(menu, "Quit", "退出游戏").onClick.AddForever([this] { QuitGame(); });

    auto& agreement = AddPanel(canvasObj, "Agreement", "row", "start-agreement");
    agreement.GetComponent<engine::Panel>()->SetAnchor("bottom");
    tick_ = &agreement.CreateChild("Tick").AddComponent<engine::Toggle>();
    tick_->SetText("我已阅读并同意");
    // Set before the listener is added, so showing the stored tick does not write it back to the
    // file.
    tick_->SetIsOn(AgreementTicked(), false);
    tick_->onValueChanged.AddForever([this](bool on) { CheckYinSi(on); });
    AddButton(agreement, "Open", "《" + data.agreementTitle + "》", "link")
        .onClick.AddForever([this] { OpenAgreement(true); });

    auto& panel = AddPanel(canvasObj, "AgreementPanel", "column", "card start-agreement-panel");
    panel.GetComponent<engine::Panel>()->SetAnchor("center");
    // The panel is built once and kept hidden; opening and closing it only switches it active or
    // not.
    panel.GetComponent<engine::Panel>()->SetLayer(500);
    AddText(panel, "Title", data.agreementTitle, "title");
    AddText(panel, "Body", data.agreementText, "start-agreement-text");
    AddButton(panel, "Close", "关闭", "primary").onClick.AddForever([this] {
        OpenAgreement(false);
    });
    panel.SetActive(false);
    agreement_ = &panel;

    StartSlots::LoadWordList();
    ShowSave();
}

// Builds the list at most once for each page: the flag is set before the coroutine starts and is
// not cleared, so a second call cannot add the rows twice.
void StartPage::ShowSave() {
    if (listStarted_) return;
    listStarted_ = true;
    StartCoroutine(BuildList());
}

engine::Co StartPage::BuildList() {
    const auto keys = StartSlots::List();
    // No rows exist yet, so this shows the "no saves" text; the first row added hides it again.
    ShowEmpty();
    for (const auto& key : keys) {
        // One entry a frame: a long list never stalls the page.
        co_await engine::NextFrame{};
        // The keys were taken before the first wait, and a slot may be deleted while the rows are
        // being built. With three keys and the second gone, two rows appear, though three frames
        // still pass.
        if (!StartSlots::Listed(key)) continue;
        auto& row = list_->CreateChild(key);
        row.AddComponent<engine::Panel>().SetStyleClass("start-slot");
        auto& entry = row.AddComponent<SavePrefeb>();
        // Filled before it joins entries, because Find and the console's list read its slot.
        entry.Initial(key);
        entries.push_back(&entry);
        ShowEmpty();
    }
    // Set even when there were no slots: it means the list is complete, not that it has rows, and
    // the console commands wait for it.
    ifShowSave = true;
}

void StartPage::ShowEmpty() {
    if (empty_) empty_->SetActive(entries.empty());
}

bool StartPage::AgreementTicked() {
    // A missing tick counts as not agreed.
    return engine::KvsStore::Load<bool>(KvsOperation::KvsPrivacyFile(), TickKey, false);
}

void StartPage::CheckYinSi(bool val) {
    if (!engine::KvsStore::Save(KvsOperation::KvsPrivacyFile(), TickKey, val))
        engine::Log::Error("the agreement tick could not be written to Privacy.kvs");
    // Called from the toggle's own listener, the two already agree and nothing happens; the line
    // matters when the method is called directly with another value.
    if (tick_ && tick_->IsOn() != val) tick_->SetIsOn(val, false);
}

// Asks the store and not the toggle, so a tick that could not be written does not open the way to
// a game.
bool StartPage::JudgeStartAndLoad() {
    if (AgreementTicked()) return true;
    WarningController::Warn(NeedAgreement);
    return false;
}

bool StartPage::NewGame() {
    if (!JudgeStartAndLoad()) return false;
    if (!ChangeScene::NewGame(engine())) {
        WarningController::Warn(CannotStart);
        return false;
    }
    return true;
}

void StartPage::QuitGame() {
    // Set before the quit is asked for, so the client can learn of it while the connection still
    // stands.
    engine().SetChannel(kClosedChannel, true);
    ChangeScene::QuitGame(engine());
}

void StartPage::OpenAgreement(bool open) {
    if (agreement_) agreement_->SetActive(open);
}

// Removes the pointer only; destroying the row is left to the caller. An entry that is not in the
// list changes nothing.
void StartPage::Forget(SavePrefeb* entry) {
    std::erase(entries, entry);
    ShowEmpty();
}

// Searches the rows built so far, so a slot whose row is still to come gives null. The result is
// good only until that row is deleted.
SavePrefeb* StartPage::Find(const std::string& key) const {
    for (SavePrefeb* e : entries)
        if (e->slot.key == key) return e;
    return nullptr;
}

}  // namespace lifesim
