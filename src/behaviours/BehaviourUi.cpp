// The behaviours' canvas, in drawing order: tips under everything, the computer screen, the café
// seat's info above it, the first-run hint, the dialog, then the behaviour panel and its info card
// (open panels are stacked by when they opened).
#include "behaviours/BehaviourUi.h"

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourDialog.h"
#include "behaviours/Computer.h"
#include "behaviours/FirstRunHint.h"
#include "engine/Engine.h"
#include "engine/Ui.h"

namespace lifesim {

namespace {
// Marks the canvas; the reference goes with it, whatever ends the game.
class BehaviourCanvasMark : public engine::Component {
public:
    static BehaviourCanvasMark* ins;
    void Awake() override {
        if (!ins) ins = this;
    }
    void OnDestroy() override {
        if (ins == this) ins = nullptr;
    }
};
BehaviourCanvasMark* BehaviourCanvasMark::ins = nullptr;
}  // namespace

engine::GameObject* BehaviourUiCanvas() {
    return BehaviourCanvasMark::ins ? &BehaviourCanvasMark::ins->gameObject() : nullptr;
}

engine::GameObject& CreateBehaviourUi(engine::Engine& engine) {
    if (engine::GameObject* c = BehaviourUiCanvas()) return *c;
    auto& canvas = engine.Create("BehaviourCanvas");
    engine.DontDestroyOnLoad(canvas);
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<BehaviourCanvasMark>();

    auto& tips = canvas.CreateChild("Tips");
    auto& bar = tips.AddComponent<engine::Panel>();
    bar.SetAnchor("bottom");
    bar.SetLayout("row");
    bar.SetStyleClass("tips");

    Computer::Create(canvas);

    auto& netbar = canvas.CreateChild("NetBar");
    auto& card = netbar.AddComponent<engine::Panel>();
    card.SetAnchor("top-right");
    card.SetLayout("row");
    card.SetStyleClass("card small");
    netbar.CreateChild("Icon").AddComponent<engine::Image>().SetIcon("coin");
    netbar.CreateChild("Info").AddComponent<engine::Text>();
    auto& leave = netbar.CreateChild("Leave").AddComponent<engine::Button>();
    leave.SetText("下机");
    leave.onClick.AddForever([] {
        if (Computer::ins) Computer::ins->Close();
    });
    netbar.SetActive(false);

    // Above the tips: what a new player does first.
    FirstRunHint::Create(canvas);

    BehaviourDialog::Create(canvas);
    Behavior::Create(canvas);
    return canvas;
}

void DestroyBehaviourUi(engine::Engine& engine) {
    if (engine::GameObject* c = BehaviourUiCanvas()) {
        c->Destroy();
        engine.FlushDestroyed();
    }
}

}  // namespace lifesim
