// Creation's difficulty toggles are the difficulty controller's own; the choice lives in the
// new game's controller, which starts at easy.
#include "start/InitialCharacterDiff.h"

#include "core/DifficultyController.h"
#include "core/DifficultySo.h"
#include "core/DifficultyToggle.h"

namespace lifesim::creation {

std::vector<int> DiffTypes() {
    std::vector<int> out;
    if (DifficultySo::ins)
        for (const auto& d : DifficultySo::ins->diffs) out.push_back(static_cast<int>(d.dType));
    return out;
}

engine::Toggle& BuildDiffToggle(engine::GameObject& parent, const std::string& /*name*/,
                                int dType) {
    // Named "Diff<dType>" by the difficulty's own builder.
    ChooseDiffToggle& c = CreateChooseDiffToggle(parent, dType);
    return *c.gameObject().GetComponent<engine::Toggle>();
}

int ChosenDiff() {
    return DifficultyController::ins ? static_cast<int>(DifficultyController::ins->save.currenttype)
                                     : 0;
}

void ResetDiffChoice() {}

void ApplyDiff() {
    DifficultyController::DiffInit();
}

}  // namespace lifesim::creation
