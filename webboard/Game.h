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

// One move of the game: the square, the side, its time, whether the engine made it, and the
// engine's log line (UTF-8) for it with the status text of that line.
struct TBoardMove {
    int X = 0;
    int Y = 0;
    char Side = 'x';
    int64_t Millis = 0;
    bool ByEngine = false;
    std::string Log;
    std::string Status;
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

// The end of a game: the winner ('x' or 'o'; none for a draw) and the winning line.
struct TBoardResult {
    std::optional<char> Winner;
    TLine Line;
};

// A copy of everything the page shows of a game, taken under the game's lock.
struct TGameView {
    std::string Id;
    char EngineSide = '-';
    int MoveSeconds = 1;
    TSearchKind Search = TSearchKind::Staircase;
    std::vector<TBoardMove> Moves;
    char ToMove = 'x';
    bool Thinking = false;
    std::optional<TBoardResult> Result;
    std::string EngineError;
    int64_t Version = 0;
};

// A game and the engine that plays it.
class TBoardGame {
public:
    // EngineSide is 'x', 'o' or '-' (the engine plays no side until it is asked to take one).
    TBoardGame(std::string Id, char EngineSide, const TEngineSettings& Engine, int64_t NowMillis);

    const std::string& Id() const { return GameId; }

    // Plays the person's stone for the side to move; refused on the engine's turn.
    TRefusal Play(int X, int Y, int64_t NowMillis);
    // True when the engine's side is to move in an undecided game that is not already thinking.
    bool EngineToMove() const;
    // Marks the engine as thinking for the side to move and gives the position it is to
    // answer; refused when the game is over or the engine already thinks. With TakeSide the
    // engine plays the side to move from now on (the person the other one).
    TRefusal BeginEngineMove(TCells& Cells, char& Side, bool TakeSide = false);
    // Plays the engine's answer (or records its failure) and ends the thinking.
    void EndEngineMove(const TEngineMove& Move, int64_t NowMillis);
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
    // Notes a look at the game, which keeps it from expiring.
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

    mutable std::mutex Lock;
    std::string GameId;
    char EngineSide;
    int MoveSeconds;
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
    int64_t Used = 0;
};

} // namespace zivor::webboard
