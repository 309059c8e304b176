// HTTP transport: static files, SSE state stream and the input endpoint.
#include "server/WebServer.h"

#include <arpa/inet.h>
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>

#include "engine/Log.h"

namespace server {

namespace {
// Serves the client page, streams the publisher's messages and feeds posted input to the game's
// queue, using an HTTP library on a thread of its own. Start registers the routes, binds, fixes
// the accepted host names and only then listens. Every request first passes the host and origin
// check, and the stream and input endpoints also need the token when one is set. Each stream sends
// a snapshot, then diffs from that point on, and holds one of a limited number of places until its
// response is destroyed. Stop closes the publisher so that waiting streams end before the thread
// is joined.
constexpr std::size_t kMaxInputBody = 64 * 1024;
// An idle stream writes a comment this often: a departed client is noticed by the failed write.
constexpr int kHeartbeatSlices = 4;  // of 250 ms
// Pause, resume and quit from one page come one at a time; more in one post is a flood.
constexpr int kMaxAppEventsPerPost = 4;

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsJsonContentType(const std::string& value) {
    // Parameters after the semicolon are cut off, so "Application/JSON; charset=utf-8" is
    // accepted. Without a semicolon find gives npos and the whole value is taken; an empty header
    // fails the comparison.
    std::string v = Lower(value.substr(0, value.find(';')));
    v.erase(std::remove_if(v.begin(), v.end(), [](unsigned char c) { return std::isspace(c); }),
            v.end());
    return v == "application/json";
}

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

// Differences are gathered over the full length instead of stopping at the first, so the running
// time does not tell where two strings of equal length differ. Unequal lengths return at once.
bool ConstantTimeEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
}  // namespace

WebServer::WebServer(Publisher& publisher, engine::InputQueue& inputs, WebOptions options)
    : publisher_(publisher), inputs_(inputs), options_(std::move(options)) {}

// A thread still joinable when destroyed would end the program, so the destructor goes through
// Stop, which does nothing if the server was already stopped.
WebServer::~WebServer() {
    Stop();
}

// Accepts 1 to 64 letters, digits, hyphens or underscores. Connect relies on this to keep other
// text out of the map.
bool PageRegistry::ValidId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

void PageRegistry::Connect(const std::string& page) {
    if (!ValidId(page)) return;
    std::lock_guard lock(mutex_);
    // Counts streams per page, because a reconnecting page can open its new stream before the old
    // one is noticed as closed.
    ++pages_[page].streams;
}

void PageRegistry::Disconnect(const std::string& page) {
    std::lock_guard lock(mutex_);
    auto it = pages_.find(page);
    if (it == pages_.end()) return;
    // The page and its visibility are forgotten only with its last stream; going from two streams
    // to one keeps both.
    if (--it->second.streams <= 0) pages_.erase(it);
}

// Only pages with an open stream are updated. An unknown id is ignored and adds no entry, so posts
// cannot make the map grow.
void PageRegistry::SetVisible(const std::string& page, bool visible) {
    std::lock_guard lock(mutex_);
    auto it = pages_.find(page);
    if (it != pages_.end()) it->second.visible = visible;
}

// Counts pages, not streams: a visible page with two streams counts once.
int PageRegistry::Watching() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(pages_.begin(), pages_.end(),
                                          [](const auto& p) { return p.second.visible; }));
}

bool WebServer::IsLoopback(const std::string& host) {
    // An address, not a name that looks like one ("127.example.com" is anywhere).
    if (host == "localhost") return true;
    std::string h = host;
    // Removes URL-style brackets, so "[::1]" is parsed as ::1.
    if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    unsigned char v4[4], v6[16];
    // The whole 127.x.x.x block is loopback, so only the first byte matters.
    if (inet_pton(AF_INET, h.c_str(), v4) == 1) return v4[0] == 127;
    if (inet_pton(AF_INET6, h.c_str(), v6) != 1) return false;
    static const unsigned char loop6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::equal(v6, v6 + 16, loop6)) return true;
    return std::equal(v6, v6 + 12, mapped) && v6[12] == 127;
}

