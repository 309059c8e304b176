// The loopback web server: the built client's files, the SSE stream of game state and the input
// endpoint. It never touches game objects: input goes onto the engine's queue, state comes from
// the publisher.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "engine/Input.h"
#include "server/Publisher.h"

namespace httplib {
class Server;
}

namespace server {

struct WebOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0 picks a free port
    std::string clientDir;
    std::string token;  // required on every request when not empty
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

    // Resolves a request path inside the client folder; empty when it would leave it.
    static std::string ResolveStatic(const std::string& root, const std::string& requestPath);
    static bool IsLoopback(const std::string& host);
    static std::string NewToken();
    // Decodes one POST /input body onto the queue; answers how many events were taken, or -1.
    static int DecodeInput(const std::string& body, engine::InputQueue& inputs);

private:
    void Routes();

    Publisher& publisher_;
    engine::InputQueue& inputs_;
    WebOptions options_;
    std::unique_ptr<httplib::Server> svr_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
};

}  // namespace server
