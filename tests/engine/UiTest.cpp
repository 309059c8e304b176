// Interface widgets: ids, toggle groups, slider values, input limits, clicks that must not land,
// and the UTF-8 helpers they rely on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineTestSupport.h"
#include "engine/RichText.h"
#include "engine/Ui.h"

namespace {
using engine::Button;
using engine::GameObject;
using engine::InputField;
using engine::Slider;
using engine::Toggle;
using engine::ToggleGroup;
using engine::Widget;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds small widget trees in code, changes them through their setters or the input queue, and
// checks the resulting state, the events heard and the JSON written for the client. Events are
// collected by listeners whose subscriptions are held in locals while the test acts. Destroyed
// objects are followed by a step before the effects are checked. The text helpers that limit and
// escape typed input are tested directly, without widgets.
class UiTest : public enginetest::EngineTest {
protected:
    // Makes a named child with one component and hands back the component. Its object is reached
    // through gameObject() when something has to go below it.
    template <class W>
    W& Add(GameObject& parent, const std::string& name) {
        return parent.CreateChild(name).AddComponent<W>();
    }
    // Creates a new canvas on each call, so a test calls it once and keeps the reference.
    GameObject& Canvas() {
        GameObject& c = engine.Create("Canvas");
        c.AddComponent<engine::Canvas>();
        return c;
    }
};

TEST_F(UiTest, IdsArePathsFromTheCanvasAndFollowRenames) {
    GameObject& canvas = Canvas();
    auto& panel = Add<engine::Panel>(canvas, "Shop");
    auto& buy = Add<Button>(panel.gameObject(), "Buy");
    // A plain object breaks the chain: the widget below it starts a path of its own.
    GameObject& holder = panel.gameObject().CreateChild("Holder");
    auto& inner = Add<engine::Text>(holder, "Price");

    EXPECT_EQ(canvas.GetComponent<Widget>()->Id(), "Canvas");
    EXPECT_EQ(buy.Id(), "Canvas/Shop/Buy");
    EXPECT_EQ(inner.Id(), "Price");
    EXPECT_EQ(buy.ParentWidget(), &panel);
    EXPECT_EQ(engine.FindWidget("Canvas/Shop/Buy"), &buy);

    panel.gameObject().SetName("Store");
    // No frame runs between the rename and these lookups, so ids must follow a new name
    // immediately.
    EXPECT_EQ(engine.FindWidget("Canvas/Shop/Buy"), nullptr);
    EXPECT_EQ(engine.FindWidget("Canvas/Store/Buy"), &buy);
    buy.gameObject().Destroy();
    // The lookup is checked after a frame has passed since Destroy.
    Steps(1);
    EXPECT_EQ(engine.FindWidget("Canvas/Store/Buy"), nullptr);
}

TEST_F(UiTest, ToggleGroupKeepsOneOnUnlessSwitchingOffIsAllowed) {
    for (bool allowOff : {false, true}) {
        SCOPED_TRACE(allowOff ? "switch-off allowed" : "one always on");
        GameObject& canvas = Canvas();
        auto& group = Add<ToggleGroup>(canvas, "Group");
        group.allowSwitchOff = allowOff;
        std::vector<std::string> heard;
        std::vector<Toggle*> toggles;
        // Holds the subscriptions for the length of one pass, next to the toggles they listen to.
        std::vector<engine::Subscription> subs;
        for (const char* name : {"A", "B", "C"}) {
            Toggle& t = Add<Toggle>(canvas, name);
            t.SetGroup(&group);
            subs.push_back(t.onValueChanged.Add([&heard, name](bool on) {
                heard.push_back(std::string(name) + (on ? "+" : "-"));
            }));
            toggles.push_back(&t);
        }
        Toggle &a = *toggles[0], &b = *toggles[1], &c = *toggles[2];
        a.SetIsOn(true);
        b.SetIsOn(true);
        // Switching B on makes A go off first and B report on second, so a listener does not hear
        // of two toggles being on.
        EXPECT_THAT(heard, ElementsAre("A+", "A-", "B+"));
        EXPECT_FALSE(a.IsOn());
        EXPECT_TRUE(b.IsOn());
        heard.clear();

        // B is the one toggle that is on. In the strict group the call is refused and no listener
        // hears of it; with switching off allowed, B goes off and reports it.
        b.SetIsOn(false);
        EXPECT_EQ(b.IsOn(), !allowOff);
        using Heard = std::vector<std::string>;
        EXPECT_EQ(heard, allowOff ? Heard{"B-"} : Heard{});
        EXPECT_FALSE(c.IsOn());

        // Joining a group while on turns the others off.
        c.SetGroup(nullptr);
        // C has left the group, so turning it on here does not touch B.
        c.SetIsOn(true);
        heard.clear();
        c.SetGroup(&group);
        // In the strict pass B is still on and gives way to C. In the other pass B went off
        // earlier, so there is nothing to report. C itself stays on and stays silent.
        EXPECT_EQ(heard, allowOff ? Heard{} : Heard{"B-"});
        EXPECT_EQ(
            std::count_if(toggles.begin(), toggles.end(), [](Toggle* t) { return t->IsOn(); }), 1);
        // The next pass builds a canvas with the same names, so this one has to be gone by then.
        canvas.Destroy();
        Steps(1);
    }
}

TEST_F(UiTest, TogglesAndGroupsThatNeverWokeLeaveNoDanglingLinks) {
    // Hidden tabs never run Awake; destroying them must still unlink them from their group.
    GameObject& canvas = Canvas();
    auto& group = Add<ToggleGroup>(canvas, "Group");
    auto& shown = Add<Toggle>(canvas, "Shown");
    shown.SetGroup(&group);
    GameObject& hidden = canvas.CreateChild("Hidden");
    hidden.SetActive(false);
    auto& tab = Add<Toggle>(hidden, "Tab");
    tab.SetGroup(&group);
    tab.SetIsOn(true);
    hidden.Destroy();
    Steps(1);
    // Only the shown toggle may remain in the group after the hidden one is destroyed.
    EXPECT_EQ(group.Members().size(), 1u);
    // Switching on makes the group act on its other members, so a leftover link to the destroyed
    // tab would be used here.
    shown.SetIsOn(true);
    EXPECT_TRUE(shown.IsOn());

    // And the other way round: a hidden group goes, its toggles stay.
    GameObject& hiddenGroup = canvas.CreateChild("HiddenGroup");
    hiddenGroup.SetActive(false);
    auto& group2 = hiddenGroup.AddComponent<ToggleGroup>();
    // The toggle moves from the first group to the second, and the second is the one destroyed.
    shown.SetGroup(&group2);
    hiddenGroup.Destroy();
    Steps(1);
    EXPECT_EQ(shown.Group(), nullptr);
    // With no group left, nothing holds the toggle on and it can be switched off.
    shown.SetIsOn(false);
    EXPECT_FALSE(shown.IsOn());
}

TEST_F(UiTest, SliderClampsRoundsAndIgnoresNonNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float min, max;
        bool whole;
        float start, set, expected;
        // Tells whether the listener should be called; a value that ends up unchanged must be
        // silent.
        bool heard;
    };
    // In whole mode 2.4 rounds to 2, which is the value already held, so nobody is told. Infinity
    // is ignored and not clamped to a limit, unlike 99, which becomes 10. With limits 0.5 to 9.5,
    // rounding 9.5 up would give 10, outside the range, so 9 is expected.
    const Case cases[] = {
        {0, 10, false, 2, 2.25f, 2.25f, true},
        {0, 10, false, 2, -3, 0, true},
        {0, 10, false, 2, 99, 10, true},
        {0, 10, true, 2, 3.4f, 3, true},
        {0, 10, true, 2, 3.6f, 4, true},
        {0, 10, true, 2, 2.4f, 2, false},
        {0, 10, false, 2, nan, 2, false},
        {0, 10, false, 2, inf, 2, false},
        {0, 10, false, 2, -inf, 2, false},
        {0, 10, false, 2, 2, 2, false},
        {-5, 5, false, 0, -7, -5, true},
        // Whole numbers with limits that are not whole stay inside the limits.
        {0.5f, 9.5f, true, 2, 0.6f, 1, true},
        {0.5f, 9.5f, true, 2, 9.5f, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << "]"
                                          << (c.whole ? " whole" : "") << " set " << c.set);
        GameObject& obj = engine.Create("S");
        auto& s = obj.AddComponent<Slider>();
        // The range is set before the start value, so that value is held to the limits of this
        // row. The listener is added after both and counts the call under test alone.
        s.SetRange(c.min, c.max, c.whole);
        s.SetValue(c.start, false);
        int heard = 0;
        auto sub = s.onValueChanged.Add([&](float) { ++heard; });
        s.SetValue(c.set);
        EXPECT_FLOAT_EQ(s.Value(), c.expected);
        EXPECT_EQ(heard, c.heard ? 1 : 0);
        obj.Destroy();
        Steps(1);
    }
}

