// Value formulas and the behaviour of one Property: rates, gain rates, bounds, events and caution.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/Property.h"
#include "engine/Kvs.h"
#include "engine/Log.h"

namespace {

using lifesim::Property;

// Tests the arithmetic of a property in two layers: the static formulas through tables of numbers,
// then one Property driven through its setters. The setters take differences, and the final value
// is basic plus extra, times the rate in percent. The OneProperty fixture builds a record of its
// own, loads the property from an empty file and then listens to its events, so the tests can
// check which events a change raises and in what state listeners find the property.
TEST(PropertyFormula, RateFactorRoundsToTwoPlaces) {
    struct Case {
        int rate;
        double factor;
    };
    // A negative rate passes through this formula unchanged; it is SetRate that stops at 0.
    const Case cases[] = {{100, 1.0}, {150, 1.5},  {33, 0.33}, {0, 0.0},
                          {1, 0.01},  {-50, -0.5}, {7, 0.07}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_DOUBLE_EQ(Property::AddRateHandle(c.rate), c.factor);
    }
}

TEST(PropertyFormula, FinalValueTruncatesTowardZeroAndNeverWraps) {
    struct Case {
        int basic, extra, rate, final;
    };
    // For example (10 + 5) * 1.5 = 22.5 gives 22, and 3 * 0.33 = 0.99 gives 0.
    const Case cases[] = {
        {50, 0, 100, 50},
        {999, 50, 0, 0},  // rate 0 zeroes any stored part
        {-15, 0, 50, -7},
        {15, 0, 50, 7},  // -7.5 and 7.5 truncate toward zero
        {10, 5, 150, 22},
        {3, 0, 33, 0},
        {INT_MAX, INT_MAX, 100, INT_MAX},  // the sum is made in 64 bits, then clamped
        {INT_MIN, -5, 100, INT_MIN},
        {2000000000, 0, 200, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.basic) + "+" + std::to_string(c.extra) + " @" +
                     std::to_string(c.rate));
        EXPECT_EQ(Property::FinalValueFormula(c.basic, c.extra, c.rate), c.final);
    }
}

TEST(PropertyFormula, GainRateScalesOnlyGains) {
    struct Case {
        int val, rate, result;
    };
    // Losses keep their size: -10 at 150 % stays -10, while 10 becomes 15. At 33 % a gain of 10 is
    // 3.3 and is cut to 3. The last row would be 4000000000 and stops at INT_MAX.
    const Case cases[] = {{10, 150, 15}, {-10, 150, -10}, {10, 33, 3},
                          {0, 150, 0},   {10, 100, 10},   {2000000000, 200, INT_MAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.val) + " @" + std::to_string(c.rate));
        EXPECT_EQ(Property::HandleAddValue(c.val, c.rate), c.result);
    }
}

TEST(PropertyFormula, StoredPartClampsAndTheLowerBoundWins) {
    // basic, value, gain rate, max, min -> stored
    EXPECT_EQ(Property::BasicValueFormula(90, 20, 100, 100, 0), 100);
    EXPECT_EQ(Property::BasicValueFormula(5, -20, 100, 100, 0), 0);
    // The upper bound is applied first, 60 to -10, and the lower bound after it, -10 to 0. The
    // other order would end at -10.
    EXPECT_EQ(Property::BasicValueFormula(50, 10, 100, -10, 0), 0);  // crossed bounds
    // The sum of about 3000000000 does not fit an int, so it must be made in a wider type before
    // it is clamped.
    EXPECT_EQ(Property::BasicValueFormula(999999990, 2000000000, 100, 999999999, -99999999),
              999999999);
    EXPECT_EQ(Property::BasicValueFormula(-99999990, -2000000000, 100, 999999999, -99999999),
              -99999999);
    // The preview takes an amount that already went through the gain rate.
    EXPECT_EQ(Property::ShowFurtureVal(10, 15, 150, 100, 0), 25);
    // 95 + 15 = 110 is cut to the bound of 100.
    EXPECT_EQ(Property::ShowFurtureVal(95, 15, 150, 100, 0), 100);
}

