// Developer log: lines go to one sink at a time; writes are serialised because HTTP threads log
// too.
#include "engine/Log.h"

#include <iostream>
#include <mutex>

namespace engine {
namespace {
// Each line goes through Write, which under one mutex hands it either to the installed sink or to
// stderr. SetSink and SetQuietInfo change that shared state under the same mutex. Quote touches
// none of it: callers use it to escape text before logging.
std::mutex g_mutex;
Log::Sink g_sink;
bool g_quietInfo = false;

void Write(LogLevel level, std::string_view line) {
    // Held while the sink runs too, and std::mutex is not recursive, so a sink must not log or
    // call SetSink itself.
    std::lock_guard lock(g_mutex);
    if (g_sink) {
        g_sink(level, line);
        return;
    }
    // Reached only without a sink, so quiet mode never hides lines from one.
    if (level == LogLevel::Info && g_quietInfo) return;
    std::cerr << (level == LogLevel::Error ? "error: " : "info: ") << line << '\n';
}
}  // namespace

void Log::Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Log::Error(std::string_view line) {
    Write(LogLevel::Error, line);
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(g_mutex);
    Sink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

std::string Log::Quote(std::string_view text, std::size_t max) {
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    // `max` counts input bytes; escapes can make the result longer.
    std::size_t n = text.size() < max ? text.size() : max;
    // Never cut a character in half.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned, or UTF-8 bytes could turn negative, pass the `< 0x20` test and index `hex` out
        // of range.
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"' || c == '\\')
            (out += '\\') += static_cast<char>(c);
        else if (c < 0x20 || c == 0x7f)
            ((out += "\\x") += hex[c >> 4]) += hex[c & 15];
        else
            out += static_cast<char>(c);
    }
    out += '"';
    // Outside the closing quote, so a cut differs from dots in the text.
    if (n < text.size()) out += "…";
    return out;
}

void Log::SetQuietInfo(bool quiet) {
    std::lock_guard lock(g_mutex);
    g_quietInfo = quiet;
}

}  // namespace engine
