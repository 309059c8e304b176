// Pieces every game fixture shares: save root, error-line guard, a game booted through
// lifesim::Game on the real data, session steps.
//
// The log guard fails a test on each error line it did not announce; the real data is loaded
// once per process (the catalogues are the program's, not one game's).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Game.h"
#include "app/ScriptConsole.h"
#include "behaviours/BehaviourCatalog.h"
#include "core/GlobalData.h"
#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "items/ItemData.h"
#include "save/KvsOperation.h"
#include "ui/WarningController.h"

namespace gametest {

inline const std::string kDataDir = LIFESIM_SOURCE_DIR "/data";

inline std::string Joined(const engine::DataErrors& errors) {
    std::string all;
    for (const auto& l : errors.Lines()) all += l + "\n";
    return all;
}

// The real data, read through the game's own wiring once for every test (the catalogues are the
// program's, not one game's).
inline void EnsureRealData() {
    if (lifesim::GlobalData::ins && lifesim::BehaviourCatalog::ins && lifesim::ItemGlobalData::ins)
        return;
    lifesim::GameOptions options;
    options.contentDir = kDataDir;
    // Every scene file is checked by the data check (CheckDataTest, --check-data), not per test.
    options.checkScenes = false;
    lifesim::Game game(options);
    engine::DataErrors errors;
    EXPECT_TRUE(game.LoadContent(errors)) << Joined(errors);
    engine::KvsStore::SetRoot({});
}

// Pins the video site's daily draw for one test: each learning video's weight (those not named
// get 0) and a fixed length. The shared records, which the draw rewrites, are restored after.
class PinnedVideoSite {
public:
    PinnedVideoSite(const std::map<std::string, int>& rates, int length) {
        for (auto* v : lifesim::BehaviourCatalog::ins->videos) {
            saved_.push_back({v, *v});
            auto it = rates.find(v->ID);
            v->rate = it == rates.end() ? 0 : it->second;
            v->minVideoLengthForBuildin = v->maxVideoLengthForBuildin = length;
        }
    }
    ~PinnedVideoSite() {
        for (auto& [v, copy] : saved_) *v = copy;
    }
    PinnedVideoSite(const PinnedVideoSite&) = delete;
    PinnedVideoSite& operator=(const PinnedVideoSite&) = delete;

private:
    std::vector<std::pair<lifesim::BulidInVideoBehaviorData*, lifesim::BulidInVideoBehaviorData>>
        saved_;
};

// A fresh folder under the system's temporary one, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lifesim-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    void Write(const std::string& rel, const std::string& text) const {
        auto p = path / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

    std::filesystem::path path;
};

// Collects the error lines logged between Install() and Restore(); Check() fails the test for
// every line that no announced part matches.
class ErrorLog {
public:
    ErrorLog() = default;
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    void Install() {
        previousSink_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) lines_.emplace_back(line);
        });
    }
    void Restore() { engine::Log::SetSink(std::move(previousSink_)); }

    // Announces an error line (by a part of its text) that the test provokes on purpose.
    // An empty part would match every line and switch the guard off: it is refused.
    void Expect(std::string part) {
        if (part.empty()) {
            ADD_FAILURE() << "an expected error line needs some of its text";
            return;
        }
        expected_.push_back(std::move(part));
    }
    bool Logged(const std::string& part) const {
        for (const auto& l : lines_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    const std::vector<std::string>& Lines() const { return lines_; }

    void Check() const {
        for (const auto& line : lines_) {
            bool expected = false;
            for (const auto& e : expected_)
                expected = expected || line.find(e) != std::string::npos;
            EXPECT_TRUE(expected) << "unexpected error line: " << line;
        }
    }

private:
    std::vector<std::string> lines_;
    std::vector<std::string> expected_;
    engine::Log::Sink previousSink_;
};

// Starts collecting error lines and boots a game through lifesim::Game with a fixed seed on the
// save root `root`: every subsystem's components, commands and program-wide objects, the real
// data (read once per process). No game runs yet: Game::StartGame starts one. Without
// `bootServices` the program-wide objects wait for the start page's loading scene, as for a player.
inline void StartSession(const TempDir& root, ErrorLog& log, std::unique_ptr<lifesim::Game>& game,
                         std::uint64_t seed = 7, bool bootServices = true) {
    log.Install();
    lifesim::GameOptions options;
    options.contentDir = kDataDir;
    options.dataDir = root.path.string();
    options.seed = seed;
    EnsureRealData();
    game = std::make_unique<lifesim::Game>(options);
    if (bootServices) game->BootServices();
}

// Ends the game without saving, undoes StartSession and fails on unannounced error lines.
inline void EndSession(std::unique_ptr<lifesim::Game>& game, ErrorLog& log) {
    if (game) game->EndGame();
    game.reset();
    log.Restore();
    engine::KvsStore::SetRoot({});
    lifesim::KvsOperation::CurrentSaveKey.clear();
    log.Check();
}

// The texts of the recent warnings, oldest first.
inline std::vector<std::string> WarningTexts() {
    std::vector<std::string> out;
    for (const auto& m : lifesim::WarningController::Recent())
        if (m.style == lifesim::MessageStyle::Warn) out.push_back(m.text);
    return out;
}

// Where a save file of `slot` lives below the save root, and writing and reading one there.
inline std::filesystem::path SlotFile(const std::filesystem::path& root, const char* slot,
                                      const std::string& name) {
    return root / "rootSave" / slot / name;
}
inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}
inline engine::Json ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return engine::Json::parse(text, nullptr, false);
}

