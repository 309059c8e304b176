// The one set-up of the game benchmarks: a game booted through lifesim::Game with a fixed seed on
// a temporary save root and the real data, running in `slot`.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "core/PropertyController.h"
#include "engine/Content.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "items/GamePropsController.h"
#include "scenes/TheScene.h"

namespace bench {

// Perishable kinds the bag benchmarks own, in the order they are bought.
inline const char* const kPerishables[] = {
    "food_mantou", "food_bread", "food_apple",  "food_yoghurt", "food_bento", "food_noodle",
    "ing_egg",     "ing_tomato", "ing_greens",  "ing_pork",     "ing_bass",   "ing_potato",
    "ing_tofu",    "ing_rice",   "food_coffee", "food_milktea", "food_water", "food_friedchicken"};

class BenchGame {
public:
    explicit BenchGame(const char* slot) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lifesim-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) root_ = pattern;
        engine::Log::SetQuietInfo(true);
        lifesim::GameOptions options;
        options.contentDir = LIFESIM_SOURCE_DIR "/data";
        options.dataDir = root_.string();
        options.seed = 3;
        game_ = std::make_unique<lifesim::Game>(options);
        engine::DataErrors errors;
        if (!game_->LoadContent(errors)) std::abort();
        game_->BootServices();
        if (!game_->StartGame(slot, false)) std::abort();
    }
    ~BenchGame() {
        game_.reset();
        engine::KvsStore::SetRoot({});
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    lifesim::Game& Game() { return *game_; }

    // Puts `count` units of a kind into the player's bag, as buying would.
    static void Buy(const char* id, int count) {
        using lifesim::GamePropsController;
        GamePropsController::AddItem(GamePropsController::FindPropData(id), count,
                                     GamePropsController::defaultPlayerBag.get());
    }

    // A day's eating and sleeping, and spoiled food replaced the way a player clears the bag
    // and shops again, so the owned perishables keep counting down.
    static void KeepAliveAndRestock() {
        auto* pc = lifesim::PropertyController::Property;
        pc->Action->SetBasicValue(100);
        pc->Sleep->SetBasicValue(-24);
        pc->Tire->SetBasicValue(-100);
        pc->Clean->SetBasicValue(30);
        pc->Mood->SetBasicValue(10);
        std::vector<std::string> spoiled;
        auto owned = lifesim::GamePropsController::allOwnedProps;
        for (const auto& rec : owned) {
            if (!rec->Spoiled()) continue;
            spoiled.push_back(rec->data->ID);
            rec->SetCount(-1);
        }
        for (const auto& id : spoiled) Buy(id.c_str(), 1);
    }

private:
    std::filesystem::path root_;
    std::unique_ptr<lifesim::Game> game_;
};

}  // namespace bench
