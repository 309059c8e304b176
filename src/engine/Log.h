// Developer log: information and error lines, to stderr unless a sink is installed (tests do).
#pragma once

#include <functional>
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
};

}  // namespace engine
