// The web server against a real loopback socket: static files stay inside the client folder,
// input is decoded safely, only our own pages may talk to it, the token guards a widened bind,
// streams cannot crowd out input, and the stream carries a snapshot and then every diff in order.
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/WebServer.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;

// Drives the web server two ways: by calling its static functions directly for paths, input
// decoding and loopback checks, and by sending real HTTP requests to an instance started on a free
// port. The live tests build a server with its own queue, publisher and temporary client folder,
// then compare the status of a reply with what reached the queue. Event streams are read on
// threads of their own, so test code waits on a condition variable before it checks anything the
// stream should have brought. Log output is captured through the process-wide sink, which is put
// back when the capturing object ends.
struct TempDir {
    fs::path path;
    TempDir() {
        // The process id separates test programs running side by side, and the object's address
        // separates two folders alive at once in one program.
        path = fs::temp_directory_path() / ("lifesim-web-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(path / "dist" / "assets");
        std::ofstream(path / "dist" / "index.html") << "<html>游戏</html>";
        std::ofstream(path / "dist" / "assets" / "app.js") << "console.log(1)";
        std::ofstream(path / "secret.txt") << "secret";
        fs::create_directories(path / "outside");
        std::ofstream(path / "outside" / "x.js") << "secret";
        // The links differ in where they lead: link.txt and linked point out of dist, while
        // alias.js points back into it. Comparing path text alone would accept the first two, and
        // refusing every link would lose the third.
        fs::create_symlink(path / "secret.txt", path / "dist" / "link.txt");
        fs::create_directory_symlink(path / "outside", path / "dist" / "linked");
        fs::create_symlink(path / "dist" / "assets" / "app.js", path / "dist" / "alias.js");
    }
    // remove_all deletes a symbolic link itself and does not follow it, so the order in which
    // links and targets go does not matter.
    ~TempDir() { fs::remove_all(path); }
};

TEST(WebServerStatic, ResolvesOnlyInsideTheClientFolder) {
    TempDir t;
    // The root is dist and not the temporary folder, which makes secret.txt a real file exactly
    // one level above it. A refusal of /../secret.txt is therefore not just a missing file.
    std::string root = (t.path / "dist").string();
    struct Case {
        const char* path;
        bool ok;
    } cases[] = {
        {"/", true},
        {"/index.html", true},
        {"/assets/app.js", true},
        {"/../secret.txt", false},
        {"/assets/../../secret.txt", false},
        {"/./index.html", false},
        {"/assets//app.js", false},
        {"/missing.js", false},
        {"/assets", false},
        {"/..%2fsecret.txt", false},
        {"relative", false},
        {"/a\\..\\secret.txt", false},
        // Links inside the folder that lead out of it are not followed out.
        {"/link.txt", false},
        {"/linked/x.js", false},
        {"/alias.js", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // An empty result means refused. Only acceptance is compared, not the path returned.
        // /assets exists but is a folder, so it must come back empty like a missing file.
        EXPECT_EQ(!server::WebServer::ResolveStatic(root, c.path).empty(), c.ok);
    }
}

// Collects log lines for as long as it lives. The sink is shared by the whole process, so objects
// of this type that overlap must end in the reverse order of their creation, or a sink pointing at
// a dead object is put back.
struct LogLines {
    std::vector<std::string> lines;
    std::mutex mutex;
    engine::Log::Sink old;
    LogLines() {
        // The sink may be called from the server's threads, hence the lock. Each line is copied
        // because a string_view does not own its text. The lambda holds this, so the object must
        // stay where it is while the sink is set.
        old = engine::Log::SetSink([this](engine::LogLevel, std::string_view l) {
            std::lock_guard lock(mutex);
            lines.emplace_back(l);
        });
    }
    // Runs before lines and mutex are destroyed, so the old sink is back before the members the
    // lambda uses are gone.
    ~LogLines() { engine::Log::SetSink(std::move(old)); }
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex);
        // Hands over the lines and leaves an empty list, so each call returns just what was logged
        // since the previous one. The result is built while the lock is still held.
        return std::exchange(lines, {});
    }
};