// A property on its own record, with counters on every event.
class OneProperty : public ::testing::Test {
protected:
    // Fills the record before the property is made from it, then loads from an empty file, which
    // sets the initial value. The listeners are added after that load, so events raised by it are
    // not counted and the counters start at 0.
    void Make(lifesim::MyMathSymbol sym, int limit, int lo, int hi, int initial) {
        rec.ID = "Test";
        rec.dataName = "测试";
        rec.cautionMathSym = sym;
        rec.cautionLimitValue = limit;
        rec.minValue = lo;
        rec.maxValue = hi;
        cp.basicProperty = &rec;
        cp.initialValue = initial;
        p = std::make_unique<Property>(&cp);
        engine::KvsFile empty("t.kvs", engine::Json::object());
        p->Load(empty);
        subs.push_back(p->ValueChangeEvent1.Add([this](int before, int after) {
            changes1.emplace_back(before, after);
            // Read inside the event, so it shows whether the caution flag was already up to date
            // when listeners heard of the change.
            cautionSeenByChange.push_back(p->ifInCautionStatus);
        }));
        subs.push_back(p->ValueChangeEvent2.Add([this] { ++changes2; }));
        subs.push_back(p->ValueChangeEvent3.Add([this](int v) { changes3.push_back(v); }));
        subs.push_back(p->RateChangeEvent1.Add([this] { ++rateChanges; }));
        subs.push_back(p->InCautionEvent1.Add([this] { ++inCaution; }));
        subs.push_back(p->ClearCautionEvent1.Add([this] { ++clearCaution; }));
    }
    // Counts the value and rate events; the two caution events are left out.
    int AllEvents() const {
        return static_cast<int>(changes1.size()) + changes2 + static_cast<int>(changes3.size()) +
               rateChanges;
    }

    // Members are destroyed in reverse order, so the subscriptions go before the property they
    // listen to, and the property before the record that cp points to.
    lifesim::PropertyDataBase rec;
    lifesim::CharacterPropertyData cp;
    std::unique_ptr<Property> p;
    std::vector<engine::Subscription> subs;
    std::vector<std::pair<int, int>> changes1;
    std::vector<bool> cautionSeenByChange;
    int changes2 = 0;
    std::vector<int> changes3;
    int rateChanges = 0, inCaution = 0, clearCaution = 0;
};

TEST_F(OneProperty, RateNeverGoesBelowZero) {
    // The caution limit of 1000 lies above the maximum of 999, which keeps caution out of this
    // test.
    Make(lifesim::MyMathSymbol::greater, 1000, 0, 999, 40);
    // 100 - 250 would be -150; the rate stops at 0 and takes the final value with it.
    p->SetRate(-250);
    EXPECT_EQ(p->rate, 0);
    EXPECT_EQ(p->finalValue, 0);
    EXPECT_EQ(rateChanges, 1);
    EXPECT_EQ(changes2, 1);
}

TEST_F(OneProperty, GainRateOnTheStoredPart) {
    Make(lifesim::MyMathSymbol::greater, 1000, 0, 999, 40);
    p->SetAddValueRate(50);
    // 10 at 150 % adds 15, giving 55. The loss that follows is not scaled and takes the full 10.
    p->SetBasicValue(10);
    EXPECT_EQ(p->basicValue, 55);
    p->SetBasicValue(-10);
    EXPECT_EQ(p->basicValue, 45);
    p->SetAddValueRate(-117);  // 33 %
    // 150 - 117 = 33 %, so 10 adds 3.3, cut to 3: 45 + 3 = 48.
    p->SetBasicValue(10);
    EXPECT_EQ(p->basicValue, 48);
}

TEST_F(OneProperty, ZeroDeltasOnlyRecomputeThroughTheStoredPart) {
    Make(lifesim::MyMathSymbol::greater, 1000, 0, 999, 40);
    p->SetExtraValue(0);
    p->SetRate(0);
    p->SetAddValueRate(0);
    EXPECT_EQ(AllEvents(), 0);
    // Unlike the three setters above, this one does its work for a zero as well, so it can be used
    // to have the value computed and announced again.
    p->SetBasicValue(0);
    ASSERT_EQ(changes1.size(), 1u);
    EXPECT_EQ(changes1[0], std::make_pair(40, 40));  // raised although nothing changed
    EXPECT_EQ(changes2, 1);
    EXPECT_EQ(changes3, std::vector<int>{40});
    EXPECT_EQ(rateChanges, 0);
}

TEST_F(OneProperty, UpperBoundHoldsAndStillRaises) {
    Make(lifesim::MyMathSymbol::greater, 1000, 0, 100, 100);
    p->SetBasicValue(5);
    p->SetBasicValue(2000000000);
    EXPECT_EQ(p->basicValue, 100);
    // Both calls raise the event although the value stays at 100, so a listener must not take an
    // event as proof of a change.
    EXPECT_EQ(changes2, 2);
    EXPECT_EQ(changes1.back(), std::make_pair(100, 100));
}

TEST_F(OneProperty, LiveBoundsShiftOnlyTheUpperClamp) {
    Make(lifesim::MyMathSymbol::greater, 1000, 10, 100, 50);
    p->SetMaxValue(-200);  // below the record's minimum
    EXPECT_EQ(p->maxVal, -100);
    EXPECT_EQ(p->basicValue, 50);  // takes effect at the next change
    // 50 + 1 = 51 is first cut to the live maximum of -100 and then lifted to the record's minimum
    // of 10.
    p->SetBasicValue(1);
    EXPECT_EQ(p->basicValue, 10);
    p->SetMaxValue(200);
    p->SetMinValue(30);  // the live minimum never clamps
    // 10 - 5 = 5 is lifted to the record's 10 and not to the live minimum of 40.
    p->SetBasicValue(-5);
    EXPECT_EQ(p->basicValue, 10);
    EXPECT_EQ(p->minVal, 40);
}

