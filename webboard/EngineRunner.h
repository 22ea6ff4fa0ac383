#pragma once
// The web board's link to the game manager's code for play: the five-in-a-row rule the
// manager applies, its exchange-file engine runner for each engine move, and its reaction to
// the terminal's stop signals. Besides this, only the analysis (Analysis.cpp) calls manager
// code: its child processes and working folders.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "manager/Player.h"
#include "runwide/SearchKind.h"

namespace zivor::manager {
class TEnginePlayer;
}

namespace zivor::webboard {

// Number of squares along each side of the board.
constexpr int BoardSize = 20;

// Character of an empty square.
constexpr char Empty = '.';

// A position: 'x', 'o' or Empty on every square, indexed [Y][X] (Y the row, X the column).
using TCells = std::array<std::array<char, BoardSize>, BoardSize>;

// A position with no stone on it.
TCells EmptyCells();

// True when (X, Y) lies on the board.
bool OnBoard(int X, int Y);

// The longest line of one side's stones through a square and its two end squares; length 0
// for an empty square.
struct TLine {
    int Length = 0;
    int FromX = -1, FromY = -1, ToX = -1, ToY = -1;
};

// The longest line, in any of the four directions, through the stone on (X, Y).
TLine LongestLine(const TCells& Cells, int X, int Y);

// The engine's way of choosing its moves named exactly as SearchKindName writes it, as the API
// takes it, or nothing for any other name.
std::optional<TSearchKind> SearchByName(const std::string& Name);

// How the engine of one game is run: the program, the whole seconds per move written to
// "TimeOuts.dat", how long past that it may run before it is killed, how it chooses, and the
// seconds each side has for the whole game (0: no game clock).
struct TEngineSettings {
    std::string Program;
    int MoveSeconds = 1;
    int64_t GraceMillis = 1000;
    TSearchKind Search = TSearchKind::Staircase; // passed to the engine as "--search NAME"
    int GameSeconds = 0;
};

// What one engine run gave: a legal square (Played), or the reason it gave none (Error, with
// OutOfTime when the game clock ran out); its wall-clock time, its log line as UTF-8 (the
// runner converts it from Windows-1250) and the status text of that line.
struct TEngineMove {
    bool Played = false;
    int X = -1, Y = -1;
    int64_t Millis = 0;
    std::string Log;
    std::string Status;
    std::string Error;
    bool OutOfTime = false;
};

// The status text of an engine's log line: what follows the stone count, the move and the
// time (" 12.[ 9,10]   345 ms...Zdar!" gives "Zdar!"); a line of another form as it is.
std::string LogStatusText(const std::string& Log);

// The engine of one game: a working folder of that game, kept for the game's life, in which
// every move runs the engine exactly as zivor-manager does, with "--search NAME" added.
class TEngineRunner {
public:
    explicit TEngineRunner(const TEngineSettings& Settings);
    ~TEngineRunner();
    TEngineRunner(const TEngineRunner&) = delete;
    TEngineRunner& operator=(const TEngineRunner&) = delete;

    // Runs the engine once for Side ('x' or 'o') on Cells and judges its answer; LeftMillis,
    // when given, is what is left on the side's game clock, which the engine is told and
    // must not overrun.
    TEngineMove Move(const TCells& Cells, char Side,
                     std::optional<int64_t> LeftMillis = std::nullopt);

private:
    std::unique_ptr<manager::TEnginePlayer> Player;
    manager::TMoveLimits Limits; // the game's time per move, no match time
};

// Makes SIGINT and SIGTERM (and SIGHUP, SIGPIPE) only raise a flag, which also kills any
// engine that is running, so the server can stop in order.
void InstallStopSignals();

// True once one of those signals has arrived.
bool StopRequested();

} // namespace zivor::webboard
