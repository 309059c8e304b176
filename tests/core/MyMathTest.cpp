// Signed texts, symbol comparisons, bounded normal draws and weighted picks.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>

#include "core/MyMath.h"
#include "core/MyRandom.h"
#include "engine/Random.h"

namespace {

using lifesim::MyMath;
using lifesim::MyMathSymbol;

// Pins down the number texts, comparison symbols, normal draws and weighted picks. The text and
// symbol tests need no set-up, while the draws take their numbers from a global source, which the
// Gaussian fixture sets to its own generator before a test and clears afterwards. The fixed seed
// makes the statistical checks repeatable.
TEST(MyMath, SignedTexts) {
    EXPECT_EQ(MyMath::SymbolNumber(0), "+0");
    EXPECT_EQ(MyMath::SymbolNumber(50), "+50");
    EXPECT_EQ(MyMath::SymbolNumber(-5), "-5");
    // INT_MIN has no positive counterpart in int, so the text cannot be made by negating the
    // number first.
    EXPECT_EQ(MyMath::SymbolNumber(INT_MIN), "-2147483648");
    EXPECT_EQ(MyMath::SymbolNumber2(7), "7");
    EXPECT_EQ(MyMath::SymbolNumber2(-7), "-7");
}

TEST(MyMath, SymbolTable) {
    struct Case {
        MyMathSymbol s;
        const char* text;
        bool lt, eq, gt;  // holds for 1?2, 2?2, 3?2
    };
    // The value 7 in the last row names none of the symbols above it: its text falls back to ">",
    // yet its comparison holds for no number.
    const Case cases[] = {
        {MyMathSymbol::greater, ">", false, false, true},
        {MyMathSymbol::less, "<", true, false, false},
        {MyMathSymbol::greaterEqual, "≥", false, true, true},
        {MyMathSymbol::lessEqual, "≤", true, true, false},
        {MyMathSymbol::equal, "=", false, true, false},
        {static_cast<MyMathSymbol>(7), ">", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(MyMath::ReturnSymbol(c.s), c.text);
        EXPECT_EQ(MyMath::ReturnMathSymbolCalRel(c.s, 1, 2), c.lt);
        EXPECT_EQ(MyMath::ReturnMathSymbolCalRel(c.s, 2, 2), c.eq);
        EXPECT_EQ(MyMath::ReturnMathSymbolCalRel(c.s, 3, 2), c.gt);
        MyMath::Format f{c.s, 2};
        EXPECT_EQ(f.Judge(3), c.gt);
    }
}

class Gaussian : public ::testing::Test {
protected:
    void SetUp() override { engine::Random::SetGlobal(&rng); }
    // The generator is a member of the fixture and dies with it, so a pointer left behind would
    // dangle.
    void TearDown() override { engine::Random::SetGlobal(nullptr); }
    engine::Random rng{42};
};

TEST_F(Gaussian, EqualBoundsReturnTheMeanWithoutDrawing) {
    // The same seed gives the same next value as long as neither generator has drawn. The mean
    // 1.25 comes back as it is, although it lies outside the bounds 5 and 5.
    engine::Random twin{42};
    EXPECT_EQ(MyMath::NextGaussian(1.25f, 3.0f, 5.0f, 5.0f), 1.25f);
    EXPECT_EQ(rng.Value(), twin.Value());  // the source did not move
}

TEST_F(Gaussian, BoundedDrawsStayInsideEitherOrderOfBounds) {
    for (int i = 0; i < 2000; ++i) {
        float a = MyMath::NextGaussian(1.0f, 1.5f, 0.0f, 3.0f);
        ASSERT_GE(a, 0.0f);
        ASSERT_LE(a, 3.0f);
        float b = MyMath::NextGaussian(1.0f, 1.5f, 3.0f, 0.0f);
        ASSERT_GE(b, 0.0f);
        ASSERT_LE(b, 3.0f);
    }
}

// With zero spread each draw equals the mean, so no retry can land inside 0..3. The retries must
// end, and the mean is then cut to the nearer bound: 10 becomes 3 and -4 becomes 0.
TEST_F(Gaussian, ZeroSpreadOutsideTheBoundsGivesUpAndClamps) {
    EXPECT_EQ(MyMath::NextGaussian(10.0f, 0.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(MyMath::NextGaussian(-4.0f, 0.0f, 0.0f, 3.0f), 0.0f);
}

TEST_F(Gaussian, StandardDrawsLookNormal) {
    double sum = 0, sq = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        double x = MyMath::NextGaussian(5.0f, 2.0f);
        sum += x;
        sq += x * x;
    }
    double mean = sum / n;
    // Variance as the mean of the squares less the square of the mean: about 29 - 25 = 4 here, so
    // a deviation of 2.
    double sd = std::sqrt(sq / n - mean * mean);
    EXPECT_NEAR(mean, 5.0, 0.1);
    EXPECT_NEAR(sd, 2.0, 0.1);
}

TEST_F(Gaussian, WeightedPicksFollowTheirWeights) {
    std::map<std::string, int> counts;
    const std::vector<lifesim::MyRandomGo> gos = {{"a", 1.0f}, {"b", 3.0f}};
    for (int i = 0; i < 4000; ++i) ++counts[lifesim::MyRandom::RandomGo(gos)];
    // The expected share of "b" is 3 / (1 + 3) = 0.75.
    EXPECT_NEAR(counts["b"] / 4000.0, 0.75, 0.04);
    EXPECT_EQ(lifesim::MyRandom::RandomGo(std::vector<lifesim::MyRandomGo>{}), "");
    // All weights zero: r = 0 = total, so the first entry.
    EXPECT_EQ(lifesim::MyRandom::RandomGo(std::vector<lifesim::MyRandomGo>{{"x", 0}, {"y", 0}}),
              "x");

    // Keys: a in [1, total-1]; a first key of weight 1 can never win.
    counts.clear();
    // The total is 10, so a runs from 1 to 9, and even a = 1 goes to "often".
    const std::vector<std::pair<std::string, int>> keys = {{"never", 1}, {"often", 9}};
    for (int i = 0; i < 500; ++i) ++counts[lifesim::MyRandom::RandomGo(keys)];
    EXPECT_EQ(counts["never"], 0);
    EXPECT_EQ(counts["often"], 500);
    EXPECT_EQ(lifesim::MyRandom::RandomGo(std::vector<std::pair<std::string, int>>{}), "");
}

}  // namespace