int WebServer::OpenStreams() const {
    std::lock_guard lock(streamMutex_);
    return streams_;
}

// Waits for exactly this count, not at least it. Opening and closing a stream both notify, so the
// wait works in either direction.
bool WebServer::WaitOpenStreams(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(streamMutex_);
    return streamCv_.wait_for(lock, timeout, [&] { return streams_ == count; });
}

std::string WebServer::NewToken() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string t;
    // Each digit carries 4 random bits, so the 32 digits make 128.
    for (int i = 0; i < 32; ++i) t += hex[rd() % 16];
    return t;
}

// Maps a request path to a regular file under root, or to an empty string for anything else, which
// the caller answers with 404.
std::string WebServer::ResolveStatic(const std::string& root, const std::string& requestPath) {
    namespace fs = std::filesystem;
    if (requestPath.empty() || requestPath[0] != '/') return {};
    if (requestPath.find('\0') != std::string::npos || requestPath.find('\\') != std::string::npos)
        return {};
    std::string rel = requestPath.substr(1);
    // A path naming a directory by its final slash gets its index page: "/docs/" becomes
    // "docs/index.html".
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
    // Resolving symbolic links here means a link inside root that leads elsewhere yields its real
    // target, which the prefix test then rejects.
    fs::path full = fs::weakly_canonical(base / rel, ec);
    if (ec) return {};
    auto b = base.string(), f = full.string();
    // The slash after the prefix matters: with root /srv/client, the path /srv/client2/a.js shares
    // the prefix but is outside.
    if (f.size() <= b.size() || f.compare(0, b.size(), b) != 0 || f[b.size()] != '/') return {};
    if (!fs::is_regular_file(full, ec)) return {};
    return f;
}

// Returns -1 when the body as a whole is unusable, otherwise the number of events queued, which
// may be 0. One bad event is dropped without losing its neighbours.
int WebServer::DecodeInput(const std::string& body, engine::InputQueue& inputs,
                           PageRegistry* pages) {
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
    int taken = 0, dropped = 0, appEvents = 0;
    std::string firstProblem;
    for (const auto& ev : doc) {
        std::string problem;
        auto e = engine::InputEvent::FromJson(ev, problem);
        // The counter rises only for valid app events, so the fifth in a post is the first
        // refused. Resetting the event sends it down the same path as one that failed to parse.
        if (e && e->type == engine::InputEvent::Type::App && ++appEvents > kMaxAppEventsPerPost) {
            e.reset();
            problem = "too many app events in one post";
        }
        if (!e) {
            if (dropped++ == 0) firstProblem = problem;
            continue;
        }
        // An app event also updates page visibility: "resume" marks the page visible and any other
        // text marks it hidden. This must come before the push, which moves the event away.
        if (pages && e->type == engine::InputEvent::Type::App) {
            auto page = ev.find("page");
            if (page != ev.end() && page->is_string())
                pages->SetVisible(page->get<std::string>(), e->text == "resume");
        }
        inputs.Push(std::move(*e));
        ++taken;
    }
    // One line per post, whatever it carried.
    if (dropped > 0)
        engine::Log::Info("input: " + std::to_string(dropped) + " of " +
                          std::to_string(doc.size()) +
                          " event(s) dropped, the first: " + firstProblem);
    return taken;
}

std::string WebServer::Url() const {
    std::string url = OwnUrl("/");
    if (!options_.token.empty()) url += "?token=" + options_.token;
    return url;
}

std::string WebServer::OwnUrl(const std::string& path) const {
    std::string host = options_.host == "0.0.0.0" ? "127.0.0.1" : options_.host;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(port_) + path;
}

