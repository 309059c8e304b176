// The first-run hint and its game-progress flag.
#include "behaviours/FirstRunHint.h"

#include "core/GameTime.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "save/KvsOperation.h"
#include "world/BasicCanvas.h"
#include "ui/BehaviorHooks.h"
#include "ui/KvsLoadForGOActive.h"

namespace lifesim {

bool FirstRunHint::Showing() const {
    return hint && hint->ActiveInHierarchy();
}

void FirstRunHint::Awake() {
    confirmed_ = BehaviorHooks::Confirmed().Add([this] { Dismiss(); });
}

void FirstRunHint::OnDestroy() {
    confirmed_.Reset();
}

void FirstRunHint::Update(float) {
    if (!hint) return;
    // Only while a game is played; the flag is read once per slot.
    const std::string& slot = KvsOperation::CurrentSaveKey;
    // Only over the main interface, too: the creation screen stands in for it at first.
    if (slot.empty() || !GameTime::TimeForTheGame || !BasicCanvas::IsOpen()) {
        if (hint->ActiveSelf()) hint->SetActive(false);
        slot_.clear();
        return;
    }
    if (slot == slot_) return;
    slot_ = slot;
    const auto done = KvsLoadForGOActive::ReadFlag(KvsFileEnum::游戏进度, std::string(DoneKey));
    hint->SetActive(done.value_or(0) != 1);
}

void FirstRunHint::Dismiss() {
    if (!Showing() || slot_.empty()) return;
    hint->SetActive(false);
    // A flag of the game's progress: written at once, as the other progress flags are.
    (void)KvsLoadForGOActive::WriteFlag(KvsFileEnum::游戏进度, std::string(DoneKey), 1);
}

FirstRunHint& FirstRunHint::Create(engine::GameObject& canvas) {
    // A line of its own at the top of the tips bar, so that it never covers a tip, however many
    // rows of them there are.
    engine::GameObject* tips = canvas.Find("Tips");
    auto& line = (tips ? *tips : canvas).CreateChild("FirstRunHint");
    auto& panel = line.AddComponent<engine::Panel>();
    if (!tips) panel.SetAnchor("bottom");
    panel.SetLayout("row");
    panel.SetStyleClass("first-hint");
    auto& pill = line.CreateChild("Pill");
    pill.AddComponent<engine::Panel>().SetLayout("row");
    pill.CreateChild("Icon").AddComponent<engine::Image>().SetIcon("info");
    pill.CreateChild("Text").AddComponent<engine::Text>().SetText(std::string(HintText));
    line.SetActive(false);
    auto& h = canvas.AddComponent<FirstRunHint>();
    h.hint = &line;
    return h;
}

}  // namespace lifesim
