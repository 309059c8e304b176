// The start page (scene "Start"): the version, the save list built one entry a frame (name,
// long date, savings, difficulty; rename, delete, load), the agreement that must be ticked
// before any game starts, and new game, settings and quit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "start/SlotAccess.h"

namespace lifesim {

// Stable widget ids of the page.
struct StartIds {
    static constexpr std::string_view Canvas = "StartCanvas";
    static constexpr std::string_view Version = "StartCanvas/Header/Version";
    static constexpr std::string_view List = "StartCanvas/Saves/List";
    static constexpr std::string_view Empty = "StartCanvas/Saves/Empty";
    static constexpr std::string_view NewGame = "StartCanvas/Menu/NewGame";
    static constexpr std::string_view Settings = "StartCanvas/Menu/Settings";
    static constexpr std::string_view Quit = "StartCanvas/Menu/Quit";
    static constexpr std::string_view Tick = "StartCanvas/Agreement/Tick";
    static constexpr std::string_view OpenAgreement = "StartCanvas/Agreement/Open";
    static constexpr std::string_view AgreementPanel = "StartCanvas/AgreementPanel";
    static constexpr std::string_view CloseAgreement = "StartCanvas/AgreementPanel/Close";
    // One entry of the list: List + "/" + key + one of these.
    static constexpr std::string_view EntryName = "/Info/Name";
    static constexpr std::string_view EntryDate = "/Info/Date";
    static constexpr std::string_view EntryMoney = "/Info/Line/Money";
    static constexpr std::string_view EntryDifficulty = "/Info/Line/Difficulty";
    static constexpr std::string_view EntryInput = "/Edit/NameInput";
    static constexpr std::string_view EntryRename = "/Edit/Rename";
    static constexpr std::string_view EntryDelete = "/Buttons/Delete";
    static constexpr std::string_view EntryLoad = "/Buttons/Load";
};

class StartPage;

// One entry of the save list, for one slot folder.
class SavePrefeb : public engine::Component {
public:
    static constexpr const char* DeleteQuestion = "删除后无法恢复，确定删除这个存档吗？";
    static constexpr const char* DeletedText = "已删除该存档！";

    StartSlot slot;
    StartDifficulty difficulty;
    engine::Text* nameT = nullptr;
    engine::Text* timeT = nullptr;
    engine::Text* moneyT = nullptr;
    engine::Image* diffIcon = nullptr;
    engine::InputField* nameInput = nullptr;

    // Reads the slot's summary (defaults for what is missing) and shows it.
    void Initial(const std::string& saveDirName);
    // Through the word filter; a refused name keeps the old one. True when renamed.
    bool Rename();
    // Asks first (the delete button); Delete itself removes the folder and the entry.
    void AskDelete();
    bool Delete();
    // Into the slot's game, in the scene it remembers; needs the agreement.
    bool Load();
};

class StartPage : public engine::Component {
public:
    static StartPage* ins;
    static constexpr const char* NeedAgreement = "请阅读并勾选页面下方协议。";
    static constexpr const char* TickKey = "IfCheckedYinSi";
    static constexpr const char* CannotStart = "游戏无法开始";

    glm::vec3 cameraPos{0.0f, 3.0f, -9.0f};
    glm::vec3 cameraLook{0.0f, 1.5f, 0.0f};
    // The list is built (every entry is there).
    bool ifShowSave = false;
    std::vector<SavePrefeb*> entries;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Builds the list once, one entry a frame.
    void ShowSave();
    // Whether a game may start or load: the agreement is ticked; else the warning.
    bool JudgeStartAndLoad();
    // The tick, remembered outside the slots.
    void CheckYinSi(bool val);
    static bool AgreementTicked();
    bool NewGame();
    void QuitGame();
    void OpenAgreement(bool open);
    // An entry is gone (deleted): the list forgets it.
    void Forget(SavePrefeb* entry);
    SavePrefeb* Find(const std::string& key) const;

private:
    engine::Co BuildList();
    void ShowEmpty();
    engine::GameObject* list_ = nullptr;
    engine::GameObject* empty_ = nullptr;
    engine::GameObject* agreement_ = nullptr;
    engine::Toggle* tick_ = nullptr;
    bool listStarted_ = false;
};

}  // namespace lifesim
