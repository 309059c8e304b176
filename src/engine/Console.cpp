// Script-console command table and line splitting.
#include "engine/Console.h"

namespace engine {

// Stores commands by name, splits a typed line into words and runs the handler of the first one
// with the rest as arguments. Registering a name again replaces its usage and handler. Bad
// quoting, an unknown name and a standard exception from a handler all come back as error results,
// while a blank line succeeds without an answer.
void ConsoleCommands::Register(const std::string& name, std::string usage, ConsoleHandler handler) {
    commands_[name] = Entry{std::move(usage), std::move(handler)};
}

bool ConsoleCommands::Split(const std::string& line, std::vector<std::string>& words,
                            std::string& problem) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // The backslash is dropped and the next character is kept literally, so \" adds a
                // quote without ending the word and \n adds a plain n.
                if (c == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) {
                problem = "unclosed quote";
                return false;
            }
        } else {
            // A quote is special only at the start of a word: a"b c" splits into a"b and c".
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        // Also reached for "", so an empty quoted argument is kept as an empty word.
        words.push_back(std::move(word));
    }
    return true;
}

ConsoleResult ConsoleCommands::Run(const std::string& line) const {
    std::vector<std::string> words;
    std::string problem;
    if (!Split(line, words, problem)) return ConsoleResult::Error(problem);
    if (words.empty()) return ConsoleResult::Ok();
    auto it = commands_.find(words[0]);
    if (it == commands_.end()) return ConsoleResult::Error("unknown command: " + words[0]);
    std::vector<std::string> args(words.begin() + 1, words.end());
    try {
        return it->second.handler(args);
    } catch (const std::exception& e) {
        return ConsoleResult::Error(words[0] + ": " + e.what() + " (usage: " + it->second.usage + ")");
    }
}

std::vector<std::string> ConsoleCommands::Usages() const {
    std::vector<std::string> out;
    // The map is ordered by key, so usages come out sorted by command name.
    for (const auto& [name, e] : commands_) out.push_back(e.usage);
    return out;
}

}  // namespace engine
