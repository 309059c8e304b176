// Shops as a player meets them: the counter within its hours, the goods list (a clothes shop
// lists the character's own gender only), the detail, the count slider, buying in its order
// (bag space, then money, the message), the colour rows, the try-on and its undoing, and the
// shop records refused at start-up.
#include <cmath>
#include <set>

#include "behaviours/Behavior.h"
#include "clothing/ClothData.h"
#include "items/ItemTestSupport.h"
#include "shops/ShopData.h"
#include "shops/StallCanvas.h"

namespace itemtest {
namespace {

using lifesim::ClothStructure;
using lifesim::GamePropsController;
using lifesim::PlayerCloth;
using lifesim::PlayerGender;
using lifesim::ShopCatalog;
using lifesim::ShopData;
using lifesim::StallCanvas;
using lifesim::StallGO;
using lifesim::StallType;

// The distinct colours a slot is drawn in, with order and repeats dropped, so two looks can be
// compared with ==. Garments that share all their colours count as equal, so a test has to dress
// the avatar in colours that tell the two apart.
std::set<std::string> Colors(const engine::GameObject* slot) {
    std::set<std::string> out;
    for (const auto& s : slot->Shapes()) out.insert(s.color);
    return out;
}

// Fixture for tests that drive the one shared StallCanvas. The helpers tap real widgets where they
// can, and a shop made here is handed to the panel by pointer, so it must live as long as the
// panel shows it.
class ShopTest : public ItemTest {
protected:
    void SetUp() override {
        // The base sets up first, since the two singletons are looked for right after it. A failed
        // ASSERT in SetUp keeps the test body from running, so Canvas and Shop need no null check
        // of their own.
        ItemTest::SetUp();
        ASSERT_TRUE(StallCanvas::ins);
        ASSERT_TRUE(ShopCatalog::ins);
    }
    StallCanvas& Canvas() { return *StallCanvas::ins; }
    // The result of Find is dereferenced unchecked, so the id must be in the catalogue.
    static const ShopData& Shop(const char* id) { return *ShopCatalog::ins->Find(id); }

