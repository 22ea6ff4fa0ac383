#pragma once
// What a player of a managed game is: anything that, given the position, its side and its
// time, comes back with a square, the time it took and its status text, or with the reason it
// could not. Engines of both protocols and a person at the terminal implement it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "manager/Rules.h"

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
    Forbidden, // renju: x played a forbidden move (the stone stands on the board)
    InputEnded,
    Interrupted,
};

// A short name of a failure for the move line and the score table; it reads after "lost by".
const char* FailureName(TMoveFailure Failure);

// True for the failures that abandon the game instead of losing it.
bool AbandonsGame(TMoveFailure Failure);

// The time a player has for one move: the per-move time, the time left of its match time for
// this game (none: no match time), and the grace past the smaller of the two before an engine
// is stopped.
struct TMoveLimits {
    int64_t MoveMillis = 5000;
    std::optional<int64_t> MatchLeftMillis;
    int64_t GraceMillis = 1000;

    // The time the move may take without losing: the per-move time, or the match time left
    // when that is smaller (never below 0).
    int64_t AllowedMillis() const;
};

// One move asked of a player: the position, the side to move ('x' or 'o'), the move just
// played (if any) and the time limits.
struct TMoveRequest {
    const TGameBoard& Board;
    char Side;
    std::optional<TSquare> Last;
    TMoveLimits Limits;
};

// One move as a player made it: the square (valid when Failure is None), the time taken, the
// status text (UTF-8, safe to print, possibly empty), for a failure what exactly went wrong,
// and the engine's peak resident memory: of this move's run for an engine started per move, of
// the process up to its answer for a stdio engine.
struct TPlayerMove {
    TMoveFailure Failure = TMoveFailure::None;
    TSquare Square;
    int64_t Millis = 0;
    std::string Log;
    std::string Detail;
    int64_t PeakKiB = -1; // peak resident memory of the engine process so far, -1: unknown
    // The lines a stdio engine sent before its answer that are no answer and were skipped
    // (MESSAGE, DEBUG, ERROR, UNKNOWN, SUGGEST), safe to print: the first EngineLinesKept of
    // them, and the number of the others.
    std::vector<std::string> EngineLines;
    int64_t EngineLinesDropped = 0;
};

// Most skipped engine lines kept with one move; an engine may send any number.
constexpr size_t EngineLinesKept = 32;

// The failure that an answer with this verdict stands for (None for a legal move).
TMoveFailure FailureOf(TAnswerVerdict Verdict);

// When Move took longer than the match time left, marks it MatchTimeUsed with the figures and
// returns true; otherwise leaves it alone.
bool MatchTimeOverrun(const TMoveLimits& Limits, TPlayerMove& Move);

// A participant of a game. A player may keep state for the game (a running engine process),
// so every game is bracketed by NewGame and EndGame; a position that does not follow from the
// last one it saw is still answered (an engine is then given the whole board).
class TPlayer {
public:
    virtual ~TPlayer() = default;
    // Called before each game.
    virtual void NewGame() {}
    // Chooses the move of Request.Side on Request.Board.
    virtual TPlayerMove Move(const TMoveRequest& Request) = 0;
    // Called after each game, whatever its end; stops anything the game started. Returns how
    // the engine process of the game ended ("exit status 0", ...), or "" when none was
    // running.
    virtual std::string EndGame() { return {}; }
    // True for a person, whom the board is shown before every move.
    virtual bool IsHuman() const { return false; }
};

} // namespace zivor::manager
