// The one-line hint a new game opens with, at the bottom of the screen, until the player confirms
// a first action. That it was dismissed is a game-progress flag of the slot, so a game that has
// taken its first action never shows it again.
#pragma once

#include <string>
#include <string_view>

#include "engine/Event.h"
#include "engine/Object.h"

namespace lifesim {

class FirstRunHint : public engine::Component {
public:
    static constexpr std::string_view HintText = "走到家具旁，亮起的按钮就能用";
    // The flag in the slot's "/GameProgress.kvs": 1 once the first action was confirmed.
    static constexpr std::string_view DoneKey = "FirstRunHintDone";

    // The shown line (a child of the canvas this component sits on).
    engine::GameObject* hint = nullptr;

    bool Showing() const;

    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override;

    // Builds the hidden line under `canvas` with this component on the canvas itself, which
    // stays active, so the line can be shown for whichever slot is played.
    static FirstRunHint& Create(engine::GameObject& canvas);

private:
    void Dismiss();

    std::string slot_;  // the slot whose flag was read
    engine::Subscription confirmed_;
};

}  // namespace lifesim
