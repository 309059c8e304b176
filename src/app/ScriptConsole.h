// The tester's script console: runs the game headless on stepped virtual time, one command a
// line, printing one JSON object per line for each command that answers. Acting commands go
// through the same input queue as the browser's events.
#pragma once

#include <iosfwd>

#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"

namespace lifesim {

constexpr float kScriptFrame = engine::drive::kFrame;

// The engine-level commands: frames, seconds, click, toggle, slider, text, joystick, ray, ui,
// find, scene, app.
void RegisterEngineConsole(engine::ConsoleCommands& console, engine::Engine& engine);

// Runs every line; answers 0 when no command failed, 1 otherwise.
int RunScript(engine::ConsoleCommands& console, engine::Engine& engine, std::istream& in,
              std::ostream& out);

}  // namespace lifesim
