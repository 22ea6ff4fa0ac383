#pragma once
// One game on the web board: its moves with who made them and how long they took, the
// position, the result, and whether its engine is thinking. Every member is guarded by the
// game's own lock, so HTTP threads and the engine's worker may share it.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "webboard/EngineRunner.h"
#include "webboard/Psq.h"

namespace zivor::webboard {

// One move of the game: the square, the side, its time, whether the engine made it, the
// engine's log line (UTF-8) for it with the status text of that line, and the time it took
// off its side's game clock (the whole turn, also for the engine).
struct TBoardMove {
    int X = 0;
    int Y = 0;
    char Side = 'x';
    int64_t Millis = 0;
    bool ByEngine = false;
    std::string Log;
    std::string Status;
    int64_t ClockMillis = 0;
};

// Why a request on a game was refused.
enum class TRefusal {
    None,
    OffBoard,
    Occupied,
    GameOver,
    EngineThinking,
    EnginesTurn,
    NothingToTakeBack,
};

// How a game ended; Forbidden: under renju, x's last move was a forbidden one.
enum class TGameEnd { Five, Full, Resigned, Time, Forbidden };

// The end of a game: the winner ('x' or 'o'; none for a draw), how it ended and, after five
// in a row, the winning line.
struct TBoardResult {
    std::optional<char> Winner;
    TLine Line;
    TGameEnd End = TGameEnd::Five;
};

// The game clock, when the game has one: what each side has left (never below 0) as of the
// view, and the side whose clock runs ('-' for none: the game is over).
struct TClockView {
    int64_t LeftX = 0;
    int64_t LeftO = 0;
    char Running = '-';
};

// A copy of everything the page shows of a game, taken under the game's lock.
struct TGameView {
    std::string Id;
    TGame Game;
    char EngineSide = '-';
    int MoveSeconds = 1;
    TSearchKind Search = TSearchKind::Staircase;
    std::vector<TBoardMove> Moves;
    char ToMove = 'x';
    bool Thinking = false;
    std::optional<TBoardResult> Result;
    std::string EngineError;
    int64_t Version = 0;
    int GameSeconds = 0;
    std::optional<TClockView> Clock;
};

// What the engine is to answer: the position, the side to move and what that side has left on
// the game clock (none without one).
struct TEngineTurn {
    TCells Cells;
    char Side = 'x';
    std::optional<int64_t> LeftMillis;
};

// A game and the engine that plays it.
class TBoardGame {
public:
    // EngineSide is 'x', 'o' or '-' (the engine plays no side until it is asked to take one).
    TBoardGame(std::string Id, char EngineSide, const TEngineSettings& Engine, int64_t NowMillis);

    const std::string& Id() const { return GameId; }
    // The game played: its board and its rule; fixed for the game's life.
    const TGame& Game() const { return Rules; }

    // Plays the person's stone for the side to move; refused on the engine's turn.
    TRefusal Play(int X, int Y, int64_t NowMillis);
    // True when the engine's side is to move in an undecided game that is not already thinking.
    bool EngineToMove() const;
    // Marks the engine as thinking for the side to move and gives what it is to answer;
    // refused when the game is over or the engine already thinks. With TakeSide the engine
    // plays the side to move from now on (the person the other one).
    TRefusal BeginEngineMove(TEngineTurn& Turn, int64_t NowMillis, bool TakeSide = false);
    // Plays the engine's answer (or records its failure, or its loss on time) and ends the
    // thinking; an answer that comes after the game ended (the person resigned) is dropped.
    void EndEngineMove(const TEngineMove& Move, int64_t NowMillis);
    // The person gives up: their side loses (the side to move when the engine plays neither
    // side); refused when the game is over.
    TRefusal Resign(int64_t NowMillis);
    // Ends the thinking of an engine move that never started, leaving the engine's side and
    // its last error as they were before BeginEngineMove.
    void CancelEngineMove();
    // Takes back the person's last move and the engine's moves after it (one move when the
    // engine plays neither side), so the person is to move; refused when the person has no
    // move to take back.
    TRefusal TakeBack(int64_t NowMillis);
    // Replaces the moves by a record's; refused while the engine thinks.
    TRefusal Load(const std::vector<TPsqMove>& Record, int64_t NowMillis);

    // The moves as a record.
    std::vector<TPsqMove> Record() const;
    TGameView View() const;
    // Notes a look at the game, which keeps it from expiring, and ends it when the side to
    // move has run out of time while the engine is not thinking for it.
    void MarkUsed(int64_t NowMillis);
    // When the game was last touched, for expiry, and whether its engine is thinking.
    int64_t LastUsed() const;
    bool Thinking() const;
    // The engine of this game; only the worker that began an engine move may use it.
    TEngineRunner& Engine() { return Runner; }

private:
    // Adds a stone and settles the result; the square must be empty and the game undecided.
    void Place(const TBoardMove& Move);
    // Recomputes the position and result from the moves.
    void Replay();
    char SideToMove() const { return Moves.size() % 2 == 0 ? 'x' : 'o'; }
    void Touch(int64_t NowMillis);
    // What Side has left on the game clock at NowMillis (negative once overrun).
    int64_t ClockLeft(char Side, int64_t NowMillis) const;
    // Ends the game on time when the clock of the side to move has run out at NowMillis;
    // true when it did.
    bool SettleClock(int64_t NowMillis);

    mutable std::mutex Lock;
    std::string GameId;
    TGame Rules;
    char EngineSide;
    int MoveSeconds;
    int64_t GameMillis;
    TSearchKind Search;
    TEngineRunner Runner;
    std::vector<TBoardMove> Moves;
    TCells Cells = EmptyCells();
    std::optional<TBoardResult> Result;
    bool IsThinking = false;
    std::string EngineError;
    // The engine's side and error before the engine move begun, for its cancelling.
    char SideBefore = '-';
    std::string ErrorBefore;
    int64_t Version = 0;
    int64_t LastMoveAt = 0;
    // When a resignation or a time-out ended the game (-1: none did), which stops the clock.
    int64_t StoppedAt = -1;
    int64_t Used = 0;
};

} // namespace zivor::webboard