    // A shop of our own: one row per (kind, price).
    ShopData MakeShop(std::vector<std::pair<const char*, int>> rows,
                      StallType type = StallType::normal) {
        ShopData s;
        s.ID = "shop_test";
        s.name = "测试小店";
        s.type = type;
        // No opening hours, so tests that use this shop need not set the clock.
        s.ifUseOpenDuring = false;
        for (auto& [id, price] : rows) {
            ShopData::Prop p;
            // This record never goes through the catalogue's loading, so the pointer to the kind
            // is filled in by hand beside its id. Choose and Listed read the pointer.
            p.prop = Kind(id);
            p.propID = id;
            p.price = price;
            s.props.push_back(p);
        }
        return s;
    }
    void Open(const ShopData& s) {
        // Opening over a shop that is already open is allowed; some tests do so on purpose. The
        // ASSERT below leaves only this helper, not the test that called it.
        Canvas().OpenShop(&s);
        Frames(2);
        ASSERT_TRUE(Canvas().Ready());
    }
    // Taps the listed goods of that kind.
    void Choose(const char* id) {
        // Hidden buttons are skipped because a smaller shop leaves the surplus ones of a larger
        // shop in the list. The first match is tapped.
        for (auto* g : Canvas().goods)
            if (g->gameObject().ActiveSelf() && g->data->prop->ID == id) {
                Click(g->thisBtn->Id());
                return;
            }
        // Not fatal: the test goes on with whatever was chosen before, so later failures may only
        // be echoes of this one.
        ADD_FAILURE() << "not listed: " << id;
    }
    // Kind ids in button order, which lets tests compare the order of the list as well as its
    // content.
    std::vector<std::string> Listed() {
        std::vector<std::string> out;
        for (auto* g : Canvas().goods)
            if (g->gameObject().ActiveSelf()) out.push_back(g->data->prop->ID);
        return out;
    }
    int Money() { return P("Money").finalValue; }
    // The controller's SetMoney takes a change, not a total, so the difference is passed: holding
    // 1000 and wanting 45 gives -955.
    void SetMoney(int m) { lifesim::PropertyController::SetMoney(m - Money()); }
    int BagCount(const char* id) { return GamePropsController::BagCount(id); }
    std::string LastMessage() {
        auto recent = lifesim::WarningController::Recent();
        return recent.empty() ? std::string() : recent.back().text;
    }
    void SetGender(PlayerGender g) {
        // The gender is recorded before the avatar is made, so the new avatar never starts from
        // the old one.
        PlayerCloth::RecordGender(g);
        MakeAvatar();
    }
    // Moves the clock on to the next time it is h:00.
    void AtHour(int h) {
        const int now = lifesim::GameTime::AllMinute % 1440;
        // The remainder of a negative number is negative in C++, hence the added day and the
        // second remainder. From 23:00 to 6:00: 360 - 1380 = -1020, plus 1440 is 420 minutes. If
        // it is already h:00, the clock stays.
        Advance(((h * 60 - now) % 1440 + 1440) % 1440);
    }
};

TEST_F(ShopTest, BuyingChecksTheBagThenTheMoneyAndTakesCountTimesPrice) {
    // med_throat weighs 2; this shop sells it at 15.
    ShopData shop = MakeShop({{"med_throat", 15}, {"goods_leaflet", 0}});
    // One purchase and its outcome. An empty message means that no message is checked; a refusal
    // for money is looked for among the warnings instead.
    struct Case {
        const char* name;
        const char* kind;
        int count;
        int money;
        int freeWeight;  // room left in the bag
        bool bought;
        int paid;
        std::string message;
    };
    // Three lozenges weigh 3 x 2 = 6 and cost 3 x 15 = 45, so the rows sit on both sides of each
    // limit: room 6 against 5, money 45 against 44. The free leaflet shows that a price of 0
    // passes with an empty purse.
    const Case cases[] = {
        {"three at 15", "med_throat", 3, 100, 100, true, 45, "已购买3润喉片，自动放入背包。"},
        {"exactly the money", "med_throat", 3, 45, 100, true, 45, "已购买3润喉片，自动放入背包。"},
        {"exactly the room", "med_throat", 3, 100, 6, true, 45, "已购买3润喉片，自动放入背包。"},
        {"too heavy", "med_throat", 3, 100, 5, false, 0, "物品重量：6太重了！你已经拿不住了！"},
        {"too little money", "med_throat", 3, 44, 100, false, 0, ""},
        {"price 0 without money", "goods_leaflet", 10, 0, 100, true, 0,
         "已购买10传单，自动放入背包。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(shop);
        SetMoney(c.money);
        // The load is forced to leave exactly freeWeight, whatever the bag really holds; it is put
        // right at the end of the round.
        Bag().currentStorage = Bag().storageLimit - c.freeWeight;
        // Earlier rounds leave their purchases in the bag, so the check is on the increase, not on
        // the total.
        const int before = BagCount(c.kind);
        Choose(c.kind);
        Slide(Canvas().CountSlider->Id(), static_cast<float>(c.count));
        // The kind's first letter picks the unit price: m for med_throat gives 15, anything else
        // 0. A new kind in the table needs this expression extended.
        EXPECT_EQ(Canvas().SlideCountText->Text(),
                  "选择数量：" + std::to_string(c.count) + "\n价格：" +
                      std::to_string(c.count * (c.kind[0] == 'm' ? 15 : 0)) + " 重量：" +
                      std::to_string(c.count * Kind(c.kind)->weight));
        Click(Canvas().BuyButton->Id());
        EXPECT_EQ(BagCount(c.kind) - before, c.bought ? c.count : 0);
        EXPECT_EQ(Money(), c.money - c.paid);
        if (!c.message.empty()) {
            EXPECT_EQ(LastMessage(), c.message);
        }
        // Picks out the row refused for money, since the one refused for weight has room for only
        // 5. The 45 and 44 in the text belong to that row alone.
        if (!c.bought && c.freeWeight >= 6) {
            EXPECT_EQ(Warnings().back(), "需要金钱：45\n当前值：44");
        }
        Canvas().CloseShop();
        // Drops the forced load and has the bag go through its items again, so that the next round
        // does not start from an invented weight.
        Bag().currentStorage = 0;
        Bag().GetAllProps();
    }
}

TEST_F(ShopTest, ACountOutsideTheSliderIsKeptInsideItAndNeverNegative) {
    // med_throat sells 1 to 20 at once.
    ShopData shop = MakeShop({{"med_throat", 12}});
    Open(shop);
    SetMoney(1000);
    Choose("med_throat");
    // Below the range gives 1, above it 20, and a fraction is cut off: 1.9 becomes 1. Converting a
    // float that does not fit an int, or NaN, is undefined in C++, so the limits must be applied
    // before the conversion. NaN also fails every ordered comparison, so it needs a path that ends
    // at 1.
    const struct {
        float value;
        int count;
    } cases[] = {{-5, 1},  {0, 1},      {1.9f, 1},   {7, 7},  {20, 20},
                 {99, 20}, {1e20f, 20}, {-1e20f, 1}, {NAN, 1}};
    for (auto c : cases) {
        SCOPED_TRACE(c.value);
        // Called directly rather than through the slider widget, so that values beyond its ends
        // reach the method.
        Canvas().SlideCount(c.value);
        EXPECT_EQ(Canvas().propCount, c.count);
        EXPECT_EQ(Canvas().PriceText->Text(), std::to_string(12 * c.count));
    }
    // A count that came from elsewhere is clamped when buying too.
    Canvas().propCount = -3;
    // With propCount at -3 the purchase still takes one piece for 12. Taken as it stands, the
    // count would make the price -36.
    const int before = BagCount("med_throat");
    Click(Canvas().BuyButton->Id());
    EXPECT_EQ(BagCount("med_throat"), before + 1);
    EXPECT_EQ(Money(), 1000 - 12);
}

TEST_F(ShopTest, TheDetailShowsPriceIntroQualityAndTheBehaviourButton) {
    const ShopData& market = Shop("shop_market");
    Open(market);
    struct Case {
        const char* kind;
        const char* quality;
        bool behaviour;
    };
    // The mantou has to stay last: the click after the loop needs a chosen kind whose behaviour
    // button is enabled.
    for (const Case& c : {Case{"ing_egg", "120时", false}, Case{"goods_match", "永久", false},
                          Case{"food_mantou", "48时", true}}) {
        SCOPED_TRACE(c.kind);
        Choose(c.kind);
        const auto* k = Kind(c.kind);
        EXPECT_EQ(Canvas().NameText->Text(), k->propName);
        EXPECT_EQ(Canvas().IntroText->Text(), k->propIntro1 + "\n" + k->propIntro2);
        EXPECT_EQ(Canvas().QualityPeroidText->Text(), c.quality);
        EXPECT_EQ(Canvas().ShowBehaviorDataBtn->Interactable(), c.behaviour);
        // The slider starts at the smallest count.
        EXPECT_EQ(Canvas().propCount, k->buyMinCount);
        EXPECT_TRUE(Canvas().NormalBuyPanel->ActiveSelf());
        EXPECT_FALSE(Canvas().MatPanel->ActiveSelf());
    }
    // The behaviour button shows the action without a confirm button.
    Click(Canvas().ShowBehaviorDataBtn->Id());
    Frames(2);
    ASSERT_TRUE(lifesim::Behavior::ins && lifesim::Behavior::ins->IsOpen());
    EXPECT_FALSE(lifesim::Behavior::ins->confirmBtn->gameObject().ActiveSelf());
}

TEST_F(ShopTest, GoodsButtonsAreReusedAndGoWithThePanel) {
    Open(Shop("shop_market"));
    const std::size_t many = Canvas().goods.size();
    // More than three goods guarantee that the shop of two below leaves buttons to hide.
    ASSERT_GT(many, 3u);
    auto* first = Canvas().goods.front();
    // A smaller shop opened over it reuses the first buttons and hides the rest.
    ShopData small = MakeShop({{"ing_egg", 2}, {"ing_tomato", 3}});
    Open(small);
    // The list keeps its length and only the active state changes, so code that walks goods must
    // skip inactive buttons. Comparing the front pointer shows the button is the same object, not
    // a new one.
    EXPECT_EQ(Canvas().goods.size(), many);
    EXPECT_EQ(Canvas().goods.front(), first);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"ing_egg", "ing_tomato"}));
    Canvas().CloseShop();
    // Closing empties the list, so button pointers taken earlier must not be carried over to the
    // next opening.
    EXPECT_TRUE(Canvas().goods.empty());
    EXPECT_FALSE(Canvas().IsOpen());
}

