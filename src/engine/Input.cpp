// Decoding and queueing of player input.
#include "engine/Input.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Ui.h"

namespace engine {

namespace {
// Both limits count bytes, not characters.
constexpr std::size_t kMaxIdLength = 512;
constexpr std::size_t kMaxTextBytes = 4096;

// `out` is already overwritten when the length or UTF-8 check fails, so a caller must discard it
// on false.
bool ReadString(const Json& j, const char* key, std::string& out, std::size_t max,
                std::string& problem) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) {
        problem = std::string("\"") + key + "\" must be a text";
        return false;
    }
    out = it->get<std::string>();
    if (out.size() > max) {
        problem = std::string("\"") + key + "\" is too long";
        return false;
    }
    if (!IsValidUtf8(out)) {
        problem = std::string("\"") + key + "\" is not UTF-8";
        return false;
    }
    return true;
}

// Accepts whole and fractional numbers, with both bounds included. `out` is untouched on failure.
bool ReadNumber(const Json& j, const char* key, float& out, float lo, float hi,
                std::string& problem) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) {
        problem = std::string("\"") + key + "\" must be a number";
        return false;
    }
    double v = it->get<double>();
    // Compared as a double before narrowing, so a value like 1e300 is refused instead of reaching
    // the float cast. NaN compares false with both bounds and needs the separate finite test.
    if (!std::isfinite(v) || v < lo || v > hi) {
        problem = std::string("\"") + key + "\" is out of range";
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

// Elements are stored one by one: [1, 2, "a"] fails after x and y were written, so `out` is only
// meaningful on true.
bool ReadVec3(const Json& j, const char* key, glm::vec3& out, std::string& problem) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != 3) {
        problem = std::string("\"") + key + "\" must be [x, y, z]";
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        const Json& v = (*it)[i];
        // The type test comes first because get<double>() throws on a value that is not a number.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || std::abs(v.get<double>()) > 1e6) {
            problem = std::string("\"") + key + "\" has a bad number";
            return false;
        }
        out[i] = v.get<float>();
    }
    return true;
}
}  // namespace

// The "t" key picks the type, and the type decides which other keys are read. Extra keys are
// ignored, and fields the type does not use keep their defaults.
std::optional<InputEvent> InputEvent::FromJson(const Json& j, std::string& problem) {
    if (!j.is_object()) {
        problem = "an input event must be an object";
        return std::nullopt;
    }
    std::string t;
    if (!ReadString(j, "t", t, 32, problem)) return std::nullopt;
    InputEvent e;
    // Stays false for an unknown type, so that branch only has to set the reason.
    bool ok = false;
    if (t == "click") {
        e.type = Type::Click;
        ok = ReadString(j, "id", e.id, kMaxIdLength, problem);
    } else if (t == "toggle") {
        e.type = Type::Toggle;
        ok = ReadString(j, "id", e.id, kMaxIdLength, problem);
        // Skipped when the id was bad, which keeps the reason ReadString gave.
        if (ok) {
            auto it = j.find("on");
            ok = it != j.end() && it->is_boolean();
            if (ok)
                e.on = it->get<bool>();
            else
                problem = "\"on\" must be true or false";
        }
    } else if (t == "slider") {
        e.type = Type::Slider;
        // The && stops at the first bad field, so `problem` names that one and is not overwritten
        // by a later one.
        ok = ReadString(j, "id", e.id, kMaxIdLength, problem) &&
             ReadNumber(j, "v", e.value, -1e9f, 1e9f, problem);
    } else if (t == "text") {
        e.type = Type::TextInput;
        ok = ReadString(j, "id", e.id, kMaxIdLength, problem) &&
             ReadString(j, "text", e.text, kMaxTextBytes, problem);
    } else if (t == "joystick") {
        e.type = Type::Joystick;
        // Each axis is limited on its own: (1, 1) is accepted although its length is about 1.41.
        ok = ReadNumber(j, "x", e.axis.x, -1.0f, 1.0f, problem) &&
             ReadNumber(j, "y", e.axis.y, -1.0f, 1.0f, problem);
    } else if (t == "look") {
        e.type = Type::Look;
        ok = ReadNumber(j, "dx", e.axis.x, -1e4f, 1e4f, problem) &&
             ReadNumber(j, "dy", e.axis.y, -1e4f, 1e4f, problem);
    } else if (t == "view") {
        // A page that has just connected asks for the scene's own view.
        e.type = Type::View;
        ok = true;
    } else if (t == "ray") {
        e.type = Type::Ray;
        ok = ReadVec3(j, "o", e.origin, problem) && ReadVec3(j, "d", e.dir, problem);
        // A vector this short gives no usable direction. Longer ones are passed on as sent, not
        // normalised: [0, 0, 2] keeps length 2.
        if (ok && glm::length(e.dir) < 1e-6f) {
            problem = "\"d\" must not be zero";
            ok = false;
        }
    } else if (t == "drag") {
        // A pointer dragging over the 3D view while the game asked for drags.
        e.type = Type::Drag;
        // Same fields and checks as a ray; only the type tells the two apart for the reader of the
        // queue.
        ok = ReadVec3(j, "o", e.origin, problem) && ReadVec3(j, "d", e.dir, problem);
        if (ok && glm::length(e.dir) < 1e-6f) {
            problem = "\"d\" must not be zero";
            ok = false;
        }
    } else if (t == "scratch") {
        e.type = Type::Scratch;
        // The fraction travels in `value`, the field the slider uses too.
        ok = ReadString(j, "id", e.id, kMaxIdLength, problem) &&
             ReadNumber(j, "fraction", e.value, 0.0f, 1.0f, problem);
    } else if (t == "app") {
        e.type = Type::App;
        ok = ReadString(j, "state", e.text, 16, problem);
        // The state is kept as text, so readers of the event can count on exactly one of these
        // three words.
        if (ok && e.text != "pause" && e.text != "resume" && e.text != "quit") {
            problem = "unknown app state";
            ok = false;
        }
    } else if (t == "key") {
        e.type = Type::Key;
        // Any UTF-8 name of up to 32 bytes passes, even an empty one; whether the key means
        // anything is not checked here.
        ok = ReadString(j, "key", e.text, 32, problem);
    } else {
        problem = "unknown input type " + Log::Quote(t, 32);
    }
    if (!ok) return std::nullopt;
    return e;
}

void InputQueue::Push(InputEvent e) {
    std::lock_guard lock(mutex_);
    // Each push adds one event, so dropping one is enough to hold the queue at 4096.
    if (events_.size() >= 4096) events_.pop_front();  // a flooding client loses its oldest input
    events_.push_back(std::move(e));
}

// Hands over everything queued so far, in arrival order. An event pushed during the call waits for
// the lock and lands in the next drain.
std::vector<InputEvent> InputQueue::Drain() {
    std::lock_guard lock(mutex_);
    std::vector<InputEvent> out(std::make_move_iterator(events_.begin()),
                                std::make_move_iterator(events_.end()));
    // Moving the elements out leaves emptied events in the deque, so they must be cleared under
    // the same lock, before another push or drain sees them.
    events_.clear();
    return out;
}

// The count is a snapshot: another thread may push before the caller uses it.
std::size_t InputQueue::Size() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

}  // namespace engine