void WebServer::Routes() {
    auto& svr = *svr_;
    svr.set_payload_max_length(kMaxInputBody);
    // Streams hold their worker for as long as they are open: they get their own share.
    svr.new_task_queue = [] { return new httplib::ThreadPool(kMaxStreams + kRequestWorkers); };

    // Runs before route matching. Handled ends the request with the refusal, while Unhandled lets
    // it go on to the routes.
    svr.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // The reason goes to the log only; the reply is the same word in every case.
        auto refuse = [&](int status, const std::string& why) {
            engine::Log::Info("http: " + why);
            res.status = status;
            res.set_content("forbidden", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        };
        // A page from another site, or one that reached us through a rebound name, is not ours.
        std::string host = Lower(req.get_header_value("Host"));
        // The port is part of the comparison: a server on 8080 accepts "localhost:8080" and
        // refuses "localhost:81".
        if (std::find(hosts_.begin(), hosts_.end(), host) == hosts_.end())
            return refuse(403, "request for host " + engine::Log::Quote(host) + " refused");
        if (req.has_header("Origin")) {
            std::string origin = Lower(req.get_header_value("Origin"));
            if (origin.rfind("http://", 0) != 0 ||
                std::find(hosts_.begin(), hosts_.end(), origin.substr(7)) == hosts_.end())
                return refuse(403,
                              "request from origin " + engine::Log::Quote(origin) + " refused");
        }
        // The page and its files are free to load; what reads or drives the game needs the token.
        if (!options_.token.empty() && (req.path == "/events" || req.path == "/input")) {
            // A missing parameter becomes an empty string, which cannot match because the
            // configured token is not empty here.
            std::string given = req.has_param("token") ? req.get_param_value("token") : "";
            if (!ConstantTimeEqual(given, options_.token))
                return refuse(403, "request without a valid session token refused");
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    svr.Get("/health", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });

    svr.Get("/events", [this](const httplib::Request& req, httplib::Response& res) {
        // Held by the stream's provider: when the response goes, the stream's place is free.
        struct Ticket {
            WebServer* web;
            std::string page;
            // Undoes both the page connection and the stream count. The registry's lock is
            // released before the stream lock is taken, so the two are not held together.
            ~Ticket() {
                web->pages_.Disconnect(page);
                std::lock_guard lock(web->streamMutex_);
                --web->streams_;
                web->streamCv_.notify_all();
            }
        };
        std::shared_ptr<Ticket> ticket;
        {
            std::lock_guard lock(streamMutex_);
            // The test and the increment share one lock, so two requests cannot both take the last
            // place.
            if (streams_ >= kMaxStreams) {
                res.status = 503;
                res.set_header("Retry-After", "2");
                res.set_content("too many open streams", "text/plain");
                return;
            }
            ++streams_;
            streamCv_.notify_all();
        }
        std::string page = req.has_param("page") ? req.get_param_value("page") : "";
        // A missing or invalid page id does not refuse the stream; it just runs without being
        // counted as a watching page.
        if (!PageRegistry::ValidId(page)) page.clear();
        pages_.Connect(page);
        ticket.reset(new Ticket{this, page});

        res.set_header("Cache-Control", "no-cache");
        res.set_header("X-Accel-Buffering", "no");
        // The provider runs many times after this handler has returned, so its position and
        // snapshot flag live in shared storage.
        auto last = std::make_shared<std::uint64_t>(0);
        auto sentSnapshot = std::make_shared<bool>(false);
        // The library calls this repeatedly until it finishes or a write fails. Each call does one
        // job: a snapshot, a batch of diffs, a keep-alive or the end. The captured ticket keeps
        // the place taken for as long as the provider exists.
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, last, sentSnapshot, ticket](std::size_t, httplib::DataSink& sink) {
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
                    // Snapshot also stores its sequence number in last, so the next wait starts
                    // right after it.
                    return send(publisher_.Snapshot(last.get()));
                }
                // Wait in short slices so shutdown is never held up.
                for (int i = 0; i < kHeartbeatSlices; ++i) {
                    std::vector<std::string> diffs;
                    bool needSnapshot = false;
                    if (publisher_.WaitNext(*last, diffs, needSnapshot,
                                            std::chrono::milliseconds(250))) {
                        // Too far behind for diffs: a new snapshot replaces them and moves last
                        // forward.
                        if (needSnapshot) return send(publisher_.Snapshot(last.get()));
                        // Diffs come in unbroken sequence, so adding their count gives the newest
                        // number: at 10, three diffs lead to 13.
                        for (auto& d : diffs)
                            if (!send(d)) return false;
                        *last += diffs.size();
                        return true;
                    }
                    // A false wait may mean timeout or closing, so closing is checked before
                    // waiting again.
                    if (stopping_ || publisher_.Closed()) {
                        sink.done();
                        return true;
                    }
                }
                // Reached after four waits of 250 ms, about one second. A line starting with a
                // colon is a comment in an event stream, so the client ignores it.
                static const std::string ka = ": keep-alive\n\n";
                return sink.write(ka.data(), ka.size());
            });
    });

    svr.Post("/input", [this](const httplib::Request& req, httplib::Response& res) {
        if (req.body.size() > kMaxInputBody) {
            res.status = 413;
            return;
        }
        // Only a script can send JSON, and a foreign page's script is stopped by CORS first.
        if (!IsJsonContentType(req.get_header_value("Content-Type"))) {
            engine::Log::Info("http: input that is not application/json refused");
            res.status = 415;
            return;
        }
        // 400 is only for a body that is not a JSON array; a post whose events were all dropped
        // still gets 204.
        res.status = DecodeInput(req.body, inputs_, &pages_) < 0 ? 400 : 204;
    });

    for (const JsonRoute& route : options_.jsonRoutes) {
        // The body is copied into the handler, so the route keeps giving this text for as long as
        // the server lives.
        std::string body = route.body;
        // Routes are patterns to the library: the path is matched as written.
        std::string pattern;
        // Pattern characters get a backslash, so the dot in "/a.json" matches only a dot.
        for (char c : route.path) {
            if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos)
                pattern += '\\';
            pattern += c;
        }
        svr.Get(pattern, [body](const httplib::Request&, httplib::Response& res) {
            res.set_header("Cache-Control", "no-cache");
            res.set_content(body, "application/json");
        });
    }

    // The library tries routes in the order they were added, so this catch-all must stay last or
    // it would hide the others.
    svr.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        std::string file = ResolveStatic(options_.clientDir, req.path);
        if (file.empty()) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        // The file is read afresh for each request, so an edited client file shows without a
        // restart.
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
        // Port 0 lets the system choose a free port, and the real number is known only from this
        // call.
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
    // The names the server answers to: the loopback ones, and the one it was started on.
    hosts_.clear();
    // Lowercased and bracketed to match the Host header as the request check sees it. The list is
    // built after binding, when the port is known, and before the listening thread starts, since
    // handlers read it without a lock.
    std::string started = Lower(options_.host);
    if (started.find(':') != std::string::npos && started.front() != '[')
        started = "[" + started + "]";
    for (const std::string& name :
         {std::string("127.0.0.1"), std::string("localhost"), std::string("[::1]"), started}) {
        hosts_.push_back(name + ":" + std::to_string(port_));
        // Browsers leave out the default port 80, so the bare name must be accepted too.
        if (port_ == 80) hosts_.push_back(name);
    }
    thread_ = std::thread([this] { svr_->listen_after_bind(); });
    // stop() before listening has begun would be lost.
    for (int i = 0; i < 500 && !svr_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The wait above is limited to 500 steps of 2 ms, about one second, so true means the port is
    // bound even if listening has not yet been seen.
    return true;
}

void WebServer::Stop() {
    if (!svr_) return;
    // The flag and the publisher's closing come first: they wake streams waiting for diffs and
    // make their providers finish, so the join does not wait on open streams. The server object is
    // destroyed only after its thread has ended.
    stopping_ = true;
    publisher_.Close();
    svr_->stop();
    if (thread_.joinable()) thread_.join();
    svr_.reset();
}

}  // namespace server
