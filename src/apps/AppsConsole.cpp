// Console commands of the word filter: its state, the start page's download, one check.
#include <string>
#include <vector>

#include "apps/AppsSubsystem.h"
#include "apps/SensitiveCheck.h"
#include "engine/Console.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;

Json WordsState() {
    const auto& list = SensitiveCheck::AllSensitiveStr;
    return Json{{"words",
                 {{"loaded", list.has_value()},
                  {"entries", list ? list->size() : 0},
                  {"pending", SensitiveCheck::Pending()},
                  {"url", SensitiveCheck::Address()}}}};
}

}  // namespace

void RegisterAppsConsole(engine::ConsoleCommands& console, engine::Engine&) {
    console.Register("words", "words", [](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("usage: words");
        return ConsoleResult::Answer(WordsState());
    });
    console.Register("words.load", "words.load", [](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("usage: words.load");
        SensitiveCheck::InitialSensitive();
        return ConsoleResult::Answer(WordsState());
    });
    // The words of the line are one text, as a player types it.
    console.Register("words.check", "words.check TEXT", [](const std::vector<std::string>& args) {
        if (args.empty()) return ConsoleResult::Error("usage: words.check TEXT");
        std::string text;
        for (std::size_t i = 0; i < args.size(); ++i) text += (i ? " " : "") + args[i];
        return ConsoleResult::Answer(Json{{"blocked", SensitiveCheck::Check(text)}});
    });
}

}  // namespace lifesim
