// The balance report: an authored day of script-console lines, lived again and again on a fresh
// game, one row per game day (money, the five main values, illnesses, what came in and went
// out), and a picture of those curves.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "engine/Console.h"

namespace lifesim {

class Game;

struct BalanceLine {
    std::string text;
    unsigned weekdays = 0x7f;  // the days of the week it is played on (bit 0: 星期一)
};

struct BalanceRoutine {
    std::string name;                // shown in the rows' header and the picture's title
    std::vector<BalanceLine> lines;  // one day, played from its first line each day
};

// Reads a routine file, {"name": TEXT, "day": [LINE or {"on": [星期X, …], "lines": [LINE, …]},
// …]}, and checks that every line is a command `console` knows. False with `problem` as
// "file: path: problem"; nothing is played.
bool LoadBalanceRoutine(const std::string& file, const engine::ConsoleCommands& console,
                        BalanceRoutine& routine, std::string& problem);

// What the balance follows, besides money: stamina, mood, fatigue, cleanliness, bowel urge.
inline constexpr std::array<const char*, 5> kBalanceMain = {"Action", "Mood", "Tire", "Clean",
                                                            "Shit"};

struct BalanceDay {
    int day = 0;                                    // from 1
    int allMinute = 0;                              // the clock when the day's lines ended
    int money = 0;                                  // at the end of the day
    int earned = 0;                                 // every rise of money during the day
    int spent = 0;                                  // every fall
    std::array<int, kBalanceMain.size()> main{};    // at the end of the day
    int minAction = 0;                              // the lowest stamina the day went through
    int maxAction = 0;                              // and the highest (0: stamina lay at 0 all day)
    std::vector<std::pair<std::string, int>> ills;  // illness ID and value, those above 0
    // Lines that failed, and lines whose answer was a refusal (a closed shop, a condition not
    // met): "line N: COMMAND: why".
    std::vector<std::string> failed;
    std::vector<std::string> refused;
};

struct BalanceReport {
    std::string routine;
    int startMoney = 0;
    int startMinute = 0;
    BalanceDay start;  // day 0: the new game's values, once `started`
    bool started = false;
    std::array<std::string, kBalanceMain.size()> mainNames{};
    std::vector<std::pair<std::string, std::string>> illNames;  // ID and name, in list order
    std::vector<BalanceDay> days;
    std::string problem;  // set when the game could not be started

    std::string IllName(const std::string& id) const;
    int Failures() const;
};

// Plays `routine` `days` times in a new game on `game` (booted, no game needed yet) and prints
// each day's row on `rows` as soon as it is lived (none when null).
BalanceReport PlayBalance(Game& game, const BalanceRoutine& routine, int days,
                          std::ostream* rows = nullptr);

void PrintBalanceHeader(const BalanceReport& report, std::ostream& out);
void PrintBalanceRow(const BalanceReport& report, const BalanceDay& day, std::ostream& out);
// The last lines: start and end money, the lowest stamina, every illness seen.
void PrintBalanceSummary(const BalanceReport& report, std::ostream& out);

// One picture: money with each day's earnings and spending above, the main values and the
// illnesses below, over the days; real numbers on the axes, a Chinese legend.
std::string BalanceSvg(const BalanceReport& report);

// Writes `text` to `file` whole or not at all (a temporary file beside it, then renamed).
bool WriteWholeFile(const std::string& file, const std::string& text, std::string& problem);

// `wait HH:MM`: the character stands idle until the clock next shows HH:MM, the hours passing
// as they do on their own (the hourly drain of stamina, cleanliness and fatigue included).
void RegisterBalanceConsole(engine::ConsoleCommands& console);

// The whole `--balance` run of the program: a save root of its own that is removed afterwards.
// Answers the program's exit status (0 ok, 1 some line failed, 2 the routine or the run is bad).
int RunBalance(const std::string& contentDir, const std::string& routineFile, int days,
               const std::string& svgFile, std::uint64_t seed, std::ostream& out,
               std::ostream& err);

}  // namespace lifesim
