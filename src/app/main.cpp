// The lifesim program: serves the game to a browser, runs a script headless, or checks the data.
#include <csignal>
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>

#include "app/Balance.h"
#include "app/Game.h"
#include "app/ScriptConsole.h"
#include "apps/SensitiveCheck.h"
#include "engine/Kvs.h"
#include "engine/Scenes.h"
#include "engine/Log.h"
#include "server/Publisher.h"
#include "server/WebServer.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

struct Args {
    int port = 8080;
    std::string host = "127.0.0.1";
    std::string dataDir;
    std::string contentDir;
    std::string clientDir;
    std::string script;
    std::string scene;
    std::string balance;
    std::string svg;
    int days = 30;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    bool checkData = false;
    bool continueGame = false;
};

const char* kUsage =
    "usage: lifesim [--port N] [--host H] [--data-dir DIR] [--content DIR] [--client DIR]\n"
    "               [--seed N] [--scene NAME | --continue] [--script FILE|-] [--check-data]\n"
    "       lifesim --balance ROUTINE [--days N] [--svg FILE] [--seed N] [--content DIR]\n"
    "  (no --scene, --continue or --script: the splash page, then the start page)\n";

bool ParseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::cerr << "lifesim: " << arg << " needs a value\n";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        try {
            if (arg == "--port") {
                if (!value(v)) return false;
                std::size_t used = 0;
                a.port = std::stoi(v, &used);
                if (used != v.size() || a.port < 0 || a.port > 65535) throw std::out_of_range("port");
            } else if (arg == "--host") {
                if (!value(a.host)) return false;
            } else if (arg == "--data-dir") {
                if (!value(a.dataDir)) return false;
            } else if (arg == "--content") {
                if (!value(a.contentDir)) return false;
            } else if (arg == "--client") {
                if (!value(a.clientDir)) return false;
            } else if (arg == "--scene") {
                if (!value(a.scene)) return false;
            } else if (arg == "--script") {
                if (!value(a.script)) return false;
            } else if (arg == "--balance") {
                if (!value(a.balance)) return false;
            } else if (arg == "--svg") {
                if (!value(a.svg)) return false;
            } else if (arg == "--days") {
                if (!value(v)) return false;
                std::size_t used = 0;
                a.days = std::stoi(v, &used);
                if (used != v.size() || a.days < 1 || a.days > 3650)
                    throw std::out_of_range("days");
            } else if (arg == "--seed") {
                if (!value(v)) return false;
                std::size_t used = 0;
                a.seed = std::stoull(v, &used);
                if (used != v.size()) throw std::invalid_argument("seed");
                a.seedGiven = true;
            } else if (arg == "--continue") {
                a.continueGame = true;
            } else if (arg == "--check-data") {
                a.checkData = true;
            } else if (arg == "--help" || arg == "-h") {
                std::cout << kUsage;
                std::exit(0);
            } else {
                std::cerr << "lifesim: unknown option " << arg << "\n" << kUsage;
                return false;
            }
        } catch (const std::exception&) {
            std::cerr << "lifesim: bad value for " << arg << ": " << v << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!ParseArgs(argc, argv, args)) return 2;

    const std::string contentDir =
        args.contentDir.empty() ? lifesim::Game::DefaultContentDir(argv[0]) : args.contentDir;
    // A balance run plays on a save root of its own, with a fixed seed unless one is given.
    if (!args.balance.empty()) {
        engine::Log::SetQuietInfo(true);
        return lifesim::RunBalance(contentDir, args.balance, args.days, args.svg,
                                   args.seedGiven ? args.seed : 1, std::cout, std::cerr);
    }
    if (!args.svg.empty()) {
        std::cerr << "lifesim: --svg draws a --balance run\n" << kUsage;
        return 2;
    }

    lifesim::GameOptions opts;
    opts.contentDir = args.contentDir.empty() ? lifesim::Game::DefaultContentDir(argv[0]) : args.contentDir;
    opts.dataDir = args.dataDir.empty() ? lifesim::Game::DefaultDataDir() : args.dataDir;
    opts.seed = args.seedGiven
                    ? args.seed
                    : static_cast<std::uint64_t>(
                          std::chrono::system_clock::now().time_since_epoch().count());
    if (!args.script.empty()) engine::Log::SetQuietInfo(true);

    lifesim::Game game(opts);
    engine::DataErrors errors;
    if (!game.LoadContent(errors)) {
        for (const auto& line : errors.Lines()) std::cerr << line << '\n';
        std::cerr << "lifesim: " << errors.Lines().size() << " problem(s) in " << opts.contentDir << "\n";
        return 2;
    }
    if (args.checkData) {
        std::cout << "lifesim: data ok (" << opts.contentDir << ")\n";
        return 0;
    }
    // A player meets the splash page and then the start page. --continue goes straight into the
    // newest game in the scene it was left in, --scene NAME into the newest game in NAME; a
    // script starts with no game running (game.new or start and newgame) in NAME or a new
    // game's first scene.
    const std::string& scene = args.scene;
    if (!scene.empty() && !game.Engine().scenes().HasScene(scene)) {
        std::cerr << "lifesim: no scene \"" << scene << "\"\n";
        return 2;
    }
    if (!scene.empty() && args.continueGame) {
        std::cerr << "lifesim: --scene and --continue do not go together\n" << kUsage;
        return 2;
    }
    // Two programs on one save folder would overwrite each other's games.
    if (std::string problem; !engine::KvsStore::LockRoot(problem)) {
        std::cerr << "lifesim: " << problem << "; only one lifesim can use it at a time\n";
        return 1;
    }
    const bool startFlow = args.script.empty() && scene.empty() && !args.continueGame;
    const bool booted = startFlow ? game.BootStartFlow()
                                  : game.Boot(scene, args.script.empty() || args.continueGame);
    if (!booted) {
        std::cerr << "lifesim: the game could not be started\n";
        return 2;
    }

    if (!args.script.empty()) {
        if (args.script == "-") return lifesim::RunScript(game.Console(), game.Engine(), std::cin, std::cout);
        std::ifstream in(args.script);
        if (!in) {
            std::cerr << "lifesim: cannot read " << args.script << "\n";
            return 2;
        }
        return lifesim::RunScript(game.Console(), game.Engine(), in, std::cout);
    }

    server::Publisher publisher;
    server::WebOptions web;
    web.host = args.host;
    web.port = args.port;
    web.clientDir = args.clientDir.empty() ? lifesim::Game::DefaultClientDir(opts.contentDir) : args.clientDir;
    // Beyond loopback anyone on the network could play or read: a session token is required.
    if (!server::WebServer::IsLoopback(args.host)) web.token = server::WebServer::NewToken();
    // The game's own endpoint for the word list: the authored list, in its document form.
    web.jsonRoutes.push_back(
        {lifesim::SensitiveCheck::kOwnRoute, lifesim::SensitiveCheck::ServedDocument()});
    server::WebServer http(publisher, game.Engine().Inputs(), web);
    // A page that hides while another still shows the game does not send it to the background.
    game.SetWatched([&http] { return http.WatchingPages() > 0; });
    std::string error;
    if (!http.Start(error)) {
        std::cerr << "lifesim: " << error << "\n";
        return 1;
    }
    lifesim::SensitiveCheck::SetOwnEndpoint(http.OwnUrl(lifesim::SensitiveCheck::kOwnRoute));
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    publisher.Publish(game.Engine(), 0, true);
    std::cout << "lifesim: " << http.Url() << std::endl;

    auto start = std::chrono::steady_clock::now();
    // The game lives only while someone plays: with no page open and visible, frames still take
    // input and publish, but no time passes.
    game.Engine().Run(
        [&] {
            if (g_stop) game.Engine().Quit();
            game.FollowWatching(http.WatchingPages() > 0);
            double now =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            publisher.Publish(game.Engine(), now);
        },
        [&] { return http.WatchingPages() > 0; });
    game.Shutdown();
    http.Stop();
    std::cout << "lifesim: stopped" << std::endl;
    return 0;
}
