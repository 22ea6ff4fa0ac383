#pragma once
// One engine process speaking the brain protocol: the game as the manager's commands built it,
// the limits it sent, and the answers, with every move chosen through the shared turn path.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "turn/TurnDriver.h"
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
    int64_t Rule = 0;       // as sent: a bit mask (1 exactly five, 2 continuous, 4 renju, 8 caro)
    std::string Folder;     // folder for persistent files; empty: none sent
    int64_t ShowDetail = 0; // bit 1: the REALTIME lines; bit 2: the INFO detail lines
    // An analysis GUI's settings, in force once it asked YXSHOWINFO.
    std::optional<int64_t> HashKiB; // size of the transposition table
    int64_t MaxDepth = 0;           // deepest iteration; 0 or less: none
    int64_t MaxNodes = 0;           // nodes of a search; 0 or less: none
};

// The smallest turn limit that analysis GUIs send for "no limit", in ms.
constexpr int64_t GuiNoTurnLimitMs = 2000000;
// The smallest match limit or time left that means no game limit besides it, in ms.
constexpr int64_t GuiNoMatchLimitMs = 100000000;

// How a front end that keeps reading while the engine thinks is tied to its session: the flag
// with which it ends a thought, the flag the session holds up while it thinks, and the writer
// of the lines said while thinking.
struct TBrainListener {
    const std::atomic<bool>* Stop = nullptr;     // set: answer now with the best move so far
    std::atomic<bool>* Thinking = nullptr;       // true while the session thinks
    std::function<bool(std::string_view)> Write; // none: the lines go into the answer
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
    // The same for a line read at ReadTime (days): a move's time counts from there.
    bool Handle(std::string_view Line, double ReadTime, std::string& Out);

    // Makes the session one that a front end serves while it keeps reading: its stop flag ends
    // a thought at once (and a GUI's "no limit" thinks until then), and the lines said while
    // the engine thinks go out through its writer as they come, after whatever the answer held
    // so far. An empty listener makes the session a plain one again.
    void Listen(TBrainListener Listener);

    // The square code at (X, Y).
    uint8_t At(int X, int Y) const { return Cells[X][Y]; }
    const TBrainInfo& Info() const { return Limits; }
    // The game the session plays: the board of its START or RECTSTART and the rule INFO rule
    // named (freestyle for one that is not played).
    const TGameRules& Game() const { return Rules; }

    // The time budget of the next move: T2 from time_left (or the match time before the first
    // time_left), T1ms from timeout_turn; nothing when the manager sent no limit at all.
    std::optional<TTimeBudget> MoveBudget() const;
    // The raw limits of the next move for the full-time search; it thinks until stopped when
    // the session listens and the limits are a GUI's "no limit": a turn limit of at least
    // GuiNoTurnLimitMs with a match limit of at least GuiNoMatchLimitMs, or with no match limit
    // and no time left below GuiNoMatchLimitMs.
    TClockLimits MoveLimits() const;
    // The learning folder: the subfolder "pbrain-zivor" of INFO folder, empty without it.
    std::string LearningFolder() const;
    // The search of the next move and its table: the settings' size (or, after YXSHOWINFO,
    // the GUI's hash_size), cut down so that the whole process stays within INFO max_memory.
    TEngineConfig MoveSearch() const;
    // Whether an analysis GUI asked YXSHOWINFO, so that its settings are in force.
    bool GuiMode() const { return Gui; }

private:
    // Handles a line outside BOARD … DONE.
    bool HandleCommand(const TCommand& Command, double ReadTime, std::string& Out);
    // Handles a line inside BOARD, YXBOARD or SWAP2BOARD … DONE.
    bool HandleBoardLine(const TCommand& Command, std::string& Out);
    // Stores an INFO key; unknown keys and values that are not numbers are ignored. INFO is
    // never answered: a manager reads nothing after it.
    void HandleInfo(const TCommand& Command);
    // The complaints kept for the next move: one ERROR line each for a rule that is not played
    // and for a memory limit below what the engine needs.
    void Warn(std::string& Out);
    // Whether (X, Y) is a square of the session's board.
    bool InGame(int32_t X, int32_t Y) const {
        return X >= 0 && X < Rules.Width && Y >= 0 && Y < Rules.Height;
    }
    // The reason a square cannot take a stone, or empty when it can.
    std::string SquareProblem(int32_t X, int32_t Y, const uint8_t (&Board)[BoardSize][BoardSize],
                              bool MustBeEmpty) const;
    // Chooses and places the engine's move, counting the time from StartTime.
    void Move(double StartTime, std::string& Out) { Think(StartTime, 0, Out); }
    // Chooses the engine's move, counting the time from StartTime: with Ranked 0 a move of the
    // game, placed on the board; with Ranked > 0 (YXNBEST) by the full-time search, its Ranked
    // best moves reported, and the board left as it is.
    void Think(double StartTime, int32_t Ranked, std::string& Out);
    // Says one line while the engine thinks: at once through the listening front end's
    // writer, else into the answer being built.
    void Say(const std::string& Line);
    // Answers the swap2 choice due in the position of the SWAP2BOARD block just closed.
    void Swap2(std::string& Out);
    // Empties the board.
    void Clear();

    std::string BookBase;
    TEngineConfig Choice;
    std::vector<std::string> ConfigProblems; // not yet sent
    TBrainInfo Limits;
    // The block of stone lines being read.
    enum class TBlock : uint8_t { None, Board, Swap2, Position };
    TGameRules Rules;                    // the board and the rule of the game
    bool Started = false;                // a START or RECTSTART of a board played was accepted
    TBlock Block = TBlock::None;         // between BOARD, SWAP2BOARD or YXBOARD and DONE
    bool Gui = false;                    // YXSHOWINFO was asked
    TBrainListener Listener;             // the front end that reads on while the session thinks
    std::string* Answering = nullptr;    // the answer being built
    bool RuleWarning = false;            // a rule that is not played awaits its one ERROR line
    std::optional<int64_t> MemoryWarned; // the memory limit last complained about
    double BoardReadTime = 0;            // when the BOARD line was read
    uint8_t Cells[BoardSize][BoardSize] = {};   // [X][Y] square codes of the game
    uint8_t Pending[BoardSize][BoardSize] = {}; // [X][Y] the position the block is building
    std::vector<TSquare> PendingOrder;          // the block's stones in the order they came
};

} // namespace zivor
