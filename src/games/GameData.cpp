// Reading and checking the game library.
#include "games/GameData.h"

#include <set>

#include "behaviours/BehaviourCatalog.h"

namespace lifesim {

// Reads the game library from JSON, checks it and puts it in use in steps. Read builds a staged
// library and notes problems, Resolve turns its behaviour IDs into pointers, and the install step
// moves it to the installed slot and points ins at it. The staged copy is gone after that step
// either way, so a refused reload leaves the current library in use. Pointers into a library must
// not be kept across the install of another.
GameLibraryData* GameLibraryData::ins = nullptr;

const BuildInGameData* GameLibraryData::Find(std::string_view id) const {
    for (const auto& g : games)
        if (g->ID == id) return g.get();
    return nullptr;
}

namespace {

constexpr const char* kFile = "data/games/games.json";
std::unique_ptr<GameLibraryData> g_installed;
std::unique_ptr<GameLibraryData> g_staged;

void ReadGame(engine::JsonReader& r, BuildInGameData& g) {
    r.Get("ID", g.ID);
    r.Get("gName", g.gName);
    if (const engine::Json* t = r.Raw("needComputer")) {
        if (!ParseComputerType(*t, g.needComputer) || g.needComputer == 0)
            r.Fail("needComputer", "expected 初级电脑, 中级电脑, 高级电脑 or a list of them");
    } else {
        r.Fail("needComputer", "a game needs the computers it runs on");
    }
    r.Opt("price", g.price);
    if (g.price < 0) r.Fail("price", "a price cannot be negative");
    r.Get("initialHot", g.initialHot);
    if (g.initialHot < 0) r.Fail("initialHot", "must be 0 or more");
    r.Get("maxEgg", g.maxEgg);
    if (g.maxEgg < 0) r.Fail("maxEgg", "must be 0 or more");
    r.Get("eggScore", g.eggScore);
    if (g.eggScore < 0) r.Fail("eggScore", "must be 0 or more");
    r.Get("eggRate", g.eggRate);
    if (g.eggRate < 0 || g.eggRate > 1) r.Fail("eggRate", "a chance from 0 to 1");
    r.Get("maxProficiencyNeck", g.maxProficiencyNeck);
    if (g.maxProficiencyNeck < 1) r.Fail("maxProficiencyNeck", "must be at least 1");
    const engine::Json* necks = r.Raw("proficiencyNeckVal");
    if (!necks || !necks->is_array()) {
        r.Fail("proficiencyNeckVal", "a list of [proficiency, price] pairs is required");
        return;
    }
    // Starts at 0, so the first bottleneck must lie above 0. A refused pair does not move the
    // mark: after 100, both 80 and 90 are reported against 100.
    float last = 0;
    for (std::size_t i = 0; i < necks->size(); ++i) {
        const engine::Json& p = (*necks)[i];
        const std::string key = "proficiencyNeckVal[" + std::to_string(i) + "]";
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
            r.Fail(key, "expected [proficiency, price]");
            continue;
        }
        const float x = p[0].get<float>(), y = p[1].get<float>();
        // The bar measures against the next bottleneck: a table out of order would move it back.
        if (x <= last) {
            r.Fail(key, "bottleneck " + std::to_string(static_cast<int>(x)) +
                            " does not lie above the one before");
            continue;
        }
        // A pair with a negative price is still added, so later pairs are measured against it.
        if (y < 0) r.Fail(key, "a break-through price cannot be negative");
        last = x;
        g.proficiencyNeckVal.emplace_back(x, y);
    }
    // The list only rises, so `last` is its highest entry: a last bottleneck of 500 needs a
    // ceiling of 500 or more.
    if (!g.proficiencyNeckVal.empty() && g.maxProficiencyNeck < last)
        r.Fail("maxProficiencyNeck", "the ceiling lies below the last bottleneck");
}

void Read(const std::string& contentDir, engine::DataErrors& errors) {
    // Cleared first: if the file cannot be read, nothing from an earlier read is left for Resolve
    // or the install step.
    g_staged.reset();
    auto json = engine::ReadJsonFile(contentDir + "/games/games.json", kFile, errors);
    if (!json) return;
    auto lib = std::make_unique<GameLibraryData>();
    engine::JsonReader r(*json, kFile, "", errors);
    if (!r.IsObject()) return;
    r.Get("playBehaviour", lib->playBehaviourID);
    r.Opt("liveBehaviour", lib->liveBehaviourID);
    r.Get("eggFormat", lib->eggFormat);
    r.Get("priceFormat", lib->priceFormat);
    r.Get("buyFormat", lib->buyFormat);
    const engine::Json* list = r.Raw("games");
    if (!list || !list->is_array() || list->empty()) {
        r.Fail("games", "a list of games is required");
    } else {
        std::set<std::string> ids;
        for (std::size_t i = 0; i < list->size(); ++i) {
            engine::JsonReader gr((*list)[i], kFile, engine::RecordPath((*list)[i], "games", i),
                                  errors);
            if (!gr.IsObject()) continue;
            auto g = std::make_unique<BuildInGameData>();
            ReadGame(gr, *g);
            // An empty ID is not entered in the set, so two games without one are not also
            // reported as duplicates.
            if (!g->ID.empty() && !ids.insert(g->ID).second)
                gr.Fail("ID", "duplicate ID \"" + g->ID + "\"");
            gr.Finish();
            lib->games.push_back(std::move(g));
        }
    }
    r.Finish();
    // Staged even when problems were noted; whether it is installed is decided by the flag given
    // to the last function of the catalogue.
    g_staged = std::move(lib);
}

void Resolve(engine::DataErrors& errors) {
    if (!g_staged) return;
    auto find = [&](const std::string& id, const char* key) {
        return BehaviourCatalog::Resolve(id, kFile, key, errors);
    };
    g_staged->playGameData = find(g_staged->playBehaviourID, "playBehaviour");
    // An empty live ID is skipped, so a library without one gets no error for it.
    if (!g_staged->liveBehaviourID.empty())
        g_staged->liveGameData = find(g_staged->liveBehaviourID, "liveBehaviour");
}

}  // namespace

const engine::Catalogue& GamesCatalogue() {
    static const engine::Catalogue catalogue{"games",
                                             Read,
                                             Resolve,
                                             [](engine::DataErrors&) {},
                                             [] {
                                                 // Both copies go, and ins is cleared with them so
                                                 // that it does not point at a freed library.
                                                 g_installed.reset();
                                                 g_staged.reset();
                                                 GameLibraryData::ins = nullptr;
                                             },
                                             [](bool install) {
                                                 if (install && g_staged) {
                                                     // The assignment destroys the library installed
                                                     // before, so ins must be set right after it. With
                                                     // nothing staged, the old library and ins stay as
                                                     // they are.
                                                     g_installed = std::move(g_staged);
                                                     GameLibraryData::ins = g_installed.get();
                                                 }
                                                 g_staged.reset();
                                             }};
    return catalogue;
}

}  // namespace lifesim
