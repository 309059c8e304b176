// Developer log: lines go to one sink at a time; writes are serialised because HTTP threads log too.
#include "engine/Log.h"

#include <iostream>
#include <mutex>

namespace engine {
namespace {
std::mutex g_mutex;
Log::Sink g_sink;
bool g_quietInfo = false;

void Write(LogLevel level, std::string_view line) {
    std::lock_guard lock(g_mutex);
    if (g_sink) {
        g_sink(level, line);
        return;
    }
    if (level == LogLevel::Info && g_quietInfo) return;
    std::cerr << (level == LogLevel::Error ? "error: " : "info: ") << line << '\n';
}
}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(g_mutex);
    Sink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

void Log::SetQuietInfo(bool quiet) {
    std::lock_guard lock(g_mutex);
    g_quietInfo = quiet;
}

}  // namespace engine