TEST_F(UiTest, SliderRangeKeepsTheValueInside) {
    auto& s = engine.Create("S").AddComponent<Slider>();
    s.SetRange(0, 100, false);
    s.SetValue(80);
    // The limits are put in order, giving 0 to 10, and the old value 80 is pulled down to 10.
    s.SetRange(10, 0, true);  // given the wrong way round
    EXPECT_FLOAT_EQ(s.Min(), 0);
    EXPECT_FLOAT_EQ(s.Max(), 10);
    EXPECT_FLOAT_EQ(s.Value(), 10);
}

TEST_F(UiTest, InputLimitCountsCharactersNotBytes) {
    struct Case {
        int limit;
        std::string typed, kept;
    };
    // The first row types six characters of three bytes each; a limit of 4 keeps four of them, 12
    // bytes. A limit counted in bytes would cut inside the second character. An emoji takes four
    // bytes but counts as one. Limit 0 means no limit.
    const Case cases[] = {
        {4, "张三李四王五", "张三李四"},
        {4, "abcdef", "abcd"},
        {4, "a张b三c", "a张b三"},
        {4, "张三", "张三"},
        {2, "😀😀😀", "😀😀"},
        {0, "不限长度的名字", "不限长度的名字"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        GameObject& obj = engine.Create("Name");
        auto& f = obj.AddComponent<InputField>();
        f.SetCharacterLimit(c.limit);
        std::vector<std::string> changed, ended;
        auto s1 = f.onValueChanged.Add([&](const std::string& t) { changed.push_back(t); });
        auto s2 = f.onEndEdit.Add([&](const std::string& t) { ended.push_back(t); });
        // One submit fires both events once, and both carry the shortened text and not what was
        // typed.
        f.Submit(c.typed);
        EXPECT_EQ(f.Text(), c.kept);
        EXPECT_THAT(changed, ElementsAre(c.kept));
        EXPECT_THAT(ended, ElementsAre(c.kept));
        obj.Destroy();
        Steps(1);
    }
}

TEST_F(UiTest, ButtonIgnoresClicksWhenLockedOrHidden) {
    GameObject& canvas = Canvas();
    auto& panel = Add<engine::Panel>(canvas, "Panel");
    auto& b = Add<Button>(panel.gameObject(), "B");
    int clicks = 0;
    auto sub = b.onClick.Add([&] { ++clicks; });
    // Throws away what building the tree recorded, so the sounds counted below come from the
    // clicks.
    engine.TakeChanges();

    EXPECT_TRUE(b.Click());
    b.SetInteractable(false);
    EXPECT_FALSE(b.Click());
    b.SetInteractable(true);
    // Hiding the panel must block the button as well, although the button's own switch is still
    // on.
    panel.gameObject().SetActive(false);
    EXPECT_FALSE(b.Click());
    // The panel is shown again, so the next refusal is due to the button's own state.
    panel.gameObject().SetActive(true);
    b.gameObject().SetActive(false);
    EXPECT_FALSE(b.Click());
    // Four attempts were made and one landed.
    EXPECT_EQ(clicks, 1);
    // Only the click that landed makes a sound.
    auto changes = engine.TakeChanges();
    ASSERT_EQ(changes.sounds.size(), 1u);
    EXPECT_EQ(changes.sounds[0].id, "click");
}

TEST_F(UiTest, Utf8HelpersRejectWhatJsonCannotCarry) {
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
    };
    // The stray continuation row is split into two literals because b is a hex digit and would
    // otherwise be read as part of the escape before it.
    const Case cases[] = {
        {"ascii", "abc", true},
        {"chinese", "中文", true},
        {"four-byte", "\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"empty", "", true},
        {"stray continuation",
         "a\x80"
         "b",
         false},
        {"cut sequence", "\xE4\xB8", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three-byte", "\xE0\x80\xAF", false},
        {"overlong four-byte", "\xF0\x80\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"F5 lead byte", "\xF5\x80\x80\x80", false},
        {"FF byte", "\xFF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine::IsValidUtf8(c.bytes), c.valid);
        if (c.valid) {
            // Whatever passes must survive being sent as JSON.
            EXPECT_NO_THROW((void)engine::Json(c.bytes).dump());
        }
    }
    // The three characters take 1, 3 and 4 bytes, eight in all. Cutting to two keeps the first
    // four bytes, and a limit beyond the end returns the whole text.
    EXPECT_EQ(engine::Utf8Length("a中😀"), 3u);
    EXPECT_EQ(engine::Utf8Truncate("a中😀b", 2), "a中");
    EXPECT_EQ(engine::Utf8Truncate("a中", 5), "a中");
    // Zero keeps nothing here, whereas SetCharacterLimit(0) on an input field means no limit.
    EXPECT_EQ(engine::Utf8Truncate("a中", 0), "");
}

TEST_F(UiTest, WidgetWireFormCarriesItsState) {
    GameObject& canvas = Canvas();
    auto& group = Add<ToggleGroup>(canvas, "G");
    auto& t = Add<Toggle>(canvas, "T");
    t.SetGroup(&group);
    t.SetIsOn(true);
    // The markup is expected on the wire exactly as set, with no escaping.
    t.SetText("<color=#ff0000>红</color>");
    auto& s = Add<Slider>(canvas, "S");
    s.SetRange(0, 5, true);
    s.SetValue(2);
    auto& in = Add<InputField>(canvas, "In");
    in.SetPlaceholder("名字");
    in.SetCharacterLimit(8);

    engine::Json jt, js, ji;
    t.WriteJson(jt);
    s.WriteJson(js);
    in.WriteJson(ji);
    EXPECT_EQ(jt["id"], "Canvas/T");
    EXPECT_EQ(jt["parent"], "Canvas");
    // The group was added to the canvas first and has place 0, so the toggle is at 1.
    EXPECT_EQ(jt["order"], 1);
    EXPECT_EQ(jt["type"], "toggle");
    EXPECT_EQ(jt["on"], true);
    // A group is sent as the id of its widget, which the client can look up.
    EXPECT_EQ(jt["group"], "Canvas/G");
    EXPECT_EQ(jt["text"], "<color=#ff0000>红</color>");
    EXPECT_EQ(js["value"], 2.0);
    EXPECT_EQ(js["max"], 5.0);
    EXPECT_EQ(js["whole"], true);
    EXPECT_EQ(ji["text"], "");
    EXPECT_EQ(ji["placeholder"], "名字");
    EXPECT_EQ(ji["limit"], 8);
    EXPECT_EQ(ji["type"], "input");
}

}  // namespace

TEST(RichTextEscape, NoSpellingOfAnyTagSurvivesTypedText) {
    // The typed text may itself contain <lt>. It becomes <lt>lt>, and undoing that gives <lt>
    // again. The letter İ changes its byte length when lowercased, so positions found in a
    // lowercased copy would not fit the original text.
    const char* typed[] = {"</noparse><b>x", "</NOPARSE><b>x", "</NoParse >",
                           "<lt>",           "<<b>>",          "İ</noparse><color=#ff0000>红",
                           "小明<b>&amp;",   "plain"};
    for (const char* t : typed) {
        SCOPED_TRACE(t);
        std::string out = engine::RichText::Escape(t);
        // Every '<' left is one the escape wrote, and undoing it gives back exactly what was typed.
        std::string back;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (out[i] != '<') {
                back += out[i];
                continue;
            }
            // Any '<' that does not begin the four characters <lt> is a tag that got through, and
            // the test stops there.
            ASSERT_EQ(out.compare(i, 4, "<lt>"), 0) << out;
            back += '<';
            // Together with the loop's own increment this skips all four characters.
            i += 3;
        }
        EXPECT_EQ(back, t);
    }
}

namespace {

// The scratch-off surface: reports reach it through the input queue, erased paint never comes
// back, a surface that takes no input ignores them (a stale report after a reset must not
// count for the next card), and the wire form tells the client when to lay a fresh cover.
TEST_F(UiTest, ScratchSurfaceKeepsTheLargestReportUntilReset) {
    GameObject& canvas = Canvas();
    auto& s = Add<engine::ScratchSurface>(canvas, "Card");
    std::vector<float> heard;
    auto sub = s.onScratch.Add([&](float f) { heard.push_back(f); });
    // Queues the report as input and runs one frame, since the queue is read during a step.
    auto report = [&](float f) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Scratch;
        e.id = s.Id();
        e.value = f;
        engine.Inputs().Push(e);
        engine.Step(1.0f / 60.0f);
    };
    // 0.3 is taken, 0.2 is smaller and dropped without an event, and 0.6 is taken, so two values
    // are heard.
    report(0.3f);
    report(0.2f);  // an older report arriving late
    report(0.6f);
    EXPECT_FLOAT_EQ(s.Fraction(), 0.6f);
    EXPECT_THAT(heard, ElementsAre(0.3f, 0.6f));

    s.Reset();
    s.SetInteractable(false);
    // Goes through the queue while the surface takes no input, so the fraction stays at the 0 left
    // by the reset.
    report(0.9f);
    EXPECT_EQ(s.Fraction(), 0.0f);
    s.SetInteractable(true);
    // Report is called directly here. The non-number is ignored and 2.0 is clamped to 1.
    s.Report(std::numeric_limits<float>::quiet_NaN());
    s.Report(2.0f);
    EXPECT_EQ(s.Fraction(), 1.0f);

    engine::Json j;
    s.WriteJson(j);
    EXPECT_EQ(j["type"], "scratch");
    // The generation went up by the one Reset above; that is how the client learns to lay a new
    // cover.
    EXPECT_EQ(j["gen"], 1);
    EXPECT_EQ(j["fraction"], 1.0);
}

class ChartTest : public enginetest::EngineTest {};

TEST_F(ChartTest, SeriesKeepTheirPointsDropNonNumbersAndGoOnTheWire) {
    GameObject& c = engine.Create("Canvas");
    c.AddComponent<engine::Canvas>();
    auto& chart = c.CreateChild("Chart").AddComponent<engine::Chart>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Of the four points for main, two have a coordinate that is not finite and are dropped whole.
    // The later point at 1 is kept, so the series ends as two pairs.
    chart.AddPoint("main", 0, 12.5f);
    chart.AddPoint("main", 1, nan);
    chart.AddPoint("main", std::numeric_limits<float>::infinity(), 3);
    chart.AddPoint("main", 1, 11.0f);
    chart.AddPoint("other", 0, 1);
    engine::Json j;
    chart.WriteJson(j);
    EXPECT_EQ(j["type"], "chart");
    EXPECT_EQ(j["series"]["main"], engine::Json::parse("[[0, 12.5], [1, 11.0]]"));
    EXPECT_EQ(j["series"]["other"].size(), 1u);
    // Clearing one series leaves it empty on the wire and the other as it was.
    chart.ClearSeries("main");
    // Writes into the same JSON object as before, so the cleared series must replace the old
    // points and not leave them standing.
    chart.WriteJson(j);
    EXPECT_TRUE(j["series"]["main"].empty());
    EXPECT_EQ(j["series"]["other"].size(), 1u);
    engine::WidgetType t{};
    // The lookup tells success through its result and fills in the type, so it is checked before
    // the type is compared.
    ASSERT_TRUE(engine::WidgetTypeFromName("chart", t));
    EXPECT_EQ(t, engine::WidgetType::Chart);
}

}  // namespace
