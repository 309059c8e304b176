// The sensitive-word filter: the word-list document and its faults, the check, the download
// from a loopback server off the game thread, and the authored list.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "apps/SensitiveCheck.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "server/Publisher.h"
#include "server/WebServer.h"
#include "support/GameTestSupport.h"

namespace {

using lifesim::SensitiveCheck;
using Words = std::vector<std::string>;

// Every log line, by level, while the test runs; the filter's state is put back after it.
struct Lines {
    // Guards the appends, because log lines can come from threads other than the test's.
    std::mutex mutex;
    std::vector<std::string> errors, infos;
    engine::Log::Sink old;
    Lines() {
        old = engine::Log::SetSink([this](engine::LogLevel level, std::string_view l) {
            // Every level other than Error lands in infos, so the tests that expect no errors
            // still pass when something milder is logged.
            std::lock_guard lock(mutex);
            (level == engine::LogLevel::Error ? errors : infos).emplace_back(l);
        });
    }
    // The sink captures this, so the old one has to be back before the vectors and the mutex are
    // destroyed; a destructor's body runs ahead of its members' destruction.
    ~Lines() { engine::Log::SetSink(std::move(old)); }
};

struct FilterTest : ::testing::Test {
    Lines log;
    // Both addresses are statics shared by the whole test program. Member initialisers run before
    // SetUp, so these copies are taken ahead of the first Reset.
    std::string savedUrl = SensitiveCheck::url;
    std::string savedOwn = SensitiveCheck::ownUrl;
    void SetUp() override { SensitiveCheck::Reset(); }
    void TearDown() override {
        SensitiveCheck::Reset();
        SensitiveCheck::url = savedUrl;
        SensitiveCheck::ownUrl = savedOwn;
    }
};

// The text goes in as a single word, so bars already in it stay as they are and the result encodes
// a whole joined list.
std::string Base64Of(const std::string& s) {
    // Through the game's own document form, so the test does not carry a second encoder.
    std::string doc = SensitiveCheck::MakeDocument({s});
    auto j = engine::OrderedJson::parse(doc);
    // The encoded text is the third member by position. OrderedJson keeps the members in document
    // order; a sorting JSON type could put another one there.
    return std::next(j.begin(), 2)->get<std::string>();
}

TEST_F(FilterTest, DocumentsOfTheRightShapeGiveTheirWords) {
    // "???" encodes to "Pz8/": the slash is written "\/" in the document.
    const std::string b64 = Base64Of("赌博|???|傻逼|");
    ASSERT_NE(b64.find('/'), std::string::npos);
    std::string slashEscaped = b64;
    // The C++ literal stands for two backslashes and a slash. JSON decoding makes that one
    // backslash and a slash, and the parser has to cope with the one that is left.
    slashEscaped.replace(slashEscaped.find('/'), 1, "\\\\/");  // a literal backslash survives JSON
    // Splitting keeps empty pieces, so n bars give n + 1 words: a trailing bar adds one empty
    // word, two bars alone give three, and an empty text gives one.
    struct Case {
        const char* name;
        std::string body;
        Words words;
    } cases[] = {
        {"as served",
         SensitiveCheck::MakeDocument({"赌博", "???", "傻逼", ""}),
         {"赌博", "???", "傻逼", ""}},
        {"the third member by position, whatever its name",
         "{\"data\":\"x\",\"a\":1,\"words\":\"" + b64 + "\",\"more\":null}",
         {"赌博", "???", "傻逼", ""}},
        {"a backslash left before the slash",
         "{\"a\":1,\"b\":2,\"c\":\"" + slashEscaped + "\"}",
         {"赌博", "???", "傻逼", ""}},
        {"Base64 broken over lines",
         "{\"a\":1,\"b\":2,\"c\":\"" + b64.substr(0, 4) + "\\r\\n" + b64.substr(4) + "\"}",
         {"赌博", "???", "傻逼", ""}},
        {"one word, no bar", SensitiveCheck::MakeDocument({"赌博"}), {"赌博"}},
        {"bars only", SensitiveCheck::MakeDocument({"", "", ""}), {"", "", ""}},
        {"an empty text", "{\"a\":1,\"b\":2,\"c\":\"\"}", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Words words;
        std::string problem;
        ASSERT_TRUE(SensitiveCheck::ParseDocument(c.body, words, problem)) << problem;
        EXPECT_EQ(words, c.words);
    }
}

// Each wrong document is ignored with one error line, and the list in force stays.
TEST_F(FilterTest, WrongShapedDocumentsLeaveTheListAsItWas) {
    // 赌博|傻逼 is 13 bytes and encodes to 20 characters. Dropping the first leaves 19, which is the
    // wrong-length row below.
    const std::string good = Base64Of("赌博|傻逼");
    // problem is a part of the expected log line. In the last row "a赌" is four bytes, but four
    // Base64 characters carry only three, so the character loses its final byte.
    struct Case {
        const char* name;
        std::string body;
        const char* problem;
    } cases[] = {
        {"not JSON", "<html>502</html>", "not JSON"},
        {"cut short", "{\"a\":1,\"b\":2,\"c\":\"" + good, "not JSON"},
        {"a list", "[1,2,\"" + good + "\"]", "not a JSON object"},
        {"two members", "{\"a\":1,\"c\":\"" + good + "\"}", "2 members"},
        {"the third member a number", "{\"a\":1,\"b\":\"" + good + "\",\"c\":3}", "not a text"},
        {"not Base64", "{\"a\":1,\"b\":2,\"c\":\"赌博|傻逼\"}", "not Base64"},
        {"Base64 of the wrong length", "{\"a\":1,\"b\":2,\"c\":\"" + good.substr(1) + "\"}",
         "multiple of 4"},
        {"padding inside", "{\"a\":1,\"b\":2,\"c\":\"QQ==QUFB\"}", "not Base64"},
        {"bytes that are not UTF-8", "{\"a\":1,\"b\":2,\"c\":\"/w==\"}", "not UTF-8"},
        {"a cut Chinese character",
         "{\"a\":1,\"b\":2,\"c\":\"" + Base64Of("a赌").substr(0, 4) + "\"}", "not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These two words occur in none of the documents, so even a partly applied one would show
        // in the comparison.
        SensitiveCheck::AllSensitiveStr = Words{"刷单", "网赌"};
        // Cleared for each row, so that the count of one below belongs to this document alone.
        log.errors.clear();
        engine::HttpResult result;
        // The transfer itself counts as a success with status 200, which leaves the body as the
        // only ground for refusal.
        result.ok = true;
        result.status = 200;
        result.body = c.body;
        SensitiveCheck::Apply(result);
        EXPECT_EQ(SensitiveCheck::AllSensitiveStr, (Words{"刷单", "网赌"}));
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(c.problem), std::string::npos) << log.errors[0];
    }
}

TEST_F(FilterTest, CheckIsACaseSensitiveSubstringMatchOverAListOfTwoOrMore) {
    struct Case {
        const char* name;
        // nullopt means that no list has arrived yet, which is a different state from a list with
        // too few entries; both let the text pass.
        std::optional<Words> list;
        const char* text;
        bool blocked;
    } cases[] = {
        {"before the download", std::nullopt, "傻逼", false},
        {"a list of one never blocks", Words{"傻逼"}, "傻逼", false},
        {"the word itself", Words{"傻逼", "赌博"}, "赌博", true},
        {"inside a longer text", Words{"傻逼", "赌博"}, "我的赌博存档", true},
        {"a later entry", Words{"赌博", "傻逼"}, "小傻逼", true},
        {"no entry in it", Words{"傻逼", "赌博"}, "我的存档", false},
        {"case matters", Words{"加QQ", "SB"}, "加qq", false},
        {"case matters, same case", Words{"加QQ", "SB"}, "快加QQ", true},
        {"a trailing bar's empty entry never matches", Words{"赌博", ""}, "你好", false},
        {"with the empty entry the others still do", Words{"赌博", ""}, "网上赌博", true},
        {"only empty entries", Words{"", ""}, "你好", false},
        {"an empty text", Words{"傻逼", "赌博"}, "", false},
        {"half of a character is no match", Words{"\xe5\x82", "x"}, "好", false},
    };
    // Empty entries count towards the minimum of two but must be skipped in the search, since an
    // empty string is found in any text. With 赌博 and an empty entry, 你好 passes while 网上赌博 is
    // blocked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SensitiveCheck::AllSensitiveStr = c.list;
        EXPECT_EQ(SensitiveCheck::Check(c.text), c.blocked);
    }
}

// A game server on a loopback port that serves one word-list document as the program does.
struct WordServer {
    // inputs and pub are declared before web because the server is built on them. Members are
    // destroyed in reverse order, so web goes first.
    engine::InputQueue inputs;
    server::Publisher pub;
    std::unique_ptr<server::WebServer> web;
    explicit WordServer(std::string document, std::string token = "") {
        server::WebOptions o;
        // Port 0 lets the system pick a free port, so several servers can run side by side; the
        // real address comes from Url.
        o.port = 0;
        o.token = std::move(token);
        o.clientDir = "/nonexistent-client";
        o.jsonRoutes.push_back({SensitiveCheck::kOwnRoute, std::move(document)});
        // This route exists for its dot: /listXjson would reach it if the path were matched as a
        // regular expression.
        o.jsonRoutes.push_back({"/list.json", "{}"});
        web = std::make_unique<server::WebServer>(pub, inputs, o);
        std::string err;
        // A constructor cannot use ASSERT macros, so a failed start is thrown and the test
        // framework reports it as a failure of the running test.
        if (!web->Start(err)) throw std::runtime_error(err);
    }
    std::string Url(const std::string& path = SensitiveCheck::kOwnRoute) const {
        return web->OwnUrl(path);
    }
};

// Runs frames until the download's result was applied (the worker finishes on its own time).
void FinishDownload(engine::Engine& engine) {
    // Wait only lets the worker finish and applies nothing. The Step after it hands over the
    // result, so the reverse order could run the frame before there is an answer.
    engine.http().Wait();
    engine.Step(1.0f / 60);
}

TEST_F(FilterTest, DownloadFromTheGamesOwnEndpointArrivesOnAFrame) {
    WordServer server(SensitiveCheck::MakeDocument({"傻逼", "赌博", ""}));
    engine::Engine engine{1};
    SensitiveCheck::url.clear();
    // Asked for before the program's server listens: it starts once the address is known.
    SensitiveCheck::ownUrl.clear();
    // With both addresses empty the request is only remembered, so nothing is pending until
    // SetOwnEndpoint supplies an address and starts it.
    SensitiveCheck::InitialSensitive();
    EXPECT_FALSE(SensitiveCheck::Pending());
    SensitiveCheck::SetOwnEndpoint(server.Url());
    EXPECT_TRUE(SensitiveCheck::Pending());

    // The result waits for the game thread: until a frame takes it, every text passes.
    engine.http().Wait();
    EXPECT_FALSE(SensitiveCheck::Check("小傻逼"));
    EXPECT_FALSE(SensitiveCheck::AllSensitiveStr);
    // This single frame applies the answer: the pending mark clears and the list appears together.
    engine.Step(1.0f / 60);
    EXPECT_FALSE(SensitiveCheck::Pending());
    ASSERT_TRUE(SensitiveCheck::AllSensitiveStr);
    EXPECT_EQ(*SensitiveCheck::AllSensitiveStr, (Words{"傻逼", "赌博", ""}));
    EXPECT_TRUE(SensitiveCheck::Check("小傻逼"));
    EXPECT_FALSE(SensitiveCheck::Check("小明"));

    // Once per run: the start page opening again fetches nothing.
    SensitiveCheck::InitialSensitive();
    EXPECT_FALSE(SensitiveCheck::Pending());
    // The HTTP queue is checked as well as the filter's own mark, so a request started without
    // setting that mark would also be noticed.
    EXPECT_EQ(engine.http().Pending(), 0);
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(FilterTest, AFailedDownloadLeavesTheListAndIsTriedAgainLater) {
    WordServer server(SensitiveCheck::MakeDocument({"傻逼", "赌博"}));
    engine::Engine engine{1};
    // A port nobody listens on: the server's, once stopped.
    auto stopped = std::make_unique<WordServer>("{}");
    // The address is copied while the server is still up; resetting the pointer then closes the
    // port and leaves a well-formed address with nobody behind it.
    std::string deadUrl = stopped->Url();
    stopped.reset();
    struct Case {
        const char* name;
        std::string url;
    } cases[] = {
        {"nobody listens", deadUrl},
        {"no such route", server.Url("/nothing-here")},
        {"a pattern's dot is no wildcard", server.Url("/listXjson")},
        {"not plain http", "https://127.0.0.1:1/words"},
        {"no address at all", "127.0.0.1/words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a forgotten state, so its outcome does not depend on the failure in
        // the row before.
        SensitiveCheck::Reset();
        SensitiveCheck::url = c.url;
        SensitiveCheck::InitialSensitive();
        FinishDownload(engine);
        EXPECT_FALSE(SensitiveCheck::AllSensitiveStr);
        EXPECT_FALSE(SensitiveCheck::Pending());
        EXPECT_FALSE(SensitiveCheck::Check("傻逼"));
    }
    // A download that fails is not logged as an error, unlike a document of the wrong shape, which
    // logs exactly one. The streamed front() is evaluated only if the check fails, so it never
    // touches an empty vector.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();

    // The next opening of the start page tries again, and this time it arrives.
    SensitiveCheck::url = server.Url();
    // No Reset comes before this call: the failure of the last row must by itself leave the filter
    // free to ask again.
    SensitiveCheck::InitialSensitive();
    FinishDownload(engine);
    EXPECT_TRUE(SensitiveCheck::Check("傻逼"));
}

TEST_F(FilterTest, AWrongDocumentFromTheServerKeepsTheList) {
    // The body is valid JSON and arrives normally, but has two members where the parser wants a
    // third. The error line must also name the address it came from.
    WordServer server("{\"code\":0,\"msg\":\"ok\"}");
    engine::Engine engine{1};
    SensitiveCheck::url = server.Url();
    SensitiveCheck::InitialSensitive();
    FinishDownload(engine);
    EXPECT_FALSE(SensitiveCheck::AllSensitiveStr);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find(server.Url()), std::string::npos) << log.errors[0];
}

// A server opened beyond loopback guards the game with a token; the word list holds nothing of
// the game, and the program's own download carries no token.
TEST_F(FilterTest, TheGamesOwnEndpointNeedsNoSessionToken) {
    WordServer server(SensitiveCheck::MakeDocument({"傻逼", "赌博"}), "secret-token");
    engine::Engine engine{1};
    SensitiveCheck::url = server.Url();
    SensitiveCheck::InitialSensitive();
    FinishDownload(engine);
    EXPECT_TRUE(SensitiveCheck::Check("傻逼"));
}

TEST_F(FilterTest, AResetDropsTheAnswerOfTheRunBefore) {
    WordServer server(SensitiveCheck::MakeDocument({"傻逼", "赌博"}));
    engine::Engine engine{1};
    SensitiveCheck::url = server.Url();
    SensitiveCheck::InitialSensitive();
    // The request is already under way when the state is reset. Server and document are both good,
    // so a list that stays unset can only mean that the late answer was discarded.
    SensitiveCheck::Reset();
    FinishDownload(engine);
    EXPECT_FALSE(SensitiveCheck::AllSensitiveStr);
}

// The accepted rows fix the defaults: port 80 and path "/" when absent, the query kept even
// without a path, the fragment dropped, and brackets taken off an IPv6 host. The scheme ignores
// case while the host keeps its own.
TEST(HttpUrl, OnlyPlainHttpAddressesWithAHost) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"http://127.0.0.1:8080/words", true, "127.0.0.1", 8080, "/words"},
        {"HTTP://Example.test/a/b?x=1", true, "Example.test", 80, "/a/b?x=1"},
        {"http://localhost", true, "localhost", 80, "/"},
        {"http://localhost?x", true, "localhost", 80, "/?x"},
        {"http://[::1]:9000/w#frag", true, "::1", 9000, "/w"},
        {"https://127.0.0.1/words", false, "", 0, ""},
        {"ftp://127.0.0.1/words", false, "", 0, ""},
        {"127.0.0.1/words", false, "", 0, ""},
        {"http:///words", false, "", 0, ""},
        {"http://host:/w", false, "", 0, ""},
        {"http://host:0/w", false, "", 0, ""},
        {"http://host:70000/w", false, "", 0, ""},
        {"http://host:8a/w", false, "", 0, ""},
        {"http://user@host/w", false, "", 0, ""},
        {"http://[::1/w", false, "", 0, ""},
        {"", false, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        engine::HttpUrl u;
        std::string problem;
        ASSERT_EQ(engine::HttpUrl::Parse(c.text, u, problem), c.ok) << problem;
        // A refused address must come with a reason; its host, port and path columns are not
        // compared.
        if (!c.ok) {
            EXPECT_FALSE(problem.empty());
            continue;
        }
        EXPECT_EQ(u.host, c.host);
        EXPECT_EQ(u.port, c.port);
        EXPECT_EQ(u.path, c.path);
    }
}

