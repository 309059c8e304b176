// The program-wide settings: the start of a run from whatever "Setting.kvs" holds, the slider
// handlers, the console's `settings` and `set`, and the record surviving a new program run.
#include "engine/Console.h"
#include "settings/SettingController.h"
#include "settings/SettingData.h"
#include "support/GameTestSupport.h"
#include "world/PlayerAvatar.h"
#include "world/WorldData.h"

namespace gametest {
namespace {

using lifesim::SettingController;
using lifesim::SettingIni;
using Save = lifesim::SettingController::SettingSave;

// Tests the settings through whole program runs on a temporary save folder: a file is written or
// left out, a run is started, and the resulting record and mixer volumes are compared. The record
// is static, so it belongs to the run that is currently active, and one run has to end before the
// next starts on the same folder. Changes are made through console lines, which answer with JSON
// or an error. The last two groups load faulty start values and change the camera inside a real
// scene.
const char* const kSettingSlot = "133700000000000901";

// Non-fatal checks, so one wrong record shows all the fields that differ. Floats are compared with
// a small tolerance because they have passed through JSON text.
void ExpectRecord(const Save& got, const Save& want) {
    EXPECT_EQ(got.qualityLevel, want.qualityLevel);
    EXPECT_FLOAT_EQ(got.cameraViewValue, want.cameraViewValue);
    EXPECT_FLOAT_EQ(got.soundEffectValue, want.soundEffectValue);
    EXPECT_FLOAT_EQ(got.musicValue, want.musicValue);
    EXPECT_FLOAT_EQ(got.vCamValue, want.vCamValue);
    EXPECT_FLOAT_EQ(got.camSensiValue, want.camSensiValue);
}

Save StartValues() {
    EnsureRealData();
    const SettingIni& ini = SettingIni::Global();
    // Filled by position, so the order must stay that of the fields of SettingSave. The -1 marks
    // cameraViewValue as unset, and no start value replaces it.
    return {ini.qualityIniLevel,     -1.0f,
            ini.soundEffectIniValue, ini.musicIniValue,
            ini.vCamIniValue,        ini.camSensiIniValue};
}

// One program run on a save root: boots, lets the test look, ends.
class ProgramRun {
public:
    // The errors are registered after the start, although starting is what logs them. They are in
    // place by the time the destructor hands the log to EndSession.
    explicit ProgramRun(const TempDir& root, std::vector<std::string> expectedErrors = {}) {
        StartSession(root, log_, game_);
        for (auto& e : expectedErrors) log_.Expect(std::move(e));
    }
    ~ProgramRun() { EndSession(game_, log_); }
    // A copy would end the same session a second time.
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    engine::ConsoleResult Run(const std::string& line) { return game_->Console().Run(line); }
    // For lines that are meant to succeed: an error fails the test but lets it continue with an
    // empty answer. Lines that should fail go through Run, which leaves the error to the caller.
    engine::Json Answer(const std::string& line) {
        auto r = Run(line);
        EXPECT_TRUE(r.error.empty()) << line << ": " << r.error;
        return r.answer.value_or(engine::Json());
    }
    engine::Engine& Engine() { return game_->Engine(); }
    const ErrorLog& Log() const { return log_; }

private:
    // Declared before game_ and so destroyed after it, because the session is started with a
    // reference to this log.
    ErrorLog log_;
    std::unique_ptr<lifesim::Game> game_;
};

TEST(SettingStartTest, TheStoredRecordFilledFromTheStartValues) {
    const Save start = StartValues();
    struct Case {
        const char* name;
        const char* file;  // nullptr: no settings file at all
        Save want;
        const char* error;  // the one error line expected, or nullptr
    };
    // A field is judged by itself: one that is missing, -1 or faulty falls back to its start value
    // while its neighbours are kept. Only the faulty ones are reported; -1 and missing fields are
    // normal and log nothing.
    const Case cases[] = {
        {"no file: made from the start values", nullptr, start, nullptr},
        {"no record in the file", R"({"other":1})", start, nullptr},
        {"every field set is kept",
         R"({"save":{"qualityLevel":2,"cameraViewValue":0.3,"soundEffectValue":0.1,)"
         R"("musicValue":0.2,"vCamValue":0.9,"camSensiValue":2}})",
         {2, 0.3f, 0.1f, 0.2f, 0.9f, 2.0f},
         nullptr},
        // Written by a program that did not have the last two fields yet.
        {"fields at -1 or missing take their start value; cameraViewValue stays unset",
         R"({"save":{"qualityLevel":0,"cameraViewValue":-1,"soundEffectValue":-1,)"
         R"("musicValue":0.25,"vCamValue":-1}})",
         {0, -1.0f, start.soundEffectValue, 0.25f, start.vCamValue, start.camSensiValue},
         nullptr},
        {"a wrong-typed field takes its default, the others are kept",
         R"({"save":{"qualityLevel":2,"cameraViewValue":-1,"soundEffectValue":0.4,)"
         R"("musicValue":"loud","vCamValue":0.7,"camSensiValue":1.5}})",
         {2, -1.0f, 0.4f, start.musicValue, 0.7f, 1.5f},
         "Setting.kvs: save.musicValue"},
        {"a whole number field given a fraction", R"({"save":{"qualityLevel":1.5}})", start,
         "Setting.kvs: save.qualityLevel"},
        {"a value no slider gives takes the start value", R"({"save":{"musicValue":7}})", start,
         "Setting.kvs: save.musicValue: 7"},
        {"a record that is no object", R"({"save":[1,2]})", start, "Setting.kvs: save"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        // No file and a file without a record are separate cases, and both must end in the start
        // values.
        if (c.file) root.Write("Setting.kvs", c.file);
        std::vector<std::string> expected;
        if (c.error) expected.emplace_back(c.error);
        ProgramRun run(root, expected);
        ASSERT_TRUE(SettingController::ins);
        ExpectRecord(SettingController::saveData, c.want);
        // The mixer follows the record from the start.
        EXPECT_FLOAT_EQ(run.Engine().Volume("music"), c.want.musicValue);
        EXPECT_FLOAT_EQ(run.Engine().Volume("sound"), c.want.soundEffectValue);
        std::size_t lines = 0;
        // Each comparison adds 0 or 1, so this counts the lines that mention the file. A faulty
        // file must produce exactly one complaint, not one per field or per read.
        for (const auto& l : run.Log().Lines()) lines += l.find("Setting.kvs") != std::string::npos;
        EXPECT_EQ(lines, c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_TRUE(run.Log().Logged(c.error));
        }
    }
}

TEST(SettingStartTest, NothingIsWrittenUntilSave) {
    TempDir root;
    {
        // The inner scope ends the run before the file is looked for, so writing at shutdown would
        // be caught too.
        ProgramRun run(root);
        run.Answer("set musicValue 0.3");
    }
    EXPECT_FALSE(std::filesystem::exists(root.path / "Setting.kvs"));
}

TEST(SettingStartTest, SetThenSaveIsReadBackByTheNextRun) {
    TempDir root;
    {
        ProgramRun run(root);
        run.Answer("set qualityLevel 2.7");  // the whole part is the level
        run.Answer("set musicValue 0.3");
        // Zero is a real choice and must come back as 0. Only -1 stands for unset.
        run.Answer("set soundEffectValue 0");
        run.Answer("set camSensiValue 2.5");
        EXPECT_FLOAT_EQ(run.Engine().Volume("music"), 0.3f);
        EXPECT_FLOAT_EQ(run.Engine().Volume("sound"), 0.0f);
        EXPECT_EQ(run.Answer("settings.save"), (engine::Json{{"saved", "Setting.kvs"}}));
    }
    const Save start = StartValues();
    ProgramRun next(root);
    // vCamValue was not set in the first run, so it still has its start value. cameraViewValue
    // stays at -1 even after being saved and read.
    ExpectRecord(SettingController::saveData, {2, -1.0f, 0.0f, 0.3f, start.vCamValue, 2.5f});
    EXPECT_FLOAT_EQ(next.Engine().Volume("music"), 0.3f);
    auto shown = next.Answer("settings");
    EXPECT_EQ(shown["qualityLevel"], 2);
    EXPECT_EQ(shown["cameraViewValue"], -1.0);
    EXPECT_EQ(shown.size(), 6u);
    auto file = ReadJsonFile(root.path / "Setting.kvs");
    // Read as float because 0.3 as a double is a different number from 0.3f, and this comparison
    // has no tolerance.
    EXPECT_EQ(file["save"]["musicValue"].get<float>(), 0.3f);
}

TEST(SettingStartTest, BadSetIsAnErrorAndChangesNothing) {
    TempDir root;
    ProgramRun run(root);
    const engine::Json before = run.Answer("settings");
    struct Case {
        const char* line;
        const char* error;
    };
    // The ranges are tried just outside both ends, as with -1 and 3 for a level from 0 to 2. NaN
    // needs its own refusal, because every comparison with it is false and a test for too low or
    // too high would not catch it.
    const Case cases[] = {
        {"set volume 0.5", "unknown setting \"volume\""},
        {"set musicValue loud", "\"loud\" is not a number"},
        {"set musicValue 1.5", "musicValue must be 0 to 1"},
        {"set soundEffectValue -0.1", "soundEffectValue must be 0 to 1"},
        {"set qualityLevel 3", "qualityLevel must be 0 to 2"},
        {"set qualityLevel -1", "qualityLevel must be 0 to 2"},
        {"set vCamValue 2", "vCamValue must be 0 to 1"},
        {"set camSensiValue 0", "camSensiValue must be"},
        {"set musicValue nan", "\"nan\" is not a number"},
        {"set musicValue", "usage: set NAME VALUE"},
        {"set cameraViewValue 0.5", "unknown setting \"cameraViewValue\""},
    };
    for (const auto& c : cases) {
        auto r = run.Run(c.line);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.line << ": " << r.error;
    }
    // Compared once after all the lines, so a single change by any of them shows up. The volume is
    // checked separately, as it could move while the record stays the same.
    EXPECT_EQ(run.Answer("settings"), before);
    EXPECT_FLOAT_EQ(run.Engine().Volume("music"), before["musicValue"].get<float>());
}

// No scene and so no follow camera: the start page.
TEST(SettingStartTest, CameraDistanceWithoutACameraChangesNothing) {
    TempDir root;
    ProgramRun run(root);
    const engine::Json before = run.Answer("settings");
    // false means that there was nothing to apply the value to. The console reports the same case
    // as changed: false in a normal answer, not as an error.
    EXPECT_FALSE(SettingController::ins->ViewSlider(0.9f));
    auto answer = run.Answer("set vCamValue 0.1");
    EXPECT_EQ(answer["changed"], false);
    EXPECT_EQ(answer["settings"], before);
}

// Start values no slider could give are refused when the data is read, and the running ones stay.
TEST(SettingDataTest, BadStartValuesAreRefused) {
    EnsureRealData();
    // A copy and not a reference: the loads below work on the same global object, and a reference
    // would compare it with itself.
    const SettingIni before = SettingIni::Global();
    const std::string good =
        R"("qualityIniLevel":1,"soundEffectIniValue":0.5,"musicIniValue":0.5,"vCamIniValue":0.5)";
    struct Case {
        std::string extra;
        const char* line;
    };
    // Each extra is added to four good values. With qualityLevels at 1 the only level is 0, so the
    // good qualityIniLevel of 1 becomes the fault. The last case gives musicIniValue a second
    // time, now as text.
    const Case cases[] = {
        {R"(,"typo":1)", "data/settings/settings.json: typo: unknown key"},
        {R"(,"qualityLevels":1)", "qualityIniLevel: must be a level from 0 to qualityLevels - 1"},
        {R"(,"camSensiIniValue":5)",
         "camSensiIniValue: must be within camSensiMin and camSensiMax"},
        {R"(,"cameraNear":9,"cameraFar":3)", "cameraNear: must be above 0 and below cameraFar"},
        {R"(,"musicIniValue":"loud")", "musicIniValue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        TempDir dir;
        dir.Write("settings/settings.json", "{" + good + c.extra + "}");
        engine::DataErrors errors;
        EXPECT_FALSE(
            engine::LoadCatalogues({&lifesim::SettingCatalogue()}, dir.path.string(), errors));
        EXPECT_NE(Joined(errors).find(c.line), std::string::npos) << Joined(errors);
        // One field from the good part and one left to its default are enough to show that a
        // refused file replaced nothing.
        EXPECT_EQ(SettingIni::Global().musicIniValue, before.musicIniValue);
        EXPECT_EQ(SettingIni::Global().qualityLevels, before.qualityLevels);
    }
}

class SettingCameraTest : public GameFixture {
protected:
    // Set in the constructor, which gtest runs before SetUp.
    SettingCameraTest() : GameFixture(kSettingSlot) { scene_ = "Home_Small"; }
};

TEST_F(SettingCameraTest, CameraDistanceAppliesAtOnceInAScene) {
    lifesim::FollowCamera* cam = lifesim::FollowCamera::Find(*engine_);
    ASSERT_NE(cam, nullptr);
    const auto& config = lifesim::WorldData::ins->camera;
    struct Case {
        float value;
        float midRadius;
    };
    // The slider blends linearly between the two configured rigs: with radii of 2 and 6, a value
    // of 0.5 would give 4.
    const Case cases[] = {{0.0f, config.midRig_min.radius},
                          {1.0f, config.midRig_max.radius},
                          {0.5f, (config.midRig_min.radius + config.midRig_max.radius) / 2}};
    for (const auto& c : cases) {
        // to_string writes six decimals, so 0.5 is sent as 0.500000.
        auto r = game_->Console().Run("set vCamValue " + std::to_string(c.value));
        ASSERT_TRUE(r.error.empty()) << r.error;
        EXPECT_EQ((*r.answer)["changed"], true);
        EXPECT_FLOAT_EQ(SettingController::saveData.vCamValue, c.value);
        // No frame has run since the command, so the camera must have been changed within the
        // command itself.
        EXPECT_FLOAT_EQ(cam->midRig.radius, c.midRadius);
    }
}

}  // namespace
}  // namespace gametest
