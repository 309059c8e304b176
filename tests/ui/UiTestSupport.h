// A fresh engine with the interface kit for each test, the log captured (an unexpected error line
// fails the test), and a few helpers to step time and tap widgets as the client would.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "ui/UiKit.h"

namespace lifesim::test {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        UiKitData::Global() = UiKitData{};
        previousSink_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors.emplace_back(line);
        });
        engine = std::make_unique<engine::Engine>(7);
        kit = &CreateUiKit(*engine);
        engine->Step(0.0f);
    }
    void TearDown() override {
        engine.reset();
        engine::Log::SetSink(std::move(previousSink_));
        if (!errorsExpected) {
            for (const auto& e : errors) ADD_FAILURE() << "unexpected error: " << e;
        }
    }

    // Steps frames of 0.1 s until `seconds` have passed.
    void Advance(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.1f) engine->Step(0.1f);
    }
    // A tap on a widget, through the same queue as the browser's events.
    void Click(std::string_view id) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Click;
        e.id = std::string(id);
        engine->Inputs().Push(e);
        engine->Step(0.0f);
    }
    engine::Widget& W(std::string_view id) {
        engine::Widget* w = engine->FindWidget(id);
        if (!w) throw std::runtime_error("no widget " + std::string(id));
        return *w;
    }
    bool Shown(std::string_view id) {
        engine::Widget* w = engine->FindWidget(id);
        return w && w->gameObject().ActiveInHierarchy();
    }
    // A panel under a test canvas in the scene.
    engine::GameObject& MakePanel(const std::string& name) {
        if (!canvas_) {
            canvas_ = &engine->Create("TestCanvas");
            canvas_->AddComponent<engine::Canvas>();
        }
        engine::GameObject& p = canvas_->CreateChild(name);
        p.AddComponent<engine::Panel>();
        return p;
    }
    engine::Button& MakeButton(engine::GameObject& parent, const std::string& name) {
        return parent.CreateChild(name).AddComponent<engine::Button>();
    }
    // Takes the error lines seen so far (for tests about an error).
    std::vector<std::string> TakeErrors() { return std::exchange(errors, {}); }

    std::unique_ptr<engine::Engine> engine;
    engine::GameObject* kit = nullptr;
    std::vector<std::string> errors;
    bool errorsExpected = false;

private:
    engine::Log::Sink previousSink_;
    engine::GameObject* canvas_ = nullptr;
};

// A temporary folder removed at the end of the test.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("lifesim-ui-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    void Write(const std::filesystem::path& rel, std::string_view content) const;

private:
    std::filesystem::path path_;
    inline static int counter_ = 0;
};

}  // namespace lifesim::test
