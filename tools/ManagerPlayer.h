#pragma once
// What a player of a managed game is: anything that, given the position and its side, comes
// back with a square or with the reason it could not.

#include <cstdint>
#include <optional>
#include <string>

#include "tools/ManagerRules.h"

namespace zivor::manager {

// Why a player produced no legal move. The first group loses the game; InputEnded and
// Interrupted abandon it (and the match) without a result.
enum class TMoveFailure {
    None,
    NoAnswer,
    Unparsable,
    OffBoard,
    Occupied,
    Crashed,
    TimedOut,
    MatchTimeUsed,
    StartFailed,
    Resigned,
    InputEnded,
    Interrupted,
};

// A short name of a failure for the move line and the score table.
const char* FailureName(TMoveFailure Failure);

// True for the failures that abandon the game instead of losing it.
bool AbandonsGame(TMoveFailure Failure);

// One move as a player made it: the square (valid when Failure is None), the time taken, the
// engine's log line (UTF-8, possibly empty) and, for a failure, what exactly went wrong.
struct TPlayerMove {
    TMoveFailure Failure = TMoveFailure::None;
    TSquare Square;
    int64_t Millis = 0;
    std::string Log;
    std::string Detail;
};

// A participant of a game: an engine program or a person at the terminal.
class TPlayer {
public:
    virtual ~TPlayer() = default;
    // Called before each game of a match.
    virtual void NewGame() {}
    // Chooses the move of Side ('x' or 'o') on Board; Last is the move just played, if any.
    virtual TPlayerMove Move(const TGameBoard& Board, char Side,
                             const std::optional<TSquare>& Last) = 0;
    // True for a person, whom the board is shown before every move.
    virtual bool IsHuman() const { return false; }
};

} // namespace zivor::manager
