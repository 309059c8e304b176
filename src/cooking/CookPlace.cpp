// The cooking place's scene component.
#include "cooking/CookPlace.h"

#include "cooking/CookFoodForCanvas.h"
#include "engine/Engine.h"
#include "engine/Scenes.h"
#include "items/GamePropsController.h"
#include "ui/WarningController.h"

namespace lifesim {

void CookPlace::Open() {
    // Cooking works on the player's bag, so only within a running game.
    if (!GamePropsController::defaultPlayerBag) return;
    CookFoodForCanvas::Create(engine()).Open();
}

void CookPlace::OnPointerClick() {
    // The tip's own tap opens the panel when the avatar stands by; from afar it says why not.
    auto* tip = gameObject().GetComponent<GOWithTip>();
    if (tip && !tip->Usable()) WarningController::Tip(farText);
}

void RegisterCookComponents(engine::ComponentRegistry& registry) {
    registry.Register("CookPlace", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& c = obj.AddComponent<CookPlace>();
        r.Opt("tipText", c.tipText);
        r.Opt("tipIcon", c.tipIcon);
        r.Opt("farText", c.farText);
    });
}

}  // namespace lifesim
