// HTTP transport: static files, SSE state stream and the input endpoint.
#include "server/WebServer.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/Log.h"

namespace server {

namespace {
constexpr std::size_t kMaxInputBody = 64 * 1024;
constexpr int kKeepAliveSeconds = 15;

const char* MimeType(const std::string& path) {
    auto ext = std::filesystem::path(path).extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
    if (ext == ".css") return "text/css; charset=utf-8";
    if (ext == ".json") return "application/json";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".woff2") return "font/woff2";
    if (ext == ".ico") return "image/x-icon";
    return "application/octet-stream";
}

bool ConstantTimeEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
}  // namespace

WebServer::WebServer(Publisher& publisher, engine::InputQueue& inputs, WebOptions options)
    : publisher_(publisher), inputs_(inputs), options_(std::move(options)) {}

WebServer::~WebServer() { Stop(); }

bool WebServer::IsLoopback(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "::1" ||
           host.rfind("127.", 0) == 0;
}

std::string WebServer::NewToken() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string t;
    for (int i = 0; i < 32; ++i) t += hex[rd() % 16];
    return t;
}

std::string WebServer::ResolveStatic(const std::string& root, const std::string& requestPath) {
    namespace fs = std::filesystem;
    if (requestPath.empty() || requestPath[0] != '/') return {};
    if (requestPath.find('\0') != std::string::npos || requestPath.find('\\') != std::string::npos)
        return {};
    std::string rel = requestPath.substr(1);
    if (rel.empty() || rel.back() == '/') rel += "index.html";
    // Every segment must be an ordinary name.
    std::stringstream ss(rel);
    std::string seg;
    while (std::getline(ss, seg, '/')) {
        if (seg.empty() || seg == "." || seg == "..") return {};
    }
    std::error_code ec;
    fs::path base = fs::weakly_canonical(root, ec);
    if (ec) return {};
    fs::path full = fs::weakly_canonical(base / rel, ec);
    if (ec) return {};
    auto b = base.string(), f = full.string();
    if (f.size() <= b.size() || f.compare(0, b.size(), b) != 0 || f[b.size()] != '/') return {};
    if (!fs::is_regular_file(full, ec)) return {};
    return f;
}

int WebServer::DecodeInput(const std::string& body, engine::InputQueue& inputs) {
    engine::Json doc;
    try {
        doc = engine::Json::parse(body);
    } catch (const std::exception&) {
        engine::Log::Info("input: malformed JSON dropped");
        return -1;
    }
    if (!doc.is_array()) {
        engine::Log::Info("input: body must be an array of events; dropped");
        return -1;
    }
    int taken = 0;
    for (const auto& ev : doc) {
        std::string problem;
        auto e = engine::InputEvent::FromJson(ev, problem);
        if (!e) {
            engine::Log::Info("input: event dropped: " + problem);
            continue;
        }
        inputs.Push(std::move(*e));
        ++taken;
    }
    return taken;
}

std::string WebServer::Url() const {
    std::string host = options_.host == "0.0.0.0" ? "127.0.0.1" : options_.host;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    std::string url = "http://" + host + ":" + std::to_string(port_) + "/";
    if (!options_.token.empty()) url += "?token=" + options_.token;
    return url;
}

void WebServer::Routes() {
    auto& svr = *svr_;
    svr.set_payload_max_length(kMaxInputBody);
    // Every SSE client holds a worker for good: give the pool room.
    svr.new_task_queue = [] { return new httplib::ThreadPool(32); };

    if (!options_.token.empty()) {
        svr.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            std::string given = req.has_param("token") ? req.get_param_value("token") : "";
            if (ConstantTimeEqual(given, options_.token)) return httplib::Server::HandlerResponse::Unhandled;
            engine::Log::Info("http: request without a valid session token refused");
            res.status = 403;
            res.set_content("forbidden", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        });
    }

    svr.Get("/health", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });

    svr.Get("/events", [this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-cache");
        res.set_header("X-Accel-Buffering", "no");
        auto last = std::make_shared<std::uint64_t>(0);
        auto sentSnapshot = std::make_shared<bool>(false);
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, last, sentSnapshot](std::size_t, httplib::DataSink& sink) {
                auto send = [&](const std::string& m) {
                    std::string frame = "data: " + m + "\n\n";
                    return sink.write(frame.data(), frame.size());
                };
                if (stopping_ || publisher_.Closed()) {
                    sink.done();
                    return true;
                }
                if (!*sentSnapshot) {
                    *sentSnapshot = true;
                    return send(publisher_.Snapshot(last.get()));
                }
                // Wait in short slices so shutdown is never held up.
                for (int i = 0; i < kKeepAliveSeconds * 4; ++i) {
                    std::vector<std::string> diffs;
                    bool needSnapshot = false;
                    if (publisher_.WaitNext(*last, diffs, needSnapshot,
                                            std::chrono::milliseconds(250))) {
                        if (needSnapshot) return send(publisher_.Snapshot(last.get()));
                        for (auto& d : diffs)
                            if (!send(d)) return false;
                        *last += diffs.size();
                        return true;
                    }
                    if (stopping_ || publisher_.Closed()) {
                        sink.done();
                        return true;
                    }
                }
                static const std::string ka = ": keep-alive\n\n";
                return sink.write(ka.data(), ka.size());
            });
    });

    svr.Post("/input", [this](const httplib::Request& req, httplib::Response& res) {
        if (req.body.size() > kMaxInputBody) {
            res.status = 413;
            return;
        }
        res.status = DecodeInput(req.body, inputs_) < 0 ? 400 : 204;
    });

    svr.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        std::string file = ResolveStatic(options_.clientDir, req.path);
        if (file.empty()) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        res.set_content(ss.str(), MimeType(file));
    });
}

bool WebServer::Start(std::string& error) {
    svr_ = std::make_unique<httplib::Server>();
    Routes();
    if (options_.port == 0) {
        port_ = svr_->bind_to_any_port(options_.host);
        if (port_ <= 0) {
            error = "cannot bind " + options_.host;
            return false;
        }
    } else {
        if (!svr_->bind_to_port(options_.host, options_.port)) {
            error = "cannot bind " + options_.host + ":" + std::to_string(options_.port);
            return false;
        }
        port_ = options_.port;
    }
    thread_ = std::thread([this] { svr_->listen_after_bind(); });
    // stop() before listening has begun would be lost.
    for (int i = 0; i < 500 && !svr_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

void WebServer::Stop() {
    if (!svr_) return;
    stopping_ = true;
    publisher_.Close();
    svr_->stop();
    if (thread_.joinable()) thread_.join();
    svr_.reset();
}

}  // namespace server
