// Script-console commands: each subsystem registers the commands it answers. A command gets its
// arguments (quoted words already unquoted) and fills a JSON answer; an error text refuses it.
#pragma once

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Json.h"

namespace engine {

struct ConsoleResult {
    std::optional<Json> answer;  // printed as one line when set
    std::string error;           // non-empty: printed as {"error":...}, the run fails at the end
    static ConsoleResult Ok() { return {}; }
    static ConsoleResult Answer(Json j) { return {std::move(j), {}}; }
    static ConsoleResult Error(std::string e) { return {std::nullopt, std::move(e)}; }
};

using ConsoleHandler = std::function<ConsoleResult(const std::vector<std::string>& args)>;

class ConsoleCommands {
public:
    void Register(const std::string& name, std::string usage, ConsoleHandler handler);
    // Splits a line into words ("..." keeps spaces; \" and \\ escape inside quotes).
    static bool Split(const std::string& line, std::vector<std::string>& words,
                      std::string& problem);
    ConsoleResult Run(const std::string& line) const;
    // The handler of a command, to wrap it; empty when there is none.
    ConsoleHandler Find(const std::string& name) const {
        auto it = commands_.find(name);
        return it == commands_.end() ? ConsoleHandler() : it->second.handler;
    }
    std::vector<std::string> Usages() const;

private:
    struct Entry {
        std::string usage;
        ConsoleHandler handler;
    };
    std::map<std::string, Entry> commands_;
};

// A whole command argument as a number: nothing before or after it, in range, and finite.
template <class T>
bool ParseArg(std::string_view s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    if (ec != std::errc() || p != end) return false;
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
    return true;
}

}  // namespace engine
