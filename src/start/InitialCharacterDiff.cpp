// Stand-in for the difficulty controller until it joins the game: the two difficulties as the
// world plan names them, chosen by toggle and kept for the screen. Putting one into effect
// needs the controller, so ApplyDiff only records the choice here.
#include "start/InitialCharacterDiff.h"

#include "engine/Log.h"

namespace lifesim::creation {

namespace {

struct StandInDiff {
    int dType;
    const char* typeName;
    const char* intro;
};
const StandInDiff kDiffs[] = {
    {0, "轻松", "第一次来栖梧镇？慢慢来。"},
    {1, "艰难",
     "小镇不会等你。\n衰老：每日减少下列所有属性1%（向上取整）\n体力上限|力量|声乐|人气"},
};

int g_chosen = 0;
int g_applied = -1;

}  // namespace

std::vector<int> DiffTypes() {
    std::vector<int> out;
    for (const auto& d : kDiffs) out.push_back(d.dType);
    return out;
}

engine::Toggle& BuildDiffToggle(engine::GameObject& parent, const std::string& name, int dType) {
    auto& obj = parent.CreateChild(name);
    auto& t = obj.AddComponent<engine::Toggle>();
    t.SetStyleClass("create-diff");
    const StandInDiff* found = nullptr;
    for (const auto& d : kDiffs)
        if (d.dType == dType) found = &d;
    if (!found) {
        engine::Log::Error("没有");
        return t;
    }
    t.SetText(std::string(found->typeName) + "\n" + found->intro);
    t.onValueChanged.AddForever([dType](bool on) {
        if (on) g_chosen = dType;
    });
    return t;
}

int ChosenDiff() {
    return g_chosen;
}

void ResetDiffChoice() {
    g_chosen = 0;
}

void ApplyDiff() {
    g_applied = g_chosen;
    engine::Log::Info("difficulty " + std::to_string(g_applied) + " chosen for the new game");
}

}  // namespace lifesim::creation
