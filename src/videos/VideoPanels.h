// The workshop on the computer: the list of own videos with a row per video, the creation panel
// with the games this computer runs, and the recording and post-production panel.
#pragma once

#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

// Declares the components of the video workshop, which hand a video from one to the other by its
// string key and not by pointer. A row's continue button leads to the recording panel, which then
// works on the video named by videoKey. The creation panel adds a video for a chosen game and
// title. The three panels are reached through static ins pointers that can be null, so callers
// test ins and then IsOpen(). EnsureVideoPanels comes before VideoProducePanel::Open.
struct PlayerVideoKvs;

// One row of the list.
class PlayerVideoInfo : public engine::Component {
public:
    std::string key;
    engine::Text* nameText = nullptr;
    engine::Text* typeText = nullptr;
    engine::Text* statsText = nullptr;
    engine::Text* timeText = nullptr;
    engine::Text* progressText = nullptr;
    engine::Slider* freshBar = nullptr;
    engine::Button* continueBtn = nullptr;
    // While this takes no input, the console leaves it untapped and answers that nothing was paid.
    engine::Button* withdrawBtn = nullptr;
    engine::Button* popularizeBtn = nullptr;
    engine::Button* deleteBtn = nullptr;

    void Initial(const std::string& videoKey);
    void Refresh();
    void ContinueProduce();
    void WithDraw();
    void Popularize();
    void Delete();

    static PlayerVideoInfo& Create(engine::GameObject& list, const std::string& key);
};

class VideoProducePanel : public engine::Component {
public:
    static VideoProducePanel* ins;
    engine::GameObject* list = nullptr;
    engine::Text* withdrawText = nullptr;
    engine::Text* allMoneyText = nullptr;
    engine::Button* withdrawBtn = nullptr;
    engine::Button* newBtn = nullptr;
    // Making videos needs a computer that runs the workshop; the site's list only shows them.
    bool canProduce = false;

    static void Open();
    void Close();
    bool IsOpen() const;
    void RefreshList();
    void RefreshMoney();
    void WithDraw();
    // Null when the list has no row for the key, so test the result before using the row's
    // buttons.
    PlayerVideoInfo* Row(const std::string& key) const;

    static VideoProducePanel& Create(engine::GameObject& parent);
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Subscription changed_;
};

class CreateVideoPanel : public engine::Component {
public:
    static CreateVideoPanel* ins;
    engine::InputField* nameField = nullptr;
    engine::GameObject* gameList = nullptr;
    engine::ToggleGroup* group = nullptr;
    // A tap can be refused; the console tells this from a number of stored videos that has not
    // grown.
    engine::Button* createBtn = nullptr;
    std::string chosenGame;

    static void Open();
    void Close();
    bool IsOpen() const;
    // The game IDs listed, in catalogue order.
    std::vector<std::string> Games() const;
    void Choose(const std::string& gameId);
    void CreateNewVideo();

    static CreateVideoPanel& Create(engine::GameObject& parent);
    void OnDisable() override;
    void OnDestroy() override;
};

class VideoRecordPanel : public engine::Component {
public:
    static VideoRecordPanel* ins;
    std::string videoKey;

    engine::Text* nameText = nullptr;
    engine::Text* gameText = nullptr;
    engine::Text* countText = nullptr;
    engine::Text* scoreText = nullptr;
    engine::Text* lengthText = nullptr;
    engine::Toggle* faceToggle = nullptr;
    engine::GameObject* fragmentList = nullptr;
    engine::Button* recordBtn = nullptr;
    // A tap can be refused, so the edit command reads the video's ifInPostProduction again
    // afterwards.
    engine::Button* enterBtn = nullptr;
    engine::GameObject* ppArea = nullptr;
    engine::Text* abilityText = nullptr;
    engine::Text* progressText = nullptr;
    engine::Slider* progressBar = nullptr;
    engine::Button* editBtn = nullptr;
    engine::Button* abandonBtn = nullptr;
    // Takes no input until the edit is finished; the console then quotes progressText as the
    // reason.
    engine::Button* publishBtn = nullptr;

    engine::Event<> FinishProduceEvent;
    engine::Event<> NoFinishProduceEvent;

    static void ContinueProduce(const std::string& key);
    void Close();
    bool IsOpen() const;
    // Can be null even while the panel is open, so the console tests both before it reads the
    // video.
    PlayerVideoKvs* Video() const;
    int CurrentAbility() const;
    void OpenRecordVideoBehavior();
    void IfFace(bool on);
    void EnterPostProduction();
    void OpenPostProductionBehvior();
    void Postproduction(int step);
    void Abandonpostproduction();
    void FinishVideo();
    void ShowRecordInfo();
    // The fragment rows' delete buttons, in list order.
    std::vector<engine::Button*> DeleteButtons() const;

    static VideoRecordPanel& Create(engine::GameObject& parent);
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ListFragments();
    void ShowProgress();
    void ShowPostProductionArea(bool shown);
    bool filling_ = false;
};

// Builds the panels on the computer screen (once).
void EnsureVideoPanels(engine::Engine& engine);
// Runs as the subsystem's endGame step, so it meets the panels in whatever state the player left
// them.
void CloseVideoPanels();

}  // namespace lifesim
