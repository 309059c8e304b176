// Timed sequences: C++20 coroutines that wait one frame or some real seconds. A sequence is owned
// by the component that started it and is stopped (destroyed mid-wait) when that component is
// disabled or destroyed.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

struct NextFrame {};
struct Seconds {
    float seconds = 0;
};

class Co {
public:
    struct promise_type {
        // What the sequence waits for: a frame number or a time on the engine's clock.
        unsigned long long wakeFrame = 0;
        double wakeTime = -1;
        bool waitingTime = false;
        bool pendingNextFrame = false;
        bool pendingSeconds = false;
        float pendingSecondsValue = 0;

        Co get_return_object() { return Co(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        std::suspend_always await_transform(NextFrame) {
            pendingNextFrame = true;
            return {};
        }
        std::suspend_always await_transform(Seconds s) {
            pendingSeconds = true;
            pendingSecondsValue = s.seconds;
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Co() = default;
    explicit Co(Handle h) : h_(h) {}
    Co(const Co&) = delete;
    Co& operator=(const Co&) = delete;
    Co(Co&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Co& operator=(Co&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Co() {
        if (h_) h_.destroy();
    }

    Handle handle() const { return h_; }
    bool Done() const { return !h_ || h_.done(); }

private:
    Handle h_;
};

}  // namespace engine
