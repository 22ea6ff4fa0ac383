#pragma once
// The manager's command line: the two players, the time rules, the number of games, the
// opening and the display switches.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "manager/Match.h"
#include "manager/Openings.h"

namespace zivor::manager {

// Word that stands for a person at the terminal in place of an engine path.
constexpr const char* HumanWord = "human";

// Most games played at the same time.
constexpr int MaxJobs = 64;

// Everything the command line sets. Without --games, a match with openings from a file plays
// each of them twice; Seed is set only when given.
struct TOptions {
    std::string Players[2];
    TGame Game;
    int Games = 1;
    TTimeRules Time;
    TOpening Opening;
    std::vector<TOpening> Openings;
    int Jobs = 1;
    std::optional<uint64_t> Seed;
    std::string SaveDir;
    std::string MovesFile;
    std::string ReplayFile;
    bool ShowBoard = false;
    bool KeepDirs = false;
    bool Verbose = false;
    bool Help = false;
};

// True for a player argument of the stdio protocol: "stdio:" and a command line.
bool IsStdioPlayer(const std::string& Player);

// The program and arguments of a stdio player argument ("stdio:/path/engine --fast" gives
// "/path/engine" and "--fast"; see SplitCommandLine), or nothing with Error set when its
// command line cannot be split.
std::optional<std::vector<std::string>> StdioCommand(const std::string& Player, std::string& Error);

// Parses the arguments after the program name. On a usage error returns nothing and sets
// Error to a one-line explanation.
std::optional<TOptions> ParseOptions(const std::vector<std::string>& Args, std::string& Error);

// The text printed for --help.
std::string HelpText();

} // namespace zivor::manager
