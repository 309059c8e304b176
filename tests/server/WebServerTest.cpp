// The web server against a real loopback socket: static files stay inside the client folder,
// input is decoded safely, the token guards a widened bind, and the stream opens with a snapshot.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/WebServer.h"

namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("lifesim-web-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(path / "dist" / "assets");
        std::ofstream(path / "dist" / "index.html") << "<html>游戏</html>";
        std::ofstream(path / "dist" / "assets" / "app.js") << "console.log(1)";
        std::ofstream(path / "secret.txt") << "secret";
    }
    ~TempDir() { fs::remove_all(path); }
};

TEST(WebServerStatic, ResolvesOnlyInsideTheClientFolder) {
    TempDir t;
    std::string root = (t.path / "dist").string();
    struct Case {
        const char* path;
        bool ok;
    } cases[] = {
        {"/", true},           {"/index.html", true},     {"/assets/app.js", true},
        {"/../secret.txt", false}, {"/assets/../../secret.txt", false}, {"/./index.html", false},
        {"/assets//app.js", false}, {"/missing.js", false}, {"/assets", false},
        {"/..%2fsecret.txt", false}, {"relative", false},  {"/a\\..\\secret.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(!server::WebServer::ResolveStatic(root, c.path).empty(), c.ok);
    }
}

TEST(WebServerInput, DecodesGoodEventsAndDropsTheRest) {
    engine::InputQueue q;
    auto sink = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    EXPECT_EQ(server::WebServer::DecodeInput("not json", q), -1);
    EXPECT_EQ(server::WebServer::DecodeInput("{\"t\":\"click\",\"id\":\"a\"}", q), -1);
    EXPECT_EQ(server::WebServer::DecodeInput(
                  R"([{"t":"click","id":"a"},{"t":"nope"},{"t":"joystick","x":5,"y":0},7,)"
                  R"({"t":"joystick","x":0.5,"y":-1}])",
                  q),
              2);
    engine::Log::SetSink(sink);
    EXPECT_EQ(q.Size(), 2u);
}

struct LiveServer {
    engine::InputQueue inputs;
    server::Publisher pub;
    std::unique_ptr<server::WebServer> web;
    TempDir dir;
    explicit LiveServer(std::string token = "") {
        server::WebOptions o;
        o.port = 0;
        o.clientDir = (dir.path / "dist").string();
        o.token = std::move(token);
        web = std::make_unique<server::WebServer>(pub, inputs, o);
        std::string err;
        if (!web->Start(err)) throw std::runtime_error(err);
    }
};

TEST(WebServerLive, ServesFilesAndTakesInput) {
    LiveServer s;
    httplib::Client cli("127.0.0.1", s.web->Port());
    auto r = cli.Get("/");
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
    r = cli.Post("/input", std::string(70 * 1024, '['), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    r = cli.Post("/input", "[", "application/json");
    engine::Log::SetSink(sink);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
}

TEST(WebServerLive, TokenIsRequiredWhenSet) {
    LiveServer s("abc123");
    httplib::Client cli("127.0.0.1", s.web->Port());
    auto sink = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    auto r = cli.Get("/");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    r = cli.Get("/?token=wrong");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    r = cli.Post("/input?token=nope", "[]", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    engine::Log::SetSink(sink);
    r = cli.Get("/?token=abc123");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_NE(s.web->Url().find("token=abc123"), std::string::npos);
}

TEST(WebServerLive, EventStreamOpensWithASnapshotAndStopsCleanly) {
    LiveServer s;
    engine::Engine engine(1);
    engine.Create("Box");
    s.pub.Publish(engine, 0, true);
    httplib::Client cli("127.0.0.1", s.web->Port());
    std::string got;
    cli.set_read_timeout(5, 0);
    auto r = cli.Get("/events", [&](const char* data, size_t len) {
        got.append(data, len);
        return got.find("\n\n") == std::string::npos;  // stop after the first message
    });
    EXPECT_EQ(got.rfind("data: {\"t\":\"snapshot\"", 0), 0u) << got;
    EXPECT_NE(got.find("\"Box\""), std::string::npos);
    s.web->Stop();
}

TEST(WebServerHost, LoopbackNames) {
    EXPECT_TRUE(server::WebServer::IsLoopback("127.0.0.1"));
    EXPECT_TRUE(server::WebServer::IsLoopback("localhost"));
    EXPECT_TRUE(server::WebServer::IsLoopback("::1"));
    EXPECT_FALSE(server::WebServer::IsLoopback("0.0.0.0"));
    EXPECT_FALSE(server::WebServer::IsLoopback("192.168.1.2"));
    EXPECT_EQ(server::WebServer::NewToken().size(), 32u);
}

}  // namespace
