// Holder of the authored lists shared by several subsystems: the property records, buff records,
// global curves and tuning. Loaded once from data/ in named phases (read every file, resolve IDs
// into pointers, check consistency); every problem is collected before start-up refuses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Buff.h"
#include "core/PropertyData.h"
#include "engine/Content.h"

namespace lifesim {

class GlobalData {
public:
    // The loaded data of the running program, or null before LoadAll succeeded.
    static GlobalData* ins;

    // Reads, resolves and checks everything of the character core below `contentDir`; on success
    // it becomes `ins`. False when there were errors (all of them in `errors`); `ins` is then
    // left as it was. Load before creating the game's controllers: they point into it.
    static bool LoadAll(const std::string& contentDir, engine::DataErrors& errors);
    // What other catalogues resolve their property IDs against: the data being loaded while a
    // load runs, else `ins`.
    static const GlobalData* Latest();
    // The same without installing it (for checks and tests).
    static std::unique_ptr<GlobalData> Read(const std::string& contentDir,
                                            engine::DataErrors& errors);
    // Drops the installed data (only when no game is running).
    static void Unload();

    engine::Registry<PropertyDataBase> allProperty;
    // One per property record, in file order.
    std::vector<CharacterPropertyData> characterProperty;
    engine::Registry<BuffData> allBuffdata;

    // Hourly inspiration tuning.
    struct Vec2 {
        float x = 0;
        float y = 0;
    };
    Vec2 randomIsp{0, 3};
    float ispMean = 0.35f;
    float ispVar = 0.5f;
    engine::Curve ispForDepression;

    engine::Curve globalCharmRate;
    float noFaceRate = 0.8f;
    engine::Curve timeEffectData;

    // Colours of values in and out of caution.
    std::string cautionTextColor = "#e05a47";
    std::string normalTextColor = "#3b3b3b";

    PropertyDataBase* FindProperty(std::string_view id) const { return allProperty.Find(id); }
    const CharacterPropertyData* FindCharacterProperty(std::string_view id) const;
    BuffData* FindBuffData(std::string_view id) const { return allBuffdata.Find(id); }

    static float GetGlobalCharmRate(bool face);
    static float EffectByTime();
    // The game-wide colours of rising, falling and unchanged numbers ("#rrggbb"); the interface
    // kit owns them.
    static std::string GetUpColor();
    static std::string GetDownColor();
    static std::string GetEqualColor();
};

// The character core's catalogue (data/properties, data/buffs, data/tuning/core.json); loaded
// before every catalogue whose records point at property records.
const engine::Catalogue& PropertyCatalogue();

}  // namespace lifesim
