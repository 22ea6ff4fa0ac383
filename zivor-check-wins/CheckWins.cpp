// zivor-check-wins: generates positions, runs the engine on them at given budgets and checks
// every "WIN …" answer with the independent checker; or checks one claim given directly.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "claims/ClaimSample.h"
#include "runwide/EngineOptions.h"
#include "proof/PNProof.h"
#include "runwide/Config.h"
#include "winchecker/WinChecker.h"

namespace {

using namespace zivor;

// Printed on stdout for --help and on stderr when a command ends with status 2. The defaults
// quoted here are set separately in Generate and Check, so the two must be changed together.
const char* const Usage =
    "usage: zivor-check-wins generate [--self-play N] [--openings N] [--traps N]\n"
    "                          [--seed S] [GAME]\n"
    "       zivor-check-wins check [--budgets MS,MS,...] [--frozen] [--search KIND]\n"
    "                          [--max-nodes N] [GAME] [FILE]\n"
    "       zivor-check-wins claim \"X,Y X,Y ...\" X,Y [--max-nodes N] [GAME]\n"
    "       zivor-check-wins --version\n"
    "\n"
    "GAME is --rule R (0 freestyle, the default; 1 standard, exactly five; 4 renju) and\n"
    "--size N (the N x N board, 15 to 20, default 20); every command of one run of positions\n"
    "must name the same game. The engine plays any other game than 20 x 20 freestyle with its\n"
    "full-time search, so such a game cannot be checked --frozen.\n"
    "\n"
    "generate  prints N positions from self-play games (default 100) and N random openings\n"
    "          (default 100), and N random positions (default 0) where the side to move has a\n"
    "          four whose only block gives the opponent two fives; one a line as the moves\n"
    "          from the empty board, x first. The positions depend on the seed (default 1).\n"
    "check     runs the engine on every position of FILE (default: standard input) at every\n"
    "          budget (default 300,1000,5000 ms, real time; --frozen stops the clock so the\n"
    "          budget's search settings alone bound the work) and checks each win it claims.\n"
    "          --search chooses how the engine moves: staircase (the default) or full, the\n"
    "          full-time search, which its clock bounds, so it cannot run --frozen.\n"
    "          Prints one line per claim, a REFUTED line per refuted claim, and a summary:\n"
    "          positions, runs, claims, refuted, incomplete, inconsistent.\n"
    "claim     checks the claim that the side to move after the moves wins by playing X,Y.\n"
    "\n"
    "A claim is refuted when the opponent then wins by force: blocks of the claimer's only\n"
    "five square and fours, against the claimer's only replies. Exit status: 0 when nothing was\n"
    "refuted, 1 when something was, 2 on a usage error.\n";

// A scratch working directory for the engine's exchange files, removed at exit.
class TWorkDir {
public:
    // Enters the directory before creating the prover, and names it after the process id so that
    // runs going on at the same time keep apart. The working directory belongs to the whole
    // process, so relative paths resolve differently for as long as this object lives.
    TWorkDir() {
        Dir = std::filesystem::temp_directory_path() /
              ("zivor-check-wins-" + std::to_string(getpid()));
        std::filesystem::create_directories(Dir);
        std::filesystem::current_path(Dir);
        CreateProver();
    }
    // Frees the prover first, then steps out of the directory before removing it. The error code
    // keeps remove_all from throwing, so a directory that cannot be deleted is simply left behind.
    ~TWorkDir() {
        FreeProver();
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::error_code Ignored;
        std::filesystem::remove_all(Dir, Ignored);
    }

private:
    std::filesystem::path Dir;
};

// The status of a command whose input cannot be used; reported as a usage error, without the
// usage text.
constexpr int InputError = 3;

// Reads the value after option Argv[K]; false when it is missing.
bool OptionValue(int Argc, char** Argv, int& K, std::string& Value) {
    // K is the caller's loop index. Moving it onto the value lets the loop's own ++K step past
    // that value to the next option; when the value is missing, K stays where it is.
    if (K + 1 >= Argc) return false;
    Value = Argv[++K];
    return true;
}

// Reads --rule or --size at Argv[K] into Game. Returns 1 when Argv[K] is neither, 0 when it was
// read, 2 for a missing or bad value.
int GameOption(int Argc, char** Argv, int& K, claims::TGame& Game) {
    const std::string Arg = Argv[K];
    if (Arg != "--rule" && Arg != "--size") return 1;
    std::string Value;
    if (!OptionValue(Argc, Argv, K, Value)) return 2;
    const int Number = std::atoi(Value.c_str());
    // atoi stops at the first character that is no digit, so the number is turned back into text
    // and compared. "15x" and "015" both read as 15 and are refused because neither equals "15";
    // an empty value reads as 0 and fails against "0".
    if (Value != std::to_string(Number)) return 2;
    if (Arg == "--size") {
        if (Number < check::SmallestSize || Number > check::Size) return 2;
        Game.Side = Number;
        return 0;
    }
    if (Number != 0 && Number != 1 && Number != 4) return 2;
    Game.Rule = check::TRule(Number);
    return 0;
}

// Whether Game is the 20 x 20 freestyle game.
bool DefaultGame(const claims::TGame& Game) {
    return Game.Side == check::Size && Game.Rule == check::TRule::Freestyle;
}

int Generate(int Argc, char** Argv) {
    int SelfPlay = 100, Openings = 100, Traps = 0;
    uint64_t Seed = 1;
    claims::TGame Game;
    for (int K = 2; K < Argc; ++K) {
        if (const int Read = GameOption(Argc, Argv, K, Game); Read != 1) {
            if (Read == 2) return 2;
            continue;
        }
        std::string Arg = Argv[K], Value;
        if (!OptionValue(Argc, Argv, K, Value)) return 2;
        if (Arg == "--self-play")
            SelfPlay = std::atoi(Value.c_str());
        else if (Arg == "--openings")
            Openings = std::atoi(Value.c_str());
        else if (Arg == "--traps")
            Traps = std::atoi(Value.c_str());
        else if (Arg == "--seed")
            Seed = std::strtoull(Value.c_str(), nullptr, 10);
        else
            return 2;
    }
    std::vector<claims::TMoves> Positions;
    {
        // The block ends the working directory's life right after self-play; the openings and
        // traps are made once the prover is freed and the process has left that directory.
        TWorkDir Work;
        Positions = claims::SelfPlayPositions(SelfPlay, Seed, Game);
    }
    for (const claims::TMoves& Moves : claims::RandomOpenings(Openings, Seed, Game))
        Positions.push_back(Moves);
    for (const claims::TMoves& Moves : claims::TrapPositions(Traps, Seed, Game))
        Positions.push_back(Moves);
    for (const claims::TMoves& Moves : Positions)
        std::printf("%s\n", claims::MovesText(Moves).c_str());
    return 0;
}

// Works in three stages: options, then all positions read into memory, then the engine runs. A
// usage error or a bad input line therefore ends the command before any position is played.
int Check(int Argc, char** Argv) {
    std::vector<int> Budgets = {300, 1000, 5000};
    claims::TClock Clock = claims::TClock::Real;
    check::TCheckLimits Limits;
    TSearchKind Search = TSearchKind::Staircase;
    claims::TGame Game;
    std::string Path;
    for (int K = 2; K < Argc; ++K) {
        if (const int Read = GameOption(Argc, Argv, K, Game); Read != 1) {
            if (Read == 2) return 2;
            continue;
        }
        std::string Arg = Argv[K], Value;
        if (Arg == "--frozen") {
            Clock = claims::TClock::Frozen;
        } else if (Arg == "--search") {
            if (!OptionValue(Argc, Argv, K, Value) || !ParseSearchKind(Value, Search)) return 2;
        } else if (Arg == "--budgets") {
            if (!OptionValue(Argc, Argv, K, Value)) return 2;
            // A given list replaces the defaults instead of adding to them: "300,1000" leaves two
            // budgets, 300 and 1000, tried in that order.
            Budgets.clear();
            std::stringstream List(Value);
            for (std::string Item; std::getline(List, Item, ',');)
                Budgets.push_back(std::atoi(Item.c_str()));
        } else if (Arg == "--max-nodes") {
            if (!OptionValue(Argc, Argv, K, Value)) return 2;
            Limits.MaxNodes = std::atoll(Value.c_str());
        } else if (Path.empty() && Arg.rfind("--", 0) != 0) {
            Path = Arg;
        } else {
            return 2;
        }
    }
    // Every game but the 20 x 20 freestyle one is the full-time search's.
    if (!DefaultGame(Game)) Search = TSearchKind::Full;
    // Tested after the loop because options come in any order and the game can force the full
    // search: "--frozen --size 15" is refused even though --search was not given.
    if (Search == TSearchKind::Full && Clock == claims::TClock::Frozen) {
        std::fprintf(stderr, "zivor-check-wins: the full search stops by its clock; it cannot "
                             "run --frozen\n");
        return InputError;
    }
    std::vector<claims::TMoves> Positions;
    {
        std::ifstream File;
        // The file is read to its end before TWorkDir changes the working directory; otherwise a
        // relative FILE would be looked up in the scratch directory.
        if (!Path.empty()) {
            File.open(Path);
            if (!File) {
                std::fprintf(stderr, "zivor-check-wins: cannot read %s\n", Path.c_str());
                return InputError;
            }
        }
        std::istream& In = Path.empty() ? std::cin : File;
        for (std::string Line; std::getline(In, Line);) {
            // Skipped lines get no number, so the #N printed with a claim counts positions and not
            // lines of the file: after one heading line starting with '#', #1 is the second line.
            if (Line.empty() || Line[0] == '#') continue;
            claims::TMoves Moves;
            if (!claims::ParseMoves(Line, Moves, Game)) {
                std::fprintf(stderr, "zivor-check-wins: bad position: %s\n", Line.c_str());
                return InputError;
            }
            Positions.push_back(Moves);
        }
    }
    TWorkDir Work;
    int64_t Runs = 0, Claims = 0, Refuted = 0, Incomplete = 0, Inconsistent = 0;
    // Runs all positions at one budget before going to the next, so 200 positions at the three
    // default budgets make 600 runs.
    for (int Budget : Budgets)
        for (size_t K = 0; K < Positions.size(); ++K) {
            claims::TClaimReport Report =
                claims::AskAndCheck(Positions[K], Budget, Clock, K + 1, Limits, Search, Game);
            ++Runs;
            if (!Report.Claimed) continue;
            ++Claims;
            check::TVerdict Verdict = Report.Check.Verdict;
            Refuted += Verdict == check::TVerdict::Refuted;
            Incomplete += Verdict == check::TVerdict::Incomplete;
            Inconsistent += Verdict == check::TVerdict::Inconsistent;
            std::printf("claim %d ms #%zu %s \"%s\": %s (%lld nodes)\n", Budget, K + 1,
                        check::LineText({Report.Answer.Move}).c_str(),
                        claims::PrintableStatus(Report.Answer.Status).c_str(),
                        check::VerdictName(Verdict), static_cast<long long>(Report.Check.Nodes));
            // An inconsistent verdict gets a REFUTED line as well, although the summary counts it
            // apart; an incomplete one gets none.
            if (Verdict == check::TVerdict::Refuted || Verdict == check::TVerdict::Inconsistent)
                std::printf("REFUTED %s\n",
                            claims::RefutationText(Positions[K], Budget, Report).c_str());
            // Output to a pipe or file is usually buffered; flushing after each claim shows it
            // while a long run is still going on.
            std::fflush(stdout);
        }
    std::printf("positions %zu runs %lld claims %lld refuted %lld incomplete %lld inconsistent "
                "%lld\n",
                Positions.size(), static_cast<long long>(Runs), static_cast<long long>(Claims),
                static_cast<long long>(Refuted), static_cast<long long>(Incomplete),
                static_cast<long long>(Inconsistent));
    // Incomplete checks do not change the exit status; they can be seen only in the output.
    return Refuted + Inconsistent > 0 ? 1 : 0;
}

// Checks one claim without setting up a working directory. The moves and the claimed move have
// fixed places, Argv[2] and Argv[3], so options start at 4 and the move list must be a single
// quoted argument.
int Claim(int Argc, char** Argv) {
    if (Argc < 4) return 2;
    check::TCheckLimits Limits;
    claims::TGame Game;
    for (int K = 4; K < Argc; ++K) {
        if (const int Read = GameOption(Argc, Argv, K, Game); Read != 1) {
            if (Read == 2) return 2;
            continue;
        }
        std::string Arg = Argv[K], Value;
        if (Arg != "--max-nodes" || !OptionValue(Argc, Argv, K, Value)) return 2;
        Limits.MaxNodes = std::atoll(Value.c_str());
    }
    claims::TMoves Moves, Move;
    // Parsed only after the options, since a --size or --rule at the end of the command line still
    // decides the game the moves are read for. The claimed move goes through the same parser as a
    // list, so "3,4 5,6" in its place is caught by the size test.
    if (!claims::ParseMoves(Argv[2], Moves, Game) || !claims::ParseMoves(Argv[3], Move, Game) ||
        Move.size() != 1)
        return 2;
    check::TCheckResult Result = check::CheckClaim(claims::PositionOf(Moves, Game),
                                                   claims::SideToMove(Moves), Move[0], Limits);
    std::printf("%c plays %s: %s (%lld nodes)", claims::SideToMove(Moves),
                check::LineText(Move).c_str(), check::VerdictName(Result.Verdict),
                static_cast<long long>(Result.Nodes));
    if (!Result.Line.empty()) std::printf("; refutation %s", check::LineText(Result.Line).c_str());
    std::printf("\n");
    return Result.Verdict == check::TVerdict::Refuted ? 1 : 0;
}

} // namespace

int main(int Argc, char** Argv) {
    if (zivor::AnswerVersion(Argc, Argv, "zivor-check-wins")) return 0;
    std::string Command = Argc > 1 ? Argv[1] : "";
    // Starts as a usage error, so a missing or unknown command prints the usage text without a
    // branch of its own.
    int Status = 2;
    if (Command == "--help" || Command == "-h") {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (Command == "generate")
        Status = Generate(Argc, Argv);
    else if (Command == "check")
        Status = Check(Argc, Argv);
    else if (Command == "claim")
        Status = Claim(Argc, Argv);
    // A command that returns InputError has already printed its own message, so it skips the usage
    // text and then leaves as 2: a shell sees 2 for both kinds of error.
    if (Status == 2) std::fputs(Usage, stderr);
    return Status == InputError ? 2 : Status;
}
