// Turns the engine's changes into the client's messages: a full snapshot for a new client, then
// one diff per published frame carrying only what changed. The game thread publishes; HTTP
// threads read under the lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Engine.h"

namespace server {

class Publisher {
public:
    // Publishes at most this often (the client needs no more than 30 a second).
    static constexpr double kMinInterval = 1.0 / 30.0;

    // Game thread. `now` is real seconds; with force, the rate limit is ignored (stepped mode).
    // Returns the diff it published (empty when nothing changed or it was not due yet).
    std::string Publish(engine::Engine& engine, double now, bool force = false);

    // Any thread: the whole current state as one snapshot message, and its sequence number.
    std::string Snapshot(std::uint64_t* seq = nullptr) const;

    // Any thread: waits up to `timeout` for diffs after `after`. Fills `out` with them; sets
    // `needSnapshot` when the client fell too far behind. False on timeout or close.
    bool WaitNext(std::uint64_t after, std::vector<std::string>& out, bool& needSnapshot,
                  std::chrono::milliseconds timeout) const;
    std::uint64_t Seq() const;
    void Close();
    bool Closed() const;

private:
    struct NodeEntry {
        bool widget = false;
        std::string widgetId;
        int depth = 0;
        std::string json;
    };

    void Serialize(engine::GameObject& obj, NodeEntry& e) const;
    bool Publishable(const engine::GameObject& obj, int& depth) const;
    std::string SettingsJson(engine::Engine& engine) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::unordered_map<std::uint32_t, NodeEntry> mirror_;
    std::string sceneJson_ = "{}";
    std::string cameraJson_ = "{}";
    std::string settingsJson_ = "{}";
    std::string musicJson_ = R"({"id":"","vol":1,"ramp":0})";
    std::string audioBankJson_;
    std::uint32_t avatar_ = 0;
    std::uint64_t seq_ = 0;
    std::deque<std::pair<std::uint64_t, std::string>> recent_;
    double lastPublish_ = -1e9;
    bool closed_ = false;
};

}  // namespace server
