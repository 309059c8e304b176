// Plain-HTTP GET requests that run on a thread of their own, so a slow or dead server never
// holds up a frame. Each request's result goes back to the game thread: Engine::Step hands the
// finished ones to their callbacks (see the frame order at its definition).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct HttpResult {
    bool ok = false;  // a response with status 200 arrived
    int status = 0;   // 0 when no response arrived
    std::string body;
    std::string error;  // why it failed: a connection or protocol problem, or the status
};

// An address split into its parts; only http:// addresses are taken.
struct HttpUrl {
    std::string host;
    int port = 80;
    std::string path = "/";
    // False with the reason when the text is no http:// address with a host.
    static bool Parse(const std::string& text, HttpUrl& out, std::string& problem);
};

class Http {
public:
    using Done = std::function<void(const HttpResult&)>;

    Http() = default;
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;
    // Waits for the requests still running; their callbacks are never run.
    ~Http();

    // Starts a GET of `url`. `done` runs on the game thread at a later Drain(), also when the
    // address cannot be used (then without any request).
    void Get(const std::string& url, Done done);
    // Runs the callbacks of the requests that finished, in the order they were started.
    void Drain();
    // Requests started whose callbacks have not run yet.
    int Pending() const;
    // Blocks until every running request finished (their callbacks still wait for Drain).
    void Wait();

    // Seconds a request may take to connect, and then to read the answer.
    static constexpr int kConnectSeconds = 3;
    static constexpr int kReadSeconds = 5;

private:
    struct Request {
        Done done;
        HttpResult result;
        bool finished = false;  // guarded by mutex_
        std::thread worker;
    };
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Request>> requests_;
};

}  // namespace engine
