// Authored-data reading: the reader's error lines, registries by ID, curves, and files that are
// not what they claim to be.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/Content.h"

namespace {
using engine::Curve;
using engine::DataErrors;
using engine::Json;
using engine::JsonReader;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// Calls the reader once per field and then compares the full error list. The lines come out in the
// order of the calls, with unknown keys last because only Finish can know which keys nobody asked
// for.
TEST(JsonReaderTest, ReportsMissingWrongAndUnknownKeysAtTheirPath) {
    Json j = Json::parse(R"({"ID": "beh_sleep", "cost": "ten", "hours": 2.5, "tiem": "pillow",
                            "repeat": 3, "tags": ["a", 1]})");
    DataErrors errors;
    JsonReader r(j, "data/behaviours/home.json", "beh_sleep", errors);
    std::string id, need;
    int cost = 0, hours = 0;
    bool repeat = false;
    float weight = 1.5f;
    std::vector<std::string> tags;
    EXPECT_TRUE(r.Get("ID", id));
    // A refused key still counts as asked for, so "cost" gets its type error here and no second
    // line as an unknown key from Finish.
    EXPECT_FALSE(r.Get("cost", cost));
    // 2.5 is refused for an int rather than cut to 2.
    EXPECT_FALSE(r.Get("hours", hours));
    EXPECT_FALSE(r.Get("needItem", need));
    // Optional covers absence only. A key that is present with the wrong type, here the number 3
    // for a bool, fails and is reported just as with Get, while the absent "weight" below
    // succeeds.
    EXPECT_FALSE(r.Opt("repeat", repeat));
    EXPECT_TRUE(r.Opt("weight", weight));
    // One bad element refuses the list: "a" is a string but 1 is not, and the single error names
    // the key, not the index.
    EXPECT_FALSE(r.Opt("tags", tags));
    r.Finish();
    r.Finish();  // reports once
    EXPECT_EQ(id, "beh_sleep");
    EXPECT_FLOAT_EQ(weight, 1.5f) << "a missing optional keeps its default";
    const std::string f = "data/behaviours/home.json: beh_sleep.";
    EXPECT_THAT(
        errors.Lines(),
        ElementsAre(f + "cost: expected a whole number", f + "hours: expected a whole number",
                    f + "needItem: is missing", f + "repeat: expected true or false",
                    f + "tags: has the wrong type", f + "tiem: unknown key"));
}

// Once the value is known not to be an object, Get fails without adding "is missing", Raw gives
// null and Finish stays silent. The author of the data sees the one real cause instead of a line
// per field.
TEST(JsonReaderTest, NonObjectIsOneErrorAndNothingElse) {
    DataErrors errors;
    Json j = Json::array({1, 2});
    JsonReader r(j, "data/x.json", "items[3]", errors);
    int v = 0;
    EXPECT_FALSE(r.Get("a", v));
    EXPECT_EQ(r.Raw("a"), nullptr);
    r.Finish();
    EXPECT_THAT(errors.Lines(), ElementsAre("data/x.json: items[3]: expected an object"));
}

