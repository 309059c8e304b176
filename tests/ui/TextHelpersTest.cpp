// Rich-text helpers, floating numbers and text resources.
#include <gtest/gtest.h>

#include "engine/Scenes.h"
#include "ui/MyText.h"
#include "ui/TxtController.h"
#include "ui/UiTestSupport.h"

namespace lifesim::test {
namespace {

// Checks the text helpers from plain string building up to files. The tag functions need no
// engine, so they are tested alone, while floating numbers need a parent panel and a clock to
// expire. The resource tests write small files into a temporary content folder and read them back
// by a name without extension, taking the logged errors after each refused read.
TEST(MyTextTest, ColourAndSizeTags) {
    EXPECT_EQ(MyText::ColorText("FF0000", "危险"), "<color=#FF0000>危险</color>");
    EXPECT_EQ(MyText::SizeText(32, "大"), "<size=32>大</size>");
    EXPECT_EQ(MyText::SizeText(12.5f, "小"), "<size=12.5>小</size>");
    struct Case {
        glm::vec4 color;
        const char* hex;
    };
    // Each channel is scaled by 255 and rounded: 0.5 gives 127.5, so 128 or 80 in hex, and 0.25
    // gives 63.75, so 64 or 40. In the last case 0.0039 gives about 0.99, which rounds to 01.
    const Case cases[] = {
        {{1, 0, 0, 0.2f}, "FF0000"},      // alpha is not written
        {{0.5f, 0.25f, 1, 1}, "8040FF"},  // rounded to the nearest step
        {{-1, 2, 0.0039f, 1}, "00FF01"},  // clamped into range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(MyText::ColorText(c.color, "x"), std::string("<color=#") + c.hex + ">x</color>");
    }
}

class FloatingNumberTest : public UiTest {};

TEST_F(FloatingNumberTest, TheSignPicksColourAndSymbol) {
    // A reference to the shared look, so the three colours set here are the ones SpawnDMG reads.
    UiKitData& look = UiKitData::Global();
    look.upColor = "00AA00";
    look.downColor = "AA0000";
    look.equalColor = "777777";
    auto& parent = MakePanel("Stats");
    struct Case {
        int value;
        const char* text;
    };
    const Case cases[] = {
        {0, "<color=#777777>0</color>"},
        {-15, "<color=#AA0000>-15</color>"},
        {8, "<color=#00AA00>+8</color>"},
    };
    // The plus sign is added for 8, while -15 brings its own minus and 0 has no sign.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        engine::Text* t = MyText::SpawnDMG(FloatingNumberTemplate::Default(), parent, c.value);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Text(), c.text);
        EXPECT_EQ(t->gameObject().Parent(), &parent);
    }
    // An explicit colour and symbol replace the ones chosen by sign. The colour passed here
    // already has its "#", and the tag must not double it.
    engine::Text* t =
        MyText::SpawnDMG(FloatingNumberTemplate::Default(), parent, 3, "#123456", "×");
    EXPECT_EQ(t->Text(), "<color=#123456>×3</color>");
}

TEST_F(FloatingNumberTest, AFloatingNumberRemovesItselfAfterItsMotion) {
    auto& parent = MakePanel("Stats");
    FloatingNumberTemplate tmpl;
    tmpl.seconds = 1.0f;
    // Keeps the id and not the pointer, because the widget is gone by the last check.
    std::string id = MyText::SpawnDMG(tmpl, parent, 5)->Id();
    Advance(0.8f);
    EXPECT_NE(engine->FindWidget(id), nullptr);
    // 0.8 + 0.4 makes 1.2 seconds, past the 1.0 set in the template.
    Advance(0.4f);
    EXPECT_EQ(engine->FindWidget(id), nullptr);
}

class TxtControllerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine->scenes().SetContentDir(content.Path().string());
    }
    // Being a member, the folder exists before SetUp passes on its path and lasts through the test
    // body.
    TempDir content;
};

TEST_F(TxtControllerTest, LinesSplitOnCrLfKeepEmptyLines) {
    // Three line breaks give four entries: the blank line stays, and the break at the end leaves
    // an empty last one.
    content.Write("text/Data/StallStuff.txt", "烤肠,3\r\n\r\n煎饼,8\r\n");
    EXPECT_EQ(TxtController::GetTxt("Data/StallStuff"),
              (std::vector<std::string>{"烤肠,3", "", "煎饼,8", ""}));
    // A lone "\n" is not a line break of this format.
    content.Write("text/lf.txt", "a\nb");
    EXPECT_EQ(TxtController::GetTxt("lf"), (std::vector<std::string>{"a\nb"}));
}

TEST_F(TxtControllerTest, OneCellByRowAndColumn) {
    content.Write("text/grid.csv", "a,b\r\nc,d");
    // Row comes first and both indexes start at 0, so (1, 0) is the first cell of "c,d".
    EXPECT_EQ(TxtController::GetCSVTxtByRowOrColumn("grid", 1, 0), "c");
    EXPECT_EQ(TxtController::GetCSVTxtByRowOrColumn("grid", 0, 1), "b");
    EXPECT_TRUE(errors.empty());
    // The grid is 2 by 2, so these are one row too far, one column too far and a negative row.
    for (auto [row, col] : {std::pair{2, 0}, {0, 2}, {-1, 0}}) {
        SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
        EXPECT_EQ(TxtController::GetCSVTxtByRowOrColumn("grid", row, col), "");
        EXPECT_EQ(TakeErrors().size(), 1u);
    }
}

TEST_F(TxtControllerTest, PathsOutsideTheTextFolderAreRefused) {
    content.Write("secret.txt", "keep out");
    content.Write("text/ok.txt", "fine");
    // The link lies inside the text folder but leads out of it, so looking at the requested name
    // alone would not be enough to refuse it.
    std::filesystem::create_symlink(content.Path() / "secret.txt",
                                    content.Path() / "text" / "link.txt");
    for (const char* path :
         {"../secret", "../secret.txt", "a/../../secret", "/etc/passwd", "link", "", "missing"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(TxtController::GetTxt(path).empty());
        auto errs = TakeErrors();
        ASSERT_EQ(errs.size(), 1u);
        EXPECT_NE(errs[0].find("text resource"), std::string::npos);
    }
    // A plain file still loads, so the refusals above are not caused by a wrong content folder.
    EXPECT_EQ(TxtController::GetTxt("ok"), std::vector<std::string>{"fine"});
}

}  // namespace
}  // namespace lifesim::test
