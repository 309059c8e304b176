// The loopback web server: the built client's files, the SSE stream of game state and the input
// endpoint. It never touches game objects: input goes onto the engine's queue, state comes from
// the publisher.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Input.h"
#include "server/Publisher.h"

namespace httplib {
class Server;
}

namespace server {

// A fixed JSON document the program hands the server to serve at `path` to anyone who asks
// (no token: it holds nothing of the running game).
struct JsonRoute {
    std::string path;
    std::string body;
};

struct WebOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0 picks a free port
    std::string clientDir;
    std::string token;  // required for the state stream and input when not empty
    std::vector<JsonRoute> jsonRoutes;
};

// The pages that hold a state stream open, by the id each page names itself with, and whether
// each said it is visible. The game clock runs only while one of them watches.
class PageRegistry {
public:
    // A valid id is 1 to 64 letters, digits, '-' or '_'; other ids are never counted.
    static bool ValidId(const std::string& id);
    void Connect(const std::string& page);
    void Disconnect(const std::string& page);
    // Pages without an open stream are not remembered: a reconnecting page reports again.
    void SetVisible(const std::string& page, bool visible);
    int Watching() const;

private:
    struct Entry {
        int streams = 0;
        bool visible = false;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Entry> pages_;
};

class WebServer {
public:
    WebServer(Publisher& publisher, engine::InputQueue& inputs, WebOptions options);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds and starts serving on a thread of its own. False with a reason when it cannot bind.
    bool Start(std::string& error);
    void Stop();
    int Port() const { return port_; }
    std::string Url() const;
    // The address of one of the server's own paths for the program itself (no token).
    std::string OwnUrl(const std::string& path) const;

    // Resolves a request path inside the client folder; empty when it would leave it.
    static std::string ResolveStatic(const std::string& root, const std::string& requestPath);
    static bool IsLoopback(const std::string& host);
    static std::string NewToken();
    // Decodes one POST /input body onto the queue; answers how many events were taken, or -1.
    // Page visibility in app events goes to `pages`. What is dropped is logged in one line.
    static int DecodeInput(const std::string& body, engine::InputQueue& inputs,
                           PageRegistry* pages = nullptr);
    // The Host values this server answers to (name:port, lower case), once started.
    const std::vector<std::string>& AllowedHosts() const { return hosts_; }

    // Visible pages with an open state stream.
    int WatchingPages() const { return pages_.Watching(); }
    int OpenStreams() const;
    // Waits until exactly `count` streams are open; false on timeout.
    bool WaitOpenStreams(int count, std::chrono::milliseconds timeout) const;

    // Streams beyond this many are refused (503), so they never take the workers input needs.
    static constexpr int kMaxStreams = 8;
    static constexpr int kRequestWorkers = 16;

private:
    void Routes();

    Publisher& publisher_;
    engine::InputQueue& inputs_;
    WebOptions options_;
    std::unique_ptr<httplib::Server> svr_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<std::string> hosts_;
    PageRegistry pages_;
    mutable std::mutex streamMutex_;
    mutable std::condition_variable streamCv_;
    int streams_ = 0;
};

}  // namespace server
