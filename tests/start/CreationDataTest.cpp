// Character creation's authored values: a bad file is refused with its line and the running
// values stay.
#include "start/InitialCharacterData.h"
#include "support/GameTestSupport.h"

namespace {

using gametest::Joined;
using lifesim::CreationSo;

TEST(CreationDataTest, BadValuesAreRefusedAndTheRunningOnesStay) {
    gametest::EnsureRealData();
    // A copy and not a reference: the values behind `Global()` are replaced further down, and this
    // one is needed to compare with and to put back.
    const CreationSo before = CreationSo::Global();
    // Written without the braces so that a case can append one more key. It holds just the keys
    // that are required; `dressTurnSeconds` may be absent, as the good file at the end shows.
    const std::string good =
        R"("propertyInitialPoint":10,"Color_1":"#111111","Color_3":"#333333","Color_5":"#555555")";
    struct Case {
        std::string text;
        const char* line;
    };
    const Case cases[] = {
        {"{" + good + R"(,"typo":1})", "data/start/creation.json: typo: unknown key"},
        {R"({"Color_1":"#111111","Color_3":"#333333","Color_5":"#555555"})",
         "propertyInitialPoint"},
        {R"({"propertyInitialPoint":-1,"Color_1":"#111111","Color_3":"#333333","Color_5":"#555555"})",
         "propertyInitialPoint: must be 0 to 10000"},
        {R"({"propertyInitialPoint":10,"Color_1":"red","Color_3":"#333333","Color_5":"#555555"})",
         "Color_1"},
        {R"({"propertyInitialPoint":10,"Color_3":"#333333","Color_5":"#555555"})", "Color_1"},
        {"{" + good + R"(,"dressTurnSeconds":0})",
         "dressTurnSeconds: must be above 0 and at most 10"},
        {"[1, 2]", "creation.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new directory per case, so that no earlier file can be read by mistake.
        gametest::TempDir dir;
        dir.Write("start/creation.json", c.text);
        engine::DataErrors errors;
        EXPECT_FALSE(
            engine::LoadCatalogues({&lifesim::CreationCatalogue()}, dir.path.string(), errors));
        EXPECT_NE(Joined(errors).find(c.line), std::string::npos) << Joined(errors);
        // The load must not leave some values taken and others not, so fields besides the faulty
        // one are compared too.
        EXPECT_EQ(CreationSo::Global().propertyInitialPoint, before.propertyInitialPoint);
        EXPECT_EQ(CreationSo::Global().Color_1, before.Color_1);
    }
    // A good file is taken whole.
    gametest::TempDir dir;
    dir.Write("start/creation.json", "{" + good + "}");
    engine::DataErrors errors;
    ASSERT_TRUE(engine::LoadCatalogues({&lifesim::CreationCatalogue()}, dir.path.string(), errors))
        << Joined(errors);
    EXPECT_EQ(CreationSo::Global().propertyInitialPoint, 10);
    EXPECT_EQ(CreationSo::Global().CostColor(5), "#555555");
    EXPECT_EQ(CreationSo::Global().CostColor(3), "#333333");
    // Only costs 5 and 3 have a colour of their own here; a cost of 2 falls back to `Color_1`.
    EXPECT_EQ(CreationSo::Global().CostColor(2), "#111111");
    // The values are shared by the whole test program, so the former ones are put back.
    CreationSo::Global() = before;
}

}  // namespace
