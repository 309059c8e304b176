// One point row of character creation: a property the player may raise (or, where lower is
// better, lower) by steps that each cost the property's authored points.
#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

class ChooseGenderCanvas;
class Property;

class InitialPropertySetting : public engine::Component {
public:
    Property* p = nullptr;
    int value = 0;     // points spent on this row
    int clickVal = 0;  // steps taken; each moves the property by 1
    engine::Button* addBtn = nullptr;
    engine::Button* minusBtn = nullptr;
    engine::Panel* NeedPointBG = nullptr;
    engine::Text* NeedPointT = nullptr;
    engine::Text* IntroT = nullptr;
    engine::Text* nameT = nullptr;
    engine::Text* valueT = nullptr;
    std::string Color_1, Color_3, Color_5;

    // Builds the row's widgets under its object (a panel) and shows `property`.
    void InitialP(Property* property, ChooseGenderCanvas* mainC);
    void AddP();
    void MinusP();
    // Applies the steps to the property (creation confirmed).
    void FinalSet();
    int GetCurrentVal() const;

    int Cost() const;
    bool HigherIsBetter() const;
    // The button rules for `pointsLeft` points.
    bool AddAllowed(int pointsLeft) const;
    bool MinusAllowed(int pointsLeft) const;
    void RefreshButtons(int pointsLeft);
    void RefreshTexts();

private:
    // One step: `spend` points leave the pool (negative: refunded), `dir` moves clickVal.
    void Step(int spend, int dir);
    ChooseGenderCanvas* mainC_ = nullptr;
};

}  // namespace lifesim