TEST(HttpGet, AnswersComeInStartOrderOnTheGameThread) {
    httplib::Server svr;
    // The first request is also the slowest, so answers delivered as they finish would put "fast"
    // ahead of it.
    svr.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        res.set_content("slow", "text/plain");
    });
    svr.Get("/fast", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("fast", "text/plain");
    });
    svr.Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    int port = svr.bind_to_any_port("127.0.0.1");
    // This check stands before the thread is created, because leaving the test with a thread still
    // joinable would end the whole program.
    ASSERT_GT(port, 0);
    std::thread t([&] { svr.listen_after_bind(); });
    std::string base = "http://127.0.0.1:" + std::to_string(port);

    engine::Http http;
    // Needs no lock: the callbacks that fill it run inside Drain, on this thread.
    std::vector<std::string> got;
    auto record = [&](const engine::HttpResult& r) {
        got.push_back(r.ok ? r.body : "error " + std::to_string(r.status) + " " + r.error);
    };
    http.Get(base + "/slow", record);
    http.Get(base + "/fast", record);
    http.Get(base + "/gone", record);
    // An address that is refused still takes its turn in the queue and reports through the same
    // callback, as the fourth answer.
    http.Get("https://127.0.0.1/", record);
    http.Wait();
    EXPECT_TRUE(got.empty());  // nothing runs before the drain
    http.Drain();
    // The server is stopped and its thread joined before the next ASSERT, which could otherwise
    // return early past a running thread.
    svr.stop();
    t.join();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], "slow");
    EXPECT_EQ(got[1], "fast");
    EXPECT_EQ(got[2], "error 404 status 404");
    EXPECT_NE(got[3].find("only http://"), std::string::npos) << got[3];
    EXPECT_EQ(http.Pending(), 0);
}

