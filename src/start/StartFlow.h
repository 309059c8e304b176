// The frame around play: the splash page, the start page's loading scene (which leaves a
// running game and brings up the program-wide services) and the initialiser of the loading
// scene that makes a game's controllers, one step a frame.
#pragma once

#include "engine/Coroutine.h"
#include "engine/Object.h"

namespace lifesim {

// The first scene: sets the frame rate, stands a moment, then goes to the start page.
class Splash : public engine::Component {
public:
    float seconds = 1.0f;
    void Start() override;

private:
    engine::Co Run();
};

// On the loading scene "TransitionForStart": a running game stops its clock, is saved (no
// further save until the page comes back) and is torn down on the next frame; then the
// program-wide services, once per run, one a frame; only then may the loader open "Start".
class TransitionForStart : public engine::Component {
public:
    // The program-wide services stand.
    static bool ifSetting;
    // A game was left here (for the tests: the save came before the teardown).
    static inline int gamesLeft = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool Done() const { return done_; }

private:
    engine::Co Run();
    bool holding_ = false;
    bool done_ = false;
};

// On the loading scene "Transition": makes the game of the current slot when none runs, in
// the creation steps one frame apart, holding the loader until the game stands. The clock stands
// still while any loading scene is shown and runs again when it is left.
class Initial : public engine::Component {
public:
    // The game's controllers exist and are ready.
    static bool IfInitaled;

    void Start() override;
    void OnDestroy() override;
    bool Creating() const { return holding_; }

private:
    engine::Co Create();
    bool holding_ = false;
    bool newGame_ = false;
};

}  // namespace lifesim
