// The start flow's descriptor and scene components.
#include "start/StartSubsystem.h"

#include <vector>

#include "engine/Json.h"
#include "engine/Scenes.h"
#include "start/ChooseGenderCanvas.h"
#include "start/InitialCharacterData.h"
#include "start/StartData.h"
#include "start/StartFlow.h"
#include "start/StartPage.h"

namespace lifesim {

namespace {

// Connects the start flow to the engine through one descriptor: its catalogues, the factories that
// turn scene entries into components, the console commands and a reset hook. A factory adds its
// component to the scene object it is given. The start page's factory also reads the two camera
// vectors from the entry; a missing key leaves the page's default in place, and a list that does
// not hold three numbers is reported as a failure.
void ReadVec3(engine::JsonReader& r, const char* key, glm::vec3& out) {
    std::vector<float> v;
    if (!r.Opt(key, v)) return;
    if (v.size() == 3)
        out = {v[0], v[1], v[2]};
    else
        r.Fail(key, "must be [x, y, z]");
}

}  // namespace

void RegisterStartComponents(engine::ComponentRegistry& registry) {
    registry.Register("StartPage", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& p = obj.AddComponent<StartPage>();
        ReadVec3(r, "cameraPos", p.cameraPos);
        ReadVec3(r, "cameraLook", p.cameraLook);
    });
    registry.Register("Splash", [](engine::GameObject& obj, engine::JsonReader&) {
        // The scene entry's reader goes unused here: the duration comes from the global start
        // data.
        obj.AddComponent<Splash>().seconds = StartData::Global().splashSeconds;
    });
    registry.Register("TransitionForStart", [](engine::GameObject& obj, engine::JsonReader&) {
        obj.AddComponent<TransitionForStart>();
    });
    registry.Register("Initial", [](engine::GameObject& obj, engine::JsonReader&) {
        obj.AddComponent<Initial>();
    });
}

const engine::Subsystem& StartSubsystem() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const engine::Subsystem kStart{
        .name = "start",
        .catalogues = {&StartCatalogue(), &CreationCatalogue()},
        .components =
            [](engine::ComponentRegistry& registry) {
                RegisterStartComponents(registry);
                RegisterCreationComponents(registry);
            },
        .commands =
            [](engine::ConsoleCommands& console, engine::Engine& engine) {
                RegisterStartCommands(console, engine);
                RegisterCreationCommands(console, engine);
            },
        // A game that ended leaves no "ready" behind for the next one to trust.
        .reset = [] { Initial::IfInitaled = false; },
    };
    return kStart;
}

}  // namespace lifesim
