// Multicast events. Listeners may add or remove listeners (themselves included) while the event
// is raised: a removed listener is not called again, one added during a raise waits for the next.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Owns one listener registration; dropping or resetting it removes the listener.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<void> state, void (*remove)(void*, std::uint64_t), std::uint64_t id)
        : state_(std::move(state)), remove_(remove), id_(id) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& o) noexcept { *this = std::move(o); }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            state_ = std::move(o.state_);
            remove_ = o.remove_;
            id_ = o.id_;
            o.remove_ = nullptr;
        }
        return *this;
    }
    ~Subscription() { Reset(); }

    void Reset() {
        if (remove_) {
            if (auto s = state_.lock()) remove_(s.get(), id_);
        }
        remove_ = nullptr;
        state_.reset();
    }
    bool Active() const { return remove_ != nullptr && !state_.expired(); }

private:
    std::weak_ptr<void> state_;
    void (*remove_)(void*, std::uint64_t) = nullptr;
    std::uint64_t id_ = 0;
};

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    Event() : state_(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Adds a listener for the lifetime of the returned subscription.
    [[nodiscard]] Subscription Add(Fn fn) {
        std::uint64_t id = AddForever(std::move(fn));
        return Subscription(std::weak_ptr<void>(state_), &RemoveThunk, id);
    }
    // Adds a listener that stays until Remove(id) or Clear(); for owners that outlive the event.
    std::uint64_t AddForever(Fn fn) {
        auto entry = std::make_unique<Entry>();
        entry->id = ++state_->nextId;
        entry->fn = std::move(fn);
        state_->entries.push_back(std::move(entry));
        ++state_->live;
        return state_->nextId;
    }
    void Remove(std::uint64_t id) { RemoveThunk(state_.get(), id); }
    void Clear() {
        State& s = *state_;
        for (auto& e : s.entries) e->alive = false;
        s.live = 0;
        if (s.raising > 0) {
            s.dirty = true;
        } else {
            s.entries.clear();
        }
    }
    // Exchanges the listeners of two events; subscriptions follow their listeners.
    void Swap(Event& other) noexcept { state_.swap(other.state_); }
    std::size_t Count() const { return state_->live; }
    bool Empty() const { return state_->live == 0; }

    // Calls listeners in the order they were added. Entries are never moved or freed while a
    // raise runs (removals wait for the outermost one to end), so no list is copied per raise.
    void Raise(Args... args) const {
        if (state_->live == 0) return;
        auto keep = state_;  // a listener may destroy the event's owner
        State& s = *keep;
        const std::size_t n = s.entries.size();  // listeners added meanwhile wait for the next
        RaiseScope scope(s);
        for (std::size_t i = 0; i < n; ++i) {
            Entry& e = *s.entries[i];
            if (e.alive) e.fn(args...);
        }
    }
    void operator()(Args... args) const { Raise(args...); }

private:
    struct Entry {
        std::uint64_t id = 0;
        bool alive = true;
        Fn fn;
    };
    struct State {
        std::vector<std::unique_ptr<Entry>> entries;
        std::uint64_t nextId = 0;
        std::size_t live = 0;  // entries still alive
        int raising = 0;       // raises under way, nested ones included
        bool dirty = false;    // dead entries wait for the outermost raise to end
    };
    // Counts a raise under way and, when the outermost ends, drops the entries removed meanwhile.
    struct RaiseScope {
        explicit RaiseScope(State& s) : state(s) { ++state.raising; }
        ~RaiseScope() {
            if (--state.raising > 0 || !state.dirty) return;
            state.dirty = false;
            std::erase_if(state.entries, [](const std::unique_ptr<Entry>& e) { return !e->alive; });
        }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;
        State& state;
    };
    static void RemoveThunk(void* raw, std::uint64_t id) {
        auto* state = static_cast<State*>(raw);
        for (auto it = state->entries.begin(); it != state->entries.end(); ++it) {
            if ((*it)->id != id || !(*it)->alive) continue;
            (*it)->alive = false;
            --state->live;
            if (state->raising > 0) {
                state->dirty = true;
            } else {
                state->entries.erase(it);
            }
            return;
        }
    }

    std::shared_ptr<State> state_;
};

}  // namespace engine
