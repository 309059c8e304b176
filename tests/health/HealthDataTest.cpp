// The illness and hospital files: the real ones load, and authoring faults are refused as
// "file: path: problem".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "health/HealthData.h"
#include "support/GameTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string rather than an error, so in Problems it shows
// up as a failed search for `from`.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HealthDataTest : public ::testing::Test {
protected:
    void SetUp() override { gametest::EnsureRealData(); }

    // The problems of the catalogue on the real files with one text replaced in one of them.
    static std::string Problems(const std::string& file, const std::string& from,
                                const std::string& to) {
        gametest::TempDir dir;
        for (const char* name : {"illnesses.json", "hospital.json"}) {
            std::string text = ReadText(fs::path(gametest::kDataDir) / "health" / name);
            if (file == name) {
                const auto at = text.find(from);
                // Fails the case when the authored file no longer holds the text; otherwise the
                // unchanged data would be checked and the case would say nothing about its fault.
                EXPECT_NE(at, std::string::npos) << from;
                // Replaces the first occurrence alone, so the fault lands in one record even if
                // others hold the same text. The guard matters because replace throws when given
                // npos as its position.
                if (at != std::string::npos) text.replace(at, from.size(), to);
            }
            dir.Write(std::string("health/") + name, text);
        }
        const engine::Catalogue& c = lifesim::HealthCatalogue();
        engine::DataErrors errors;
        // The stages share one DataErrors, so a fault found while reading and one found while
        // resolving or checking end up in the same joined text.
        c.read(dir.path.string(), errors);
        c.resolve(errors);
        c.check(errors);
        c.finish(false);
        return gametest::Joined(errors);
    }
};

TEST_F(HealthDataTest, TheAuthoredHospitalHasNineDepartmentsWithDoctors) {
    const auto* hd = lifesim::HealthData::ins;
    ASSERT_NE(hd, nullptr);
    EXPECT_EQ(hd->ills.size(), 10u);
    ASSERT_EQ(hd->hospital.sections.size(), 9u);
    for (int t = 0; t <= 8; ++t) {
        const auto* s = hd->hospital.Find(static_cast<lifesim::HospitalData::SectionType>(t));
        ASSERT_NE(s, nullptr) << t;
        ASSERT_FALSE(s->doctors.empty());
        // The file names a behaviour by its ID; a pointer that is not null shows that the name was
        // resolved to a record.
        EXPECT_NE(s->doctors[0].behavior, nullptr) << s->sName;
    }
    EXPECT_NE(hd->passOut.behavior, nullptr);
    EXPECT_EQ(hd->passOut.entrance, "Bed_ER");
    // Names and texts come from the illness property when the record leaves them out.
    EXPECT_EQ(hd->IllOfProperty("lumbar")->dataName, "腰椎间盘突出");
}

TEST_F(HealthDataTest, AuthoringFaultsAreRefusedWithTheirPlace) {
    // The authored files must come through without problems first, or a problem seen below might
    // not stem from the replacement.
    EXPECT_EQ(Problems("", "", ""), "");
    struct Case {
        const char* file;
        std::string from, to, problem;
    };
    const Case cases[] = {
        {"illnesses.json", R"("property": "skin",)", "",
         "data/health/illnesses.json: ill_skin.property: is missing"},
        {"illnesses.json", R"("property": "skin")", R"("property": "Mood")",
         "property \"Mood\" is no illness"},
        {"illnesses.json", R"("property": "skin")", R"("property": "nose")",
         "property \"nose\" is not defined"},
        {"illnesses.json", R"("property": "skin")", R"("property": "knee")",
         "property \"knee\" is named by several records"},
        {"illnesses.json", R"("illValue": 100)", R"("illValue": 0)", "illValue: must be above 0"},
        {"hospital.json", R"("behavior": "beh_treat_ortho")", R"("behavior": "beh_nope")",
         "data/health/hospital.json: sections[0].doctors[0].behavior: treatment behaviour "
         "\"beh_nope\" is not defined"},
        {"hospital.json", R"("stype": "bone")", R"("stype": "heart")",
         "sections[0].stype: expected"},
        {"hospital.json", R"("ill_knee")", R"("ill_elbow")",
         "illness \"ill_elbow\" is not defined"},
        {"hospital.json", R"("dialogue": "passout_wake")", R"("dialogue": "nope")",
         "passOut.dialogue: dialogue \"nope\" is not defined"},
    };
    for (const auto& c : cases) {
        const std::string got = Problems(c.file, c.from, c.to);
        // Searches for a part of the joined text, because one replacement may raise further
        // problems beside the expected one, and most cases leave out the file and path before the
        // message.
        EXPECT_NE(got.find(c.problem), std::string::npos) << c.problem << "\n got: " << got;
    }
}

}  // namespace