// The one game fixture: a game booted through lifesim::Game with a fixed seed on a fresh
// temporary save root, the real data, and (unless the test says otherwise) a game running in
// `slot`, optionally in a scene. A test fails on every error line it did not announce.
class GameFixture : public ::testing::Test {
protected:
    explicit GameFixture(const char* slot) : slot_(slot) {}

    void SetUp() override {
        ASSERT_FALSE(root_.path.empty());
        StartSession(root_, log_, game_);
        ASSERT_TRUE(game_);
        engine_ = &game_->Engine();
        lifesim::KvsOperation::CurrentSaveKey = slot_;
        if (startGame_) Start();
        if (!scene_.empty()) {
            ASSERT_TRUE(engine_->scenes().Load(scene_));
            Frames(2);
        }
    }
    void TearDown() override {
        EndSession(game_, log_);
        engine_ = nullptr;
    }

    // Starts the game of the fixture's slot, as loading a saved game does (nothing is given).
    void Start() { ASSERT_TRUE(game_->StartGame(slot_, false)); }
    // Drops the game without saving and starts it again from the same slot.
    void Restart() { Start(); }
    void SaveAndRestart() {
        ASSERT_TRUE(game_->SaveGame());
        Restart();
    }

    // Frames of 1/60 s, and a tap on a widget followed by one frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Step(1.0f / 60.0f);
    }
    // Moves a slider as a drag does, followed by one frame.
    void Slide(const std::string& id, float v) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Slider;
        e.id = id;
        e.value = v;
        engine_->Inputs().Push(e);
        Frames(1);
    }
    void Click(const std::string& id) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Click;
        e.id = id;
        engine_->Inputs().Push(e);
        Frames(1);
    }

    // Announces an error line (by a part of its text) that the test provokes on purpose.
    void ExpectErrorLine(std::string part) { log_.Expect(std::move(part)); }
    bool Logged(const std::string& part) const { return log_.Logged(part); }
    std::vector<std::string> Warnings() const { return WarningTexts(); }

    std::filesystem::path SlotFile(const std::string& name) const {
        return gametest::SlotFile(root_.path, slot_, name);
    }
    void WriteSlotFile(const std::string& name, const std::string& text) const {
        WriteFile(SlotFile(name), text);
    }
    engine::Json ReadSlotJson(const std::string& name) const {
        return gametest::ReadJsonFile(SlotFile(name));
    }

    const char* slot_;
    bool startGame_ = true;
    std::string scene_;  // a scene to open after the start, or none
    TempDir root_;
    std::unique_ptr<lifesim::Game> game_;
    engine::Engine* engine_ = nullptr;
    ErrorLog log_;
};

// The whole program as main() makes it — content loaded, booted into `scene` — driven by
// scripts through the console, as `--script` does.
class ScriptFixture : public ::testing::Test {
protected:
    // With `startGame` a game runs (the avatar is the game's), as when the program is played.
    ScriptFixture(const char* scene, std::uint64_t seed, bool startGame = false)
        : scene_(scene), seed_(seed), startGame_(startGame) {}

    void SetUp() override {
        ASSERT_FALSE(root_.path.empty());
        log_.Install();
        lifesim::GameOptions options;
        options.contentDir = kDataDir;
        options.dataDir = root_.path.string();
        options.seed = seed_;
        game = std::make_unique<lifesim::Game>(options);
        engine::DataErrors data;
        ASSERT_TRUE(game->LoadContent(data)) << (data.Empty() ? "" : data.Lines().front());
        ASSERT_TRUE(game->Boot(scene_, startGame_));
    }
    void TearDown() override { EndSession(game, log_); }

    // Runs a script; its answers, one JSON object per line. `status` gets the script's exit
    // status; without it a failing script fails the test.
    std::vector<engine::Json> Run(const std::string& script, int* status = nullptr) {
        std::istringstream in(script);
        std::ostringstream out;
        const int rc = lifesim::RunScript(game->Console(), game->Engine(), in, out);
        if (status) {
            *status = rc;
        } else {
            EXPECT_EQ(rc, 0) << script << "\n" << out.str();
        }
        std::vector<engine::Json> answers;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);)
            answers.push_back(engine::Json::parse(line));
        return answers;
    }

    const char* scene_;
    std::uint64_t seed_;
    bool startGame_ = false;
    TempDir root_;
    ErrorLog log_;
    std::unique_ptr<lifesim::Game> game;
};

}  // namespace gametest
