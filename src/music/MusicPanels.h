// The music screens: the songwriting page with its four section slots and fragment chooser, the
// fragment list, the song list of a place, the practice page, the producer screen on the
// computer, and the studio's and the restaurant's entries that open them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "behaviours/BehaviorGo.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "music/PlayerMusicController.h"

namespace engine {
class ComponentRegistry;
class Engine;
}  // namespace engine

namespace lifesim {

struct MusicIds {
    static constexpr std::string_view Canvas = "MusicCanvas";
};

// Plain text for a player-typed name: nothing in it can become markup.
std::string PlainName(std::string_view name);

class WriteSongPage : public engine::Component {
public:
    static WriteSongPage* ins;

    // A section's area: its chooser button and one card per chosen fragment of that section.
    struct Slot {
        engine::GameObject* root = nullptr;
        engine::Button* chooseBtn = nullptr;
        engine::GameObject* cards = nullptr;
    };
    Slot slots[4];
    engine::GameObject* chooser = nullptr;
    engine::Text* chooserTitle = nullptr;
    engine::GameObject* chooserList = nullptr;
    engine::InputField* nameField = nullptr;
    engine::Text* scoreText = nullptr;
    engine::Button* composeBtn = nullptr;
    engine::Button* fragmentsBtn = nullptr;

    // Chosen fragments in the order picked (key → fragment).
    std::vector<std::pair<std::string, MusicFragment>> chosen;
    int score = 0;
    int choosingSection = -1;

    static WriteSongPage& Create(engine::GameObject& canvas);
    void Open();
    void Close();
    bool IsOpen() const;
    // Lists the stored fragments of one section in the chooser.
    void OpenChooser(int section);
    void CloseChooser();
    void ChooseFragment(const std::string& key);
    void DeleteFragmentForShow(const std::string& key);
    // The close control of a chosen fragment's card, or null.
    engine::Button* CardRemove(const std::string& key) const;
    void ScoreRule();
    // True when a song was made.
    bool Compose();
    // The chooser line of a fragment, or null.
    engine::Button* ChooserLine(const std::string& key) const;

    void Update(float dt) override;
    void OnDestroy() override;

private:
    void RefreshSlots();
};

class MusicFragmentManagePage : public engine::Component {
public:
    static MusicFragmentManagePage* ins;
    engine::GameObject* list = nullptr;
    engine::Text* emptyText = nullptr;

    static MusicFragmentManagePage& Create(engine::GameObject& canvas);
    void Open();
    void Close();
    bool IsOpen() const;
    void DeleteFragment(const std::string& key);
    engine::Button* DeleteButton(const std::string& key) const;

    void OnDisable() override;
    void OnDestroy() override;

private:
    void Build();
};

class PlayMusicCanvas : public engine::Component {
public:
    static PlayMusicCanvas* ins;
    PlayMusicPlace place = PlayMusicPlace::普通;
    engine::Text* titleText = nullptr;
    engine::GameObject* list = nullptr;
    engine::Text* emptyText = nullptr;

    static PlayMusicCanvas& Create(engine::GameObject& canvas);
    void Open(PlayMusicPlace where);
    void Close();
    bool IsOpen() const;
    void UpdateTitle();
    engine::GameObject* Row(const std::string& key) const;
    // The row's play button: the place's singing action with its after-confirm hook.
    void OpenBehavior(const std::string& key);
    void DeleteMusic(const std::string& key);

    void OnDisable() override;
    void OnDestroy() override;

private:
    void BuildRows();
};

// The practice page: a short text and the authored practice action.
class MusicBehaviorPageController : public engine::Component {
public:
    static MusicBehaviorPageController* ins;
    engine::Text* introText = nullptr;
    engine::Button* practiceBtn = nullptr;

    static MusicBehaviorPageController& Create(engine::GameObject& canvas);
    void Open();
    void Close();
    bool IsOpen() const;
    void OpenPractice();
    void OnDestroy() override;
};

class MusicProducerCanvas : public engine::Component {
public:
    static MusicProducerCanvas* ins;

    struct Row {
        std::string key;
        engine::GameObject* root = nullptr;
        engine::Text* nameText = nullptr;
        engine::Text* downloadText = nullptr;
        engine::Text* priceText = nullptr;
        engine::Text* statusText = nullptr;
        engine::Slider* freshBar = nullptr;
        engine::InputField* priceField = nullptr;
        engine::Button* shelfBtn = nullptr;
        engine::Button* offBtn = nullptr;
        engine::Button* priceBtn = nullptr;
    };
    std::vector<Row> rows;
    engine::Text* totalText = nullptr;
    engine::Text* balanceText = nullptr;
    engine::Button* withdrawBtn = nullptr;
    engine::GameObject* list = nullptr;
    engine::Text* emptyText = nullptr;

    static MusicProducerCanvas& Create(engine::GameObject& parent);
    void Open();
    void Close();
    bool IsOpen() const;
    void WithDraw();
    // Put on sale (with the typed price, when there is one) or taken off.
    void SetIfShelf(const std::string& key, bool on);
    // The typed price: empty is ignored, anything not a whole number in range is refused with
    // a warning; true when a price was set.
    bool SetPrice(const std::string& key);
    Row* FindRow(const std::string& key);
    void RefreshTotals();

    void Update(float dt) override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void BuildRows();
    void RefreshRow(Row& row);
    bool buildPending_ = false;
};

// An entry in a scene: the studio desk's songwriting actions, the song list, the restaurant's
// stage, the practice piano. One component per tip button.
class MusicEntry : public engine::Component, public TipAction {
public:
    enum class Kind { fragment, write, fragments, songs, stage, practice };
    Kind kind = Kind::songs;
    std::string tipText;

    void Open();
    std::string TipText() const override;
    std::string TipIcon() const override { return "music"; }
    std::string TipId() const override;
    void OnTip() override { Open(); }
    static bool ParseKind(std::string_view s, Kind& out);
};

// Builds the music canvas and its pages (once).
void EnsureMusicPanels(engine::Engine& engine);
// The producer screen on the computer (once per screen).
void EnsureProducerPanel(engine::Engine& engine);
void CloseMusicPanels();
void RegisterMusicComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
