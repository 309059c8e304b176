// The authored sounds: a short synthesized recipe per effect id and a looping tune per music id
// (data/audio/effects.json, data/audio/tunes.json), plus the rule that puts the night tune over a
// city's own tune. The client synthesizes both from the bank this catalogue builds.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Json.h"

namespace lifesim {

struct AudioBankData {
    struct Effect {
        engine::Json voices;   // the recipe as the client plays it
        float seconds = 0.0f;  // until the last voice ends
    };
    std::map<std::string, Effect> effects;
    std::map<std::string, engine::Json> tunes;
    // Music for a scene that no scene record has given music yet, by scene name.
    struct SceneTune {
        std::string music;
        bool city = false;
    };
    std::map<std::string, SceneTune> sceneTunes;
    std::string nightTune = "night";
    int nightFrom = 19;  // the night tune plays in cities from this hour ...
    int nightUntil = 6;  // ... until this one

    bool HasEffect(const std::string& id) const { return effects.count(id) != 0; }
    bool HasTune(const std::string& id) const { return tunes.count(id) != 0; }
    // Seconds the effect sounds; 0 for an unknown id.
    float EffectSeconds(const std::string& id) const;
    // Whether `hour` (0-23) is in the night tune's hours.
    bool NightHour(int hour) const;
    // The bank sent to the client with every snapshot.
    std::string ClientJson() const;

    static AudioBankData& Global();
};

// Every effect id the code plays by name: the catalogue refuses data that lacks one.
const std::vector<std::string>& RequiredEffects();
// The tunes every game needs (the places' records name them).
const std::vector<std::string>& RequiredTunes();

const engine::Catalogue& AudioCatalogue();

}  // namespace lifesim
