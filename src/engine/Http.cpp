// GET requests on worker threads, results handed back on the game thread.
#include "engine/Http.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace engine {

namespace {
// More than any document the game fetches: a runaway answer is cut, not held in memory.
constexpr std::size_t kMaxBody = 4 * 1024 * 1024;
}  // namespace

bool HttpUrl::Parse(const std::string& text, HttpUrl& out, std::string& problem) {
    const std::string scheme = "http://";
    // Only a copy of the first seven characters is lowered, so the host and path keep their case.
    // A shorter text fails the comparison, which is why the substr past the scheme further down
    // cannot throw.
    std::string lower = text.substr(0, scheme.size());
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower != scheme) {
        problem = "only http:// addresses are fetched";
        return false;
    }
    std::string rest = text.substr(scheme.size());
    std::size_t slash = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
    if (path.front() != '/') path.insert(path.begin(), '/');
    if (std::size_t hash = path.find('#'); hash != std::string::npos) path.erase(hash);
    // Just the part before the path is searched, so an @ in a path or query is allowed.
    if (authority.find('@') != std::string::npos) {
        problem = "an address with a user name is not fetched";
        return false;
    }
    HttpUrl u;
    u.path = path;
    std::string portText;
    // Brackets keep the colons of an IPv6 host apart from the port: "[::1]:8080" gives host "::1"
    // and port text "8080".
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string::npos) {
            problem = "the host has no closing ]";
            return false;
        }
        u.host = authority.substr(1, close - 1);
        std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                problem = "unexpected text after the host";
                return false;
            }
            portText = after.substr(1);
        }
    } else {
        std::size_t colon = authority.rfind(':');
        u.host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
    }
    if (u.host.empty()) {
        problem = "the address has no host";
        return false;
    }
    // A bare colon, as in "host:", must enter here too, so that it is refused rather than read as
    // port 80.
    if (!portText.empty() || authority.find(':') != std::string::npos) {
        int port = 0;
        // The number must use up the whole text: "80x" stops at the x and is refused, and "99999"
        // parses but fails the range.
        auto [p, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (portText.empty() || ec != std::errc() || p != portText.data() + portText.size() ||
            port < 1 || port > 65535) {
            problem = "the port is not a number from 1 to 65535";
            return false;
        }
        u.port = port;
    }
    out = u;
    return true;
}

// Workers lock mutex_ and write into their Request, so they must end before the members are
// destroyed.
Http::~Http() {
    Wait();
}

void Http::Get(const std::string& url, Done done) {
    auto req = std::make_unique<Request>();
    req->done = std::move(done);
    HttpUrl parsed;
    std::string problem;
    if (!HttpUrl::Parse(url, parsed, problem)) {
        // A bad address is queued as already finished, so its callback comes from Drain in its
        // turn and never from inside Get.
        req->result.error = problem;
        req->finished = true;
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(req));
        return;
    }
    // Taken before the move empties `req`. The Request stays at this heap address when the vector
    // grows.
    Request* r = req.get();
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(req));
    }
    // `worker` is assigned outside the lock, so Get, Drain and Wait must not overlap on different
    // threads. `parsed` is captured by copy because Get returns before the request ends.
    r->worker = std::thread([this, r, parsed] {
        HttpResult result;
        httplib::Client client(parsed.host, parsed.port);
        client.set_connection_timeout(kConnectSeconds, 0);
        client.set_read_timeout(kReadSeconds, 0);
        client.set_write_timeout(kReadSeconds, 0);
        std::string body;
        bool tooLong = false;
        auto res = client.Get(parsed.path, [&](const char* data, std::size_t len) {
            // Checked before appending, so the body never exceeds 4194304 bytes. Returning false
            // makes the client cancel the transfer.
            if (body.size() + len > kMaxBody) {
                tooLong = true;
                return false;
            }
            body.append(data, len);
            return true;
        });
        // Must be tested first: a cancelled transfer also leaves `res` without a response, and its
        // generic error would hide the real reason.
        if (tooLong) {
            result.error = "the answer is longer than " + std::to_string(kMaxBody) + " bytes";
        } else if (!res) {
            result.error = httplib::to_string(res.error());
        } else {
            result.status = res->status;
            result.ok = res->status == 200;
            if (result.ok)
                result.body = std::move(body);
            else
                result.error = "status " + std::to_string(res->status);
        }
        // The lock is taken only to publish, so Drain and Pending never wait for the network.
        std::lock_guard lock(mutex_);
        r->result = std::move(result);
        r->finished = true;
    });
}

void Http::Drain() {
    std::vector<std::unique_ptr<Request>> done;
    {
        std::lock_guard lock(mutex_);
        // In start order: a later request never overtakes an earlier one.
        auto firstOpen = std::find_if(requests_.begin(), requests_.end(),
                                      [](const auto& r) { return !r->finished; });
        // If the first and third of three requests are finished, only the first is handed over;
        // the third waits for the second.
        for (auto it = requests_.begin(); it != firstOpen; ++it) done.push_back(std::move(*it));
        requests_.erase(requests_.begin(), firstOpen);
    }
    for (auto& r : done) {
        // Destroying a thread that is still joinable ends the program. Requests with a bad address
        // have no thread, and those joined by Wait are no longer joinable.
        if (r->worker.joinable()) r->worker.join();
        // Outside the lock: a callback may start the next request.
        if (r->done) r->done(r->result);
    }
}

// Requests that Drain has taken out are no longer counted, even while their callbacks run.
int Http::Pending() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(requests_.size());
}

// Joining happens after the lock is released, since a worker needs mutex_ to store its result and
// would otherwise block forever.
void Http::Wait() {
    std::vector<std::thread*> workers;
    {
        std::lock_guard lock(mutex_);
        for (auto& r : requests_)
            if (r->worker.joinable()) workers.push_back(&r->worker);
    }
    for (auto* w : workers) w->join();
}

}  // namespace engine