TEST_F(OneProperty, ExtraHasNoBounds) {
    Make(lifesim::MyMathSymbol::greater, 1000, 0, 100, 100);
    p->SetExtraValue(500);
    EXPECT_EQ(p->finalValue, 600);
    // 500 + INT_MAX would overflow; the extra part stops at INT_MAX, and so does the final value
    // with the 100 on top.
    p->SetExtraValue(INT_MAX);
    EXPECT_EQ(p->extraValue, INT_MAX);
    EXPECT_EQ(p->finalValue, INT_MAX);
}

TEST_F(OneProperty, CautionEntersAndLeavesOnceAndIsSettledBeforeChanges) {
    // The limit equals the starting value, and the comparison is strict: 100 is not in caution,
    // 101 is.
    Make(lifesim::MyMathSymbol::greater, 100, 0, 999, 100);
    p->SetBasicValue(1);
    EXPECT_EQ(inCaution, 1);
    EXPECT_TRUE(cautionSeenByChange.back());
    p->SetBasicValue(4);
    EXPECT_EQ(inCaution, 1);
    EXPECT_EQ(clearCaution, 0);
    // 105 - 5 = 100 is no longer greater than 100, so caution ends exactly at the limit.
    p->SetBasicValue(-5);
    EXPECT_EQ(p->finalValue, 100);
    EXPECT_EQ(clearCaution, 1);
    EXPECT_FALSE(cautionSeenByChange.back());
    EXPECT_EQ(inCaution, 1);
}

TEST_F(OneProperty, UnknownSymbolNeverHolds) {
    // The value 9 names no comparison, so the caution test is false whatever the number is.
    Make(static_cast<lifesim::MyMathSymbol>(9), 0, -100, 999, 50);
    p->SetBasicValue(-100);
    EXPECT_EQ(inCaution, 0);
    EXPECT_FALSE(p->ifInCautionStatus);
}

TEST_F(OneProperty, LoadTakesTheSavedValueUnclampedAndResetsModifiers) {
    Make(lifesim::MyMathSymbol::greater, 1000, 0, 100, 40);
    p->SetExtraValue(5);
    p->SetRate(20);
    p->SetAddValueRate(30);
    p->SetMaxValue(7);
    // The entry is found by the record's ID. Its 250 is above the maximum of 100 and is kept as it
    // is.
    engine::KvsFile file("t.kvs", engine::Json{{"Test", 250}});
    p->Load(file);
    EXPECT_EQ(p->basicValue, 250);
    EXPECT_EQ(p->initialLoadValue, 250);
    EXPECT_EQ(p->rate, 100);
    EXPECT_EQ(p->addValueRate, 100);
    EXPECT_EQ(p->maxVal, 100);
    EXPECT_EQ(p->extraValue, 5);  // rebuilt by its owners, never by a load
    // 250 + 5 at the rate that was set back to 100 %.
    EXPECT_EQ(p->finalValue, 255);

    // A file without this ID gives the initial value, not the value held before the load.
    engine::KvsFile missing("t.kvs", engine::Json{{"Other", 1}});
    p->Load(missing);
    EXPECT_EQ(p->basicValue, 40);

    engine::KvsFile saved("t.kvs", engine::Json::object());
    // Just the basic part is written: the extra 5 is still on the property but does not appear in
    // the file.
    p->Save(saved);
    EXPECT_EQ(saved.Content(), (engine::Json{{"Test", 40}}));
}

TEST_F(OneProperty, UnusableSavedValueFallsBackToTheInitialValue) {
    Make(lifesim::MyMathSymbol::greater, 1000, 0, 100, 40);
    std::vector<std::string> errors;
    auto old = engine::Log::SetSink([&](engine::LogLevel l, std::string_view s) {
        if (l == engine::LogLevel::Error) errors.emplace_back(s);
    });
    // 5000000000 is a whole number but does not fit an int, so it has a message of its own,
    // checked at index 3.
    const engine::Json bad[] = {"many", 3.5, true, 5000000000LL, engine::Json::array()};
    for (const auto& v : bad) {
        SCOPED_TRACE(v.dump());
        engine::KvsFile file("Property.kvs", engine::Json{{"Test", v}});
        // Moves the value to 47 first, so a 40 afterwards can only come from the load.
        p->SetBasicValue(7);
        p->Load(file);
        EXPECT_EQ(p->basicValue, 40);
    }
    // The sink refers to the local list of errors, so the old one must be back before this test
    // returns.
    engine::Log::SetSink(std::move(old));
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(errors[0], "Property.kvs: Test: expected a whole number");
    EXPECT_EQ(errors[3], "Property.kvs: Test: whole number out of range");
}

}  // namespace