TEST(WebServerInput, DecodesGoodEventsAndDropsTheRest) {
    engine::InputQueue q;
    LogLines log;
    // -1 means the body as a whole was unusable: text that does not parse, or JSON that is not an
    // array, such as a lone event object. Zero or more is the number of events queued.
    EXPECT_EQ(server::WebServer::DecodeInput("not json", q), -1);
    EXPECT_EQ(server::WebServer::DecodeInput("{\"t\":\"click\",\"id\":\"a\"}", q), -1);
    // Throws away what the two refused bodies logged, so the later count of two lines covers just
    // the mixed batch and the flood.
    log.Take();
    // Of the five entries, the click and the second joystick are taken. The unknown type, the
    // joystick with x at 5 and the bare 7 are dropped, which gives a result of 2 and the log text
    // "3 of 5".
    EXPECT_EQ(server::WebServer::DecodeInput(
                  R"([{"t":"click","id":"a"},{"t":"nope"},{"t":"joystick","x":5,"y":0},7,)"
                  R"({"t":"joystick","x":0.5,"y":-1}])",
                  q),
              2);
    EXPECT_EQ(q.Size(), 2u);
    // However many events a post drops, it writes one line, and client text in it is escaped.
    std::string flood = "[";
    // In a raw string \n is a backslash and an n, so the JSON parser is what turns it into a real
    // line break. With the closing 7 the array holds 2000 + 1 = 2001 bad entries.
    for (int i = 0; i < 2000; ++i) flood += R"({"t":"x\ninfo: forged"},)";
    flood += "7]";
    // 0 and not -1: the body is a proper array that happens to hold nothing usable.
    EXPECT_EQ(server::WebServer::DecodeInput(flood, q), 0);
    auto lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("3 of 5"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("2001 of 2001"), std::string::npos) << lines[1];
    // Looks for the backslash and n as two characters. Together with the next check it shows that
    // the break was escaped again when logged and not passed on.
    EXPECT_NE(lines[1].find(R"("x\ninfo: forged")"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[1].find('\n'), std::string::npos);
}

TEST(WebServerInput, APostCarriesFewLifecycleEvents) {
    engine::InputQueue q;
    LogLines log;
    std::string body = "[";
    // Each quit event is 27 characters, so with the click the body comes to 65,553 bytes and 2428
    // events.
    for (int i = 0; i < 2427; ++i) body += R"({"t":"app","state":"quit"},)";
    body += R"({"t":"click","id":"a"}])";
    int taken = server::WebServer::DecodeInput(body, q);
    // The bounds leave the exact cap open: a few lifecycle events may pass, but nowhere near all
    // 2427.
    EXPECT_GE(taken, 2);
    EXPECT_LE(taken, 5);
    EXPECT_EQ(log.Take().size(), 1u);
}

TEST(WebServerInput, LogQuoteKeepsClientTextOnOneLine) {
    // The fields are std::string and not const char* because one input ends in a zero byte. Its
    // explicit length of 5 counts ESC, [, 2, J and that zero, which a plain C string would lose.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Canvas/Ok", R"("Canvas/Ok")"},
        {"a\nerror: forged\r", R"("a\nerror: forged\r")"},
        {"q\"b\\", R"("q\"b\\")"},
        {std::string("\x1b[2J\0", 5), R"("\x1b[2J\x00")"},
        {"确定", "\"确定\""},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::Log::Quote(c.in), c.out);
    // Cut on a character boundary, marked as cut.
    EXPECT_EQ(engine::Log::Quote("确定按钮", 7), "\"确定\"…");
}

struct LiveServer {
    engine::InputQueue inputs;
    server::Publisher pub;
    // Declared after the queue and the publisher, so it is destroyed before them. The server works
    // on those two objects directly, and they must outlive it.
    std::unique_ptr<server::WebServer> web;
    TempDir dir;
    explicit LiveServer(std::string token = "", std::string host = "127.0.0.1") {
        server::WebOptions o;
        o.host = std::move(host);
        // Port 0 lets the system choose a free port, so tests do not collide. The real number is
        // known only after Start and is read through Port().
        o.port = 0;
        o.clientDir = (dir.path / "dist").string();
        o.token = std::move(token);
        web = std::make_unique<server::WebServer>(pub, inputs, o);
        std::string err;
        // A fatal gtest assertion cannot be used in a constructor, so a failed start is thrown.
        // gtest reports the exception as a failure of the test.
        if (!web->Start(err)) throw std::runtime_error(err);
    }
};

// How many of a set of streams the server has ended, and with which answer.
struct StreamTally {
    std::mutex mutex;
    std::condition_variable cv;
    // The key -1 stands for a request that ended without a usable answer, including one that the
    // reader itself cut off.
    std::map<int, int> ended;  // status -> count
    bool WaitEnded(int status, int count) {
        std::unique_lock lock(mutex);
        // A status not seen yet is added with a count of 0 by the lookup, which is why the
        // predicate has to run under the lock. The result is false if the count is not reached in
        // five seconds.
        return cv.wait_for(lock, std::chrono::seconds(5), [&] { return ended[status] >= count; });
    }
};

// Reads one event stream on a thread of its own, message by message.
class StreamReader {
public:
    // A tally passed in is written when the request ends, from the reader's thread, so it must
    // outlive the reader.
    StreamReader(int port, std::string path, StreamTally* tally = nullptr)
        : cli_("127.0.0.1", port) {
        cli_.set_read_timeout(10, 0);
        // Started in the constructor body because mutex_, cv_, got_ and stop_ are declared after
        // thread_. Started from the initialiser list, the thread could touch them before they
        // exist.
        thread_ = std::thread([this, path, tally] {
            auto r = cli_.Get(path.c_str(), [this](const char* data, size_t len) {
                std::lock_guard lock(mutex_);
                // Chunks arrive cut at arbitrary places, so they are only appended here. Split
                // finds the message borders later.
                got_.append(data, len);
                cv_.notify_all();
                // Returning false makes httplib abandon the request, which ends the thread's Get.
                return !stop_;
            });
            if (tally) {
                std::lock_guard lock(tally->mutex);
                ++tally->ended[r ? r->status : -1];
                tally->cv.notify_all();
            }
        });
    }
    ~StreamReader() { Close(); }
    // Hangs up, the way a closed tab does.
    void Close() {
        {
            // The inner scope releases mutex_ before the join. The receiver takes the same lock,
            // so holding it across the join could leave both threads waiting for each other.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        // stop_ is looked at only when a chunk arrives. Closing the socket also wakes a Get that
        // is waiting on a quiet stream, so the join does not have to sit out the read timeout.
        cli_.stop();
        if (thread_.joinable()) thread_.join();
    }
    // The "data:" messages so far, without the prefix.
    std::vector<std::string> Messages() {
        std::lock_guard lock(mutex_);
        return Split();
    }
    // n is the total since the stream opened, not the number of new messages: after a snapshot,
    // waiting for the first diff means waiting for 2.
    bool WaitMessages(std::size_t n) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return Split().size() >= n; });
    }

