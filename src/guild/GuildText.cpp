/*
 * Turns numbers and templates into the short texts the guild screens show. Plain builds on RoundTo
 * and then trims the digits, while Places works on its own.
 */
#include "guild/GuildText.h"

#include <cmath>
#include <cstdio>

namespace lifesim::guildtext {

double RoundTo(double v, int decimals) {
    const double f = std::pow(10.0, decimals);
    // For example 0.125 with two places scales to 12.5, goes to 12 and gives 0.12.
    return std::nearbyint(v * f) / f;
}

std::string Plain(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, RoundTo(v, decimals));
    std::string s = buf;
    // Without a point the zeros belong to the number: 100 must not become 1.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string Places(std::string text, const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string key = "{" + std::to_string(i) + "}";
        // The search resumes behind the inserted value, so a value containing its own key cannot
        // loop forever.
        for (std::size_t at = text.find(key); at != std::string::npos;
             at = text.find(key, at + values[i].size()))
            text.replace(at, key.size(), values[i]);
    }
    return text;
}

}  // namespace lifesim::guildtext
