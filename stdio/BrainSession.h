#pragma once
// One engine process speaking the brain protocol: the game as the manager's commands built it,
// the limits it sent, and the answers, with every move chosen through the shared turn path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/ZivorTypes.h"
#include "engine/Settings.h"
#include "engine/Turn.h"
#include "stdio/BrainCommands.h"

namespace zivor {

// The limits and facts the manager sent with INFO; a key not yet sent is empty.
struct TBrainInfo {
    std::optional<int64_t> TimeoutTurn;  // ms per move, 0 = as fast as possible
    std::optional<int64_t> TimeoutMatch; // ms for the game, 0 = no limit
    std::optional<int64_t> TimeLeft;     // ms left in the game
    std::optional<int64_t> MaxMemory;    // bytes, 0 = no limit
    int64_t GameType = 0;
    int64_t Rule = 0;   // 0 = freestyle, the only rule played
    std::string Folder; // folder for persistent files; empty: none sent
};

// Square codes of the session's board, as the protocol numbers them.
enum : uint8_t { BrainEmpty = 0, BrainOwn = 1, BrainOpponent = 2 };

// The state machine behind pbrain-zivor: holds the board, the limits and the folders and
// answers one command line at a time.
class TBrainSession {
public:
    // A session whose book files are found under BookBase, choosing its moves by Search.
    explicit TBrainSession(std::string BookBase, TSearchKind Search = TSearchKind::Staircase);

    // Handles one line; the answer lines (each ending in "\n") are appended to Out. Returns
    // false when the engine is to exit at once.
    bool Handle(std::string_view Line, std::string& Out);

    // The square code at (X, Y).
    uint8_t At(int X, int Y) const { return Cells[X][Y]; }
    const TBrainInfo& Info() const { return Limits; }

    // The time budget of the next move: T2 from time_left (or the match time before the first
    // time_left), T1ms from timeout_turn; nothing when the manager sent no limit at all.
    std::optional<TTimeBudget> MoveBudget() const;
    // The learning folder: the subfolder "pbrain-zivor" of INFO folder, empty without it.
    std::string LearningFolder() const;

private:
    // Handles a line outside BOARD … DONE.
    bool HandleCommand(const TCommand& Command, double ReadTime, std::string& Out);
    // Handles a line inside BOARD … DONE.
    bool HandleBoardLine(const TCommand& Command, std::string& Out);
    // Stores an INFO key; unknown keys and values that are not numbers are ignored. The only
    // answer is an ERROR line for a memory limit below what the fixed pools need.
    void HandleInfo(const TCommand& Command, std::string& Out);
    // The reason a square cannot take a stone, or empty when it can.
    std::string SquareProblem(int32_t X, int32_t Y, const uint8_t (&Board)[BoardSize][BoardSize],
                              bool MustBeEmpty) const;
    // Chooses and places the engine's move, counting the time from StartTime.
    void Move(double StartTime, std::string& Out);
    // Empties the board.
    void Clear();

    std::string BookBase;
    TSearchKind Search;
    TBrainInfo Limits;
    bool Started = false;     // a START or RECTSTART of a 20 × 20 board was accepted
    bool InBoard = false;     // between BOARD and DONE
    bool RuleWarning = false; // a rule other than freestyle awaits its one ERROR line
    double BoardReadTime = 0; // when the BOARD line was read
    uint8_t Cells[BoardSize][BoardSize] = {};   // [X][Y] square codes of the game
    uint8_t Pending[BoardSize][BoardSize] = {}; // [X][Y] the position BOARD is building
};

} // namespace zivor