private:
    // The caller must hold mutex_. It does not lock by itself because both callers already do, and
    // a std::mutex cannot be taken twice by one thread.
    std::vector<std::string> Split() const {
        std::vector<std::string> out;
        std::size_t at = 0, end;
        // A blank line ends a block. Text after the last one is an unfinished message and is left
        // out until the rest arrives: "data: a\n\ndata: b" gives just "a".
        while ((end = got_.find("\n\n", at)) != std::string::npos) {
            std::string m = got_.substr(at, end - at);
            // Blocks that do not begin with the prefix are skipped. The 6 is the length of "data:
            // " with its space.
            if (m.rfind("data: ", 0) == 0) out.push_back(m.substr(6));
            at = end + 2;
        }
        return out;
    }

    httplib::Client cli_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    // Keeps the whole stream and is never trimmed, which is what makes the message counts running
    // totals. Guarded by mutex_, like stop_.
    std::string got_;
    bool stop_ = false;
};

TEST(WebServerLive, ServesFilesAndTakesInput) {
    LiveServer s;
    httplib::Client cli("127.0.0.1", s.web->Port());
    auto r = cli.Get("/");
    // The result is empty when no answer came, and reading a status through it would then be
    // invalid. That is why this check is fatal while the ones after it are not.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_NE(r->body.find("游戏"), std::string::npos);
    r = cli.Get("/../secret.txt");
    ASSERT_TRUE(r);
    EXPECT_NE(r->status, 200);
    r = cli.Post("/input", R"([{"t":"click","id":"Canvas/Ok"}])", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 204);
    EXPECT_EQ(s.inputs.Size(), 1u);
    auto sink = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    // 71,680 bytes of broken JSON. The expected 413 shows that size is judged before content,
    // since the single bracket posted next is answered with 400.
    r = cli.Post("/input", std::string(70 * 1024, '['), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    r = cli.Post("/input", "[", "application/json");
    engine::Log::SetSink(sink);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
}

TEST(WebServerLive, OnlyOurOwnPagesMayTalkToIt) {
    LiveServer s;
    LogLines log;
    const std::string port = std::to_string(s.web->Port());
    // A neighbouring port, such as 40001 for 40000. 65535 has no successor, so 1 is used there to
    // keep the number a valid port.
    const std::string other = std::to_string(s.web->Port() == 65535 ? 1 : s.web->Port() + 1);
    const std::string ok = R"([{"t":"key","key":"Escape"}])";
    // A wrong Host or Origin is answered with 403 and a wrong content type with 415. Each refused
    // case differs from an accepted one in one respect, so its status points at the rule that
    // fired.
    struct Case {
        const char* what;
        std::string method, path, host, origin, type;
        int status;
    } cases[] = {
        {"loopback address", "GET", "/health", "127.0.0.1:" + port, "", "", 200},
        {"loopback name", "GET", "/health", "LOCALHOST:" + port, "", "", 200},
        {"loopback v6", "GET", "/", "[::1]:" + port, "", "", 200},
        {"rebound name", "GET", "/events", "attacker.example:" + port, "", "", 403},
        {"name starting 127.", "GET", "/health", "127.0.0.1.example:" + port, "", "", 403},
        {"another port", "GET", "/health", "127.0.0.1:" + other, "", "", 403},
        {"no port", "GET", "/health", "127.0.0.1", "", "", 403},
        {"own page's post", "POST", "/input", "127.0.0.1:" + port, "http://127.0.0.1:" + port,
         "application/json", 204},
        {"json with charset", "POST", "/input", "localhost:" + port, "",
         "application/json; charset=utf-8", 204},
        {"page on another port", "POST", "/input", "127.0.0.1:" + port, "http://127.0.0.1:" + other,
         "application/json", 403},
        {"opaque origin", "POST", "/input", "127.0.0.1:" + port, "null", "application/json", 403},
        {"foreign site", "GET", "/", "127.0.0.1:" + port, "http://evil.example", "", 403},
        {"text/plain post", "POST", "/input", "127.0.0.1:" + port, "", "text/plain", 415},
        {"form post", "POST", "/input", "127.0.0.1:" + port, "",
         "application/x-www-form-urlencoded", 415},
        {"no type", "POST", "/input", "127.0.0.1:" + port, "", "", 415},
    };
    httplib::Client cli("127.0.0.1", s.web->Port());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An explicit Host replaces the one httplib would fill in, so the request can claim any
        // name while still connecting to loopback.
        httplib::Headers h{{"Host", c.host}};
        // An empty origin means the header is not sent at all, which is a different request from
        // one that sends it empty.
        if (!c.origin.empty()) h.emplace("Origin", c.origin);
        httplib::Result r = c.method == "GET"
                                ? cli.Get(c.path.c_str(), h)
                                : cli.Post(c.path.c_str(), h, ok.data(), ok.size(), c.type.c_str());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status);
    }
    // Each post carries one key event, so the two answered with 204 account for the whole queue. A
    // refused post that still queued its event would show up here.
    EXPECT_EQ(s.inputs.Size(), 2u) << "only the two accepted posts reached the game";
}

