// The whole-game save's gate.
#include "save/SaveInFinal.h"

#include "engine/Log.h"

namespace lifesim {

namespace {
bool g_running = false;
bool g_closeWaiting = false;
}  // namespace

engine::Event<>& SaveInFinal::SaveComplete() {
    static engine::Event<> event;
    return event;
}

bool SaveInFinal::Running() {
    return g_running;
}

SaveOutcome SaveInFinal::Run(bool changeIfSave, bool close, const std::function<bool()>& write) {
    if (g_running) {
        if (close) g_closeWaiting = true;
        return SaveOutcome::Skipped;
    }
    if (ifSaved && !close) return SaveOutcome::Skipped;
    if (!write) return SaveOutcome::Skipped;
    g_running = true;
    SaveOutcome outcome = SaveOutcome::Skipped;
    // A close that came in while a save ran writes once more, after it.
    do {
        const bool closing = close || g_closeWaiting;
        g_closeWaiting = false;
        const bool ok = write();
        outcome = ok ? SaveOutcome::Saved : SaveOutcome::Failed;
        if (!ok) {
            // Not blocked: the next moment tries again rather than trusting a half save.
            engine::Log::Error("the game could not be saved completely");
            continue;
        }
        if (changeIfSave || closing) ifSaved = true;
        SaveComplete().Raise();
    } while (g_closeWaiting);
    g_running = false;
    return outcome;
}

void SaveInFinal::Reset() {
    ifSaved = false;
    g_closeWaiting = false;
}

}  // namespace lifesim
