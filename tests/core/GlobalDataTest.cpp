// Authored data of the character core: the real files load clean, and each kind of authoring
// fault is refused at start-up with "file: path: problem".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "CoreTestSupport.h"

namespace {

using engine::Json;

// Checks the loading of authored data from both sides: the real files must yield known values, and
// a table of small edits to them must make LoadAll fail. The three documents are parsed once;
// every case then copies them, edits the copies, writes them into its own temporary root and loads
// from there. A case passes when one error line contains its expected text and the shared pointer
// GlobalData::ins is the same as before the attempt.
Json ReadJson(const std::filesystem::path& p) {
    std::ifstream in(p);
    return Json::parse(in);
}

// Creates the parent folder first, because an ofstream opens no file in a directory that does not
// exist.
void WriteJson(const std::filesystem::path& p, const Json& j) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p);
    out << j.dump(2);
}

// Returns a reference into the list, so an assignment through it edits the document itself. An ID
// that is not there throws, which keeps a case from passing or failing on an edit that was never
// made.
Json& Record(Json& list, const std::string& id) {
    for (auto& r : list)
        if (r["ID"] == id) return r;
    throw std::runtime_error("no record " + id);
}

TEST(CoreData, RealDataLoadsClean) {
    engine::DataErrors errors;
    auto gd = lifesim::GlobalData::Read(coretest::kDataDir, errors);
    std::string all;
    // The lines are joined so that a failure prints what the loader complained about, not just
    // that it did.
    for (const auto& l : errors.Lines()) all += l + "\n";
    EXPECT_TRUE(errors.Empty()) << all;
    EXPECT_EQ(gd->allProperty.Size(), 33u);
    EXPECT_EQ(gd->FindProperty("Money")->dataName, "金钱");
    EXPECT_EQ(gd->FindCharacterProperty("Money")->initialValue, 500);
    EXPECT_EQ(gd->FindProperty("Clean")->PropertyBuff.at(0)->ID, "pbuff_clean_low");
    EXPECT_FLOAT_EQ(gd->timeEffectData.Evaluate(21), 1.4f);
    EXPECT_FLOAT_EQ(gd->ispForDepression.Evaluate(200), -1.5f);
}

