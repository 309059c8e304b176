// The whole-game save's gate: background blocking, the close that is never lost, and the notice
// after each save that wrote everything.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "save/SaveInFinal.h"

namespace {
using lifesim::SaveInFinal;
using lifesim::SaveOutcome;

class SaveInFinalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetSink hands back the sink it replaces. It is kept for TearDown, because this lambda
        // writes into the fixture and must not stay installed after it.
        previous_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors_.emplace_back(line);
        });
        SaveInFinal::Reset();
        complete_ = SaveInFinal::SaveComplete().Add([this] { ++completed_; });
    }
    void TearDown() override {
        SaveInFinal::Reset();
        engine::Log::SetSink(std::move(previous_));
    }

    SaveOutcome Run(bool changeIfSave, bool close = false, bool ok = true) {
        return SaveInFinal::Run(changeIfSave, close, [this, ok] {
            ++writes_;
            return ok;
        });
    }

    int writes_ = 0;
    int completed_ = 0;
    engine::Subscription complete_;
    std::vector<std::string> errors_;
    engine::Log::Sink previous_;
};

TEST_F(SaveInFinalTest, TheBackgroundBlocksSavesUntilTheProgramComesBack) {
    // (changeIfSave, close) of each moment, the outcome and whether it wrote.
    struct Step {
        const char* moment;
        bool changeIfSave, close, resumeFirst;
        SaveOutcome outcome;
    };
    // The rows share one gate, so their order matters: the first background save sets the block
    // the next three rows run into, and the resume before row six lifts it.
    const Step steps[] = {
        {"scene change", false, false, false, SaveOutcome::Saved},
        {"background", true, false, false, SaveOutcome::Saved},
        {"second background", true, false, false, SaveOutcome::Skipped},
        {"scene change while away", false, false, false, SaveOutcome::Skipped},
        {"save button while away", false, false, false, SaveOutcome::Skipped},
        {"scene change after coming back", false, false, true, SaveOutcome::Saved},
        {"background again", true, false, false, SaveOutcome::Saved},
        {"close after the background", true, true, false, SaveOutcome::Saved},
    };
    int expectedWrites = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.moment);
        if (s.resumeFirst) SaveInFinal::Resume();
        EXPECT_EQ(Run(s.changeIfSave, s.close), s.outcome);
        if (s.outcome == SaveOutcome::Saved) ++expectedWrites;
        EXPECT_EQ(writes_, expectedWrites);
        EXPECT_EQ(completed_, expectedWrites);
    }
}

TEST_F(SaveInFinalTest, AFailedSaveNeitherBlocksNorAnnounces) {
    EXPECT_EQ(Run(true, false, false), SaveOutcome::Failed);
    EXPECT_EQ(errors_, std::vector<std::string>{"the game could not be saved completely"});
    EXPECT_FALSE(SaveInFinal::ifSaved);
    EXPECT_EQ(completed_, 0);
    // The next moment tries again.
    EXPECT_EQ(Run(true), SaveOutcome::Saved);
    EXPECT_TRUE(SaveInFinal::ifSaved);
    EXPECT_EQ(completed_, 1);
}

TEST_F(SaveInFinalTest, ACloseAskedForDuringASaveRunsRightAfterIt) {
    // A listener of the notice quits the program while the first save is still under way.
    bool asked = false;
    auto quitter = SaveInFinal::SaveComplete().Add([&] {
        // The save taken over sends its own notice and calls this listener again; without the flag
        // it would ask for another close.
        if (asked) return;
        asked = true;
        EXPECT_TRUE(SaveInFinal::Running());
        EXPECT_EQ(Run(true, true), SaveOutcome::Skipped);  // taken over by the running save
        EXPECT_EQ(Run(false), SaveOutcome::Skipped);       // an ordinary one is dropped
    });
    EXPECT_EQ(Run(false), SaveOutcome::Saved);
    // One write for the outer save and one for the close it took over. The dropped ordinary save
    // adds none, and the close leaves the block set.
    EXPECT_EQ(writes_, 2);
    EXPECT_EQ(completed_, 2);
    EXPECT_FALSE(SaveInFinal::Running());
    EXPECT_TRUE(SaveInFinal::ifSaved);
}

TEST_F(SaveInFinalTest, AnEndedGameLeavesNoBlockBehind) {
    EXPECT_EQ(Run(true), SaveOutcome::Saved);
    // Without the reset, the block set by the background save would turn the next one into
    // Skipped.
    SaveInFinal::Reset();
    EXPECT_EQ(Run(false), SaveOutcome::Saved);
}

}  // namespace
