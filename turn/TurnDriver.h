#pragma once
// The turn path every front end calls: one move request in, one answer out, through the
// staircase or the full-time search; and the run objects a turn creates and frees.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "turn/TurnDriver.h"
#include "board/ZivorTypes.h"
#include "runwide/EnginePaths.h"
#include "runwide/Position.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"

namespace zivor {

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
    TGameRules Rules;      // the board and the rule of the game; the staircase plays only the
                           // 20 × 20 freestyle game, any other is played by the full-time search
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
int32_t StaticBalance(const TPosition& Position, const TGameRules& Rules = {});

// Creates the run-wide lists and square objects, in their fixed order.
void CreateRunObjects();
// Frees what CreateRunObjects made, in its fixed order.
void FreeRunObjects();

// Chooses the move for Board (a private copy is worked on) and sets the status text. Returns
// false when the board has no empty square, so there is no move to write.
bool Think(int8_t& X, int8_t& Y, const TBoard& Board);

} // namespace zivor
