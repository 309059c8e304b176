// Small text helpers of the guild screens.
#pragma once

#include <string>
#include <vector>

namespace lifesim::guildtext {

// A float as the screens show it: at most `decimals` places, no trailing zeros ("0.5", "0.12").
std::string Plain(double v, int decimals = 3);
// Fills "{0}", "{1}", ... with the given texts.
std::string Places(std::string text, const std::vector<std::string>& values);
// Halves to even, as every rounding of the guilds.
double RoundTo(double v, int decimals);

}  // namespace lifesim::guildtext
