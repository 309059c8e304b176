// What script-console commands do to the running engine as a player's hand would: step frames,
// and put a tap, a toggle or a slider move on the input queue. Commands use these so that a line
// of a script goes through the same input path as the browser.
#pragma once

#include <string>

namespace engine {

class Engine;

namespace drive {

// One frame of the script console's clock.
inline constexpr float kFrame = 1.0f / 60.0f;

// Steps `n` frames, or fewer once the program is asked to quit.
void Frames(Engine& e, long long n);
// Queues a tap on the widget; the next frame handles it.
void QueueTap(Engine& e, const std::string& widgetId);
// Queues the input and steps one frame, so it has been handled when these return.
void Tap(Engine& e, const std::string& widgetId);
void SetToggle(Engine& e, const std::string& widgetId, bool on);
void Slide(Engine& e, const std::string& widgetId, float value);
// Text typed into an input field and confirmed.
void Type(Engine& e, const std::string& widgetId, const std::string& text);

}  // namespace drive
}  // namespace engine
