// What character creation needs of the difficulties: their toggles, the choice, and putting the
// chosen one into effect at the end.
#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim::creation {

// The difficulty types offered, in toggle order.
std::vector<int> DiffTypes();
// A toggle for difficulty `dType` under `parent`, named `name`; switching it on chooses it.
engine::Toggle& BuildDiffToggle(engine::GameObject& parent, const std::string& name, int dType);
// The difficulty chosen so far (easy until a toggle is switched on).
int ChosenDiff();
// A new creation screen: nothing chosen yet.
void ResetDiffChoice();
// Puts the chosen difficulty into effect for the new game.
void ApplyDiff();

}  // namespace lifesim::creation
