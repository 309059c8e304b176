// Reading the start flow's texts.
#include "start/StartData.h"

#include <filesystem>
#include <memory>

namespace lifesim {

// Holds the start flow's texts behind Global() and fills them by way of the catalogue: read into
// g_staged, check there, then copy over the live object or discard. The stages share only
// g_staged, so reading has to run before the other two can do anything.
StartData& StartData::Global() {
    static StartData data;
    return data;
}

namespace {

const char* const kShown = "data/start/start.json";
std::unique_ptr<StartData> g_staged;

void Read(const std::string& contentDir, StartData& d, engine::DataErrors& errors) {
    auto doc = engine::ReadJsonFile(
        (std::filesystem::path(contentDir) / "start" / "start.json").string(), kShown, errors);
    // The staged texts stay empty then, so Check would report version and agreementText on top of
    // the read error.
    if (!doc) return;
    engine::JsonReader r(*doc, kShown, "", errors);
    r.Get("version", d.version);
    r.Get("title", d.title);
    r.Opt("splashSeconds", d.splashSeconds);
    r.Get("agreementTitle", d.agreementTitle);
    r.Get("agreementText", d.agreementText);
    r.Finish();
}

void Check(const StartData& d, engine::DataErrors& errors) {
    if (d.version.empty()) errors.Add(kShown, "version", "must not be empty");
    if (d.agreementText.empty()) errors.Add(kShown, "agreementText", "must not be empty");
    // Written as a negated range so that NaN is refused as well; 0 is allowed and makes the splash
    // skip its timed wait.
    if (!(d.splashSeconds >= 0.0f && d.splashSeconds <= 10.0f))
        errors.Add(kShown, "splashSeconds", "must be 0 to 10");
}

}  // namespace

const engine::Catalogue& StartCatalogue() {
    static const engine::Catalogue catalogue{
        "start",
        [](const std::string& contentDir, engine::DataErrors& errors) {
            g_staged = std::make_unique<StartData>();
            Read(contentDir, *g_staged, errors);
        },
        nullptr,
        [](engine::DataErrors& errors) {
            if (g_staged) Check(*g_staged, errors);
        },
        [] { StartData::Global() = StartData{}; },
        [](bool install) {
            if (install && g_staged) StartData::Global() = *g_staged;
            // Dropped whether installed or not, so a later round cannot pick up old values.
            g_staged.reset();
        }};
    return catalogue;
}

}  // namespace lifesim
