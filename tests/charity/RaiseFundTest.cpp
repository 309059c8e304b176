// Fundraising as a player meets it: the authored settings and their refusals, new orders within
// their ranges, the daily filling and the new order each day, popularity along the curve,
// donating from the page (amounts typed, slid, too large, unaffordable, completing an order),
// the orders kept in the slot and a damaged save.
#include <algorithm>

#include "charity/RaiseFundController.h"
#include "charity/RaiseFundData.h"
#include "charity/RaiseFundPage.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "phone/PhoneCanvas.h"
#include "support/GameTestSupport.h"

namespace gametest {
namespace {

using lifesim::RaiseFund;
using lifesim::RaiseFundController;
using lifesim::RaiseFundPage;
using lifesim::RaiseFundSo;

// ---- the settings ----

TEST(RaiseFundSettings, ShippedSettingsGiveAMonthOfVariedStories) {
    EnsureRealData();
    // The settings are reached through a static pointer, so this has to stop the test first: the
    // next line dereferences it.
    ASSERT_TRUE(RaiseFundSo::ins);
    const RaiseFundSo& so = *RaiseFundSo::ins;
    // The area is half-open where orders are drawn from it: 3000 can come up as a goal, 80000
    // cannot, as NewOrdersLieWithinTheirRanges checks.
    EXPECT_EQ(so.randomFundAreaX, 3000);
    EXPECT_EQ(so.randomFundAreaY, 80000);
    EXPECT_EQ(so.averageRaise, 60);
    // An order takes one fragment from each of the three lists, so twelve in each make at least 12
    // * 12 * 12 = 1728 different stories.
    EXPECT_GE(so.storys.size(), 12u);
    EXPECT_GE(so.storys_suffix.size(), 12u);
    EXPECT_GE(so.storys_suffix2.size(), 12u);
}

TEST(RaiseFundSettings, BadSettingsAreRefusedWithTheirPlace) {
    // Pastes its arguments into the document as raw JSON, so a caller brings its own brackets and
    // quotes. The colour and both suffix lists are fixed and valid, which leaves a case with the
    // one fault it puts in itself.
    const auto doc = [](const std::string& area, const std::string& avg, const std::string& curve,
                        const std::string& storys) {
        return R"({"randomFundArea": )" + area + R"(, "averageRaise": )" + avg +
               R"(, "fundPopData": )" + curve + R"(, "FundTColor": "#e8833a", "storys": )" +
               storys + R"(, "storys_suffix": ["b"], "storys_suffix2": ["c"]})";
    };
    const std::string curve = "[[0, 0], [50, 2]]";
    struct Case {
        const char* what;
        std::string json;
        const char* error;
    };
    // The bad cases differ from the good one in a single argument, and a null error means the
    // document must load without complaint. The error is searched for as part of the logged line,
    // so it need not repeat the file name.
    const Case cases[] = {
        {"good", doc("[3000, 80000]", "60", curve, R"(["a"])"), nullptr},
        {"curve without keys", doc("[3000, 80000]", "60", "[]", R"(["a"])"),
         "raisefund.json: fundPopData: a curve needs at least one key"},
        {"reversed area", doc("[80000, 3000]", "60", curve, R"(["a"])"),
         "randomFundArea: the bounds are reversed"},
        {"area of one number", doc("[3000]", "60", curve, R"(["a"])"),
         "randomFundArea: expected two whole numbers"},
        {"no average gift", doc("[3000, 80000]", "0", curve, R"(["a"])"),
         "averageRaise: the average gift must be at least 1"},
        {"no story fragments", doc("[3000, 80000]", "60", curve, "[]"),
         "storys: at least one story fragment"},
        {"empty fragment", doc("[3000, 80000]", "60", curve, R"(["a", ""])"),
         "storys: a story fragment is empty"},
    };
    for (const Case& c : cases) {
        engine::DataErrors errors;
        // Settings and errors are made afresh for the case, so nothing read or logged by the one
        // before can make it pass.
        RaiseFundSo so;
        lifesim::ReadRaiseFundSo(engine::Json::parse(c.json), "data/charity/raisefund.json", so,
                                 errors);
        if (c.error) {
            // One fault must give exactly one line, not a trail of follow-up errors. Being an
            // ASSERT, it also guarantees that Lines()[0] below exists.
            ASSERT_EQ(errors.Lines().size(), 1u) << c.what << "\n" << Joined(errors);
            EXPECT_NE(errors.Lines()[0].find(c.error), std::string::npos)
                << c.what << ": " << errors.Lines()[0];
        } else {
            EXPECT_TRUE(errors.Empty()) << c.what << "\n" << Joined(errors);
        }
    }
}

TEST(RaiseFundSettings, PopularityFollowsTheCurveOverTheOrdersTotal) {
    EnsureRealData();
    const RaiseFundSo& so = *RaiseFundSo::ins;
    struct Case {
        long long given, amount;
        int pop;
    };
    // A gift earns the rise of the curve from what was given before to the new total, with the
    // fraction cut off. 500 from nothing earns 15 and the first 50 earn 2, so 450 on top of 50
    // earn 13. Cutting off is why 25 earn 1 and 24 earn 0.
    const Case cases[] = {
        {0, 50, 2},         {0, 500, 15},     {0, 25, 1},       {0, 24, 0},
        {50, 450, 13},      {0, 5000, 80},    {5000, 5000, 35},  // the curve flattens: the same
                                                                 // gift earns less
        {45000, 10000, 36}, {60000, 1000, 0},                    // past the last key nothing more
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaiseFundController::PopFor(so, c.given, c.amount), c.pop)
            << c.given << " + " << c.amount;
}

// ---- a running game ----

class RaiseFundTest : public GameFixture {
protected:
    RaiseFundTest() : GameFixture("charity") {}
    void SetUp() override {
        GameFixture::SetUp();
        // SetBasicValue is used as a change, not as an assignment: passing the target minus the
        // current value brings finalValue to the target. With 10 in hand it would pass 99990 to
        // reach 100000.
        Money().SetBasicValue(100000 - Money().finalValue);
    }
    lifesim::Property& Money() { return *lifesim::PropertyController::GetPropertyByField("Money"); }
    lifesim::Property& Pop() {
        return *lifesim::PropertyController::GetPropertyByField("Popularity");
    }
    // Controller and page are read through their statics at the time of use, because a test may
    // restart the game in between; don't keep such a reference across SaveAndRestart or Restart.
    RaiseFundController& C() { return *RaiseFundController::ins; }
    RaiseFundPage& Page() { return *RaiseFundPage::ins; }
    // One order of `full` with `got` raised, alone on the list.
    std::shared_ptr<RaiseFund> OnlyOrder(int full, int got) {
        // The caller shares ownership, so it can still read the order's funds after completion has
        // taken it off the list. Index 0 is a valid fragment in each list, since the settings
        // refuse an empty one. The people count and the player's gift keep their defaults.
        auto f = std::make_shared<RaiseFund>();
        f->fullFund = full;
        f->getFund = got;
        f->story = {0, 0, 0};
        C().orders = {f};
        return f;
    }
};

TEST_F(RaiseFundTest, NewOrdersLieWithinTheirRanges) {
    const RaiseFundSo& so = *C().so;
    C().orders.clear();
    // The values are random, so a bound that is off by one would show only now and then; 500 draws
    // make that likely to surface.
    for (int i = 0; i < 500; ++i) {
        const RaiseFund& f = C().NewOrder();
        ASSERT_GE(f.fullFund, 3000);
        ASSERT_LT(f.fullFund, 80000);
        ASSERT_GE(f.getFund, 1);
        // A new order starts with something raised but less than half its goal: for the smallest
        // goal, 3000, that is 1 to 1499.
        ASSERT_LT(f.getFund, f.fullFund / 2);
        // The number of donors has to suit the sum raised. With 600 raised and an average of 60,
        // per is 10 and the count lies from 5 to 19. With 50 raised per is 0, and the max keeps
        // the range from being empty: the count can then only be 0.
        const int per = f.getFund / so.averageRaise;
        ASSERT_GE(f.pCount, per / 2);
        ASSERT_LT(f.pCount, std::max(per / 2 + 1, per * 2));
        // The cast turns a negative index into a huge number, so this one comparison checks both
        // ends of the range.
        ASSERT_LT(static_cast<std::size_t>(f.story[0]), so.storys.size());
        ASSERT_LT(static_cast<std::size_t>(f.story[1]), so.storys_suffix.size());
        ASSERT_LT(static_cast<std::size_t>(f.story[2]), so.storys_suffix2.size());
        EXPECT_EQ(f.playerFund, 0);
    }
    const std::string text = RaiseFundController::StoryText(*C().orders[0], so);
    const std::string bang = "！";
    std::size_t bangs = 0;
    // Searching on from at + 1 steps into the middle of a sign that takes several bytes in UTF-8,
    // but no match can begin there, so a sign is counted once.
    for (auto at = text.find(bang); at != std::string::npos; at = text.find(bang, at + 1)) ++bangs;
    EXPECT_EQ(bangs, 3u) << text;
    // The text must open with the fragment from the first list; size() is in bytes, which suits
    // substr on the same string.
    EXPECT_EQ(text.substr(0, so.storys[static_cast<std::size_t>(C().orders[0]->story[0])].size()),
              so.storys[static_cast<std::size_t>(C().orders[0]->story[0])]);
}

TEST_F(RaiseFundTest, EachDayFillsTheOrdersAndAddsOne) {
    // A game starts with one order.
    ASSERT_EQ(C().orders.size(), 1u);
    auto nearlyDone = OnlyOrder(5000, 4999);
    // The sum raised comes before the goal in this initializer, the reverse of OnlyOrder's
    // arguments: 100 of 80000, far enough from full to outlast the day.
    auto open = std::make_shared<RaiseFund>(RaiseFund{{0, 0, 0}, 100, 80000, 2, 0});
    C().orders.push_back(open);
    lifesim::TickOrder::RunDaily();
    // 1 yuan left: the draw in [1, 2) is 1 and the order completes; the next took its place.
    EXPECT_EQ(nearlyDone->getFund, 5000);
    // Two orders, less the one completed, plus the new one. The survivor moves up to the front, so
    // the list keeps its order and additions go to the end.
    ASSERT_EQ(C().orders.size(), 2u);
    EXPECT_EQ(C().orders[0], open);
    EXPECT_GT(open->getFund, 100);
    EXPECT_LE(open->getFund, 80000);
    EXPECT_EQ(C().orders[1]->playerFund, 0);  // the day's new order at the end
    for (int day = 0; day < 30; ++day) {
        // Copying the pointers keeps completed orders alive after the controller has dropped them,
        // so their funds can still be read below.
        const auto before = C().orders;
        lifesim::TickOrder::RunDaily();
        int kept = 0;
        // An earlier order has two ways to end the day: still on the list, or gone because it is
        // full. One that vanished with money still missing fails here.
        for (const auto& f : before)
            if (std::find(C().orders.begin(), C().orders.end(), f) != C().orders.end())
                ++kept;
            else
                EXPECT_EQ(f->getFund, f->fullFund);
        ASSERT_EQ(C().orders.size(), static_cast<std::size_t>(kept) + 1) << "day " << day;
        // Orders are compared by address. Since before keeps the old ones alive, a new order
        // cannot reuse an old address and pass for one of them.
        EXPECT_EQ(std::find(before.begin(), before.end(), C().orders.back()), before.end());
    }
}

TEST_F(RaiseFundTest, DonatingFromThePageRow) {
    auto f = OnlyOrder(1000, 400);
    Page().Show();
    Frames(1);
    ASSERT_EQ(Page().rows.size(), 1u);
    // This reference is used until the page is hidden, so it relies on the page keeping its row
    // objects through typing, refusals and donations instead of rebuilding them.
    lifesim::RaiseFundRow& row = *Page().rows[0];
    EXPECT_EQ(row.fundText->Text(), "400/1000");
    // The slider ends at what is still missing, 1000 - 400 = 600, so sliding cannot overshoot the
    // goal.
    EXPECT_EQ(row.slider->Max(), 600.0f);
    EXPECT_EQ(row.countText->Text(), "当前已有0人捐款");

    Slide(row.slider->Id(), 50);
    EXPECT_EQ(row.amount, 50);
    EXPECT_EQ(row.previewText->Text(), "捐款<color=#e8833a>50 +2人气</color>");

    // Typed amounts: not a whole number, negative, beyond the remainder.
    struct Typed {
        const char* text;
        int amount;
        const char* warning;  // or none
        const char* field;
    };
    // Refused texts warn, set the amount back to 0 and empty the field; the 50 from the slider
    // must not survive "abc". Too large a number is cut to the remaining 600 without a warning and
    // the field rewritten, even with twenty digits, which no 64-bit integer holds. Spaces around a
    // number are accepted and left as typed.
    for (const Typed t :
         {Typed{"abc", 0, "请输入整数金额", ""}, Typed{"12.5", 0, "请输入整数金额", ""},
          Typed{"-5", 0, "捐款金额不能为负数", ""},
          Typed{"99999999999999999999", 600, nullptr, "600"}, Typed{"700", 600, nullptr, "600"},
          Typed{" 30 ", 30, nullptr, " 30 "}}) {
        // Earlier warnings stay in the list, so the count before submitting is what tells a new
        // one from an old one.
        const auto before = Warnings().size();
        row.input->Submit(t.text);
        Frames(1);
        EXPECT_EQ(row.amount, t.amount) << t.text;
        EXPECT_EQ(row.input->Text(), t.field) << t.text;
        if (t.warning) {
            ASSERT_EQ(Warnings().size(), before + 1) << t.text;
            EXPECT_EQ(Warnings().back(), t.warning);
        } else {
            EXPECT_EQ(Warnings().size(), before) << t.text;
        }
    }

    // Too little money: the money warning, nothing given.
    Money().SetBasicValue(10 - Money().finalValue);
    // The amount is still 30 from the last typed case, against 10 in hand. The gift is refused
    // whole: neither the order nor the money changes.
    Click(row.donateButton->Id());
    EXPECT_EQ(f->playerFund, 0);
    EXPECT_EQ(Money().finalValue, 10);

    Money().SetBasicValue(100000 - Money().finalValue);
    const int pop = Pop().finalValue;
    row.input->Submit("100");
    Click(row.donateButton->Id());
    EXPECT_EQ(f->playerFund, 100);
    EXPECT_EQ(f->getFund, 500);
    EXPECT_EQ(Money().finalValue, 99900);
    EXPECT_EQ(Pop().finalValue, pop + 3);  // trunc(curve(100)) = trunc(3.44)
    EXPECT_EQ(row.givenText->Text(), "已捐出<color=#e8833a>100</color>");
    // After a gift the row is ready for the next: amount and field are cleared and the slider
    // shrinks to the 500 still missing, so a second click does not repeat the donation.
    EXPECT_EQ(row.amount, 0);
    EXPECT_EQ(row.input->Text(), "");
    EXPECT_EQ(row.slider->Max(), 500.0f);
    EXPECT_EQ(lifesim::WarningController::Recent().back().text, "感谢您的捐款！");

    // The exact remainder completes the order: it leaves the list, its row stays shown.
    row.input->Submit("500");
    Click(row.donateButton->Id());
    EXPECT_EQ(f->getFund, 1000);
    // The controller drops the order at once, while the open page keeps its row with the button
    // locked so the player sees the final sum. The list is shown afresh only when the page is
    // opened again.
    EXPECT_TRUE(C().orders.empty());
    ASSERT_EQ(Page().rows.size(), 1u);
    EXPECT_EQ(row.fundText->Text(), "1000/1000");
    EXPECT_FALSE(row.donateButton->Interactable());
    Page().Hide();
    Page().Show();
    Frames(1);
    EXPECT_TRUE(Page().rows.empty());
}

TEST_F(RaiseFundTest, MoreThanTheRemainderIsRefused) {
    auto f = OnlyOrder(1000, 990);
    Page().Show();
    Frames(1);
    lifesim::RaiseFundRow& row = *Page().rows[0];
    // Another donor filled the order while the page was open.
    row.amount = 10;
    // The amount was valid when the row was built, 10 of 10 missing, but now only 5 are. Donating
    // therefore has to check the remainder again, and it refuses outright instead of giving the 5
    // that would fit.
    f->getFund = 995;
    Click(row.donateButton->Id());
    EXPECT_EQ(Warnings().back(), "超过可捐款最大值");
    EXPECT_EQ(f->playerFund, 0);
}

TEST_F(RaiseFundTest, OrdersAreKeptInTheSlot) {
    auto f = OnlyOrder(9000, 1234);
    // The numbers all differ, so two fields swapped while saving or loading would be noticed.
    f->pCount = 17;
    f->playerFund = 40;
    f->story = {2, 3, 4};
    C().NewOrder();
    // A copy of the values, not the pointer, to compare with what the restarted game has read from
    // the slot.
    const auto second = *C().orders[1];
    SaveAndRestart();
    ASSERT_EQ(C().orders.size(), 2u);
    const RaiseFund& a = *C().orders[0];
    EXPECT_EQ(a.fullFund, 9000);
    EXPECT_EQ(a.getFund, 1234);
    EXPECT_EQ(a.pCount, 17);
    EXPECT_EQ(a.playerFund, 40);
    EXPECT_EQ(a.story, (std::array<int, 3>{2, 3, 4}));
    EXPECT_EQ(C().orders[1]->fullFund, second.fullFund);
    EXPECT_TRUE(ReadSlotJson("RaiseFund.kvs").contains("stock"));
}

TEST_F(RaiseFundTest, ADamagedSaveKeepsWhatStandsAndLogsTheRest) {
    struct Case {
        const char* what;
        std::string file;
        // The list holds one order after each of these files: where a valid entry stands beside a
        // broken one it is kept, and where no entry is usable the game still has an order to show.
        std::size_t orders;
        const char* logged;
    };
    const std::string good =
        R"({"story": [1, 1, 1], "getFund": 10, "fullFund": 5000, "pCount": 1, "playerFund": 0})";
    const Case cases[] = {
        {"not a list", R"({"stock": "broken"})", 1, "stock: not a list of orders"},
        {"a field missing", R"({"stock": [)" + good + R"(, {"story": [1, 1, 1], "getFund": 10}]})",
         1, "stock[1]: a field is missing"},
        {"a completed order",
         R"({"stock": [{"story": [0, 0, 0], "getFund": 5000, "fullFund": 5000, "pCount": 1, "playerFund": 0}, )" +
             good + "]}",
         1, "stock[0]: the order is complete already"},
        {"a fragment gone",
         R"({"stock": [{"story": [0, 999, 0], "getFund": 10, "fullFund": 5000, "pCount": 1, "playerFund": 0}]})",
         1, "stock[0]: a story fragment that no longer exists"},
        {"nothing usable", R"({"stock": [7, "x"]})", 1, "stock[0]: not an order"},
    };
    // The last case breaks both of its entries and so logs a second line, for which the table has
    // no column; it is announced here.
    ExpectErrorLine("stock[1]: not an order");
    for (const Case& c : cases) {
        ExpectErrorLine(c.logged);
        // The file must be in place before the restart, because that is when the slot is read.
        WriteSlotFile("RaiseFund.kvs", c.file);
        Restart();
        EXPECT_EQ(C().orders.size(), c.orders) << c.what;
        EXPECT_TRUE(Logged(c.logged)) << c.what;
        // Whatever came through the load must be fit to display and to fill: a fragment that
        // exists and a goal not reached yet.
        for (const auto& f : C().orders) {
            EXPECT_LT(static_cast<std::size_t>(f->story[1]), C().so->storys_suffix.size());
            EXPECT_LT(f->getFund, f->fullFund);
        }
    }
}

TEST_F(RaiseFundTest, TheBanksScreenAndThePhoneOpenThePage) {
    ASSERT_TRUE(engine_->scenes().Load("Bank"));
    Frames(2);
    engine::GameObject* screen = engine_->FindByName("CharityDonation");
    ASSERT_TRUE(screen);
    auto* tip = screen->GetComponent<lifesim::CharityScreen>();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->TipText(), "爱心捐款");
    tip->OnTip();
    Frames(1);
    EXPECT_TRUE(Page().IsOpen());
    EXPECT_EQ(Page().rows.size(), C().orders.size());
    // Closed in between, or the check after the phone would pass on the page the bank's screen had
    // opened.
    Page().Hide();
    ASSERT_TRUE(lifesim::PhoneCanvas::OpenApp("charity"));
    Frames(1);
    EXPECT_TRUE(Page().IsOpen());
}

// ---- the console ----

class CharityConsoleTest : public ScriptFixture {
protected:
    CharityConsoleTest() : ScriptFixture("Village1", 9) {}
};

TEST_F(CharityConsoleTest, FundsAndADonation) {
    int status = 0;
    // Each line yields one answer, so the index into out is the line's position: out[2] is the
    // list and out[3] the first gift. The money is added first so that the gift can be paid.
    auto out =
        Run("game.new\nprop.add Money 1000\nfunds\nfund.donate 1 50\nfund.donate 1 abc\n"
            "fund.donate 9 10\n",
            &status);
    ASSERT_EQ(out.size(), 6u);
    ASSERT_EQ(out[2]["orders"].size(), 1u);
    EXPECT_NE(out[2]["orders"][0]["text"].get<std::string>().find("！"), std::string::npos);
    EXPECT_EQ(out[3]["given"], 50) << out[3].dump();
    EXPECT_EQ(out[3]["orders"][0]["playerFund"], 50);
    EXPECT_EQ(out[3]["message"], "感谢您的捐款！");
    // Orders are numbered from 1 on the console. A bad amount is still an ordinary answer, with
    // nothing given and the page's own message, while order 9 of a list of one is an error and the
    // run ends with status 1.
    EXPECT_EQ(out[4]["given"], 0);
    EXPECT_EQ(out[4]["message"], "请输入整数金额");
    EXPECT_TRUE(out[5].contains("error"));
    EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace gametest
