#pragma once
// One turn of the engine: the position as read, the facts gathered while reading it, the
// status text of the answer, and the routines that run the turn from start to exit.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "board/ZivorTypes.h"
#include "engine/Position.h"
#include "engine/Settings.h"

namespace zivor {

// A square as a pair of 32-bit coordinates.
struct TSquare {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TSquare&) const = default;
};

// Facts of the turn gathered from the exchange files, and the answer's status text.
struct TTurn {
    int32_t StoneCount = 0;     // stones read from "Plocha.dat"
    TSquare FirstStone;         // first stone in reading order
    TSquare EarlyOpponentStone; // among the first two stones, the last of the opponent's
    std::string ChatMessage;    // status text of the log line, Windows-1250 bytes
};

// The run's turn facts.
extern TTurn Turn;
// The position as read; the searches work on copies and never change it.
extern TBoard MainBoard;

// The two ways of choosing a move: the staircase of fixed depths and node budgets set by the
// time budget, and the full-time search that deepens while its time lasts.
enum class TSearchKind : uint8_t { Staircase, Full };

// Transposition table size of the full-time search when no setting names one, in MiB.
constexpr int32_t DefaultHashMiB = 128;

// The raw time limits of a turn as the front end received them, in milliseconds; an empty
// field was not given. TurnMs 0 asks for the fastest answer; MatchMs 0 is no game limit.
// UntilStopped: the front end can stop the search and asked for no limit at all.
struct TClockLimits {
    std::optional<int64_t> TurnMs;
    std::optional<int64_t> MatchMs;
    std::optional<int64_t> LeftMs;
    bool UntilStopped = false;
};

// Told how the full-time search progresses (fullsearch/FullSearch.h).
class IFullObserver;

// What a front end that keeps reading while the engine thinks adds to a move: a flag another
// thread sets to have the best move so far at once, an observer of the full-time search, the
// number of ranked root moves it reports, and the analysis limits a GUI may set. The defaults
// change nothing.
struct TThinkControl {
    const std::atomic<bool>* Stop = nullptr; // true: answer now with the best move so far
    IFullObserver* Observer = nullptr;       // told of the full-time search's iterations
    int32_t Lines = 1;                       // ranked root moves the observer hears of
    int32_t MaxDepth = 0;                    // > 0: deepest iteration of the full-time search
    int64_t MaxNodes = 0; // > 0: the full-time search also stops after so many nodes
};

// One move asked of the engine, whichever front end asks: the position, when the request
// arrived, the time budget and where the book and learning files lie.
struct TMoveRequest {
    TPosition Position;
    double StartTime = 0;              // date-time the request arrived; the budget counts from it
    std::optional<TTimeBudget> Budget; // none: the settings' defaults
    std::string BookBase = DefaultBaseName; // base name of the book files
    std::string LearningFolder;             // folder of the learning files; empty: none are used
    TSearchKind Search = TSearchKind::Staircase; // how the move is chosen
    int32_t HashMiB = DefaultHashMiB;            // transposition table of the full-time search
    std::optional<TClockLimits> Limits; // raw limits for the full-time search; none: from Budget
    int64_t NodeLimit = 0; // > 0: the full-time search stops after so many nodes, clock unread
    TThinkControl Control; // stop flag, observer and analysis limits of a listening front end
};

// The engine's answer to a move request.
struct TMoveAnswer {
    bool Moved = false;  // false when the board has no empty square
    int8_t X = 0, Y = 0; // the move, an empty square of the position
    std::string Status;  // status text, Windows-1250 bytes
};

// The raw limits of a request: its own, or those of its exchange-file budget.
TClockLimits ClockLimitsOf(const TMoveRequest& Request);

// The one turn path of every front end: puts the run state back to program start, sets up the
// position and the settings of the request, chooses the move and frees the run objects.
TMoveAnswer PlayMove(const TMoveRequest& Request);

// The static evaluation's balance of Position from the view of Position.MySide: over the empty
// squares, the line weights that side's stones would make less the opponent's. It sets up the
// sides and the turn's facts for Position, as PlayMove does, and leaves the main board alone.
int32_t StaticBalance(const TPosition& Position);

// Runs one turn of the exchange-file front end: reads the position, chooses a move through
// PlayMove with the search Search and a table of HashMiB, and writes the answer. The books and
// learning files are those of BookBase.
void RunTurn(const std::string& BookBase, TSearchKind Search = TSearchKind::Staircase,
             int32_t HashMiB = DefaultHashMiB);
// RunTurn with the books and learning files of the running program.
void RunTurn();

// Creates the run-wide lists and square objects, in their fixed order.
void CreateRunObjects();
// Frees what CreateRunObjects made, in its fixed order.
void FreeRunObjects();

// Chooses the move for Board (a private copy is worked on) and sets the status text. Returns
// false when the board has no empty square, so there is no move to write.
bool Think(int8_t& X, int8_t& Y, const TBoard& Board);

} // namespace zivor
