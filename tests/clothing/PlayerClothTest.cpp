// Dressing: wearing and taking off with charm, try-ons undone, slots drawn from the worn garment's
// shapes and colours, choosing a gender, the avatar's start and the appearance record.
#include <set>

#include "items/ItemTestSupport.h"

namespace itemtest {
namespace {

using lifesim::ClothStructure;
using lifesim::GamePropsController;
using lifesim::PlayerCloth;
using lifesim::PlayerGender;
using CT = lifesim::PlayerCloth::ClothType;

using PlayerClothTest = ItemTest;
using PlayerClothLoadTest = ItemUnstartedTest;

// A set, so repeated colours collapse and count() simply asks whether a colour occurs. An
// undressed slot gives an empty set.
std::set<std::string> Colors(const engine::GameObject* slot) {
    std::set<std::string> out;
    for (const auto& s : slot->Shapes()) out.insert(s.color);
    return out;
}
// A null material becomes a text, so a lookup that failed shows up in the comparison instead of
// crashing the test.
std::string Hex(const lifesim::ClothMaterial* m) {
    return m ? m->color : "(none)";
}

TEST_F(PlayerClothTest, WearingASecondTopReplacesTheFirst) {
    auto& avatar = MakeAvatar();
    ClothStructure* cs = avatar.Current();
    auto hoodie = GamePropsController::AddItem(Kind("cloth_top_hoodie"), &Bag(), {"mat_ink"});
    auto shirt = GamePropsController::AddItem(Kind("cloth_top_shirt"), &Bag(), {"mat_sky"});
    // Charm is measured from here for both garments. The hoodie brings 1; after the shirt the
    // total is 3 above the start and not 4, because the hoodie's share goes when it is replaced.
    int charm = Charm();
    PlayerCloth::Wear(hoodie);
    EXPECT_EQ(Charm(), charm + 1);
    EXPECT_TRUE(Colors(cs->Main_TopPos).count(Hex(Mat("mat_ink"))));
    std::vector<bool> hoodieEvents;
    // Subscribed after the hoodie was put on, so the list records just what the replacement
    // raises: a single false. The vector is declared before the subscription and therefore
    // outlives the callback that writes to it.
    auto sub = hoodie->SetMakeUpAction.Add([&](bool v) { hoodieEvents.push_back(v); });

    PlayerCloth::Wear(shirt);
    EXPECT_EQ(Charm(), charm + 3);
    EXPECT_FALSE(hoodie->GetIfMakeUp());
    EXPECT_EQ(hoodieEvents, std::vector<bool>{false});
    EXPECT_EQ(hoodie->Count(), 1);  // still in the bag
    EXPECT_EQ(hoodie->saveData->storage, "Bag");
    EXPECT_EQ(PlayerCloth::MakeUpedTop, shirt);
    // The number of shapes must be the shirt's own. Drawing the shirt over the hoodie without
    // clearing the slot would give more.
    EXPECT_EQ(cs->Main_TopPos->Shapes().size(), Garment("cloth_top_shirt")->go.shapes.size());
    EXPECT_TRUE(Colors(cs->Main_TopPos).count(Hex(Mat("mat_sky"))));
    EXPECT_FALSE(Colors(cs->Main_TopPos).count(Hex(Mat("mat_ink"))));
}

TEST_F(PlayerClothTest, TakingOffClearsTheSlotAndItsCharm) {
    auto& avatar = MakeAvatar();
    ClothStructure* cs = avatar.Current();
    int charm = Charm();
    struct Case {
        const char* id;
        CT slot;
        int charm;
    };
    // The charm here is what the garment adds by itself. It is back at the start value when the
    // garment comes off, which is why the loop can compare with the same starting number each
    // time.
    const Case cases[] = {{"cloth_eye_glasses", CT::eye, 2},
                          {"cloth_mouth_mask", CT::mouse, 1},
                          {"cloth_pant_cargo", CT::pant, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // A garment needs one material for each place it can be coloured, and the number differs:
        // the cargo trousers take two. MatCount supplies it, so the list fits whichever garment
        // the case names.
        std::vector<std::string> mats(static_cast<std::size_t>(Garment(c.id)->go.MatCount()),
                                      "mat_khaki");
        auto rec = GamePropsController::AddItem(Kind(c.id), &Bag(), mats);
        PlayerCloth::Wear(rec);
        EXPECT_EQ(Charm(), charm + c.charm);
        EXPECT_FALSE(cs->Slot(c.slot)->Shapes().empty());
        PlayerCloth::TakeOff(c.slot);
        EXPECT_EQ(Charm(), charm);
        EXPECT_TRUE(cs->Slot(c.slot)->Shapes().empty());
        // MakeUped answers with the address of the slot's worn record, hence the dereference: it
        // is the record in it that must be null. The garment itself stays owned, with a count of
        // 1.
        EXPECT_EQ(*PlayerCloth::MakeUped(c.slot), nullptr);
        EXPECT_FALSE(rec->GetIfMakeUp());
        EXPECT_EQ(rec->Count(), 1);
    }
}

TEST_F(PlayerClothTest, AnEarAccessoryIsDrawnOnTheEarSlot) {
    auto& avatar = MakeAvatar();
    ClothStructure* cs = avatar.Current();
    PlayerCloth::Wear(GamePropsController::AddItem(Kind("cloth_ear_stud"), &Bag(), {"mat_smoke"}));
    EXPECT_EQ(cs->Main_EarPos->Shapes().size(), 2u);
    EXPECT_TRUE(Colors(cs->Main_EarPos).count(Hex(Mat("mat_smoke"))));
    // The eye slot is checked as well, so that an ear accessory drawn or recorded one slot off
    // would not go unnoticed.
    EXPECT_TRUE(cs->Main_EyePos->Shapes().empty());
    EXPECT_EQ(PlayerCloth::MakeUpedEye, nullptr);
}

TEST_F(PlayerClothTest, ClosingATryOnShowsTheWornOutfitAgain) {
    auto& avatar = MakeAvatar();
    ClothStructure* cs = avatar.Current();
    PlayerCloth::Wear(
        GamePropsController::AddItem(Kind("cloth_hair_sidepart"), &Bag(), {"mat_chestnut"}));
    PlayerCloth::Wear(
        GamePropsController::AddItem(Kind("cloth_top_hoodie"), &Bag(), {"mat_bamboo"}));
    PlayerCloth::MakeUpAllDefalt(cs);  // the boy's start outfit comes off: only what is worn
    // Taken after the start outfit is off, so it holds the worn hoodie's colours and nothing else;
    // the end of the test compares with exactly this.
    auto before = Colors(cs->Main_TopPos);
    int charm = Charm();

    // A shop's try-on: a shirt on the top, cargo trousers on the empty bottom slot.
    PlayerCloth::MakeUpCloth(cs, CT::cloth, &Garment("cloth_top_shirt")->go,
                             {Mat("mat_vermilion")});
    // MakeUpCloth draws on the given structure without touching what is recorded as worn, which is
    // what makes a try-on reversible. Trousers go on a slot with nothing worn, so undoing has to
    // clear it and not just redraw.
    PlayerCloth::MakeUpCloth(cs, CT::pant, &Garment("cloth_pant_cargo")->go,
                             {Mat("mat_ink"), Mat("mat_ink")});
    EXPECT_TRUE(Colors(cs->Main_TopPos).count(Hex(Mat("mat_vermilion"))));
    EXPECT_FALSE(cs->Main_BottomPos->Shapes().empty());
    EXPECT_EQ(Charm(), charm);  // nothing is worn by trying on

    PlayerCloth::MakeUpAllDefalt(cs);
    // MakeUpAllDefalt goes by the worn records: the top returns to the hoodie's colours, the hair
    // stays, and slots without a record end up empty, the tried trousers included.
    EXPECT_EQ(Colors(cs->Main_TopPos), before);
    EXPECT_TRUE(Colors(cs->Main_HairPos).count(Hex(Mat("mat_chestnut"))));
    for (CT empty : {CT::pant, CT::shoe, CT::eye, CT::mouse, CT::ear})
        EXPECT_TRUE(cs->Slot(empty)->Shapes().empty()) << lifesim::ClothTypeName(empty);
}

TEST_F(PlayerClothTest, ChoosingAGenderDressesItsStartAndRecordsIt) {
    auto& obj = engine_->Create("CreationModel");
    auto& model = obj.AddComponent<PlayerCloth>();
    // Switched off so that the choices made below are what dresses the model.
    model.autoStart = false;
    int raised = 0;
    auto sub = model.ChooseGenderAction.Add([&] { ++raised; });
    const auto& so = Catalogue();

    model.ChooseGirl();
    ASSERT_TRUE(PlayerCloth::clothSave.has_value());
    EXPECT_EQ(PlayerCloth::clothSave->gender, PlayerGender::girl);
    EXPECT_EQ(PlayerCloth::clothSave->SkinMatID, "skin_fair");
    EXPECT_EQ(PlayerCloth::clothSave->EyeMatID, "mat_chestnut");
    EXPECT_TRUE(model.GirlModel->ActiveSelf());
    EXPECT_FALSE(model.BoyModel->ActiveSelf());
    ClothStructure* girl = model.Girl.get();
    // The whole set is compared here, not just one colour, so a leftover from another outfit on
    // the girl's top would fail.
    EXPECT_EQ(Colors(girl->Main_TopPos),
              (std::set<std::string>{Hex(Mat("mat_cream")), Hex(Mat("mat_navy"))}));
    EXPECT_TRUE(Colors(girl->Main_Body).count(Hex(so.Girl_initial.mat_Skin)));
    EXPECT_TRUE(Colors(girl->Main_Body).count(Hex(Mat("mat_chestnut"))));
    EXPECT_EQ(raised, 1);

    // Choosing again must overwrite the gender, skin and eyes of the first choice, swap which
    // model is shown and raise the action a second time.
    model.ChooseBoy();
    EXPECT_EQ(PlayerCloth::clothSave->gender, PlayerGender::boy);
    EXPECT_EQ(PlayerCloth::clothSave->SkinMatID, "skin_natural");
    EXPECT_EQ(PlayerCloth::clothSave->EyeMatID, "mat_ink");
    EXPECT_TRUE(model.BoyModel->ActiveSelf());
    EXPECT_FALSE(model.GirlModel->ActiveSelf());
    EXPECT_TRUE(Colors(model.Boy->Main_TopPos).count(Hex(Mat("mat_smoke"))));
    EXPECT_EQ(raised, 2);
    // The start outfit is drawn on the model without becoming a possession, so charm stays at its
    // starting 10.
    EXPECT_EQ(Charm(), 10);  // choosing owns and wears nothing
}

TEST_F(PlayerClothTest, TheAvatarStartsInItsRecordedBodyAndWornClothes) {
    // The record and the worn dress have to exist before MakeAvatar, since this test is about what
    // the avatar picks up as it starts.
    PlayerCloth::clothSave = lifesim::ClothSave{PlayerGender::girl, "skin_bronze", "mat_navy"};
    auto dress = GamePropsController::AddItem(Kind("cloth_top_floraldress"), &Bag(),
                                              {"mat_turmeric", "mat_cream"});
    PlayerCloth::Wear(dress);  // no avatar yet: only the worn record
    auto& avatar = MakeAvatar();
    ClothStructure* cs = avatar.Current();
    ASSERT_EQ(cs, avatar.Girl.get());
    EXPECT_TRUE(avatar.GirlModel->ActiveSelf());
    EXPECT_FALSE(avatar.BoyModel->ActiveSelf());
    EXPECT_TRUE(Colors(cs->Main_Body).count("#a9714d"));
    EXPECT_TRUE(Colors(cs->Main_Body).count(Hex(Mat("mat_navy"))));
    EXPECT_TRUE(Colors(cs->Main_TopPos).count(Hex(Mat("mat_turmeric"))));
    EXPECT_TRUE(cs->Main_HairPos->Shapes().empty());  // nothing worn there, no start outfit
    // The drawing belongs to the girl's structure; shapes left on the avatar's own object would be
    // a second figure.
    EXPECT_TRUE(avatar.gameObject().Shapes().empty());
    EXPECT_EQ(PlayerCloth::AvatarStructure(), cs);
}

TEST_F(PlayerClothTest, WithoutARecordTheAvatarIsTheBoy) {
    auto& avatar = MakeAvatar();
    // Starting without a record creates one, and the boy is shown in his start outfit. Compare the
    // test above, where a recorded girl starts with nothing but the clothes worn.
    ASSERT_TRUE(PlayerCloth::clothSave.has_value());
    EXPECT_EQ(PlayerCloth::clothSave->gender, PlayerGender::boy);
    EXPECT_TRUE(avatar.BoyModel->ActiveSelf());
    EXPECT_FALSE(avatar.Boy->Main_HairPos->Shapes().empty());
}

TEST_F(PlayerClothTest, TheAppearanceRecordIsSavedWithTheGame) {
    auto& avatar = MakeAvatar();
    avatar.ChooseGirl();
    SaveAndRestart();
    ASSERT_TRUE(PlayerCloth::clothSave.has_value());
    EXPECT_EQ(PlayerCloth::clothSave->gender, PlayerGender::girl);
    // The file is read directly as well, so the test also proves that the skin was written as an
    // ID under clothSave.
    EXPECT_EQ(ReadSlotJson("Player.kvs")["clothSave"]["SkinMatID"], "skin_fair");
}

TEST_F(PlayerClothLoadTest, DamagedAppearanceRecordsAreLoggedAndSurvived) {
    struct Case {
        const char* record;
        const char* logged;
        bool kept;
        PlayerGender gender;
        const char* skin;
    };
    // A record that makes no sense as a whole is dropped: a gender of 5, or a text in place of an
    // object. A record with just an unknown skin is kept, and the skin falls back to the one the
    // girl starts with.
    const Case cases[] = {
        {R"({"gender":5,"SkinMatID":"skin_fair","EyeMatID":"mat_ink"})", "not an appearance record",
         false, PlayerGender::boy, ""},
        {R"("girl")", "not an appearance record", false, PlayerGender::boy, ""},
        {R"({"gender":1,"SkinMatID":"skin_blue","EyeMatID":"mat_ink"})",
         "skin \"skin_blue\" is not defined", true, PlayerGender::girl, "skin_fair"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        ExpectErrorLine(c.logged);
        WriteSlotFile("Player.kvs", std::string(R"({"clothSave":)") + c.record + "}");
        Restart();
        EXPECT_TRUE(Logged(c.logged));
        // An ASSERT, because the lines below dereference the record when it is expected to be
        // there.
        ASSERT_EQ(PlayerCloth::clothSave.has_value(), c.kept);
        if (c.kept) {
            EXPECT_EQ(PlayerCloth::clothSave->gender, c.gender);
            EXPECT_EQ(PlayerCloth::clothSave->SkinMatID, c.skin);
        }
    }
}

TEST_F(PlayerClothTest, PassersByGetRandomOutfitsWithoutTrousersUnderADress) {
    const auto& so = Catalogue();
    int dresses = 0, others = 0;
    for (int i = 0; i < 60; ++i) {
        auto& obj = engine_->Create("Passerby" + std::to_string(i));
        auto cs = PlayerCloth::BuildModel(obj, "GirlModel", so.GirlModel);
        PlayerCloth::RandomMakeUpAll(cs.get(), so.GirlAIRandomAll);
        const auto& tops = cs->Main_TopPos->Shapes();
        // The dress is told from other tops by its second shape, so there must be two shapes
        // before the next line looks at index 1.
        ASSERT_GE(tops.size(), 2u);
        bool isDress = tops[1].kind == "cylinder";  // the dress's skirt
        if (isDress) {
            ++dresses;
            EXPECT_TRUE(cs->Main_BottomPos->Shapes().empty());
        } else {
            ++others;
            EXPECT_FALSE(cs->Main_BottomPos->Shapes().empty());
        }
        EXPECT_FALSE(cs->Main_HairPos->Shapes().empty());
        EXPECT_TRUE(cs->Main_EarPos->Shapes().empty());  // an empty list gives nothing
        // The skin is drawn at random, so the test cannot name it; it is enough that one colour
        // from the list of skins appears on the body.
        bool skinFromList = false;
        for (const auto* skin : so.AllAiSkinMats)
            skinFromList = skinFromList || Colors(cs->Main_Body).count(skin->color) > 0;
        EXPECT_TRUE(skinFromList);
    }
    // Both kinds must have come up among the 60 passers-by, or one of the two branches above would
    // have passed without being tried.
    EXPECT_GT(dresses, 0);
    EXPECT_GT(others, 0);
    EXPECT_EQ(Charm(), 10);
}

}  // namespace
}  // namespace itemtest