// The record path is empty here, so the message goes straight from the file name to the key, as in
// "f.json: c: ...".
TEST(JsonReaderTest, CurvesAreReadAndCheckedAsFields) {
    struct Case {
        const char* json;
        const char* error;  // nullptr: fine
    };
    // Two keys may share an x, which makes a step, but x may not go down: 5 then 1 is refused. An
    // empty list and a value that is no list give the same message, and both parts of a key must
    // be numbers.
    const Case cases[] = {
        {R"({"c": [[0, 1], [10, 2]]})", nullptr},
        {R"({"c": [[0, 1], [0, 3]]})", nullptr},
        {R"({"c": []})", "c: a curve needs at least one key [x, y]"},
        {R"({"c": 5})", "c: a curve needs at least one key [x, y]"},
        {R"({"c": [[0, 1], [1]]})", "c: a curve key must be [x, y]"},
        {R"({"c": [[0, "1"]]})", "c: a curve key must be [x, y]"},
        {R"({"c": [[5, 1], [1, 2]]})", "c: curve keys must be sorted by x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        DataErrors errors;
        Json j = Json::parse(c.json);
        JsonReader r(j, "f.json", "", errors);
        Curve curve;
        // The result is ignored on purpose of the comparison below: a good curve must leave no
        // line at all, and a bad one exactly one line even after Finish.
        r.Get("c", curve);
        r.Finish();
        if (c.error)
            EXPECT_THAT(errors.Lines(), ElementsAre(std::string("f.json: ") + c.error));
        else
            EXPECT_THAT(errors.Lines(), IsEmpty());
    }
}

// The two keys at x = 10 form a jump from 20 to 50. Just before it, 9.99 still follows the first
// slope and gives 19.99; at 10 itself the later key wins and gives 50.
TEST(CurveTest, LinearBetweenKeysAndClampedOutside) {
    Curve c({{0, 10}, {10, 20}, {10, 50}, {20, 0}});
    struct Case {
        float x, y;
    };
    // Between keys the value is linear: x = 5 is halfway from 10 to 20, so 15, and x = 15 is
    // halfway from 50 to 0, so 25. Outside the keys the end values hold, even for minus infinity,
    // where computing a slope would not give a usable number.
    const Case cases[] = {
        {-5, 10},        {0, 10},   {5, 15},
        {9.99f, 19.99f}, {10, 50},  {15, 25},
        {20, 0},         {1e9f, 0}, {-std::numeric_limits<float>::infinity(), 10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        EXPECT_NEAR(c.Evaluate(k.x), k.y, 1e-3f);
    }
    // With one key there is no segment to interpolate, so its y holds everywhere; with no keys the
    // result is 0.
    EXPECT_FLOAT_EQ(Curve({{3, 7}}).Evaluate(100), 7);
    EXPECT_FLOAT_EQ(Curve().Evaluate(1), 0);
    // A value computed from bad numbers must not read outside the keys.
    EXPECT_TRUE(std::isfinite(c.Evaluate(std::numeric_limits<float>::quiet_NaN())));
}

// IDs are unique across files, not per file: "a" from g.json clashes with "a" from f.json. A
// refused record leaves the registry as it was, which the lookup and the iteration at the end
// confirm.
TEST(RegistryTest, RefusesEmptyAndDuplicateIds) {
    struct Rec {
        int v;
    };
    engine::Registry<Rec> reg;
    DataErrors errors;
    EXPECT_TRUE(reg.Add(std::make_unique<Rec>(Rec{1}), "a", "f.json", "items[0]", errors));
    EXPECT_TRUE(reg.Add(std::make_unique<Rec>(Rec{2}), "b", "f.json", "items[1]", errors));
    // The error names the place of the newcomer, g.json items[0], not that of the record already
    // holding the ID.
    EXPECT_FALSE(reg.Add(std::make_unique<Rec>(Rec{3}), "a", "g.json", "items[0]", errors));
    EXPECT_FALSE(reg.Add(std::make_unique<Rec>(Rec{4}), "", "g.json", "items[1]", errors));
    EXPECT_THAT(errors.Lines(), ElementsAre("g.json: items[0]: duplicate ID \"a\"",
                                            "g.json: items[1]: ID is empty"));
    ASSERT_NE(reg.Find("a"), nullptr);
    EXPECT_EQ(reg.Find("a")->v, 1) << "the first record keeps its ID";
    EXPECT_EQ(reg.Find("c"), nullptr);
    std::vector<int> order;
    // Iteration follows the order of adding and yields pointers to the records; the refused 3 and
    // 4 do not appear.
    for (auto& r : reg) order.push_back(r->v);
    EXPECT_THAT(order, ElementsAre(1, 2));
}

// Gives each test its own new folder on disk and removes it with everything in it afterwards.
class JsonFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the XXXXXX in place with a unique ending, so it needs a writable
        // buffer that ends in those six characters. The path is copied to dir_ only after the
        // call, when it names the folder that exists.
        std::string pattern = (fs::temp_directory_path() / "lifesim-content-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The stream is a temporary, so the file is flushed and closed at the end of the statement and
    // can be read at once. Binary mode keeps the bytes exactly as given, which the \xFF case
    // needs.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    fs::path dir_;
};

// One bad file does not stop the folder: the two good ones are returned and each of the three bad
// ones adds a line. The bad ones fail in different ways: text that ends early, a number too large
// for a double, and a byte that is not valid UTF-8.
TEST_F(JsonFilesTest, UnreadableFilesBecomeErrorLinesNotCrashes) {
    // Written before a_good.json, yet expected after it, so the result has to be sorted by name
    // and not follow the order of creation.
    Write("b_good.json", R"({"v": 2})");
    Write("a_good.json", R"({"v": 1})");
    Write("c_cut.json", R"({"v": )");
    Write("d_overflow.json", R"({"v": 1e999})");
    Write("e_bytes.json", "{\"v\": \"\xFF\"}");
    // notes.txt leaves neither a result nor an error, since only .json files are considered.
    Write("notes.txt", "not json at all");
    DataErrors errors;
    // The second argument is the label put before each file name in results and errors; the
    // temporary folder's real path does not show up in the expected names.
    auto files = engine::ReadJsonFolder(dir_.string(), "data/things/", errors);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].first, "data/things/a_good.json");
    EXPECT_EQ(files[1].first, "data/things/b_good.json");
    ASSERT_EQ(errors.Lines().size(), 3u);
    EXPECT_THAT(errors.Lines()[0], HasSubstr("data/things/c_cut.json: (top): is not valid JSON"));
    EXPECT_THAT(errors.Lines()[1],
                HasSubstr("data/things/d_overflow.json: (top): is not valid JSON"));
    EXPECT_THAT(errors.Lines()[2], HasSubstr("data/things/e_bytes.json: (top): is not valid JSON"));

    DataErrors more;
    EXPECT_FALSE(engine::ReadJsonFile((dir_ / "missing.json").string(), "data/missing.json", more));
    EXPECT_THAT(more.Lines(), ElementsAre("data/missing.json: (top): cannot be read"));
    // A folder that does not exist gives an empty list rather than an exception.
    EXPECT_TRUE(engine::ReadJsonFolder((dir_ / "nope").string(), "x/", more).empty());
}

}  // namespace

