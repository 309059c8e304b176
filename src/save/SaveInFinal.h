// The gate every whole-game save passes: what blocks it between going to the background and
// coming back, what a close may never lose, and the notice after each completed save. What is
// written, and in which order, is the running game's business.
#pragma once

#include <functional>

#include "engine/Event.h"

namespace lifesim {

enum class SaveOutcome {
    Skipped,  // blocked, or nothing to save
    Saved,    // every file was written
    Failed,   // some file could not be written
};

class SaveInFinal {
public:
    // Set by a save that asked for it (going to the background): every later request is
    // ignored until the program comes back. A close is never held back by it.
    static inline bool ifSaved = false;

    // Raised after every save that wrote all its files.
    static engine::Event<>& SaveComplete();

    // Runs `write` (true when every file was written) unless ifSaved blocks it. A save asked
    // for while one runs (a SaveComplete listener, say) is dropped, except a close: that one
    // runs right after, so quitting mid-save still writes the last state.
    static SaveOutcome Run(bool changeIfSave, bool close, const std::function<bool()>& write);

    // Back from the background: the next save runs again.
    static void Resume() { ifSaved = false; }
    static bool Running();
    // A game ended or started: nothing of the last one's gate stays.
    static void Reset();
};

}  // namespace lifesim
