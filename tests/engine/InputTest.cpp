// Player input: decoding wire events (good and bad) and applying them through the queue and a
// frame, the way the browser's events arrive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineTestSupport.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Ui.h"

namespace {
using engine::InputEvent;
using engine::Json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Type = engine::InputEvent::Type;

TEST(InputDecodeTest, GoodEventsDecodeToTheirFields) {
    auto decode = [](const char* text) {
        std::string problem;
        auto e = InputEvent::FromJson(Json::parse(text), problem);
        EXPECT_TRUE(e.has_value()) << text << ": " << problem;
        return e.value_or(InputEvent{});
    };
    InputEvent e = decode(R"({"t":"click","id":"Canvas/Demo/Warn"})");
    EXPECT_EQ(e.type, Type::Click);
    EXPECT_EQ(e.id, "Canvas/Demo/Warn");
    e = decode(R"({"t":"toggle","id":"Canvas/T","on":true})");
    EXPECT_EQ(e.type, Type::Toggle);
    EXPECT_TRUE(e.on);
    e = decode(R"({"t":"slider","id":"Canvas/S","v":0.4})");
    EXPECT_EQ(e.type, Type::Slider);
    EXPECT_FLOAT_EQ(e.value, 0.4f);
    e = decode(R"({"t":"slider","id":"Canvas/S","v":-3})");
    EXPECT_FLOAT_EQ(e.value, -3.0f) << "whole numbers are numbers too";
    e = decode(R"({"t":"text","id":"Canvas/Name","text":"张三 <b>"})");
    EXPECT_EQ(e.type, Type::TextInput);
    EXPECT_EQ(e.text, "张三 <b>");
    e = decode(R"({"t":"joystick","x":0.3,"y":-1})");
    EXPECT_EQ(e.type, Type::Joystick);
    EXPECT_EQ(e.axis, glm::vec2(0.3f, -1.0f));
    e = decode(R"({"t":"look","dx":12,"dy":-3})");
    EXPECT_EQ(e.type, Type::Look);
    EXPECT_EQ(e.axis, glm::vec2(12, -3));
    e = decode(R"({"t":"ray","o":[0,1.5,-2],"d":[0,0,1]})");
    EXPECT_EQ(e.type, Type::Ray);
    EXPECT_EQ(e.origin, glm::vec3(0, 1.5f, -2));
    EXPECT_EQ(e.dir, glm::vec3(0, 0, 1));
    e = decode(R"({"t":"drag","o":[1,2.5,-3],"d":[0,-1,0.5]})");
    EXPECT_EQ(e.type, Type::Drag);
    EXPECT_EQ(e.origin, glm::vec3(1, 2.5f, -3));
    EXPECT_EQ(e.dir, glm::vec3(0, -1, 0.5f));
    e = decode(R"({"t":"scratch","id":"Canvas/Card","fraction":0.6})");
    EXPECT_EQ(e.type, Type::Scratch);
    EXPECT_FLOAT_EQ(e.value, 0.6f);
    e = decode(R"({"t":"app","state":"pause"})");
    EXPECT_EQ(e.type, Type::App);
    EXPECT_EQ(e.text, "pause");
    e = decode(R"({"t":"key","key":"Escape"})");
    EXPECT_EQ(e.type, Type::Key);
    EXPECT_EQ(e.text, "Escape");
}

TEST(InputDecodeTest, BadEventsAreRefusedWithAReason) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        Json event;
        const char* problem;
    };
    const std::string longId(513, 'a');
    const std::string longText(4097, 'x');
    const Case cases[] = {
        {"not an object", Json::array({"click"}), "must be an object"},
        {"no type", Json{{"id", "x"}}, "\"t\" must be a text"},
        {"type is a number", Json{{"t", 3}}, "\"t\" must be a text"},
        {"unknown type", Json{{"t", "teleport"}}, "unknown input type \"teleport\""},
        {"click without id", Json{{"t", "click"}}, "\"id\" must be a text"},
        {"click id is a number", Json{{"t", "click"}, {"id", 7}}, "\"id\" must be a text"},
        {"id too long", Json{{"t", "click"}, {"id", longId}}, "\"id\" is too long"},
        {"id not UTF-8", Json{{"t", "click"}, {"id", "\xC3("}}, "\"id\" is not UTF-8"},
        {"id overlong UTF-8", Json{{"t", "click"}, {"id", "\xC0\xAF"}}, "\"id\" is not UTF-8"},
        {"toggle on is a text", Json{{"t", "toggle"}, {"id", "a"}, {"on", "true"}},
         "\"on\" must be true or false"},
        {"toggle on is a number", Json{{"t", "toggle"}, {"id", "a"}, {"on", 1}},
         "\"on\" must be true or false"},
        {"slider value is a text", Json{{"t", "slider"}, {"id", "a"}, {"v", "0.5"}},
         "\"v\" must be a number"},
        {"slider value NaN", Json{{"t", "slider"}, {"id", "a"}, {"v", nan}},
         "\"v\" is out of range"},
        {"slider value infinite", Json{{"t", "slider"}, {"id", "a"}, {"v", inf}},
         "\"v\" is out of range"},
        {"slider value huge", Json{{"t", "slider"}, {"id", "a"}, {"v", 1e300}},
         "\"v\" is out of range"},
        {"slider value huge integer",
         Json{{"t", "slider"}, {"id", "a"}, {"v", 18446744073709551615u}}, "\"v\" is out of range"},
        {"text too long", Json{{"t", "text"}, {"id", "a"}, {"text", longText}},
         "\"text\" is too long"},
        {"text not UTF-8", Json{{"t", "text"}, {"id", "a"}, {"text", "ok\xFF"}},
         "\"text\" is not UTF-8"},
        {"text is null", Json{{"t", "text"}, {"id", "a"}, {"text", nullptr}},
         "\"text\" must be a text"},
        {"joystick beyond 1", Json{{"t", "joystick"}, {"x", 1.5}, {"y", 0}},
         "\"x\" is out of range"},
        {"joystick NaN", Json{{"t", "joystick"}, {"x", 0}, {"y", nan}}, "\"y\" is out of range"},
        {"joystick missing y", Json{{"t", "joystick"}, {"x", 0}}, "\"y\" must be a number"},
        {"look huge", Json{{"t", "look"}, {"dx", 1e9}, {"dy", 0}}, "\"dx\" is out of range"},
        {"ray zero direction", Json{{"t", "ray"}, {"o", {0, 0, 0}}, {"d", {0, 0, 0}}},
         "\"d\" must not be zero"},
        {"ray two numbers", Json{{"t", "ray"}, {"o", {0, 0}}, {"d", {0, 0, 1}}},
         "\"o\" must be [x, y, z]"},
        {"ray text inside", Json{{"t", "ray"}, {"o", {0, "1", 0}}, {"d", {0, 0, 1}}},
         "\"o\" has a bad number"},
        {"ray NaN", Json{{"t", "ray"}, {"o", {0, 0, 0}}, {"d", {nan, 0, 1}}},
         "\"d\" has a bad number"},
        {"ray far away", Json{{"t", "ray"}, {"o", {1e7, 0, 0}}, {"d", {0, 0, 1}}},
         "\"o\" has a bad number"},
        {"drag zero direction", Json{{"t", "drag"}, {"o", {0, 0, 0}}, {"d", {0, 0, 0}}},
         "\"d\" must not be zero"},
        {"drag without origin", Json{{"t", "drag"}, {"d", {0, 0, 1}}}, "\"o\" must be [x, y, z]"},
        {"drag NaN", Json{{"t", "drag"}, {"o", {0, nan, 0}}, {"d", {0, 0, 1}}},
         "\"o\" has a bad number"},
        {"drag far away", Json{{"t", "drag"}, {"o", {0, 0, 0}}, {"d", {0, -2e6, 0}}},
         "\"d\" has a bad number"},
        {"scratch beyond 1", Json{{"t", "scratch"}, {"id", "a"}, {"fraction", 1.2}},
         "\"fraction\" is out of range"},
        {"unknown app state", Json{{"t", "app"}, {"state", "sleep"}}, "unknown app state"},
        {"key is a number", Json{{"t", "key"}, {"key", 27}}, "\"key\" must be a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        EXPECT_FALSE(InputEvent::FromJson(c.event, problem).has_value());
        EXPECT_THAT(problem, HasSubstr(c.problem));
    }
}

class InputApplyTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        UseTestScenes();
        ASSERT_TRUE(engine.scenes().Load("EngineRoom"));
    }
    // Decodes a request body as the server does and queues what is good.
    int Post(const std::string& body) {
        int dropped = 0;
        for (const Json& j : Json::parse(body)) {
            std::string problem;
            if (auto e = InputEvent::FromJson(j, problem))
                engine.Inputs().Push(std::move(*e));
            else
                ++dropped;
        }
        return dropped;
    }
    template <class W>
    W& Widget(const char* id) {
        auto* w = dynamic_cast<W*>(engine.FindWidget(id));
        if (!w) throw std::runtime_error(std::string("no widget ") + id);
        return *w;
    }
};

TEST_F(InputApplyTest, QueuedEventsChangeWidgetsAtTheStartOfTheNextFrame) {
    auto& ok = Widget<engine::Button>("Canvas/Menu/Ok");
    auto& tabA = Widget<engine::Toggle>("Canvas/Menu/TabA");
    auto& tabB = Widget<engine::Toggle>("Canvas/Menu/TabB");
    auto& volume = Widget<engine::Slider>("Canvas/Menu/Volume");
    auto& name = Widget<engine::InputField>("Canvas/Menu/Name");
    int clicks = 0;
    std::vector<std::string> names;
    auto s1 = ok.onClick.Add([&] { ++clicks; });
    auto s2 = name.onEndEdit.Add([&](const std::string& t) { names.push_back(t); });

    EXPECT_EQ(Post(R"([{"t":"click","id":"Canvas/Menu/Ok"},
                       {"t":"toggle","id":"Canvas/Menu/TabB","on":true},
                       {"t":"slider","id":"Canvas/Menu/Volume","v":7.6},
                       {"t":"text","id":"Canvas/Menu/Name","text":"欧阳小明同学"},
                       {"t":"joystick","x":0.5,"y":-1}])"),
              0);
    EXPECT_EQ(clicks, 0) << "nothing happens before the frame";
    EXPECT_EQ(engine.Inputs().Size(), 5u);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(engine.Inputs().Size(), 0u);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(tabB.IsOn());
    EXPECT_FALSE(tabA.IsOn());
    EXPECT_FLOAT_EQ(volume.Value(), 8.0f) << "whole-number slider from the scene file";
    EXPECT_EQ(name.Text(), "欧阳小明");
    EXPECT_THAT(names, ElementsAre("欧阳小明"));
    EXPECT_EQ(engine.InputNow().joystick, glm::vec2(0.5f, -1.0f));
}