// The authored list: loads through the game's data, the game's own endpoint serves it in the
// document form, and the start page's download brings it in, as the program is wired.
TEST_F(FilterTest, TheAuthoredListComesFromTheGamesOwnEndpoint) {
    gametest::EnsureRealData();
    // An empty url is what sends the download to the game's own endpoint, which is set below.
    EXPECT_TRUE(SensitiveCheck::url.empty());
    WordServer server(SensitiveCheck::ServedDocument());
    engine::Engine engine{1};
    SensitiveCheck::SetOwnEndpoint(server.Url());
    SensitiveCheck::InitialSensitive();
    FinishDownload(engine);
    ASSERT_TRUE(SensitiveCheck::AllSensitiveStr);
    // A range rather than an exact count leaves room to add or remove words without changing the
    // test.
    EXPECT_GE(SensitiveCheck::AllSensitiveStr->size(), 40u);
    EXPECT_LE(SensitiveCheck::AllSensitiveStr->size(), 80u);
    for (const char* bad : {"我是傻逼", "网上赌博", "加微信领红包"})
        EXPECT_TRUE(SensitiveCheck::Check(bad)) << bad;
    // Everyday words of the game's own world stay allowed.
    for (const char* fine : {"小明的存档", "垃圾桶", "翻垃圾", "我的家", "外卖员"})
        EXPECT_FALSE(SensitiveCheck::Check(fine)) << fine;
}

