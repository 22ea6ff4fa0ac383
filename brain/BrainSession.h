#pragma once
// One engine process speaking the brain protocol: the game as the manager's commands built it,
// the limits it sent, and the answers, with every move chosen through the shared turn path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/ZivorTypes.h"
#include "brain/BrainCommands.h"
#include "runwide/Config.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"

namespace zivor {

// The limits and facts the manager sent with INFO; a key not yet sent is empty.
struct TBrainInfo {
    std::optional<int64_t> TimeoutTurn;  // ms per move, 0 = as fast as possible
    std::optional<int64_t> TimeoutMatch; // ms for the game, 0 = no limit
    std::optional<int64_t> TimeLeft;     // ms left in the game
    std::optional<int64_t> MaxMemory;    // bytes, 0 = no limit; kept for what may bound memory
    int64_t GameType = 0;
    int64_t Rule = 0;   // 0 = freestyle, the only rule played
    std::string Folder; // folder for persistent files; empty: none sent
};

// Square codes of the session's board, as the protocol numbers them.
enum : uint8_t { BrainEmpty = 0, BrainOwn = 1, BrainOpponent = 2 };

// The most memory a move is found to touch, in bytes: the largest resident peak measured over
// whole games at long move times (tools/memory.sh: 72 MB in 12 games at 10 s per move, when the
// proof searches had filled their pools; 44 MB in 6 games at 30 s), with a margin. The fixed
// pools are reserved in full but touched only as far as a search needs them, so their size
// alone is no measure.
constexpr int64_t MoveTouchBytes = int64_t{80} << 20;

// The memory the engine may need in this process, in bytes: MoveTouchBytes, or the process's
// resident peak so far where that is larger.
int64_t MemoryNeedBytes();

// The state machine behind pbrain-zivor: holds the board, the limits and the folders and
// answers one command line at a time.
class TBrainSession {
public:
    // A session whose book files are found under BookBase, choosing its moves as Config says;
    // Config's problems are sent as MESSAGE lines before the first move.
    explicit TBrainSession(std::string BookBase, TConfigResult Config = {});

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
    // The search of the next move and its table: the settings' size, cut down so that the
    // whole process stays within INFO max_memory.
    TEngineConfig MoveSearch() const;

private:
    // Handles a line outside BOARD … DONE.
    bool HandleCommand(const TCommand& Command, double ReadTime, std::string& Out);
    // Handles a line inside BOARD … DONE or SWAP2BOARD … DONE.
    bool HandleBoardLine(const TCommand& Command, std::string& Out);
    // Stores an INFO key; unknown keys and values that are not numbers are ignored. INFO is
    // never answered: a manager reads nothing after it.
    void HandleInfo(const TCommand& Command);
    // The complaints kept for the next move: one ERROR line each for a rule other than
    // freestyle and for a memory limit below what the engine needs.
    void Warn(std::string& Out);
    // The reason a square cannot take a stone, or empty when it can.
    std::string SquareProblem(int32_t X, int32_t Y, const uint8_t (&Board)[BoardSize][BoardSize],
                              bool MustBeEmpty) const;
    // Chooses and places the engine's move, counting the time from StartTime.
    void Move(double StartTime, std::string& Out);
    // Answers the swap2 choice due in the position of the SWAP2BOARD block just closed.
    void Swap2(std::string& Out);
    // Empties the board.
    void Clear();

    std::string BookBase;
    TEngineConfig Choice;
    std::vector<std::string> ConfigProblems; // not yet sent
    TBrainInfo Limits;
    bool Started = false;                // a START or RECTSTART of a 20 × 20 board was accepted
    bool InBoard = false;                // between BOARD (or SWAP2BOARD) and DONE
    bool InSwap2 = false;                // the block is a SWAP2BOARD one
    bool RuleWarning = false;            // a rule other than freestyle awaits its one ERROR line
    std::optional<int64_t> MemoryWarned; // the memory limit last complained about
    double BoardReadTime = 0;            // when the BOARD line was read
    uint8_t Cells[BoardSize][BoardSize] = {};   // [X][Y] square codes of the game
    uint8_t Pending[BoardSize][BoardSize] = {}; // [X][Y] the position the block is building
    std::vector<TSquare> PendingOrder;          // the block's stones in the order they came
};

} // namespace zivor
