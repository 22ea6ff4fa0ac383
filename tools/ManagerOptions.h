#pragma once
// The manager's command line: the two players, the time rules, the number of games, the
// opening and the display switches.

#include <optional>
#include <string>
#include <vector>

#include "tools/ManagerEngine.h"
#include "tools/ManagerRules.h"

namespace zivor::manager {

// Word that stands for a person at the terminal in place of an engine path.
constexpr const char* HumanWord = "human";

// Everything the command line sets.
struct TOptions {
    std::string Players[2];
    int Games = 1;
    TEngineClock Clock;
    std::vector<TSquare> Opening;
    bool ShowBoard = false;
    bool KeepDirs = false;
    bool Help = false;
};

// Parses the arguments after the program name. On a usage error returns nothing and sets
// Error to a one-line explanation.
std::optional<TOptions> ParseOptions(const std::vector<std::string>& Args, std::string& Error);

// Reads an opening: squares as "X,Y" separated by blanks or ';', placed alternately x and o.
// Returns nothing, with Error set, if a square is unreadable, off the board or repeated, or if
// the stones already make five in a row.
std::optional<std::vector<TSquare>> ParseOpening(const std::string& Text, std::string& Error);

// The text printed for --help.
std::string HelpText();

} // namespace zivor::manager