struct WordsData : ::testing::Test {
    gametest::TempDir dir;
    // Runs the catalogue's steps in their order, read before check, and gathers the faults of both
    // in one list. An empty list argument writes no file, which is how a missing list is set up.
    std::vector<std::string> Load(const std::string& json, const std::string& list) {
        dir.Write("apps/words.json", json);
        // The folder lasts for the whole test, so list.txt from an earlier row is still there.
        // Rows that write no list therefore name a different path.
        if (!list.empty()) dir.Write("apps/list.txt", list);
        engine::DataErrors errors;
        const auto& c = lifesim::WordsCatalogue();
        c.read(dir.path.string(), errors);
        c.check(errors);
        c.finish(false);  // the running program's list stays
        return errors.Lines();
    }
};

TEST_F(WordsData, AuthoringFaultsAreNamed) {
    struct Case {
        const char* name;
        std::string json;
        std::string list;
        const char* error;  // empty: loads cleanly
    } cases[] = {
        {"a good list with notes", R"({"url":"","list":"list.txt"})", "# notes\n\n 傻逼 \r\n赌博\n",
         ""},
        {"an address of its own", R"({"url":"http://127.0.0.1:9/w","list":"list.txt"})",
         "傻逼\n赌博\n", ""},
        {"https is not fetched", R"({"url":"https://x.test/w","list":"list.txt"})", "傻逼\n赌博\n",
         "url: only http://"},
        {"a list that never blocks", R"({"url":"","list":"list.txt"})", "傻逼\n", "at least two"},
        {"a bar in a word", R"({"url":"","list":"list.txt"})", "傻逼\n赌|博\n", "line 2"},
        {"a word twice", R"({"url":"","list":"list.txt"})", "傻逼\n赌博\n傻逼\n",
         "line 3: repeats"},
        {"not UTF-8", R"({"url":"","list":"list.txt"})", "傻逼\n\xff\xfe\n赌博\n", "line 2"},
        {"a missing list", R"({"url":"","list":"none.txt"})", "", "none.txt"},
        {"a list outside the folder", R"({"url":"","list":"../list.txt"})", "", "file name"},
        {"an unknown key", R"({"url":"","list":"list.txt","urls":""})", "傻逼\n赌博\n", "urls"},
        {"no url", R"({"list":"list.txt"})", "傻逼\n赌博\n", "url"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = Load(c.json, c.list);
        if (std::string(c.error).empty()) {
            // front() is read only when the check fails, and then there is at least one line.
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        ASSERT_FALSE(lines.empty());
        // Only the first line is compared, so the named fault has to be reported ahead of any that
        // follow from it.
        EXPECT_NE(lines.front().find(c.error), std::string::npos) << lines.front();
    }
}

// The console answers as the filter does; several words are one typed text.
struct WordsConsole : gametest::ScriptFixture {
    WordsConsole() : ScriptFixture("Demo", 7) {}
    void TearDown() override {
        // The list is static and outlives this fixture's game, so without the reset the words set
        // here would reach later tests.
        SensitiveCheck::Reset();
        ScriptFixture::TearDown();
    }
};

TEST_F(WordsConsole, WordsCheckAnswersBlocked) {
    SensitiveCheck::Reset();
    auto before = Run("words.check 傻逼\nwords\n");
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0], (engine::Json{{"blocked", false}}));
    EXPECT_EQ(before[1]["words"]["loaded"], false);
    // The entry has a space inside to show how arguments are joined: 网上 赌 lacks the 博 and passes,
    // while the quoted 网上赌 博 contains the whole entry and is blocked.
    SensitiveCheck::AllSensitiveStr = Words{"赌 博", "傻逼"};
    auto after = Run("words.check 网上 赌\nwords.check \"网上赌 博\"\nwords.check 你好\nwords\n");
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0]["blocked"], false);
    EXPECT_EQ(after[1]["blocked"], true);
    EXPECT_EQ(after[2]["blocked"], false);
    EXPECT_EQ(after[3]["words"]["entries"], 2);
    int status = 0;
    // Without a text there is nothing to check, and the run fails instead of answering that it is
    // not blocked.
    auto bad = Run("words.check\n", &status);
    EXPECT_EQ(status, 1);
}

// A typed name meets the filter: refused with its warning, and nobody is greeted.
TEST_F(WordsConsole, ATypedNameWithAForbiddenWordIsRefused) {
    SensitiveCheck::AllSensitiveStr = Words{"赌博", "傻逼"};
    // The four seconds let the warning leave the screen, so the second messages query holds the
    // greeting alone.
    auto a =
        Run("text DemoCanvas/Panel/NameInput \"小傻逼\"\n"
            "messages\n"
            "seconds 4\n"
            "text DemoCanvas/Panel/NameInput \"阿明\"\n"
            "messages\n");
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(a[0]["messages"].size(), 1u);
    EXPECT_EQ(a[0]["messages"][0]["style"], "warn");
    EXPECT_EQ(a[0]["messages"][0]["text"], "名字中含有不合规内容，请更改");
    ASSERT_EQ(a[1]["messages"].size(), 1u);
    EXPECT_EQ(a[1]["messages"][0]["text"], "你好，阿明！");
}

}  // namespace
