// Character creation (scene "InitialCharacter"): the model on its turntable, the gender and
// difficulty toggles, one point row per property offered, and the confirmation that dresses the
// character, applies the points and the difficulty, and moves on to the new game's first scene.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Console.h"
#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Scenes.h"
#include "engine/Ui.h"

namespace lifesim {

class InitialPropertySetting;
class PlayerCloth;

// Stable widget ids of the screen, for the client, the console and the tests.
struct CreationIds {
    static constexpr std::string_view Canvas = "CreationCanvas";
    static constexpr std::string_view Boy = "CreationCanvas/Left/Gender/Boy";
    static constexpr std::string_view Girl = "CreationCanvas/Left/Gender/Girl";
    // Diff0, Diff1, … in toggle order.
    static constexpr std::string_view Diffs = "CreationCanvas/Left/Diffs";
    static constexpr std::string_view PointsLeft = "CreationCanvas/Right/Header/PointsLeft";
    // One row per property, named by its field: …/Rows/Strength/Add, …/Minus, …/Name, …/Value.
    static constexpr std::string_view Rows = "CreationCanvas/Right/Rows";
    static constexpr std::string_view Confirm = "CreationCanvas/Left/Confirm";
};

class ChooseGenderCanvas : public engine::Component {
public:
    // A character is being made and not yet confirmed: its slot is not written before then.
    static bool InProgress();
    static ChooseGenderCanvas* ins;
    static constexpr const char* SceneName = "InitialCharacter";

    int propertyInitialPoint = 0;
    std::vector<InitialPropertySetting*> allP;
    int propertyPoint = 0;
    engine::GameObject* rowContainer = nullptr;
    engine::Text* restPointP = nullptr;
    PlayerCloth* player = nullptr;
    engine::GameObject* model = nullptr;  // the turntable's figure
    std::string choosedSo;
    // Authored: the name of the scene object that carries the shown model's PlayerCloth.
    std::string modelName = "Model";
    // The screen's fixed view of the turntable.
    glm::vec3 cameraPos{0.0f, 1.3f, -3.4f};
    glm::vec3 cameraLook{0.0f, 1.0f, 0.0f};
    engine::Toggle* boyToggle = nullptr;
    engine::Toggle* girlToggle = nullptr;
    std::vector<engine::Toggle*> diffToggles;
    engine::Button* confirmBtn = nullptr;

    void ChooseBoy(bool ifOn);
    void ChooseGirl(bool ifOn);
    void ConfirmGender();
    // Moves the points left by `val`; refused (false) when that leaves fewer than 0 or more
    // than the points given.
    bool SetPointP(int val);
    bool CanSetPointP(int val) const;
    // Dresses, applies the points and the difficulty, then leaves for the first scene. False
    // when it was already confirmed or no game runs.
    bool Confirm();
    bool Confirmed() const { return confirmed_; }
    bool RowsReady() const { return rowsReady_; }
    InitialPropertySetting* Row(std::string_view field) const;
    // The model's yaw on the turntable, in degrees.
    float Yaw() const { return yaw_; }
    // Every degree turned since the screen opened.
    float Turned() const { return turned_; }
    bool PosePlaying() const { return poseLeft_ > 0.0f; }

    void Awake() override;
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void BuildUi();
    void BuildRows();
    void Dressed();
    void FinishInitialCharacter();
    engine::Co RowsNextFrame();

    bool rowsReady_ = false;
    bool confirmed_ = false;
    float yaw_ = 180.0f;
    float turned_ = 0.0f;
    bool heldCamera_ = false;
    glm::vec3 modelBase_{0.0f};
    float spinLeft_ = 0.0f;  // degrees of the dressing turn still to go
    float poseLeft_ = 0.0f;
};

void RegisterCreationComponents(engine::ComponentRegistry& registry);
void RegisterCreationCommands(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