namespace {

// Every catalogue reads before any resolves, and every one resolves before any checks; the data
// is installed only when no catalogue reported a problem.
TEST(CatalogueTest, PhasesRunOverEveryCatalogueAndInstallOnlyWhenAllAreClean) {
    // Each case names one phase to fail. The expected trace is the same apart from its last two
    // entries, so a failure in a.read must not cut short the later phases: one load reports as
    // many problems as it can.
    struct Case {
        const char* name;
        const char* failing;  // "<catalogue>.<phase>" that reports a problem, or ""
        bool installed;
    };
    const Case cases[] = {
        {"clean", "", true},
        {"first read fails", "a.read", false},
        {"last check fails", "b.check", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> trace;
        auto make = [&](const std::string& n) {
            // The name is captured by value because make receives it as a reference to a temporary
            // string, gone by the time the catalogue's functions run. The trace and the case
            // outlive those functions, so references are enough for them.
            auto step = [&trace, &c, n](const std::string& phase, DataErrors& errors) {
                trace.push_back(n + "." + phase);
                if (n + "." + phase == c.failing) errors.Add(n, "", phase + " failed");
            };
            return engine::Catalogue{n,
                                     [step](const std::string&, DataErrors& e) { step("read", e); },
                                     [step](DataErrors& e) { step("resolve", e); },
                                     [step](DataErrors& e) { step("check", e); },
                                     [&trace, n] { trace.push_back(n + ".clear"); },
                                     [&trace, n](bool install) {
                                         // Called once per catalogue in either outcome; false
                                         // tells it to drop what it has read.
                                         trace.push_back(n + (install ? ".install" : ".drop"));
                                     }};
        };
        const engine::Catalogue a = make("a"), b = make("b");
        DataErrors errors;
        EXPECT_EQ(engine::LoadCatalogues({&a, &b}, "dir", errors), c.installed);
        const char* end = c.installed ? "install" : "drop";
        // The trace is compared whole, so it also shows that LoadCatalogues does not call the
        // clear function, which would leave an "a.clear" entry.
        EXPECT_THAT(trace,
                    ElementsAre("a.read", "b.read", "a.resolve", "b.resolve", "a.check", "b.check",
                                std::string("a.") + end, std::string("b.") + end));
        EXPECT_EQ(errors.Lines().size(), c.installed ? 0u : 1u);
    }
}

TEST(ContentHelpersTest, RecordPathsColoursAndEnumTables) {
    // The record's own ID is the better place name in an error. When it is empty, or the value is
    // not even an object, the list name and index stand in, such as props[3].
    EXPECT_EQ(engine::RecordPath(Json::parse(R"({"ID":"x_tea"})"), "props", 3), "x_tea");
    EXPECT_EQ(engine::RecordPath(Json::parse(R"({"ID":""})"), "props", 3), "props[3]");
    EXPECT_EQ(engine::RecordPath(Json::parse("7"), "props", 0), "props[0]");

    DataErrors errors;
    Json j = Json::parse(R"({"a":"#12abEF","b":"12abEF","c":"#12abE","kind":"girl","n":1,
                             "bad":"tall"})");
    JsonReader r(j, "f.json", "rec", errors);
    std::string a, b = "keep", c = "keep", missing = "keep";
    // Six hex digits after '#' are accepted in either case and stored unchanged, not lowered. A
    // refused colour leaves the target alone, which is why b and c start as "keep".
    EXPECT_TRUE(engine::ReadColor(r, "a", a));
    EXPECT_FALSE(engine::ReadColor(r, "b", b));  // needs the '#'
    EXPECT_FALSE(engine::ReadColor(r, "c", c));
    // By default an absent colour is fine and keeps the target. With both trailing flags set, the
    // same absent key is reported as missing.
    EXPECT_TRUE(engine::ReadColor(r, "none", missing));
    EXPECT_FALSE(engine::ReadColor(r, "none", missing, true, true));
    EXPECT_EQ(a, "#12abEF");
    EXPECT_EQ(b, "keep");
    EXPECT_EQ(missing, "keep");

    enum class Kind { boy = 0, girl = 1 };
    Kind k = Kind::boy, n = Kind::boy, bad = Kind::boy;
    EXPECT_TRUE(engine::ReadEnum<Kind>(r, "kind", {{"boy", Kind::boy}, {"girl", Kind::girl}}, k,
                                       "boy or girl"));
    // An enum may also be given by number: 1 matches the value of Kind::girl. "tall" matches no
    // entry, so it is refused with the given wording and the target keeps boy.
    EXPECT_TRUE(engine::ReadEnum<Kind>(r, "n", {{"boy", Kind::boy}, {"girl", Kind::girl}}, n,
                                       "boy or girl"));
    EXPECT_FALSE(engine::ReadEnum<Kind>(r, "bad", {{"boy", Kind::boy}, {"girl", Kind::girl}}, bad,
                                        "boy or girl"));
    EXPECT_EQ(k, Kind::girl);
    EXPECT_EQ(n, Kind::girl);
    EXPECT_EQ(bad, Kind::boy);
    // Adds nothing, since all six keys were asked for above, the refused ones included.
    r.Finish();
    EXPECT_THAT(errors.Lines(), ElementsAre("f.json: rec.b: expected a colour \"#rrggbb\"",
                                            "f.json: rec.c: expected a colour \"#rrggbb\"",
                                            "f.json: rec.none: is missing",
                                            "f.json: rec.bad: expected boy or girl"));
}

}  // namespace
