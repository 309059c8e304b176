// The hospital: the department panel with its doctor rows, the department entries in the
// hospital scene, the illness bars of the status screen, and passing out with its reception.
#pragma once

#include <string>
#include <vector>

#include "behaviours/BehaviorGo.h"
#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "health/HealthData.h"
#include "health/IllNess.h"

namespace lifesim {

// One doctor row: the name, the cure button (usable while the doctor was on duty when the row
// was made), the consulting hours, and the entry that opens the treatment.
class HospitalDocUI : public engine::Component {
public:
    engine::Text* nameText = nullptr;
    engine::Button* cureBtn = nullptr;
    engine::Text* infoText = nullptr;
    BehaviorGo* entry = nullptr;
    const HospitalDocData* doc = nullptr;

    // Writes the row for `d` and judges the duty at this moment.
    void Show(const HospitalDocData& d);
    bool OnDuty() const { return onDuty_; }
    static std::string InfoStr(const HospitalDocData& d);

private:
    bool onDuty_ = false;
};

class HospitalSectionCanvas : public engine::Component {
public:
    static HospitalSectionCanvas* ins;

    const HospitalData* data = nullptr;
    engine::Text* nameText = nullptr;
    engine::Text* introText = nullptr;
    engine::GameObject* docContainer = nullptr;
    std::vector<HospitalDocUI*> rows;
    const HospitalData::Section* shown = nullptr;

    // Creates the panel when missing and shows the first department of that type.
    static void Open(engine::Engine& e, HospitalData::SectionType sType);
    // Plays the panel out; the argument is the confirm's step (unused).
    void ClosePanel(int step = 0);
    // Hides it without the motion (the game is ending).
    void CloseAtOnce();
    bool IsOpen() const;
    // Presses a doctor's cure button: the treatment on the behaviour panel, and the department
    // closing once it is confirmed. False when the button is greyed.
    bool Cure(std::size_t row);

    static HospitalSectionCanvas& Create(engine::Engine& e);
    void OnDestroy() override;

private:
    void Fill(const HospitalData::Section* s);
    engine::Co HideAfterMotion();
    bool closing_ = false;
};

// A department's door in the hospital: its tip opens the department.
class HospitalSectionTip : public engine::Component, public TipAction {
public:
    HospitalData::SectionType sType = HospitalData::SectionType::bone;

    void OpenHospital();

    std::string TipText() const override;
    std::string TipIcon() const override { return "plus"; }
    std::string TipId() const override { return "Section"; }
    void OnTip() override { OpenHospital(); }
};

// The hospital's reception of a character who passed out: the wake-up dialogue, and the flag
// cleared so a later collapse is possible.
class PassOutHospital : public engine::Component {
public:
    std::string flowChart;

    void Start() override;
    // Runs the reception when a pass-out is under way; true when it did.
    bool Receive();
};

// One illness bar of the status screen.
class IllnessUIController : public engine::Component {
public:
    const IllDataBase* illdata = nullptr;
    IllNess* ill = nullptr;
    engine::Text* nameText = nullptr;
    engine::Text* valueText = nullptr;
    engine::Slider* fill = nullptr;
    engine::Image* icon = nullptr;

    void Refresh();
    static std::string ValueStr(const IllNess& i);

    void OnEnable() override;
};

// Passing out from fatigue: listens to fatigue's final value once the property controller has
// started, applies the authored behaviour and takes the character to the hospital's bed.
class PassOut {
public:
    static constexpr int kLimit = 500;
    // Subscribes to fatigue; the engine carries the move to the hospital.
    static void StartPassOutEvent(engine::Engine& e);
    static void Stop();
    static void OnTire(int val);
    // The move to the hospital, skipping its opening and rain checks; a move refused because a
    // change is under way is tried again as soon as the next scene has started.
    static void GoToHospital();
    static int Count();  // pass-outs of this game
    static void Reset();
};

// Adds the 疾病 section of illness bars to the status screen.
void AddIllnessBars(engine::Engine& e);

void RegisterHealthComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
