// The console's item commands: listing, adding with the bag's weight check, wearing and taking off.
#include "engine/Console.h"
#include "items/ItemTestSupport.h"

namespace itemtest {
namespace {

// Sends text commands to the running game's console and checks the JSON answers and the exact
// refusal texts. Run is for commands that must succeed: it fails the test on an error and hands
// back the answer, or a null value if there is none. Error is for commands that must be refused
// and returns only the message. The commands of one test act on the same game, so each sees what
// the earlier ones added or put on.
class ItemConsoleTest : public ItemTest {
protected:
    engine::Json Run(const std::string& line) {
        auto r = game_->Console().Run(line);
        EXPECT_TRUE(r.error.empty()) << line << ": " << r.error;
        return r.answer.value_or(engine::Json());
    }
    std::string Error(const std::string& line) { return game_->Console().Run(line).error; }
};

TEST_F(ItemConsoleTest, AddListWearAndTakeOff) {
    MakeAvatar();
    Run("item.add food_bento 2");
    Run("item.add cloth_top_denimjacket 1 mat_navy mat_cream");
    auto items = Run("items Bag")["items"];
    // Two bentos are two records, because they are perishable, and the jacket is the third, which
    // puts it at index 2.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["ID"], "food_bento");
    EXPECT_EQ(items[0]["quality"], 12);
    EXPECT_EQ(items[2]["mats"], (engine::Json{"mat_navy", "mat_cream"}));
    EXPECT_EQ(items[2]["worn"], false);

    // The record's number picks out one garment, where a kind ID could match several.
    auto worn = Run("wear " + std::to_string(items[2]["no"].get<int>()));
    EXPECT_EQ(worn["slot"], "cloth");
    // The jacket is worth 8 on top of the initial 10, and taking it off gives the same 8 back.
    EXPECT_EQ(worn["charm"], 18);
    EXPECT_EQ(Run("items")["worn"]["cloth"], items[2]["no"]);
    EXPECT_EQ(Run("takeoff cloth")["charm"], 10);
    EXPECT_EQ(Run("wear cloth_top_denimjacket")["charm"], 18);  // by kind ID too
    EXPECT_TRUE(Run("items Fridge")["items"].empty());
}

TEST_F(ItemConsoleTest, RefusalsSayWhy) {
    // The buzz cut is worn before the table runs, so that "takeoff head" meets the rule about hair
    // and not the one about an empty slot.
    Run("item.add cloth_hair_buzz 1");
    Run("wear cloth_hair_buzz");
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"item.add food_caviar 1", "item \"food_caviar\" is not defined"},
        {"item.add food_bento 0", "COUNT must be a whole number from 1 to 10000"},
        {"item.add food_bento lots", "COUNT must be a whole number from 1 to 10000"},
        {"item.add cloth_top_shirt 1 mat_gold", "colour \"mat_gold\" is not defined"},
        {"item.add cloth_top_shirt 1 mat_sky mat_ink", "\"cloth_top_shirt\" has 1 colour slots"},
        {"item.add food_bento 1 mat_sky", "only garments take colours"},
        {"wear 9999", "no owned record \"9999\""},
        {"takeoff hat", "unknown slot \"hat\""},
        {"takeoff ear", "nothing is worn on ear"},
        {"takeoff head", "\"cloth_hair_buzz\" cannot be taken off"},
    };
    for (const auto& c : cases) EXPECT_EQ(Error(c.line), c.error) << c.line;
    Run("item.add food_mantou 1");
    EXPECT_EQ(Error("wear food_mantou"), "\"food_mantou\" is not a garment");
    // 2000 raincoats weigh 60,000: the bag's warning is shown and nothing is added.
    EXPECT_EQ(Error("item.add goods_raincoat 2000").rfind("too heavy for the bag: 60000", 0), 0u);
    EXPECT_EQ(Warnings().back(), "物品重量：60000太重了！你已经拿不住了！");
    // The weight check covers the whole order before anything is added, so not even the raincoats
    // that would have fitted are kept.
    EXPECT_TRUE(lifesim::GamePropsController::FindProps("goods_raincoat", "Bag").empty());
}

}  // namespace
}  // namespace itemtest