TEST(WebServerHost, AStartedOnNameIsAcceptedToo) {
    LiveServer s("", "localhost");
    const std::string port = std::to_string(s.web->Port());
    const auto& hosts = s.web->AllowedHosts();
    for (const std::string& h : {"127.0.0.1:" + port, "localhost:" + port, "[::1]:" + port})
        EXPECT_NE(std::find(hosts.begin(), hosts.end(), h), hosts.end()) << h;
    // Fixes the length of the list, so an extra accepted name fails the test even when the three
    // above are present.
    EXPECT_EQ(hosts.size(), 4u);
}

TEST(WebServerLive, TokenGuardsTheGameButNotThePageFiles) {
    LiveServer s("abc123");
    httplib::Client cli("127.0.0.1", s.web->Port());
    LogLines log;
    // The page and its scripts load without it: they are what reads the token from the URL.
    for (const char* path : {"/", "/assets/app.js", "/health", "/?token=abc123"}) {
        auto r = cli.Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 200) << path;
    }
    // A refusal ends the request at once, so a plain Get can be used. An accepted stream would
    // stay open, which is why the good token is tried with a StreamReader.
    auto r = cli.Get("/events");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    r = cli.Get("/events?token=wrong");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    // The body is a valid empty array, so the token is the one thing that can turn this post away.
    // The same body passes with the right token below.
    r = cli.Post("/input?token=nope", "[]", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    r = cli.Post("/input", "[]", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    r = cli.Post("/input?token=abc123", "[]", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 204);
    StreamReader stream(s.web->Port(), "/events?token=abc123");
    // Nothing has been published in this test, yet a stream is still expected to open with a
    // message.
    EXPECT_TRUE(stream.WaitMessages(1));
    EXPECT_NE(s.web->Url().find("token=abc123"), std::string::npos);
    // The program's own requests to itself carry no token.
    EXPECT_EQ(s.web->OwnUrl("/words"),
              "http://127.0.0.1:" + std::to_string(s.web->Port()) + "/words");
}

TEST(WebServerLive, EventStreamOpensWithASnapshotAndStopsCleanly) {
    LiveServer s;
    engine::Engine engine(1);
    engine.Create("Box");
    // Published before the client connects, so the object has to arrive through the snapshot and
    // not through a later diff.
    s.pub.Publish(engine, 0, true);
    httplib::Client cli("127.0.0.1", s.web->Port());
    std::string got;
    cli.set_read_timeout(5, 0);
    // Ending the read from the receiver makes the request count as cancelled, so the test checks
    // the collected text and not r.
    auto r = cli.Get("/events", [&](const char* data, size_t len) {
        got.append(data, len);
        return got.find("\n\n") == std::string::npos;  // stop after the first message
    });
    EXPECT_EQ(got.rfind("data: {\"t\":\"snapshot\"", 0), 0u) << got;
    EXPECT_NE(got.find("\"Box\""), std::string::npos);
    s.web->Stop();
}

TEST(WebServerLive, StreamCarriesItsSnapshotThenEveryDiffOnceInOrder) {
    LiveServer s;
    engine::Engine engine(1);
    auto& box = engine.Create("Box");
    s.pub.Publish(engine, 0, true);
    StreamReader stream(s.web->Port(), "/events");
    // The snapshot must have arrived before the box moves. Otherwise the first move could already
    // be part of it, and one diff fewer would follow.
    ASSERT_TRUE(stream.WaitMessages(1));
    for (int i = 1; i <= 3; ++i) {
        box.SetLocalPosition({float(i), 0, 0});
        ASSERT_FALSE(s.pub.Publish(engine, 0, true).empty());
        ASSERT_TRUE(stream.WaitMessages(1 + i)) << "diff " << i << " never came";
    }
    auto msgs = stream.Messages();
    // One snapshot and three diffs. The waits accept more messages than asked for, so this is the
    // check that catches a diff sent twice.
    ASSERT_EQ(msgs.size(), 4u);
    Json snap = Json::parse(msgs[0]);
    EXPECT_EQ(snap["t"], "snapshot");
    std::uint64_t seq = snap["seq"];
    for (int i = 1; i <= 3; ++i) {
        Json d = Json::parse(msgs[i]);
        EXPECT_EQ(d["t"], "diff");
        // Diffs continue from the snapshot's number without a gap: a snapshot at 5 is followed by
        // 6, 7 and 8.
        EXPECT_EQ(d["seq"], seq + i);
        EXPECT_EQ(d["objects"][0]["pos"][0], float(i));
    }
}

TEST(WebServerLive, StreamsNeverTakeTheWorkersInputNeeds) {
    LiveServer s;
    LogLines log;
    // Declared before streams so that it is destroyed after them, since every reader thread writes
    // to it when its request ends.
    StreamTally tally;
    std::vector<std::unique_ptr<StreamReader>> streams;
    for (int i = 0; i < 40; ++i)
        streams.push_back(std::make_unique<StreamReader>(s.web->Port(), "/events", &tally));
    // Waits for the refusals first. Once all the surplus streams have their 503, the remaining
    // ones are those that hold a place.
    EXPECT_TRUE(tally.WaitEnded(503, 40 - server::WebServer::kMaxStreams));
    EXPECT_EQ(s.web->OpenStreams(), server::WebServer::kMaxStreams);

    httplib::Client cli("127.0.0.1", s.web->Port());
    // Short on purpose: a request stuck behind the streams comes back as an empty result after two
    // seconds and the test does not hang.
    cli.set_read_timeout(2, 0);
    auto r = cli.Get("/health");
    ASSERT_TRUE(r) << "the health check timed out behind the streams";
    EXPECT_EQ(r->status, 200);
    r = cli.Post("/input", "[]", "application/json");
    ASSERT_TRUE(r) << "input timed out behind the streams";
    EXPECT_EQ(r->status, 204);

    // Clients that hang up give their places back within a few seconds.
    streams.clear();
    // The server notices a closed connection some time after the client hangs up, so the count is
    // waited for and not read once.
    EXPECT_TRUE(s.web->WaitOpenStreams(0, std::chrono::seconds(5)));
    StreamReader again(s.web->Port(), "/events");
    EXPECT_TRUE(again.WaitMessages(1));
}

TEST(WebServerLive, CountsTheVisiblePagesThatHoldAStream) {
    LiveServer s;
    httplib::Client cli("127.0.0.1", s.web->Port());
    // For pageA and resume the body is [{"t":"app","state":"resume","page":"pageA"}]. The page
    // goes in unescaped, so it must not contain quotes. A failed assertion in here leaves just the
    // lambda, not the test.
    auto report = [&](const std::string& page, const char* state) {
        auto r = cli.Post(
            "/input",
            R"([{"t":"app","state":")" + std::string(state) + R"(","page":")" + page + "\"}]",
            "application/json");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 204);
    };
    report("ghost", "resume");  // no stream: not a page anyone sees
    EXPECT_EQ(s.web->WatchingPages(), 0);
    // Held by pointer so that this one stream can be closed halfway through the test while the
    // others stay open.
    auto a = std::make_unique<StreamReader>(s.web->Port(), "/events?page=pageA");
    StreamReader b(s.web->Port(), "/events?page=pageB");
    StreamReader anon(s.web->Port(), "/events?page=bad%20id");
    // A first message proves that the server has registered the stream. Without this wait the
    // counts below could be taken too early.
    ASSERT_TRUE(a->WaitMessages(1) && b.WaitMessages(1) && anon.WaitMessages(1));
    EXPECT_EQ(s.web->WatchingPages(), 0) << "a page counts once it says it is visible";
    report("pageA", "resume");
    report("pageB", "resume");
    EXPECT_EQ(s.web->WatchingPages(), 2);
    report("pageB", "pause");
    EXPECT_EQ(s.web->WatchingPages(), 1);
    // This page has an open stream and reports itself visible, but its id contains a space, so it
    // is not counted.
    report("bad id", "resume");
    EXPECT_EQ(s.web->WatchingPages(), 1);
    a.reset();  // page A's tab closes without a word
    // Three streams were open, so two are left: pageB and the one with the bad id. pageB is still
    // paused, which is why the next count is 0.
    EXPECT_TRUE(s.web->WaitOpenStreams(2, std::chrono::seconds(5)));
    EXPECT_EQ(s.web->WatchingPages(), 0);
    report("pageB", "resume");
    EXPECT_EQ(s.web->WatchingPages(), 1);
    // Quitting takes the page out of the count although its stream is still open.
    report("pageB", "quit");
    EXPECT_EQ(s.web->WatchingPages(), 0);
}

TEST(WebServerHost, LoopbackMeansALoopbackAddress) {
    struct Case {
        const char* host;
        bool loopback;
    } cases[] = {
        {"127.0.0.1", true},
        {"127.1.2.3", true},
        {"localhost", true},
        {"::1", true},
        {"[::1]", true},
        {"::ffff:127.0.0.1", true},
        {"127.example.com", false},
        {"127.0.0.1.nip.io", false},
        {"127.", false},
        {"0.0.0.0", false},
        {"::", false},
        {"192.168.1.2", false},
        {"", false},
        {"localhost.example", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(server::WebServer::IsLoopback(c.host), c.loopback) << c.host;
    EXPECT_EQ(server::WebServer::NewToken().size(), 32u);
}

}  // namespace
