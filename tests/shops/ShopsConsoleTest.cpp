// The shop commands of the script console, as the balance routines and the browser tests use
// them: into the supermarket, tap the counter, choose, count, buy; a clothes shop with colours.
#include "support/GameTestSupport.h"

namespace gametest {
namespace {

class ShopConsoleTest : public ScriptFixture {
protected:
    ShopConsoleTest() : ScriptFixture("Village1", 7) {}
};

TEST_F(ShopConsoleTest, BuyingEggsAtTheSupermarket) {
    auto a = Run(
        "game.new\nframes 3\nprop.add Money 1000\ngoto Door_Market\nshop.open\nshop.choose 鸡蛋\n"
        "shop.count 3\nshop.buy\nshop.count 50\nshop.count -4\nshop.buy\nitems Bag\n");
    ASSERT_EQ(a.size(), 11u);
    const engine::Json& shop = a[3];
    EXPECT_EQ(shop["shop"], "shop_market");
    EXPECT_EQ(shop["name"], "满仓超市");
    bool egg = false;
    for (const auto& g : shop["goods"])
        if (g["ID"] == "ing_egg") {
            egg = true;
            EXPECT_EQ(
                g, engine::Json::parse(R"({"ID":"ing_egg","name":"鸡蛋","price":2,"weight":6})"));
        }
    EXPECT_TRUE(egg);
    EXPECT_EQ(a[4]["detail"]["quality"], "120时");
    EXPECT_EQ(a[5]["detail"]["countText"], "选择数量：3\n价格：6 重量：18");
    EXPECT_EQ(a[6], engine::Json::parse(R"({"bought":"鸡蛋","count":3,"paid":6})"));
    // The slider keeps counts within 1 to 10.
    EXPECT_EQ(a[7]["detail"]["count"], 10);
    EXPECT_EQ(a[8]["detail"]["count"], 1);
    EXPECT_EQ(a[9], engine::Json::parse(R"({"bought":"鸡蛋","count":1,"paid":2})"));
    int eggs = 0;
    for (const auto& it : a[10]["items"])
        if (it["ID"] == "ing_egg") eggs += it["count"].get<int>();
    EXPECT_EQ(eggs, 4);
}

TEST_F(ShopConsoleTest, AGarmentInTheClothesShop) {
    // The clothes shop opens at 10 on a Monday.
    int status = 0;
    auto a =
        Run("game.new\nframes 3\ntime.add 120\nprop.add Money 1000\ngoto Door_Cloth\nshop.open\n"
            "shop.choose 牛仔夹克\nshop.colour 0 4\nshop.colour 1 1\nshop.colour 2 0\nshop.buy\n",
            &status);
    // The third colour slot does not exist: an error line, and the script goes on.
    EXPECT_EQ(status, 1);
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a[4]["type"], "cloth");
    EXPECT_EQ(a[5]["detail"]["colours"], engine::Json::parse(R"(["mat_cream","mat_cream"])"));
    EXPECT_EQ(a[7]["detail"]["colours"], engine::Json::parse(R"(["mat_vermilion","mat_ink"])"));
    EXPECT_TRUE(a[8].contains("error"));
    EXPECT_EQ(a[9], engine::Json::parse(R"({"bought":"牛仔夹克","count":1,"paid":229})"));
}

}  // namespace
}  // namespace gametest