TEST_F(ShopTest, AClothesShopListsOnlyTheCharactersGender) {
    // Our shop lists a boy's, a girl's and a both-gender garment.
    ShopData shop =
        MakeShop({{"cloth_top_shirt", 99}, {"cloth_top_cardigan", 149}, {"cloth_pant_jeans", 89}},
                 StallType::cloth);
    // Each gender is set while the panel is closed and the shop opened afterwards, so the list is
    // made for the new character. The jeans, being for both genders, appear in neither list.
    SetGender(PlayerGender::girl);
    Open(shop);
    EXPECT_EQ(Listed(), std::vector<std::string>{"cloth_top_cardigan"});
    Canvas().CloseShop();
    SetGender(PlayerGender::boy);
    Open(shop);
    EXPECT_EQ(Listed(), std::vector<std::string>{"cloth_top_shirt"});
    // Every garment the real shops list is of the character's gender.
    for (const char* id : {"shop_cloth", "shop_brand"}) {
        Open(Shop(id));
        // An empty list would let the loop below pass without checking a single garment.
        EXPECT_FALSE(Listed().empty()) << id;
        // The cast to the garment type is unchecked and holds only because clothes shops sell
        // nothing but garments.
        for (const auto& g : Listed())
            EXPECT_EQ(static_cast<const lifesim::GamePropsClothDataBase*>(Kind(g.c_str()))->gender,
                      PlayerGender::boy)
                << g;
    }
}

