// A searchable bin of the town: its tip 翻垃圾桶 applies the search action once, the tip rests
// while the character rummages, then one to three finds picked by weight go into the bag.
#pragma once

#include <string>
#include <vector>

#include "behaviours/BehaviorGo.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"

namespace engine {
class ComponentRegistry;
}

namespace lifesim {

struct RubbishList;

class Rubbish : public engine::Component, public TipAction {
public:
    std::string listId = "street_bin";
    // What the last search found (item IDs, "" for nothing), for the console and tests.
    std::vector<std::string> lastFinds;

    const RubbishList* List() const;
    // False (with the action's warning) when the search cannot be done now.
    bool SearchRubbish();
    bool Searching() const { return searching_; }
    // The entry a weight draw `r` in [0, total] lands on.
    static int PickIndex(const std::vector<float>& rates, float r);

    std::string TipText() const override { return "翻垃圾桶"; }
    std::string TipIcon() const override { return "bag"; }
    std::string TipId() const override { return "Rubbish"; }
    void OnTip() override { (void)SearchRubbish(); }

private:
    engine::Co FindAfter(float seconds);
    bool searching_ = false;
};

void RegisterRubbishComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