TEST(CoreData, AuthoringFaultsAreRefusedWithTheirPlace) {
    struct Case {
        const char* name;
        std::function<void(Json& props, Json& buffs, Json& tuning)> mutate;
        // Matched as a part of an error line, so a case may give just the start of a message, as
        // "expected one of" does.
        const char* error;
    };
    const Case cases[] = {
        {"duplicate property ID",
         [](Json& p, Json&, Json&) { p["properties"].push_back(Record(p["properties"], "Money")); },
         "properties/properties.json: Money: duplicate ID \"Money\""},
        {"duplicate buff ID",
         [](Json&, Json& b, Json&) { b["buffs"].push_back(Record(b["buffs"], "buff_coffee")); },
         "buffs/buffs.json: buff_coffee: duplicate ID \"buff_coffee\""},
        {"curve without keys",
         [](Json& p, Json&, Json&) {
             // The key stays present with an empty array, so the fault is the number of points and
             // not a missing field.
             Record(p["properties"], "Tire")["AllinfluenceP"][0]["curve"] = Json::array();
         },
         "properties/properties.json: Tire.AllinfluenceP[0].curve: a curve needs at least one key "
         "[x, y]"},
        {"influence on an unknown property",
         [](Json& p, Json&, Json&) {
             Record(p["properties"], "Tire")["AllinfluenceP"][0]["p"] = "Stamina";
         },
         "properties/properties.json: Tire.AllinfluenceP[0].p: property \"Stamina\" is not "
         "defined"},
        {"same target twice",
         [](Json& p, Json&, Json&) {
             auto& list = Record(p["properties"], "Tire")["AllinfluenceP"];
             Json twin = list[0];
             // The twin differs from the first entry in its part, which shows that a repeated
             // target is refused even when the parts differ. The expected index 1 relies on Tire
             // having a single influence beforehand.
             twin["valueType"] = "额外值";
             list.push_back(twin);
         },
         "properties/properties.json: Tire.AllinfluenceP[1].p: property \"Action\" is influenced "
         "twice by this record"},
        {"unknown key",
         [](Json& p, Json&, Json&) { Record(p["properties"], "Mood")["cautionLimitVaule"] = 30; },
         "properties/properties.json: Mood.cautionLimitVaule: unknown key"},
        {"missing property",
         [](Json& p, Json&, Json&) {
             auto& list = p["properties"];
             // The size is read again on every pass, so erasing an entry also shortens the loop.
             for (std::size_t i = 0; i < list.size(); ++i)
                 if (list[i]["ID"] == "lumbar") list.erase(i);
         },
         "properties/: lumbar: the character's property is not defined"},
        {"value of the wrong type",
         [](Json& p, Json&, Json&) { Record(p["properties"], "Mood")["maxValue"] = "100"; },
         "properties/properties.json: Mood.maxValue: expected a whole number"},
        {"unknown part",
         [](Json& p, Json&, Json&) {
             Record(p["properties"], "Tire")["AllinfluenceP"][0]["valueType"] = "总值";
         },
         "properties/properties.json: Tire.AllinfluenceP[0].valueType: expected one of"},
        {"property buff not defined",
         [](Json& p, Json&, Json&) {
             // The braces build a one-element array that replaces the whole list, hence index 0 in
             // the message.
             Record(p["properties"], "Clean")["PropertyBuff"] = {"pbuff_dirty"};
         },
         "properties/properties.json: Clean.PropertyBuff[0]: buff \"pbuff_dirty\" is not defined"},
        {"timed buff listed as a property buff",
         [](Json& p, Json&, Json&) {
             // Appended behind the entry already there, hence index 1.
             Record(p["properties"], "Clean")["PropertyBuff"].push_back("buff_coffee");
         },
         "properties/properties.json: Clean.PropertyBuff[1]: buff \"buff_coffee\" is not a "
         "property buff (Btype 属性)"},
        {"buff on an unknown property",
         [](Json&, Json& b, Json&) {
             Record(b["buffs"], "buff_cold")["propertys"][0]["p"] = "cold";
         },
         "buffs/buffs.json: buff_cold.propertys[0].p: property \"cold\" is not defined"},
        {"change loop",
         [](Json& p, Json&, Json&) {
             // Tire already influences Action, so giving Action an influence on Tire closes the
             // circle Tire, Action, Tire.
             Record(p["properties"], "Action")["AllinfluenceP"] = Json::parse(
                 R"([{"p": "Tire", "valueType": "基础值", "curve": [[0, 0], [100, 5]]}])");
         },
         "changes loop back to their source: "},
        {"initial value out of bounds",
         [](Json& p, Json&, Json&) { Record(p["properties"], "Mood")["initialValue"] = 170; },
         "properties/properties.json: Mood.initialValue: is outside minValue..maxValue"},
        {"tuning without inspiration", [](Json&, Json&, Json& t) { t.erase("inspiration"); },
         "tuning/core.json: inspiration: is missing"},
    };
    const Json props = ReadJson(coretest::kDataDir + "/properties/properties.json");
    const Json buffs = ReadJson(coretest::kDataDir + "/buffs/buffs.json");
    const Json tuning = ReadJson(coretest::kDataDir + "/tuning/core.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        coretest::TempRoot dir;
        // Fresh copies keep the edit of one case out of the next.
        Json p = props, b = buffs, t = tuning;
        c.mutate(p, b, t);
        WriteJson(dir.path / "properties/properties.json", p);
        WriteJson(dir.path / "buffs/buffs.json", b);
        WriteJson(dir.path / "tuning/core.json", t);
        engine::DataErrors errors;
        lifesim::GlobalData* before = lifesim::GlobalData::ins;
        EXPECT_FALSE(lifesim::GlobalData::LoadAll(dir.path.string(), errors));
        EXPECT_EQ(lifesim::GlobalData::ins, before);  // the loaded data stays
        bool found = false;
        std::string all;
        // The loop goes on after a match so that the failure text holds the full list.
        for (const auto& l : errors.Lines()) {
            all += l + "\n";
            found = found || l.find(c.error) != std::string::npos;
        }
        EXPECT_TRUE(found) << "wanted: " << c.error << "\ngot:\n" << all;
    }
}

}  // namespace