TEST_F(ShopTest, AGarmentIsTriedOnInTheChosenColoursAndCostsItsPriceOnce) {
    auto& avatar = MakeAvatar();
    ClothStructure* cs = avatar.Current();
    PlayerCloth::Wear(
        GamePropsController::AddItem(Kind("cloth_top_hoodie"), &Bag(), {"mat_smoke", "mat_navy"}));
    // Taken before any try-on; the end of the test expects exactly these colours back.
    const auto wornTop = Colors(cs->Main_TopPos);
    ASSERT_TRUE(wornTop.count(Mat("mat_smoke")->color));
    // The slider of an ordinary shop held 5 last.
    ShopData market = MakeShop({{"med_throat", 12}});
    Open(market);
    Choose("med_throat");
    Slide(Canvas().CountSlider->Id(), 5);
    ASSERT_EQ(Canvas().propCount, 5);
    Canvas().CloseShop();

    ShopData shop = MakeShop({{"cloth_top_denimjacket", 229}}, StallType::cloth);
    // Enough for one jacket but not for five: a leftover count of 5 would ask for 1145, so both
    // the payment and the message would give it away.
    SetMoney(1000);
    Open(shop);
    // Counted before a garment is chosen, so that the loop covers the rows that must be hidden as
    // well as the two in use.
    const std::size_t rows = Canvas().AllMatContentToggle.size();
    Choose("cloth_top_denimjacket");
    const int slots = Garment("cloth_top_denimjacket")->go.MatCount();
    ASSERT_EQ(slots, 2);
    EXPECT_FALSE(Canvas().NormalBuyPanel->ActiveSelf());
    EXPECT_TRUE(Canvas().MatPanel->ActiveSelf());
    // Rows for the garment's slots, each with its first colour chosen; the rest hidden.
    for (std::size_t r = 0; r < rows; ++r)
        EXPECT_EQ(Canvas().AllMatContentToggle[r]->gameObject().ActiveSelf(),
                  static_cast<int>(r) < slots);
    EXPECT_EQ(Canvas().choosedMats[0]->ID, "mat_cream");
    EXPECT_EQ(Canvas().choosedMats[1]->ID, "mat_cream");
    // Picking colours dresses the avatar in them.
    Canvas().matChoices[0][4]->toggle->SetIsOn(true);  // 朱红
    // The first index is the garment's colour slot, the second the position in that row's choices.
    // Switching the toggle on is enough to redress the avatar; no frame has to pass.
    Canvas().matChoices[1][1]->toggle->SetIsOn(true);  // 墨黑
    EXPECT_TRUE(Colors(cs->Main_TopPos).count(Mat("mat_vermilion")->color));
    EXPECT_TRUE(Colors(cs->Main_TopPos).count(Mat("mat_ink")->color));
    // Nothing is owned or worn by trying on.
    EXPECT_EQ(BagCount("cloth_top_denimjacket"), 0);

    Click(Canvas().BuyButton->Id());
    EXPECT_EQ(Money(), 1000 - 229);
    EXPECT_EQ(LastMessage(), "已购买1牛仔夹克，自动放入背包。");
    auto bought = GamePropsController::FindProps("cloth_top_denimjacket", "Bag");
    ASSERT_EQ(bought.size(), 1u);
    // The saved colours follow the slot order, so vermilion from row 0 comes before ink from row
    // 1.
    EXPECT_EQ(bought[0]->ClothSave()->mats, (std::vector<std::string>{"mat_vermilion", "mat_ink"}));
    // Buying puts the jacket in the bag without wearing it, which is why closing the panel must
    // bring the hoodie back even after a purchase.
    EXPECT_FALSE(bought[0]->GetIfMakeUp());

    // The colour rows are built once for the panel.
    Canvas().CloseShop();
    EXPECT_EQ(Colors(cs->Main_TopPos), wornTop);
    Open(shop);
    EXPECT_EQ(Canvas().AllMatContentToggle.size(), rows);
}