TEST_F(InputApplyTest, InputToWidgetsThatCannotTakeItIsIgnored) {
    auto& locked = Widget<engine::Button>("Canvas/Menu/Locked");
    auto& go = Widget<engine::Button>("Canvas/Hidden/Go");
    auto& tabA = Widget<engine::Toggle>("Canvas/Menu/TabA");
    auto& volume = Widget<engine::Slider>("Canvas/Menu/Volume");
    int clicks = 0;
    auto s1 = locked.onClick.Add([&] { ++clicks; });
    auto s2 = go.onClick.Add([&] { ++clicks; });

    // Clicking the only toggle that is on, in a group that keeps one on, changes nothing.
    EXPECT_EQ(Post(R"([{"t":"click","id":"Canvas/Menu/Locked"},
                       {"t":"click","id":"Canvas/Hidden/Go"},
                       {"t":"click","id":"Canvas/Menu/TabA"},
                       {"t":"toggle","id":"Canvas/Menu/TabA","on":false},
                       {"t":"click","id":"Canvas/Nowhere"},
                       {"t":"slider","id":"Canvas/Menu/Ok","v":1},
                       {"t":"text","id":"Canvas/Menu/Volume","text":"9"},
                       {"t":"slider","id":"Canvas/Menu/Volume","v":"9"},
                       {"t":"joystick","x":3,"y":0}])"),
              2);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(tabA.IsOn());
    EXPECT_FLOAT_EQ(volume.Value(), 3.0f);
    EXPECT_EQ(engine.InputNow().joystick, glm::vec2(0.0f));
    EXPECT_THAT(TakeInfos(), ::testing::Contains(HasSubstr("\"Canvas/Nowhere\"")));

    // Once the panel shows, the same click lands.
    engine.SceneRoot().Find("Canvas/Hidden")->SetActive(true);
    Post(R"([{"t":"click","id":"Canvas/Hidden/Go"}])");
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputApplyTest, AppNotificationsAndCameraDrag) {
    std::vector<std::string> heard;
    auto s1 = engine.AppPaused().Add([&] { heard.push_back("pause"); });
    auto s2 = engine.AppResumed().Add([&] { heard.push_back("resume"); });
    auto s3 = engine.AppQuitting().Add([&] { heard.push_back("quit"); });
    Post(R"([{"t":"app","state":"pause"},{"t":"app","state":"pause"},
             {"t":"look","dx":5,"dy":1},{"t":"look","dx":2,"dy":-4}])");

    // What the frame's components read, gathered over the frame's input.
    struct LookReader : engine::Component {
        glm::vec2 seen{0.0f};
        void Update(float) override { seen = engine().InputNow().look; }
    };
    auto& reader = engine.Create("Reader").AddComponent<LookReader>();
    engine.Step(1.0f / 60.0f);
    EXPECT_TRUE(engine.Paused());
    EXPECT_EQ(reader.seen, glm::vec2(7, -3));
    EXPECT_EQ(engine.InputNow().look, glm::vec2(0.0f)) << "a drag counts for one frame";

    // A page's request for the scene's own view holds for the frame it arrives in.
    struct ViewReader : engine::Component {
        int resets = 0;
        void Update(float) override { resets += engine().InputNow().viewReset; }
    };
    auto& view = engine.Create("View").AddComponent<ViewReader>();
    Post(R"([{"t":"view"}])");
    engine.Step(1.0f / 60.0f);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(view.resets, 1);

    Post(R"([{"t":"app","state":"resume"},{"t":"app","state":"quit"}])");
    engine.Step(1.0f / 60.0f);
    EXPECT_THAT(heard, ElementsAre("pause", "resume", "quit"));
    EXPECT_FALSE(engine.Paused());
    EXPECT_FALSE(engine.QuitRequested()) << "a closing page saves; the program serves on";
}

