/*
 * Turns each scripted action into an InputEvent on the engine's queue; all but the bare queued tap
 * then step one frame, so the event is handled before the caller goes on.
 */
#include "engine/ConsoleDrive.h"

#include <utility>

#include "engine/Engine.h"
#include "engine/Input.h"

namespace engine::drive {

namespace {

void Handle(Engine& e, InputEvent ev) {
    e.Inputs().Push(std::move(ev));
    Frames(e, 1);
}

}  // namespace

void Frames(Engine& e, long long n) {
    // The quit flag is tested before each step, and a zero or negative n steps nothing. After a
    // quit request the other functions still queue their event, but no frame follows.
    for (long long i = 0; i < n && !e.QuitRequested(); ++i) e.Step(kFrame);
}

void QueueTap(Engine& e, const std::string& widgetId) {
    InputEvent ev;
    ev.type = InputEvent::Type::Click;
    ev.id = widgetId;
    e.Inputs().Push(std::move(ev));
}

void Tap(Engine& e, const std::string& widgetId) {
    QueueTap(e, widgetId);
    Frames(e, 1);
}

void SetToggle(Engine& e, const std::string& widgetId, bool on) {
    InputEvent ev;
    ev.type = InputEvent::Type::Toggle;
    ev.id = widgetId;
    ev.on = on;
    Handle(e, std::move(ev));
}

void Slide(Engine& e, const std::string& widgetId, float value) {
    InputEvent ev;
    ev.type = InputEvent::Type::Slider;
    ev.id = widgetId;
    ev.value = value;
    Handle(e, std::move(ev));
}

void Type(Engine& e, const std::string& widgetId, const std::string& text) {
    InputEvent ev;
    ev.type = InputEvent::Type::TextInput;
    ev.id = widgetId;
    ev.text = text;
    Handle(e, std::move(ev));
}

}  // namespace engine::drive