TEST_F(ShopTest, LeavingTheSceneTakesTheTryOnOff) {
    ASSERT_TRUE(engine_->scenes().Load("Shop_Cloth"));
    Frames(2);
    auto& avatar = MakeAvatar();
    // This pointer is read again after the second scene load, so the avatar has to outlive the
    // scene it was made in.
    ClothStructure* cs = avatar.Current();
    PlayerCloth::Wear(
        GamePropsController::AddItem(Kind("cloth_shoe_canvas"), &Bag(), {"mat_sky", "mat_cream"}));
    const auto wornShoes = Colors(cs->Main_ShoesPos);
    ASSERT_TRUE(wornShoes.count(Mat("mat_sky")->color));
    ShopData shop = MakeShop({{"cloth_shoe_runner", 199}}, StallType::cloth);
    Open(shop);
    Choose("cloth_shoe_runner");
    Canvas().matChoices[0][1]->toggle->SetIsOn(true);
    // Without a visible change here, the final comparison would pass even if the try-on had never
    // happened.
    ASSERT_NE(Colors(cs->Main_ShoesPos), wornShoes);
    ASSERT_TRUE(engine_->scenes().Load("Home_Small"));
    Frames(2);
    EXPECT_FALSE(Canvas().IsOpen());
    EXPECT_EQ(Colors(cs->Main_ShoesPos), wornShoes);
}

TEST_F(ShopTest, TheCounterOpensItsShopOnlyWithinTheHours) {
    ASSERT_TRUE(engine_->scenes().Load("Shop_Market"));
    Frames(2);
    StallGO* counter = nullptr;
    // Inactive counters are passed over; if several were active, the last one would be used.
    for (StallGO* s : StallGO::All())
        if (s->gameObject().ActiveInHierarchy()) counter = s;
    ASSERT_TRUE(counter);
    // Compares addresses: the counter must point at the catalogue's own record, not at a copy.
    ASSERT_EQ(counter->data, &Shop("shop_market"));
    // The supermarket keeps 7–23.
    const struct {
        // The opening hour counts as open and the closing hour as closed, so 7 and 23 are tested
        // along with the hours just inside and outside.
        int hour;
        bool open;
    } cases[] = {{6, false}, {7, true}, {22, true}, {23, false}};
    for (auto c : cases) {
        SCOPED_TRACE(c.hour);
        AtHour(c.hour);
        ASSERT_EQ(lifesim::GameTime::hour, c.hour);
        EXPECT_EQ(counter->OpenStall(), c.open);
        EXPECT_EQ(Canvas().IsOpen(), c.open);
        if (!c.open) {
            EXPECT_EQ(Warnings().back(), "当前时间未开放！\n今日开放时间为\n7点~23点");
        }
        // Also runs after a refusal, so CloseShop has to cope with a panel that is not open.
        Canvas().CloseShop();
    }
}

