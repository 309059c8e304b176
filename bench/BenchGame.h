// The one set-up of the game benchmarks: a game booted through lifesim::Game with a fixed seed on
// a temporary save root and the real data, running in `slot`.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Game.h"
#include "engine/Content.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "scenes/TheScene.h"

namespace bench {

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

private:
    std::filesystem::path root_;
    std::unique_ptr<lifesim::Game> game_;
};

}  // namespace bench
