// Furniture as a player meets it: the catalogue and its refusals, prices and comfort by scale,
// decorate mode, the placement tool on floors, walls and other pieces, buying only where a piece
// fits, storing and taking out, a room's pieces loaded one per frame, and damaged saves.
#include <algorithm>

#include "core/GameServices.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Physics.h"
#include "furniture/DecorateCanvas.h"
#include "furniture/FurnitureController.h"
#include "furniture/FurnitureData.h"
#include "support/GameTestSupport.h"
#include "world/BasicCanvas.h"
#include "world/PlayerAvatar.h"

namespace gametest {
namespace {

using lifesim::DecorateCanvas;
using lifesim::FurnitureCatalogueData;
using lifesim::FurnitureController;
using lifesim::FurnitureDB;
using lifesim::FurnitureFinal;
using lifesim::FurnitureRoom;
using lifesim::FurnitureSave;
using lifesim::FurnitureType;
using lifesim::SetFurniture;
using lifesim::SetFurnitureTool;
using Status = lifesim::SetFurnitureTool::FurOpenStatus;

// ---- the catalogue ----

TEST(FurnitureCatalogueText, ShippedCatalogueHasEveryCategoryButPets) {
    // The counts and prices below come from the shipped data, so a change to the catalogue has to
    // be matched here.
    EnsureRealData();
    const FurnitureCatalogueData* cat = FurnitureCatalogueData::ins;
    ASSERT_TRUE(cat);
    std::size_t kinds = 0;
    std::set<FurnitureType> types;
    for (const auto& g : cat->allFurniture) {
        kinds += g.furs.size();
        // A category listed without pieces is not counted, so an empty pet group would still pass
        // the check below.
        if (!g.furs.empty()) types.insert(g.type);
    }
    EXPECT_EQ(kinds, 42u);
    EXPECT_FALSE(types.count(FurnitureType::pet));
    const FurnitureDB* sofa = cat->Find("fur_sofa_fabric");
    ASSERT_TRUE(sofa);
    EXPECT_EQ(sofa->fName, "布艺沙发");
    EXPECT_EQ(sofa->price, 1200);
    EXPECT_EQ(sofa->comfortValue, 8);
    EXPECT_TRUE(sofa->Offered());
}

TEST(FurnitureCatalogueText, KindsAreReadOrRefused) {
    // The flag tells whether the model's collider has a size above 0; "flat" is there for the case
    // that must be refused for having none.
    const lifesim::FurnitureModels models{{"m", true}, {"flat", false}};
    // Builds a kind that is valid by itself. The extra text goes in just before the closing brace,
    // so it must start with a comma.
    auto kind = [](const std::string& extra) {
        return R"({"id": "k", "fName": "凳", "intro": "", "price": 30, "comfortValue": 1,
                   "model": "m", "ifCanScale": true, "IfCanUse": false, "scaleRange": [0.8, 1.2],
                   "iconAndMats": [{"name": "红", "icon": "#c8392f", "mats": ["#c8392f"]}])" +
               extra + "}";
    };
    // Wraps the kinds in a catalogue with a single group, which is why the expected errors speak
    // of furs[0] or furs[1] inside allFurniture[0].
    auto doc = [](const std::string& type, const std::string& furs) {
        return R"({"allFurniture": [{"type": ")" + type + R"(", "furs": [)" + furs + "]}]}";
    };
    struct Case {
        const char* what;
        std::string text;
        // How many kinds are left in the catalogue after reading. A refused kind is dropped, and
        // the reader still returns a catalogue.
        std::size_t kept;
        const char* error;  // part of the one error line, or none
    };
    const std::string good = kind("");
    // Swaps one part of the good kind for a bad one, so each case has a single fault. The text to
    // replace must match the text in kind() to the letter: if it isn't found, replace throws
    // std::out_of_range.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return doc("chairtable", s);
    };
    // The three scale range cases fail for different reasons: [1.2, 0.8] is in the wrong order,
    // [0, 1.2] starts at zero, and [1.1, 1.3] is ordered and positive but leaves out 1. With a
    // duplicate id the first kind stays and the second is dropped, so one is kept.
    const Case cases[] = {
        {"a good kind", doc("chairtable", good), 1, nullptr},
        {"an edition list", doc("chairtable", kind(R"(, "platform": ["web"])")), 1, nullptr},
        {"unknown type", doc("bedroom", good), 0, "allFurniture[0].type: unknown type \"bedroom\""},
        {"unknown model", with(R"("model": "m")", R"("model": "nope")"), 0,
         "furs[0].model: unknown model \"nope\""},
        {"a model of no size", with(R"("model": "m")", R"("model": "flat")"), 0,
         "furs[0].model: the model's collider must have a size above 0"},
        {"scale range upside down", with("[0.8, 1.2]", "[1.2, 0.8]"), 0,
         "furs[0].scaleRange: the smallest scale is above the largest"},
        {"scale zero", with("[0.8, 1.2]", "[0, 1.2]"), 0,
         "furs[0].scaleRange: a scale must be above 0"},
        {"scale range without 1", with("[0.8, 1.2]", "[1.1, 1.3]"), 0,
         "the range must hold the model's own size 1"},
        {"negative price", with(R"("price": 30)", R"("price": -1)"), 0,
         "furs[0].price: a price cannot be negative"},
        {"bad colour", with(R"("mats": ["#c8392f"])", R"("mats": ["red"])"), 0,
         "iconAndMats[0].mats: \"red\" is not a colour"},
        {"no variants", with(R"([{"name": "红", "icon": "#c8392f", "mats": ["#c8392f"]}])", "[]"),
         0, "furs[0].iconAndMats: must list 1 to 4 colour variants"},
        {"duplicate id", doc("chairtable", good + "," + good), 1, "furs[1].id: duplicate id \"k\""},
        {"a typo in a key", doc("chairtable", kind(R"(, "prise": 3)")), 0, "furs[0].prise"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Collected afresh for each case, so the count of lines below is that case's own.
        engine::DataErrors errors;
        auto cat = lifesim::ReadFurnitureCatalogue(engine::Json::parse(c.text), "cat.json", models,
                                                   errors);
        std::size_t kept = 0;
        for (const auto& g : cat.allFurniture) kept += g.furs.size();
        EXPECT_EQ(kept, c.kept);
        if (!c.error) {
            EXPECT_TRUE(errors.Empty()) << Joined(errors);
        } else {
            // One fault must give exactly one line; a reader that went on to complain about what
            // follows from it would fail here.
            ASSERT_EQ(errors.Lines().size(), 1u) << Joined(errors);
            EXPECT_NE(errors.Lines()[0].find(c.error), std::string::npos) << errors.Lines()[0];
            // rfind with position 0 can match only at the very start, so this checks that the line
            // begins with the file's name.
            EXPECT_EQ(errors.Lines()[0].rfind("cat.json: ", 0), 0u);
        }
    }
}

TEST(FurnitureFinalValues, ScaleSquaredTruncated) {
    struct Case {
        int base;
        float scale;
        int expected;
    };
    // The result is base × scale × scale with the fraction cut off, not rounded: 3 at 1.2 is 4.32
    // and gives 4, 7 at 0.8 is 4.48 and gives 4, and 3 at 0.5 is 0.75 and gives 0.
    const Case cases[] = {
        {1200, 1.5f, 2700}, {8, 1.5f, 18},      {1200, 0.5f, 300}, {3, 0.5f, 0},
        {3, 1.2f, 4},       {1200, 1.0f, 1200}, {7, 0.8f, 4},      {0, 1.5f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FurnitureFinal(c.base, c.scale), c.expected) << c.base << " × " << c.scale;
}

// ---- a room ----

// A game in Home_Small with fakes for the house's services, and a small test corner far from the
// room's own furniture: a floor, a wall standing on it, and nothing else.
class FurnitureRoomTest : public GameFixture {
protected:
    FurnitureRoomTest() : GameFixture("furslot") {}

    void SetUp() override {
        GameFixture::SetUp();
        // A fatal assertion only leaves the function it stands in, so a failed base setup would
        // otherwise run on into a game that never started.
        if (HasFatalFailure()) return;
        // The fakes go in before the scene loads, because the room asks at its start whether the
        // scene is a house.
        InstallFakes();
        EnterRoom();
    }
    // Called again after each restart in the tests below, before the room is entered.
    void InstallFakes() {
        auto& s = lifesim::GameServices::Current();
        s.houseOfScene = [](const std::string& scene) {
            return scene == "Home_Small" ? std::string("Home_Small") : std::string();
        };
        // The service is given changes, not totals: placing a piece adds its comfort and storing
        // takes it off, so the sum is what the room's furniture gives now.
        s.addRoomComfort = [this](int d) { comfort += d; };
        s.openRoomPaint = nullptr;  // the running housing offers one; these tests choose
    }
    void EnterRoom() {
        // Cleared before the load, since pieces that are loaded with the room report their comfort
        // again.
        comfort = 0;
        ASSERT_TRUE(engine_->scenes().Load("Home_Small"));
        Frames(2);
        ASSERT_TRUE(FurnitureRoom::ins);
        // Built after each load under the new scene's root. The floor is 0.1 thick with its centre
        // at -0.05, so its top is at y = 0; it reaches from x 25 to 35 and z -5 to 5.
        auto& floor = engine_->SceneRoot().CreateChild("TestFloor");
        floor.SetLocalPosition({30, -0.05f, 0});
        floor.SetLayer(engine::kLayerFloor);
        floor.AddComponent<engine::Collider>().size = {10, 0.1f, 10};
        // The wall is 0.2 thick around z = -3, so the face towards the test corner is at z = -2.9.
        // Poses and expected positions below rely on that number.
        auto& wall = engine_->SceneRoot().CreateChild("TestWall");
        wall.SetLocalPosition({30, 1.4f, -3});
        wall.SetLayer(engine::kLayerWall);
        wall.AddComponent<engine::Collider>().size = {10, 2.8f, 0.2f};
    }
    void GiveMoney(int m) {
        // SetMoney takes a change, so the present balance is subtracted to end at exactly m.
        PropertyController::SetMoney(m - PropertyController::Property->Money->finalValue);
    }
    int Money() const { return PropertyController::Property->Money->finalValue; }
    // Sends one drag as a ray from o along d, then runs a frame so that the tool has handled it by
    // the time this returns.
    void Drag(glm::vec3 o, glm::vec3 d) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Drag;
        e.origin = o;
        e.dir = d;
        engine_->Inputs().Push(e);
        Frames(1);
    }
    DecorateCanvas& Deco() { return *DecorateCanvas::ins; }
    SetFurnitureTool& Tool() { return *SetFurnitureTool::ins; }
    // A new piece of `kind` in the tool, at a clear spot of the test corner.
    SetFurniture* PreviewAt(const std::string& kind, glm::vec3 at = {30, 0.1f, 0}) {
        // Entered only when it is off, so several previews can follow each other in one session.
        if (!Deco().decorating) Deco().ToDecorate();
        const FurnitureDB* db = FurnitureCatalogueData::ins->Find(kind);
        if (!db) return nullptr;
        Deco().OpenDetailInfo(*db);
        // Pressing the real button opens the tool as a player would; SetPose then puts the piece
        // at a known place, whatever spot the preview started from.
        Click(Deco().previewButton->Id());
        Tool().SetPose(at, 0);
        return Tool().piece;
    }
    // The caller must have given enough money and chosen a clear spot. The result is simply the
    // last piece in the room, or null when the room is empty, so it doesn't tell a refused
    // purchase by itself.
    SetFurniture* Buy(const std::string& kind, glm::vec3 at) {
        PreviewAt(kind, at);
        Click(Tool().buyPanel->Find("Buy")->GetComponent<engine::Button>()->Id());
        auto& all = FurnitureRoom::ins->AllFurnitureInScene;
        return all.empty() ? nullptr : all.back();
    }
    bool AllShapesIn(const SetFurniture& p, const std::string& colour) const {
        const auto& shapes = p.Root->Shapes();
        // all_of is true for an empty list, so a piece without shapes is ruled out first.
        return !shapes.empty() && std::all_of(shapes.begin(), shapes.end(),
                                              [&](const auto& s) { return s.color == colour; });
    }

    using PropertyController = lifesim::PropertyController;
    int comfort = 0;
};

TEST_F(FurnitureRoomTest, DecorateModeStopsTheClockAndHidesTheButtons) {
    ASSERT_TRUE(Deco().entryButton);
    EXPECT_TRUE(Deco().entryButton->CanReceiveInput()) << "装修 shows in a house's room";
    Click(Deco().entryButton->Id());
    EXPECT_TRUE(Deco().decorating);
    EXPECT_FALSE(lifesim::GameTime::TimeForTheGame->ifRunTime);
    EXPECT_FALSE(lifesim::BasicCanvas::Go->LowerRightBtns->ActiveSelf());
    EXPECT_FALSE(Deco().paintButton->gameObject().ActiveSelf()) << "no paint service: no 刷墙";
    Click(Deco().decoratePanel->Find("Buttons/Exit")->GetComponent<engine::Button>()->Id());
    EXPECT_FALSE(Deco().decorating);
    EXPECT_TRUE(lifesim::GameTime::TimeForTheGame->ifRunTime);
    EXPECT_TRUE(lifesim::BasicCanvas::Go->LowerRightBtns->ActiveSelf());

    // With the housing's paint panel, 刷墙 shows and opens it.
    int painted = 0;
    // The service is set between two visits to decorate mode: the button was hidden on the first
    // entry and must show on the next one.
    lifesim::GameServices::Current().openRoomPaint = [&] { ++painted; };
    Click(Deco().entryButton->Id());
    ASSERT_TRUE(Deco().paintButton->gameObject().ActiveSelf());
    Click(Deco().paintButton->Id());
    EXPECT_EQ(painted, 1);
    // Leaves decorate mode only if opening the paint panel hasn't already done so, so the test
    // holds either way.
    if (Deco().decorating)
        Click(Deco().decoratePanel->Find("Buttons/Exit")->GetComponent<engine::Button>()->Id());
    // The lambda refers to the local counter, so it is taken out before that counter goes out of
    // scope.
    lifesim::GameServices::Current().openRoomPaint = nullptr;

    // Out of the room, no button and no room.
    ASSERT_TRUE(engine_->scenes().Load("Village1"));
    Frames(2);
    // The room belongs to the house's scene, so its instance pointer is null in the village.
    EXPECT_FALSE(FurnitureRoom::ins);
    EXPECT_FALSE(Deco().entryButton->gameObject().ActiveSelf());
}

TEST_F(FurnitureRoomTest, BuyingTakesMoneyOnlyWhenThePieceIsSetDownClear) {
    // The sofa costs 1200, so 100 is too little even though the spot is clear. Money and space are
    // tried one at a time to see each refusal alone.
    GiveMoney(100);
    SetFurniture* preview = PreviewAt("fur_sofa_fabric");
    ASSERT_TRUE(preview);
    EXPECT_EQ(Tool().status, Status::preview);
    auto buy = [&] { Click(Tool().buyPanel->Find("Buy")->GetComponent<engine::Button>()->Id()); };
    buy();
    EXPECT_EQ(Money(), 100) << "too poor: nothing paid";
    EXPECT_TRUE(Tool().IsOpen()) << "the preview stays";
    EXPECT_TRUE(FurnitureController::ins->AllFurSaveData.empty());

    GiveMoney(5000);
    // z = -2.9 is the wall's face, so the back half of the sofa reaches into the wall.
    Tool().SetPose({30, 0.1f, -2.9f}, 0);  // into the wall
    EXPECT_FALSE(Tool().ifCanPlace);
    buy();
    EXPECT_EQ(Warnings().back(), "无法放置在该地方。");
    EXPECT_EQ(Money(), 5000);
    EXPECT_TRUE(Tool().IsOpen());

    Tool().SetPose({30, 0.1f, 0}, 30);
    EXPECT_TRUE(Tool().ifCanPlace);
    buy();
    EXPECT_FALSE(Tool().IsOpen());
    // 5000 less 1200. Neither refused attempt may have taken anything.
    EXPECT_EQ(Money(), 3800);
    ASSERT_EQ(FurnitureController::ins->AllFurSaveData.size(), 1u);
    const auto& entry = FurnitureController::ins->AllFurSaveData[0];
    // The key starts with the kind's id and an underscore; the rest tells apart pieces of one
    // kind, so only the start is checked.
    EXPECT_EQ(entry.key.rfind("fur_sofa_fabric_", 0), 0u);
    EXPECT_EQ(entry.save->storageScene, "Home_Small");
    EXPECT_NEAR(entry.save->Position.x, 30, 1e-4f);
    EXPECT_EQ(comfort, 8);
    ASSERT_EQ(FurnitureRoom::ins->AllFurnitureInScene.size(), 1u);
    // The piece in the room and its saved entry are tied by this key.
    EXPECT_EQ(FurnitureRoom::ins->AllFurnitureInScene[0]->StorageKey, entry.key);
}

TEST_F(FurnitureRoomTest, DraggingLiesThePieceFlatOnFloorWallAndOtherPieces) {
    GiveMoney(50000);
    // Bought first, so it stands in the room as an obstacle and a surface while the lamp is still
    // a preview.
    SetFurniture* table = Buy("fur_table_dining", {33, 0.1f, 0});
    ASSERT_TRUE(table);
    SetFurniture* p = PreviewAt("fur_lamp_warm");
    ASSERT_TRUE(p);
    // Turns the piece's own up axis by its rotation, giving the direction its top points: (0, 0,
    // 1) on the wall, (0, 1, 0) on the floor.
    auto up = [&] {
        return lifesim::FurnitureQuatFromEuler(p->Root->LocalRotation()) * glm::vec3(0, 1, 0);
    };
    // Onto the wall: it stands out of the wall, 0.1 off its face.
    Drag({30, 1.5f, 0}, {0, 0, -1});
    EXPECT_NEAR(up().z, 1.0f, 1e-3f);
    EXPECT_NEAR(p->Root->LocalPosition().z, -2.9f + 0.1f, 1e-3f);
    EXPECT_NEAR(p->save->Position.z, p->Root->LocalPosition().z, 1e-5f) << "the save follows";
    // Back onto the floor: upright again.
    Drag({30, 5, 0}, {0, -1, 0});
    // Turned back from the wall to upright. The gap of 0.1 is kept above the floor, whose top is
    // at 0, just as it was off the wall.
    EXPECT_NEAR(up().y, 1.0f, 1e-3f);
    EXPECT_NEAR(p->Root->LocalPosition().y, 0.1f, 1e-3f);
    EXPECT_TRUE(Tool().ifCanPlace);
    // Onto the table: it lies on the table top, clear of it.
    const float top = table->Collider[0]->ClosestPoint({33, 10, 0}).y;
    Drag({33, 5, 0}, {0, -1, 0});
    EXPECT_NEAR(p->Root->LocalPosition().y, top + 0.1f, 1e-3f);
    EXPECT_TRUE(Tool().ifCanPlace);
    // A drag that hits nothing leaves it.
    const glm::vec3 before = p->Root->LocalPosition();
    Drag({33, 5, 0}, {0, 1, 0});
    // Compared exactly, since a ray into the empty sky must not touch the pose at all.
    EXPECT_EQ(p->Root->LocalPosition(), before);
}

TEST_F(FurnitureRoomTest, AnOverlappingPieceIsRedAllOverUntilItIsClear) {
    SetFurniture* p = PreviewAt("fur_sofa_fabric");
    ASSERT_TRUE(p);
    // A copy taken while the piece has its own colours. Without it there would be nothing to
    // compare with once the piece has been painted red.
    const auto own = p->Root->Shapes();
    Tool().SetPose({30, -0.2f, 0}, 0);  // sunk into the floor
    EXPECT_FALSE(Tool().ifCanPlace);
    EXPECT_TRUE(AllShapesIn(*p, Tool().canNotSetMat));
    Tool().SetPose({30, 0.1f, 0}, 0);
    EXPECT_TRUE(Tool().ifCanPlace);
    // Checked with an assertion because the loop indexes both lists by the same number.
    ASSERT_EQ(p->Root->Shapes().size(), own.size());
    for (std::size_t i = 0; i < own.size(); ++i)
        EXPECT_EQ(p->Root->Shapes()[i].color, own[i].color) << "shape " << i;
    Click(Tool().buyPanel->Find("Cancel")->GetComponent<engine::Button>()->Id());
    EXPECT_FALSE(Tool().IsOpen());
    // Removed objects go at the end of a frame, so the search by name has to wait for one.
    Frames(1);
    EXPECT_FALSE(engine_->FindByName("fur_sofa_fabric")) << "the preview is gone";
}

TEST_F(FurnitureRoomTest, OnlyANewPieceIsResizedAndItsPriceFollows) {
    GiveMoney(50000);
    SetFurniture* p = PreviewAt("fur_sofa_fabric");
    ASSERT_TRUE(p);
    Click(Tool().buyPanel->Find("Fine")->GetComponent<engine::Button>()->Id());
    EXPECT_TRUE(Tool().scaleToggle->gameObject().ActiveSelf());
    // The slider counts in percent: the kind's range of 0.8 to 1.2 becomes 80 to 120, and a new
    // piece starts at 100.
    EXPECT_FLOAT_EQ(Tool().scale->Min(), 80);
    EXPECT_FLOAT_EQ(Tool().scale->Max(), 120);
    EXPECT_FLOAT_EQ(Tool().scale->Value(), 100);
    Slide(Tool().scale->Id(), 120);
    // At 1.2 the price is 1200 × 1.44 = 1728 and the comfort 8 × 1.44 = 11.52, cut to 11.
    EXPECT_EQ(Tool().sliderPriceText->Text(), "（当前价格1728，舒适11）");
    EXPECT_FLOAT_EQ(p->Root->LocalScale().x, 1.2f);
    Slide(Tool().scale->Id(), 200);
    EXPECT_FLOAT_EQ(p->save->scaleFactor, 1.2f) << "held within the kind's range";
    // Goes back from the fine settings to the panel that holds the buy button.
    Click(Tool().finePanel->Find("Back")->GetComponent<engine::Button>()->Id());
    Tool().SetPose({30, 0.1f, 0}, 0);
    Click(Tool().buyPanel->Find("Buy")->GetComponent<engine::Button>()->Id());
    // The price paid is the one shown for the new size, not the catalogue's 1200.
    EXPECT_EQ(Money(), 50000 - 1728);
    EXPECT_EQ(comfort, 11);

    // Placed, it moves and turns but keeps its size.
    SetFurniture* placed = FurnitureRoom::ins->AllFurnitureInScene.back();
    Deco().OpenSetFurnitureToolPage(*placed, Status::inScene);
    EXPECT_FALSE(Tool().dragging) << "a tapped piece waits for 移动";
    Click(Tool().ownedPage1->Find("Move")->GetComponent<engine::Button>()->Id());
    EXPECT_TRUE(Tool().dragging);
    Click(Tool().ownedPage2->Find("Fine")->GetComponent<engine::Button>()->Id());
    EXPECT_FALSE(Tool().scaleToggle->gameObject().ActiveSelf());
    // The slider is hidden for a placed piece, so its handler is called directly to show that it
    // refuses by itself and doesn't count on being out of sight.
    Tool().ScaleSliderFunc(80);
    EXPECT_FLOAT_EQ(placed->save->scaleFactor, 1.2f);
    Slide(Tool().moveX->Id(), 50);
    // The slider works in hundredths and from where the piece stood: 50 takes x from 30 to 30.5.
    EXPECT_NEAR(placed->Root->LocalPosition().x, 30.5f, 1e-4f);
    EXPECT_EQ(Tool().posText->Text(), "(30.50,0.10,0.00)");
    Slide(Tool().rotate->Id(), 90);
    EXPECT_EQ(Tool().rotText->Text(), "(0,90,0)");
}

TEST_F(FurnitureRoomTest, TappingAPieceOpensTheToolUnlessTheCameraTurns) {
    GiveMoney(5000);
    SetFurniture* sofa = Buy("fur_sofa_fabric", {30, 0.1f, 0});
    ASSERT_TRUE(sofa);
    // A ray straight down from above the sofa. Its frame is run at once, so the tool's state can
    // be read right after.
    auto tap = [&] {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Ray;
        e.origin = {30, 6, 0};
        e.dir = {0, -1, 0};
        engine_->Inputs().Push(e);
        Frames(1);
    };
    // The flag is static and outlives the test, so it is set back right after the one tap that
    // needs it.
    lifesim::CameraMove::ifInRotate = true;
    tap();
    lifesim::CameraMove::ifInRotate = false;
    EXPECT_FALSE(Tool().IsOpen()) << "a tap while the camera turns does nothing";
    tap();
    ASSERT_TRUE(Tool().IsOpen());
    EXPECT_EQ(Tool().piece, sofa);
    EXPECT_EQ(Tool().status, Status::inScene);
    // Moved into the wall and closed without setting it down: it goes back where it stood.
    Click(Tool().ownedPage1->Find("Move")->GetComponent<engine::Button>()->Id());
    Tool().SetPose({30, 0.1f, -2.9f}, 0);
    // The refused placing keeps the tool open, with the piece still in the wall, so the cancel
    // that follows has something to undo.
    Click(Tool().ownedPage2->Find("Place")->GetComponent<engine::Button>()->Id());
    EXPECT_EQ(Warnings().back(), "无法放置在该地方。");
    Click(Tool().ownedPage2->Find("Cancel")->GetComponent<engine::Button>()->Id());
    EXPECT_NEAR(sofa->Root->LocalPosition().z, 0, 1e-4f);
    // The saved position follows the piece while it is moved, so cancelling has to restore both;
    // otherwise the piece would return to the wall on the next load.
    EXPECT_NEAR(sofa->save->Position.z, 0, 1e-4f);
    Deco().ExitDecorate();
    tap();
    EXPECT_FALSE(Tool().IsOpen()) << "outside decorate mode a tap is no edit";
}

TEST_F(FurnitureRoomTest, StoringAndTakingOutKeepThePieceAndItsComfort) {
    GiveMoney(50000);
    ASSERT_TRUE(Buy("fur_sofa_fabric", {30, 0.1f, 0}));
    ASSERT_TRUE(Buy("fur_lamp_warm", {33, 0.1f, 2}));
    // 8 for the sofa and 2 for the lamp.
    EXPECT_EQ(comfort, 10);
    SetFurniture* sofa = FurnitureRoom::ins->AllFurnitureInScene[0];
    // Copied as a string, because the sofa's object leaves the room when it is stored and only the
    // key still leads to its saved entry.
    const std::string key = sofa->StorageKey;
    Deco().OpenSetFurnitureToolPage(*sofa, Status::inScene);
    Click(Tool().ownedPage1->Find("Store")->GetComponent<engine::Button>()->Id());
    // Only the lamp's 2 remain. The saved entry stays in the store while the room's list shrinks
    // to one.
    EXPECT_EQ(comfort, 2);
    EXPECT_EQ(FurnitureController::ins->GetFur(key)->storageScene, "");
    EXPECT_EQ(FurnitureRoom::ins->AllFurnitureInScene.size(), 1u);

    // The detail panel shows it stored, with its take-out button.
    Deco().OpenDetailInfo(*FurnitureCatalogueData::ins->Find("fur_sofa_fabric"));
    auto* row = Deco().infoRows->Find("Row0");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Find("Mark")->GetComponent<engine::Text>()->Text(), "仓库中");
    EXPECT_EQ(row->Find("Scale")->GetComponent<engine::Text>()->Text(), "100%");
    Click(row->Find("TakeOut")->GetComponent<engine::Button>()->Id());
    ASSERT_TRUE(Tool().IsOpen());
    // This status marks an owned piece coming out of storage, so it gets the owned pages and their
    // place button instead of the buy panel.
    EXPECT_EQ(Tool().status, Status::inCanvas);
    Tool().SetPose({31, 0.1f, 2}, 0);
    Click(Tool().ownedPage2->Find("Place")->GetComponent<engine::Button>()->Id());
    // The comfort comes back with the placing, and the same key now names the room again.
    EXPECT_EQ(comfort, 10);
    EXPECT_EQ(FurnitureController::ins->GetFur(key)->storageScene, "Home_Small");
    EXPECT_EQ(FurnitureController::ins->AllFurSaveData.size(), 2u) << "no new entry";

    // Placed, the row shows it in use and refuses to take it out again.
    Deco().OpenDetailInfo(*FurnitureCatalogueData::ins->Find("fur_sofa_fabric"));
    row = Deco().infoRows->Find("Row0");
    EXPECT_EQ(row->Find("Mark")->GetComponent<engine::Text>()->Text(), "已摆放");
    EXPECT_FALSE(row->Find("TakeOut")->GetComponent<engine::Button>()->Interactable());
}

TEST_F(FurnitureRoomTest, VariantsListOnlyTheirOwnPiecesAndTheStorageListOnlyItsCategory) {
    GiveMoney(50000);
    Deco().ToDecorate();
    const FurnitureDB& stool = *FurnitureCatalogueData::ins->Find("fur_stool_plastic");
    // The toggles for index 1, 2 and 3 are used below, and what is expected of them rests on there
    // being three variants.
    ASSERT_EQ(stool.iconAndMats.size(), 3u);
    Deco().OpenDetailInfo(stool);
    // Switching the toggle on selects the variant as a tap would; the preview then takes its
    // colours from it.
    Deco().variantToggles[1]->SetIsOn(true);
    EXPECT_EQ(Deco().choosedIndex, 1);
    Click(Deco().previewButton->Id());
    Tool().SetPose({30, 0.1f, 0}, 0);
    EXPECT_EQ(Tool().piece->Root->SlotColor(0), stool.iconAndMats[1].mats[0]);
    Click(Tool().buyPanel->Find("Buy")->GetComponent<engine::Button>()->Id());
    ASSERT_TRUE(Buy("fur_lamp_warm", {33, 0.1f, 2}));

    Deco().OpenDetailInfo(stool);
    EXPECT_TRUE(Deco().variantToggles[2]->gameObject().ActiveSelf());
    EXPECT_FALSE(Deco().variantToggles[3]->gameObject().ActiveSelf()) << "three variants";
    // Reopening the panel starts again at variant 0. The stool was bought as variant 1, so it
    // appears only once that toggle is on.
    EXPECT_TRUE(Deco().furSaveList.empty()) << "variant 0 owns none";
    Deco().variantToggles[1]->SetIsOn(true);
    EXPECT_EQ(Deco().furSaveList.size(), 1u);

    // Both pieces are put into storage, so each category has one to list and a wrong filter would
    // show two rows.
    Deco().RecoverAll();
    Deco().InitialThisSheet(FurnitureType::chairtable);
    Deco().OpenUnused();
    EXPECT_TRUE(Deco().unusedRows->Find("Row0"));
    EXPECT_FALSE(Deco().unusedRows->Find("Row1")) << "the lamp is another category";
    EXPECT_EQ(Deco().unusedRows->Find("Row0/Name")->GetComponent<engine::Text>()->Text(),
              stool.fName);
    Deco().InitialThisSheet(FurnitureType::light);
    Deco().OpenUnused();
    Frames(1);  // the last list's rows go at the end of the frame
    EXPECT_EQ(Deco().unusedRows->Find("Row0/Name")->GetComponent<engine::Text>()->Text(),
              FurnitureCatalogueData::ins->Find("fur_lamp_warm")->fName);
}

// Owned pieces written straight into the store, as a save would hold them.
void AddStored(const std::string& key, const std::string& kind, glm::vec3 at,
               const std::string& scene, float scale = 1) {
    // No rotation or variant is given, so those keep the defaults of FurnitureSave.
    auto s = std::make_shared<FurnitureSave>();
    s->id = kind;
    s->Position = at;
    s->scaleFactor = scale;
    s->storageScene = scene;
    // This skips the tool and its checks. The tests load the scene afterwards, which is when the
    // room brings in what belongs to it.
    FurnitureController::ins->AddFurToList(key, s);
}

TEST_F(FurnitureRoomTest, EnteringLoadsThePiecesOnePerFrameWithTheirComfort) {
    // Five sofas a unit apart, from z = -2 to 2, with the first at 1.5 times its size.
    for (int i = 0; i < 5; ++i)
        AddStored("p" + std::to_string(i), "fur_sofa_fabric", {30, 0.1f, -2.0f + i}, "Home_Small",
                  i == 0 ? 1.5f : 1.0f);
    // Three entries that must not appear: one in another house, one in storage and one of a kind
    // the catalogue doesn't have.
    AddStored("elsewhere", "fur_sofa_fabric", {1, 0.1f, 1}, "Home_Villa");
    AddStored("stored", "fur_sofa_fabric", {}, "");
    AddStored("gone", "fur_no_longer_sold", {1, 0.1f, 1}, "Home_Small");
    comfort = 0;
    // Loaded directly, since EnterRoom would run two frames and the first pieces would already be
    // in before counting starts.
    ASSERT_TRUE(engine_->scenes().Load("Home_Small"));
    Frames(1);
    ASSERT_TRUE(FurnitureRoom::ins);
    std::vector<std::size_t> counts;
    // The count is taken before each frame. Seven readings leave room for five pieces to arrive
    // one at a time.
    for (int i = 0; i < 7; ++i) {
        counts.push_back(FurnitureRoom::ins->AllFurnitureInScene.size());
        Frames(1);
    }
    EXPECT_EQ(counts.back(), 5u);
    // The counts are unsigned, so a drop between two readings wraps to a huge number and fails
    // here as well.
    for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_LE(counts[i] - counts[i - 1], 1u);
    // The large sofa gives 8 × 2.25 = 18 and the other four 32, together 50. The entries left out
    // add nothing.
    EXPECT_EQ(comfort, 18 + 4 * 8) << "a piece at 1.5 gives 2.25 times its comfort";
    EXPECT_NEAR(FurnitureRoom::ins->AllFurnitureInScene[0]->Root->LocalScale().x, 1.5f, 1e-5f);
}

TEST_F(FurnitureRoomTest, PuttingAwayMoreThanElevenShowsElevenDusts) {
    // Laid out five to a row in x, with z growing by 0.2 for each piece: number 7 is at x = 32, z
    // = 1.4.
    for (int i = 0; i < 13; ++i)
        AddStored("p" + std::to_string(i), "fur_stool_plastic", {30.0f + (i % 5), 0.1f, i / 5.0f},
                  "Home_Small");
    EnterRoom();
    // At one piece per frame, thirteen need at least thirteen frames.
    Frames(15);
    ASSERT_EQ(FurnitureRoom::ins->AllFurnitureInScene.size(), 13u);
    Deco().ToDecorate();
    // dustShown is a running count, so only its growth across the click says how many this one
    // action showed.
    const int before = Tool().dustShown;
    Click(Deco().decoratePanel->Find("Buttons/RecoverAll")->GetComponent<engine::Button>()->Id());
    EXPECT_EQ(Tool().dustShown - before, 11);
    EXPECT_TRUE(FurnitureRoom::ins->AllFurnitureInScene.empty());
    for (const auto& e : FurnitureController::ins->AllFurSaveData)
        EXPECT_EQ(e.save->storageScene, "") << e.key;
    // Each piece takes off what it added on loading, so the sum ends at zero. Comfort must go for
    // all thirteen, though only eleven show dust.
    EXPECT_EQ(comfort, 0);
}

TEST_F(FurnitureRoomTest, PiecesComeBackAfterSavingAndReloading) {
    GiveMoney(50000);
    ASSERT_TRUE(Buy("fur_sofa_fabric", {30, 0.1f, 0}));
    Tool().Close();
    SetFurniture* sofa = FurnitureRoom::ins->AllFurnitureInScene[0];
    Deco().OpenSetFurnitureToolPage(*sofa, Status::inScene);
    Click(Tool().ownedPage1->Find("Move")->GetComponent<engine::Button>()->Id());
    // Moved after buying, so the reload must bring back the last pose that was set down and not
    // the one it was bought at.
    Tool().SetPose({31, 0.1f, 1}, 45);
    Click(Tool().ownedPage2->Find("Place")->GetComponent<engine::Button>()->Id());
    // Taken by value before the restart, which ends the store it is read from. The sofa pointer is
    // not used after that point either.
    const std::string key = FurnitureController::ins->AllFurSaveData[0].key;
    SaveAndRestart();
    InstallFakes();
    // EnterRoom clears the sum, so the 8 checked at the end comes from the reloaded piece alone.
    EnterRoom();
    Frames(3);
    ASSERT_EQ(FurnitureController::ins->AllFurSaveData.size(), 1u);
    EXPECT_EQ(FurnitureController::ins->AllFurSaveData[0].key, key);
    ASSERT_EQ(FurnitureRoom::ins->AllFurnitureInScene.size(), 1u);
    const auto& root = *FurnitureRoom::ins->AllFurnitureInScene[0]->Root;
    EXPECT_NEAR(root.LocalPosition().x, 31, 1e-4f);
    EXPECT_NEAR(root.LocalPosition().z, 1, 1e-4f);
    EXPECT_NEAR(root.LocalRotation().y, 45, 1e-2f);
    EXPECT_EQ(comfort, 8);
}

TEST_F(FurnitureRoomTest, DamagedSavedPiecesAreStoredOrLeftOutAndLogged) {
    // Expected lines are announced before the restart, since the damaged file is read and logged
    // during it.
    ExpectErrorLine("unknown furniture kind \"fur_gone\"; the piece is moved to storage");
    ExpectErrorLine("the piece stands outside its room; it is moved to storage");
    ExpectErrorLine("/Room/Fur.kvs");
    // The remaining fields in valid form, so records a and b each have just one fault. Record c
    // goes without them and also has text for its position.
    const std::string rec = R"("Rotation": [0, 0, 0, 1], "matIndex": 0, "scaleFactor": 1)";
    // An unknown kind, a position far outside the room, a position that is no list of numbers, and
    // a good piece last, to show that the damaged ones before it don't stop the reading.
    WriteSlotFile("Room/Fur.kvs",
                  R"({"fur": [
        {"key": "a", "id": "fur_gone", "Position": [1, 0, 1], "storageScene": "Home_Small", )" +
                      rec + R"(},
        {"key": "b", "id": "fur_sofa_fabric", "Position": [1e6, 0, 1], "storageScene": "Home_Small", )" +
                      rec + R"(},
        {"key": "c", "id": "fur_sofa_fabric", "Position": "here", "storageScene": "Home_Small"},
        {"key": "d", "id": "fur_sofa_fabric", "Position": [30, 0.1, 0], "storageScene": "Home_Small", )" +
                      rec + R"(}
    ]})");
    // Restarted without saving, so the file just written is read and not replaced by the running
    // game's state.
    Restart();
    InstallFakes();
    EnterRoom();
    Frames(3);
    const auto& all = FurnitureController::ins->AllFurSaveData;
    // Records a, b and d remain, in the order of the file, so index 2 below is d.
    ASSERT_EQ(all.size(), 3u) << "the record that is no record is left out";
    EXPECT_EQ(all[0].save->storageScene, "") << "kept, in storage";
    EXPECT_EQ(all[1].save->storageScene, "");
    EXPECT_EQ(all[2].save->storageScene, "Home_Small");
    // Of the three kept, only d still belongs to this room and is put up in it.
    EXPECT_EQ(FurnitureRoom::ins->AllFurnitureInScene.size(), 1u);
}

}  // namespace
}  // namespace gametest