TEST_F(ShopTest, ACounterNamingAnUnknownShopIsRefusedByTheSceneCheck) {
    // Two counters, one with a known shop: the single expected error shows that the good one is
    // not reported.
    TempDir dir;
    dir.Write("scenes/Kiosk.json", R"({"name": "Kiosk", "objects": [
        {"name": "Counter", "components": [{"type": "StallGO", "data": "shop_nowhere"}]},
        {"name": "Fine", "components": [{"type": "StallGO", "data": "shop_market"}]}]})");
    engine_->scenes().SetContentDir(dir.path.string());
    engine::DataErrors errors;
    engine_->scenes().CheckAll(errors);
    // Restored before the first ASSERT, which would otherwise leave the test with the engine still
    // reading from the temporary directory.
    engine_->scenes().SetContentDir(kDataDir);
    ASSERT_EQ(errors.Lines().size(), 1u) << Joined(errors);
    EXPECT_NE(errors.Lines()[0].find("data/scenes/Kiosk.json"), std::string::npos);
    EXPECT_NE(errors.Lines()[0].find("data: unknown shop \"shop_nowhere\""), std::string::npos)
        << errors.Lines()[0];
}

// ---- records ----

class ShopDataTest : public ::testing::Test {
protected:
    // The item kinds must be loaded before any shop file, because rows name kinds by id. Once for
    // the whole suite is enough, since Load installs nothing.
    static void SetUpTestSuite() { EnsureData(); }

    // Reads one shop file through the three phases without installing it.
    std::vector<std::string> Load(const std::string& json) {
        TempDir dir;
        dir.Write("shops/a.json", json);
        engine::DataErrors errors;
        // The order matters: read parses the file, resolve turns ids into pointers, and check
        // judges the linked rows. Passing false to finish drops the result, so the catalogue in
        // use stays as it was.
        const auto& c = lifesim::ShopsCatalogue();
        c.read(dir.path.string(), errors);
        c.resolve(errors);
        c.check(errors);
        c.finish(false);
        return errors.Lines();
    }
};

TEST_F(ShopDataTest, BadRowsAreRefusedWithFileAndPath) {
    // An unfinished object: each case adds its remaining keys and the closing brace.
    const std::string head = R"({"ID":"shop_x","name":"x","ifUseOpenDuring":false,)";
    const struct {
        const char* rest;
        const char* line;
    } cases[] = {
        {R"("props":[{"prop":"no_such_kind"}]})",
         "data/shops/a.json: props[0].prop: unknown item kind \"no_such_kind\""},
        {R"("props":[{"prop":"ing_egg","price":-1}]})", "data/shops/a.json: props[0].price:"},
        {R"("props":[{"prop":"cloth_top_shirt"}]})",
         "data/shops/a.json: props[0].prop: a garment is sold only in a clothes shop"},
        {R"("type":"cloth","props":[{"prop":"ing_egg"}]})",
         "data/shops/a.json: props[0].prop: a clothes shop sells only garments"},
        {R"("type":"cloth","props":[{"prop":"cloth_pant_jeans"}]})",
         "data/shops/a.json: props[0].prop: a garment for both genders is never listed"},
        {R"("type":"market","props":[]})", "data/shops/a.json: type:"},
        {R"("props":[{"prop":"ing_egg","prise":2}]})", "data/shops/a.json: props[0]"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.rest);
        auto lines = Load(head + c.rest);
        // Exactly one line, so a fault found in one phase must not set off further errors in the
        // next.
        ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "no error" : lines.back());
        // A search from position 0 matches only at the start, so line is a prefix. Cases that stop
        // at the path leave the wording after it free.
        EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
    }
    // Opening hours are required unless the shop keeps none.
    EXPECT_EQ(Load(R"({"ID":"shop_x","name":"x","props":[]})").size(), 1u);
}

TEST_F(ShopDataTest, ARowWithoutAPriceTakesTheKindsListPrice) {
    const ShopData& market = *ShopCatalog::ins->Find("shop_market");
    // The kind's price is already written into the row by the time the catalogue is installed, so
    // code that sells reads row.price alone.
    for (const auto& row : market.props) EXPECT_EQ(row.price, row.prop->price) << row.propID;
    // Every ingredient the recipes use is on sale there.
    std::set<std::string> sold;
    for (const auto& row : market.props) sold.insert(row.propID);
    for (const char* id : {"ing_egg", "ing_tomato", "ing_greens", "ing_rice", "ing_pork",
                           "ing_bass", "ing_potato", "ing_tofu", "goods_match", "goods_eyebrow"})
        EXPECT_TRUE(sold.count(id)) << id;
}

}  // namespace
}  // namespace itemtest
