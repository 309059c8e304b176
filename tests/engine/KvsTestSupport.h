// Test fixture for save files: a fresh store root per test and a log sink that keeps error lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Kvs.h"
#include "engine/Log.h"

namespace kvstest {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lifesim-kvs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        engine::KvsStore::SetRoot(root_);
        previousSink_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors_.emplace_back(line);
        });
    }

    void TearDown() override {
        engine::KvsStore::AbortFolderSave();
        engine::KvsStore::SetWriteFault({});
        engine::Log::SetSink(std::move(previousSink_));
        engine::KvsStore::SetRoot({});
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::filesystem::path Abs(const std::string& rel) const { return root_ / rel; }

    bool Exists(const std::string& rel) const { return std::filesystem::exists(Abs(rel)); }

    std::string ReadText(const std::string& rel) const {
        std::ifstream in(Abs(rel), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    engine::Json ReadJson(const std::string& rel) const {
        return engine::Json::parse(ReadText(rel), nullptr, false);
    }

    // Writes bytes straight to storage, the way a crash or a hand edit would leave them.
    void WriteText(const std::string& rel, const std::string& text) const {
        std::filesystem::create_directories(Abs(rel).parent_path());
        std::ofstream out(Abs(rel), std::ios::binary | std::ios::trunc);
        out << text;
    }

    // The names in a folder below the root, sorted.
    std::vector<std::string> Listing(const std::string& rel) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Abs(rel)))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path root_;
    std::vector<std::string> errors_;

private:
    engine::Log::Sink previousSink_;
};

}  // namespace kvstest
