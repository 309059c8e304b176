// Developer log: information and error lines, to stderr unless a sink is installed (tests do).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view line);
    static void Error(std::string_view line);
    // Replaces the output; an empty sink restores stderr. Returns the previous sink.
    static Sink SetSink(Sink sink);
    // Silences info lines on stderr (the script console keeps stdout and stderr readable).
    static void SetQuietInfo(bool quiet);
    // Text a client sent, made safe for one log line: in quotes, control characters, quotes and
    // backslashes escaped, cut after `max` bytes. A forged newline can never start a line.
    static std::string Quote(std::string_view clientText, std::size_t max = 80);
};

}  // namespace engine
