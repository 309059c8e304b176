// Searching the town's bins.
#include "housing/Rubbish.h"

#include "behaviours/BehaviourCatalog.h"
#include "core/GameServices.h"
#include "core/GameTime.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scenes.h"
#include "housing/HouseData.h"
#include "items/GamePropsController.h"
#include "items/ItemData.h"
#include "items/MyBag.h"
#include "ui/WarningController.h"

namespace lifesim {

// Searches a bin in two stages: the action is judged and applied at once, then a coroutine waits,
// draws weighted finds and puts them in the default bag. The searching_ flag joins the stages and
// keeps a bin to one search at a time. The find list is looked up by ID in each stage.
const RubbishList* Rubbish::List() const {
    return HouseControllerSo::ins ? HouseControllerSo::ins->FindRubbish(listId) : nullptr;
}

// Returns the first entry whose running sum exceeds r. For rates 5, 3, 2, a draw of 5 passes the
// first sum and lands on index 1, as 8 > 5. A draw equal to the total falls back to 0; an empty
// list gives -1.
int Rubbish::PickIndex(const std::vector<float>& rates, float r) {
    float sum = 0;
    for (std::size_t i = 0; i < rates.size(); ++i) {
        sum += rates[i];
        if (sum > r) return static_cast<int>(i);
    }
    return rates.empty() ? -1 : 0;
}

bool Rubbish::SearchRubbish() {
    if (searching_) return false;
    const RubbishList* list = List();
    const BehaviourCatalog* cat = BehaviourCatalog::Latest();
    const BehaviorData* action = list && cat ? cat->Find(list->searchData) : nullptr;
    if (!action) {
        engine::Log::Error("Rubbish on \"" + gameObject().Path() + "\": no search action");
        return false;
    }
    // Judged before anything changes, so a refusal leaves the bin ready for another try.
    if (!action->JudgeProperty(0, true)) return false;
    action->Do(0);
    searching_ = true;
    engine().PlaySound("swoosh");
    // Rummaging: the hands-busy pose.
    if (auto& anim = GameServices::Current().playAnim) anim("wash");
    StartCoroutine(FindAfter(list->searchTime));
    return true;
}

engine::Co Rubbish::FindAfter(float seconds) {
    if (seconds > 0) co_await engine::Seconds{seconds};
    // Nothing suspends from here on, so whoever polls Searching() sees the flag drop together with
    // the new finds.
    searching_ = false;
    lastFinds.clear();
    const RubbishList* list = List();
    if (!list || list->finds.empty()) co_return;
    std::vector<float> rates;
    float total = 0;
    for (const auto& f : list->finds) {
        rates.push_back(f.rate);
        total += f.rate;
    }
    auto& rnd = engine::Random::Global();
    const int count = rnd.Range(1, 4);
    std::string found;
    for (int i = 0; i < count; ++i) {
        // Each draw uses the full list, so one item can turn up twice.
        const int at = PickIndex(rates, rnd.Range(0.0f, total));
        const std::string& id = list->finds[static_cast<std::size_t>(at)].item;
        // Recorded before the bag is checked, so it also lists empty draws.
        lastFinds.push_back(id);
        if (id.empty()) continue;
        const GamePropsDataBase* kind = GamePropsController::FindPropData(id);
        MyPlayerBag* bag = GamePropsController::defaultPlayerBag.get();
        if (!kind || !bag) continue;
        GamePropsController::AddItem(kind, 1, bag);
        found += (found.empty() ? "" : "、") + kind->propName;
    }
    if (found.empty())
        WarningController::Info("翻了半天，什么也没找到。");
    else
        WarningController::Info("从垃圾桶里翻到了：" + found + "，已放入背包。");
}

void RegisterRubbishComponents(engine::ComponentRegistry& registry) {
    registry.Register("Rubbish", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& b = obj.AddComponent<Rubbish>();
        if (r.Opt("list", b.listId) && HouseControllerSo::ins &&
            !HouseControllerSo::ins->FindRubbish(b.listId))
            r.Fail("list", "names no bin list \"" + b.listId + "\"");
    });
}

}  // namespace lifesim
