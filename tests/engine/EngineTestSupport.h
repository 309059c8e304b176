// Shared pieces of the engine tests: a fresh engine per test whose error lines fail the test unless
// expected, and a probe component that writes its lifecycle calls into a journal.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scenes.h"

namespace enginetest {

using Journal = std::vector<std::string>;

// Records "name.Call" for every lifecycle call; hooks let a test act from inside a call.
class Probe : public engine::Component {
public:
    Probe(Journal& journal, std::string name) : journal_(&journal), name_(std::move(name)) {}

    std::function<void()> onAwake, onEnable, onStart, onDisable, onDestroy;
    std::function<void(float)> onUpdate;
    int updates = 0;

    const std::string& ProbeName() const { return name_; }
    void Awake() override { Note("Awake", onAwake); }
    void OnEnable() override { Note("OnEnable", onEnable); }
    void Start() override { Note("Start", onStart); }
    void Update(float dt) override {
        ++updates;
        journal_->push_back(name_ + ".Update");
        if (onUpdate) onUpdate(dt);
    }
    void OnDisable() override { Note("OnDisable", onDisable); }
    void OnDestroy() override { Note("OnDestroy", onDestroy); }

private:
    void Note(const char* call, const std::function<void()>& hook) {
        journal_->push_back(name_ + "." + call);
        if (hook) hook();
    }
    Journal* journal_;
    std::string name_;
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        previousSink_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            (level == engine::LogLevel::Error ? errors_ : infos_).emplace_back(line);
        });
    }
    ~EngineTest() override { engine::Log::SetSink(std::move(previousSink_)); }

    void TearDown() override {
        // An error line is a fault unless the test said it expects it.
        for (const std::string& line : errors_) {
            bool expected = false;
            for (const std::string& part : expectedErrors_)
                expected = expected || line.find(part) != std::string::npos;
            EXPECT_TRUE(expected) << "unexpected error line: " << line;
        }
    }

    // The test is about an error containing `part`: such lines do not fail it.
    void AllowError(std::string part) { expectedErrors_.push_back(std::move(part)); }
    // Error lines logged so far, cleared.
    std::vector<std::string> TakeErrors() { return std::exchange(errors_, {}); }
    std::vector<std::string> TakeInfos() { return std::exchange(infos_, {}); }

    // Points scene loading at tests/data and lets scene files use {"type": "Probe", "name": ...}.
    void UseTestScenes() {
        engine.scenes().SetContentDir(LIFESIM_TEST_DATA);
        engine.scenes().Registry().Register("Probe",
                                            [this](engine::GameObject& obj, engine::JsonReader& r) {
                                                std::string name = obj.Name();
                                                r.Opt("name", name);
                                                auto& p = obj.AddComponent<Probe>(journal, name);
                                                p.onAwake = [this, &p] {
                                                    if (onProbeAwake) onProbeAwake(p);
                                                };
                                            });
    }
    // Called from the Awake of every probe built from a scene file.
    std::function<void(Probe&)> onProbeAwake;

    void Steps(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }

    // Declared before the engine: components still write into it while the engine goes down.
    Journal journal;
    engine::Engine engine{7};

private:
    engine::Log::Sink previousSink_;
    std::vector<std::string> errors_;
    std::vector<std::string> infos_;
    std::vector<std::string> expectedErrors_;
};

}  // namespace enginetest
