#pragma once
// The web board's link to the game manager's code for play: the five-in-a-row rules the
// manager applies on every board, its engine runners for each engine move (the exchange-file
// engine for the 20 x 20 freestyle game, the brain-protocol engine for any other), and its
// reaction to the terminal's stop signals. Besides this, only the analysis (Analysis.cpp) calls
// manager code: its child processes and working folders.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "manager/Player.h"
#include "manager/Rules.h"
#include "runwide/SearchKind.h"

namespace zivor::webboard {

// Number of squares along each side of the largest board, the one a position always holds.
constexpr int BoardSize = manager::BoardSide;

// The game of a board: the side of its square board and its rule.
using TGame = manager::TGame;

// Character of an empty square.
constexpr char Empty = '.';

// A position: 'x', 'o' or Empty on every square, indexed [Y][X] (Y the row, X the column).
using TCells = std::array<std::array<char, BoardSize>, BoardSize>;

// A position with no stone on it.
TCells EmptyCells();

// True when (X, Y) lies on the board of Game.
bool OnBoard(const TGame& Game, int X, int Y);

// A line of one side's stones through a square and its two end squares; length 0 for none.
struct TLine {
    int Length = 0;
    int FromX = -1, FromY = -1, ToX = -1, ToY = -1;
};

// The line through the stone on (X, Y) that wins by Game's rule (five in a row, or more where
// the rule lets them win); length 0 when none does.
TLine WinningLine(const TGame& Game, const TCells& Cells, int X, int Y);

// Whether the stone on (X, Y) is a move Game's rule forbids (renju: x's double three, double
// four or overline that makes no five).
bool ForbiddenStone(const TGame& Game, const TCells& Cells, int X, int Y);

// The rule that the API and the page name as manager::RuleName spells it ("freestyle",
// "standard", "renju"), or nothing for any other name.
std::optional<manager::TRule> RuleByName(const std::string& Name);

// The engine's way of choosing its moves named exactly as SearchKindName writes it, as the API
// takes it, or nothing for any other name.
std::optional<TSearchKind> SearchByName(const std::string& Name);

// How the engine of one game is run: the program, the whole seconds per move written to
// "TimeOuts.dat", how long past that it may run before it is killed, how it chooses, the
// seconds each side has for the whole game (0: no game clock), the game, and the brain-protocol
// program that plays every game but the 20 x 20 freestyle one.
struct TEngineSettings {
    std::string Program;
    int MoveSeconds = 1;
    int64_t GraceMillis = 1000;
    TSearchKind Search = TSearchKind::Staircase; // passed to the engine as "--search NAME"
    int GameSeconds = 0;
    TGame Game = {};
    std::string BrainProgram = {};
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
// every move runs the engine exactly as zivor-manager does: the exchange-file engine with
// "--search NAME" added in the 20 x 20 freestyle game, the brain-protocol engine started for
// the move (START, INFO rule, the whole board) in any other.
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
    std::unique_ptr<manager::TPlayer> Player;
    bool Ready = false;          // the player's working folder was made
    bool PerMove = false;        // the player's engine runs for one move at a time
    TGame Game;                  // the game played
    manager::TMoveLimits Limits; // the game's time per move, no match time
};

// Makes SIGINT and SIGTERM (and SIGHUP, SIGPIPE) only raise a flag, which also kills any
// engine that is running, so the server can stop in order.
void InstallStopSignals();

// True once one of those signals has arrived.
bool StopRequested();

} // namespace zivor::webboard
