// Reading character creation's values.
#include "start/InitialCharacterData.h"

#include <filesystem>
#include <memory>

namespace lifesim {

// Loads character creation's values through a staging copy: one callback of the catalogue fills
// g_stagedCreation from JSON, another checks it, and the last copies it over the object behind
// Global() or drops it. The values in use thus stay untouched while a new file is read and
// checked. Reading has to come first, because checking and installing do nothing while no staged
// object exists.
CreationSo& CreationSo::Global() {
    static CreationSo so;
    return so;
}

namespace {

const char* const kCreationShown = "data/start/creation.json";
std::unique_ptr<CreationSo> g_stagedCreation;

void Read(const std::string& contentDir, CreationSo& d, engine::DataErrors& errors) {
    auto doc = engine::ReadJsonFile(
        (std::filesystem::path(contentDir) / "start" / "creation.json").string(), kCreationShown,
        errors);
    // Without a document the staged object keeps its defaults, such as 60 points, and these pass
    // every range in Check.
    if (!doc) return;
    engine::JsonReader r(*doc, kCreationShown, "", errors);
    r.Get("propertyInitialPoint", d.propertyInitialPoint);
    engine::ReadColor(r, "Color_1", d.Color_1, true, true);
    engine::ReadColor(r, "Color_3", d.Color_3, true, true);
    engine::ReadColor(r, "Color_5", d.Color_5, true, true);
    r.Opt("choosedSo", d.choosedSo);
    r.Opt("choosedSeconds", d.choosedSeconds);
    r.Opt("turnDegreesPerSecond", d.turnDegreesPerSecond);
    r.Opt("dressTurnDegrees", d.dressTurnDegrees);
    r.Opt("dressTurnSeconds", d.dressTurnSeconds);
    r.Finish();
}

void Check(const CreationSo& d, engine::DataErrors& errors) {
    auto fail = [&](const char* key, const char* problem) {
        errors.Add(kCreationShown, key, problem);
    };
    if (d.propertyInitialPoint < 0 || d.propertyInitialPoint > 10000)
        fail("propertyInitialPoint", "must be 0 to 10000");
    // The range is negated as a whole so that NaN, which fails both comparisons, is reported too;
    // 10 passes and 10.5 does not.
    if (!(d.choosedSeconds >= 0.0f && d.choosedSeconds <= 10.0f))
        fail("choosedSeconds", "must be 0 to 10");
    if (!(d.turnDegreesPerSecond >= -360.0f && d.turnDegreesPerSecond <= 360.0f))
        fail("turnDegreesPerSecond", "must be -360 to 360");
    if (!(d.dressTurnSeconds > 0.0f && d.dressTurnSeconds <= 10.0f))
        fail("dressTurnSeconds", "must be above 0 and at most 10");
}

}  // namespace

const engine::Catalogue& CreationCatalogue() {
    static const engine::Catalogue catalogue{
        "creation",
        [](const std::string& contentDir, engine::DataErrors& errors) {
            g_stagedCreation = std::make_unique<CreationSo>();
            Read(contentDir, *g_stagedCreation, errors);
        },
        nullptr,
        [](engine::DataErrors& errors) {
            if (g_stagedCreation) Check(*g_stagedCreation, errors);
        },
        [] { CreationSo::Global() = CreationSo{}; },
        [](bool install) {
            // Assigns into the existing object, so references taken from Global() stay valid and
            // see the new values.
            if (install && g_stagedCreation) CreationSo::Global() = *g_stagedCreation;
            g_stagedCreation.reset();
        }};
    return catalogue;
}

}  // namespace lifesim
