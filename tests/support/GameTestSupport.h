// Pieces every game fixture shares: save root, error-line guard, real data, session steps.
//
// The log guard fails a test on each error line it did not announce; the real data is loaded
// once per process.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "behaviours/BehaviourCatalog.h"
#include "core/GameControllers.h"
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

// The real data, loaded once for every test: the game's controllers include the items', which
// need their records (and the behaviours they refer to) as the program loads them.
inline void EnsureRealData() {
    if (!lifesim::GlobalData::ins) {
        engine::DataErrors errors;
        ASSERT_TRUE(lifesim::GlobalData::LoadAll(kDataDir, errors) && errors.Empty())
            << Joined(errors);
    }
    if (!lifesim::BehaviourCatalog::ins) {
        engine::DataErrors errors;
        ASSERT_TRUE(lifesim::LoadBehaviourData(kDataDir, errors) && errors.Empty())
            << Joined(errors);
    }
    if (!lifesim::ItemGlobalData::ins) {
        engine::DataErrors errors;
        ASSERT_TRUE(lifesim::LoadItemData(kDataDir, errors) && errors.Empty()) << Joined(errors);
    }
}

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

// Points the save store at `root`, starts collecting error lines and makes an engine with a
// fixed seed.
inline std::unique_ptr<engine::Engine> StartSession(const TempDir& root, ErrorLog& log) {
    engine::KvsStore::SetRoot(root.path);
    log.Install();
    return std::make_unique<engine::Engine>(7);
}

// Drops the game without saving, undoes StartSession and fails on unannounced error lines.
inline void EndSession(std::unique_ptr<engine::Engine>& engine, ErrorLog& log) {
    lifesim::DestroyGameControllers(*engine);
    engine.reset();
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

}  // namespace gametest