TEST_F(InputApplyTest, LifecycleEventsRaiseOncePerFrameAndPerRealChange) {
    int saves = 0, resumes = 0;
    auto s1 = engine.AppPaused().Add([&] { ++saves; });
    auto s2 = engine.AppQuitting().Add([&] { ++saves; });
    auto s3 = engine.AppResumed().Add([&] { ++resumes; });
    auto queue = [&](const char* state, int times) {
        for (int i = 0; i < times; ++i) {
            InputEvent e;
            e.type = Type::App;
            e.text = state;
            engine.Inputs().Push(e);
        }
    };
    queue("quit", 2427);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(saves, 1) << "one frame of quits saves once";
    queue("quit", 3);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(saves, 1) << "nothing changed since the last quit";
    // Hidden and closed in the same frame: the quit's save is the only one.
    queue("resume", 1);
    engine.Step(1.0f / 60.0f);
    queue("pause", 1);
    queue("quit", 1);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(engine.Paused());
    // Shown again, then hidden again: each a real change.
    queue("resume", 1);
    engine.Step(1.0f / 60.0f);
    queue("pause", 1);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(resumes, 1) << "the first resume found the game running";
    // Flapping within one frame ends where it started: nothing to raise.
    for (int i = 0; i < 50; ++i) queue(i % 2 ? "pause" : "resume", 1);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(resumes, 1);
}

TEST_F(InputApplyTest, AFloodOfUnknownWidgetsLogsOneEscapedLine) {
    TakeInfos();
    for (int i = 0; i < 500; ++i) {
        InputEvent e;
        e.type = Type::Click;
        e.id = "Canvas/x\nerror: forged " + std::to_string(i);
        engine.Inputs().Push(e);
    }
    engine.Step(1.0f / 60.0f);
    auto infos = TakeInfos();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_THAT(infos[0], HasSubstr("500 event(s)"));
    EXPECT_THAT(infos[0], HasSubstr(R"("Canvas/x\nerror: forged 0")"));
    EXPECT_EQ(infos[0].find('\n'), std::string::npos);
}

TEST_F(InputApplyTest, RayTapReachesTheComponentsOfTheObjectHit) {
    struct Tappable : engine::Component {
        int taps = 0;
        void OnPointerClick() override { ++taps; }
    };
    engine::GameObject& box = engine.Create("Box");
    box.SetLocalPosition({0, 0, 5});
    box.AddComponent<engine::Collider>();
    auto& tap = box.AddComponent<Tappable>();
    Post(R"([{"t":"ray","o":[0,0,0],"d":[0,0,1]},{"t":"ray","o":[0,0,0],"d":[0,0,-1]}])");
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(tap.taps, 1);
}

}  // namespace
