#pragma once
// The full-time search: iterative deepening with a principal-variation search over the board
// record and its incremental cell values, the candidate lists and the threat detector, with a
// transposition table, threat searches (wins by fours, wins by threes and fours) and a time
// manager that turns the turn's limits into a target time and a hard limit.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/ZivorTypes.h"
#include "platform/Clock.h"
#include "runwide/Turn.h"

namespace zivor {

// ---------------------------------------------------------------------------------------------
// Position keys

// Zobrist keys of the run: one random word per side code and board square, and one for the
// side to move. Fixed for the process, so table entries stay meaningful from move to move.
struct TZobrist {
    uint64_t Stone[3][BoardSize][BoardSize]; // [side code][X][Y]; side code 0 is never used
    uint64_t SideToMove;                     // mixed in when colour index 1 is to move
};

// The process's keys.
const TZobrist& Zobrist();

// The key of the stones of Board with colour index Mover to move, computed from scratch.
uint64_t ComputeKey(const TBoard& Board, int Mover);

// ---------------------------------------------------------------------------------------------
// Scores

// A win found in the tree: the nearer, the larger; a loss is its negative.
constexpr int32_t FullWinScore = 30000;
// Scores from here up are wins (and their negatives losses).
constexpr int32_t FullWinBound = FullWinScore - 1000;
// An empty entry or no score at all.
constexpr int32_t FullNoScore = -32000;

// ---------------------------------------------------------------------------------------------
// Transposition table

// What a stored score says about the true value.
enum class TBound : uint8_t { None = 0, Upper = 1, Lower = 2, Exact = 3 };

// One entry: the whole key for verification, the score relative to the side to move (wins
// as distances from the node), the best move, the depth searched, the bound and the search
// generation that wrote it.
struct TTableEntry {
    uint64_t Key = 0;
    int16_t Score = 0;
    int16_t Move = -1; // square X·20 + Y, −1: none
    int8_t Depth = 0;
    uint8_t BoundAndAge = 0; // bound in bits 0–1 (None: an empty entry), generation in 2–7
    uint16_t Pad = 0;
};
static_assert(sizeof(TTableEntry) == 16);

// A probe's answer.
struct TProbe {
    bool Hit = false;
    int32_t Score = 0;
    int32_t Depth = 0;
    TBound Bound = TBound::None;
    int32_t Move = -1; // square index, −1 for none
};

// The bounded transposition table: buckets of four entries in one block allocated once at the
// size asked for (untouched pages cost nothing until used), depth-preferred replacement with
// ageing: an entry of an earlier search counts as shallower than its depth.
class TTransTable {
public:
    TTransTable() = default;
    ~TTransTable();
    TTransTable(const TTransTable&) = delete;
    TTransTable& operator=(const TTransTable&) = delete;

    // Makes the table MiB mebibytes large (at least one bucket), emptied; a table of that size
    // already is kept with its entries.
    void Resize(int32_t MiB);
    // Empties every entry.
    void Clear();
    // Gives the memory back: the table is empty and the next Resize allocates it afresh.
    void Release();
    // Starts a new search generation: entries of older ones give way first.
    void NewSearch() { Generation = (Generation + 1) & 63; }

    // Looks Key up.
    TProbe Probe(uint64_t Key) const;
    // Starts loading Key's bucket into the cache, for a probe soon after.
    void Prefetch(uint64_t Key) const {
        if (Table) __builtin_prefetch(&Table[Key % Buckets]);
    }
    // Stores a result for Key; Move −1 keeps a move already stored for the same key.
    void Store(uint64_t Key, int32_t Score, int32_t Depth, TBound Bound, int32_t Move);

    // Buckets held.
    size_t BucketCount() const { return Buckets; }
    // Entries in use among the first thousand, per mille (for the report).
    int32_t PerMilleUsed() const;

    // Entries per bucket.
    static constexpr int Ways = 4;

private:
    struct TBucket {
        TTableEntry Entry[Ways];
    };
    TBucket* Table = nullptr;
    size_t Buckets = 0;
    int32_t SizeMiB = 0;
    uint8_t Generation = 0;
};

// Scores of wins are stored as distances from the node, and taken back as distances from the
// root.
int32_t ScoreToTable(int32_t Score, int32_t Ply);
int32_t ScoreFromTable(int32_t Score, int32_t Ply);

// ---------------------------------------------------------------------------------------------
// The learned evaluation
//
// Every empty square adds, for each colour, a weight looked up by the multiset of that colour's
// four line codes there (the code set: which directions they lie in does not count) and by the
// colour's role, the side to move's or the other side's. The weights are fitted to the results
// of the engine's own games by zivor-fit and built into a table from fullsearch/EvalWeights.txt.
// The codes are those of the game's rule as the cells hold them (none for renju's black on a
// forbidden square); the weights were fitted on freestyle games on the 20 × 20 board.
//
// Score scale: EvalScale points are one unit of the fitted log-odds that the side to move wins,
// so +100 stands for about a 62 % chance and +300 for about 82 %; the evaluation stays within
// ±EvalLimit, far from the wins and losses of FullWinScore.
constexpr int32_t EvalScale = 200;
constexpr int32_t EvalLimit = 20000;

// The code sets: the multisets of four line codes 0–9.
constexpr int CodeSetCount = 715;

// The role of a colour in a position.
enum TEvalRole : int { RoleMover = 0, RoleOther = 1 };

// The weights of one code set in the two roles, in score points.
struct TCodeWeights {
    int16_t Mover;
    int16_t Other;
};

// The weights of every four line codes, indexed by their digits: the code of direction 0 plus
// 10 times that of direction 1, 100 times direction 2 and 1000 times direction 3.
extern const std::array<TCodeWeights, 10000> CodeWeightTable;
// The weight of a position: what being the side to move is worth before any square counts.
extern const int32_t EvalBias;

// The move policy's weights of every four line codes, indexed as CodeWeightTable: Mover that of
// the side to move's codes on a square (what a stone there makes), Other that of the opponent's
// (what it stops), fitted by zivor-fit to the moves of the engine's own games and built from
// fullsearch/PolicyWeights.txt. PolicyPoints points are one unit of the policy's log-odds.
constexpr int32_t PolicyPoints = 100;
extern const std::array<TCodeWeights, 10000> PolicyWeightTable;

// The digits index of colour index Colour's four line codes in a cell's DirCodes.
inline int CodeDigits(uint32_t DirCodes, int Colour) {
    const uint32_t C = DirCodes >> (4 * Colour);
    return int((C & 15) + 10 * ((C >> 8) & 15) + 100 * ((C >> 16) & 15) + 1000 * ((C >> 24) & 15));
}

// The weights of colour index Colour's code set in a cell: those of its line codes on an empty
// square, none on a stone or off the board.
inline TCodeWeights CellWeights(const TCell& Cell, int Colour) {
    if (Cell.Content != SideNone) return TCodeWeights{0, 0};
    return CodeWeightTable[size_t(CodeDigits(Cell.DirCodes, Colour))];
}

// The code set (0 … CodeSetCount − 1) of colour index Colour's four codes in DirCodes.
int CodeSetOf(uint32_t DirCodes, int Colour);
// The four codes of a code set, largest first.
std::array<int, 4> CodeSetCodes(int Set);

// The features of a position: for each role, how many empty squares have each code set.
struct TEvalFeatures {
    int32_t Count[2][CodeSetCount];
};

// The features of Board (its empty squares' line codes current) with colour index Mover to move.
void CountEvalFeatures(const TBoard& Board, int Mover, TEvalFeatures& Features);

// The evaluation of Board for colour index Mover computed from scratch over every square: what
// TSearchBoard::Evaluate keeps up move by move.
int32_t EvaluateFromScratch(const TBoard& Board, int Mover);

// ---------------------------------------------------------------------------------------------
// The search board

// Cells one move changes: the square itself and the squares of its four lines, four on each side
// (five under the exact-five rules, where a stone just beyond a five makes it six), and under
// renju a few squares off those lines whose double three turned real or false.
constexpr int LineCells = 1 + 8 * 5;
constexpr int ChangedCells = LineCells + 24;
// Deepest ply of the search, threat searches included.
constexpr int FullMaxPly = 128;

// Both colours' learned weights of one cell in both roles, as the search board keeps them.
struct TCellWeights {
    TCodeWeights Of[2]; // [colour index]
};
static_assert(sizeof(TCellWeights) == 8);

// What a move changed, to be taken back: the cells as they were, the bounding box, the key and
// the evaluation totals.
struct TUndoRecord {
    int8_t X = 0, Y = 0;
    uint8_t Colour = 0;
    uint8_t Count = 0;
    int32_t Box[4] = {};
    uint64_t Key = 0;
    int32_t Potential[2][2] = {};
    int16_t Index[ChangedCells] = {};        // grid index of each saved cell
    TCellWeights SavedWeights[ChangedCells]; // each saved cell's weights
    TCell Saved[ChangedCells];
};

// The position of the full-time search: the board record with its incremental cell values,
// the key and the evaluation totals beside it, and a stack of undo records. Moves are made in
// place and taken back in reverse order; the run's candidate lists follow every change.
class TSearchBoard {
public:
    // Takes Board (evaluated, its squares filed in the candidate lists) as the start position
    // with colour index Mover to move.
    void Start(const TBoard& Board, int Mover);

    // Plays a stone of the side to move on the empty board square (X, Y) and passes the move.
    void Make(int X, int Y);
    // Takes the last move back (a pass too).
    void Unmake();
    // Passes: the other side is to move, no stone is placed. Taken back by Unmake.
    void MakeNull();
    // Whether the move at ply P since Start was a pass.
    bool IsNull(int P) const { return History[P] < 0; }

    const TBoard& Board() const { return *Work; }
    const TCell& Cell(int X, int Y) const { return Work->Cell(X, Y); }
    uint64_t Key() const { return CurrentKey; }
    int Mover() const { return SideToMove; }
    int32_t Ply() const { return Depth; }
    int32_t Stones() const { return StoneCount; }
    // The evaluation of the position for the side to move, on the scale of EvalScale.
    int32_t Evaluate() const;
    // The weights of colour index C's code sets in the role Role, added up over every empty
    // square: the evaluation's raw material.
    int32_t Potential(int C, int Role) const { return Pot[C][Role]; }
    // CellPotential of the board square (X, Y) for colour index C, as kept current: the move
    // order's measure of what a stone of C there is worth.
    int32_t PotentialAt(int X, int Y, int C) const {
        return CellWeight[(X + GridPadding) * GridSize + Y + GridPadding].Of[C].Mover;
    }
    // The learned weights of the board square (X, Y), as kept current.
    const TCellWeights& WeightsAt(int X, int Y) const {
        return CellWeight[(X + GridPadding) * GridSize + Y + GridPadding];
    }
    // Whether (X, Y) has a stone within two squares (the search's move area).
    bool Near(int X, int Y) const { return NearCount[X][Y] > 0; }
    // The moves played since Start, X·20 + Y each, −1 for a pass.
    int32_t MoveAt(int P) const { return History[P]; }

private:
    std::unique_ptr<TBoard> Storage = std::make_unique<TBoard>();
    TBoard* Work = Storage.get();
    uint64_t CurrentKey = 0;
    int32_t Pot[2][2] = {}; // [colour index][role]
    int SideToMove = 0;
    int32_t Depth = 0;
    int32_t StoneCount = 0;
    uint8_t NearCount[BoardSize][BoardSize] = {};
    // The learned weights of every cell, by grid index: they change only with its content and
    // line codes, so a move looks them up again only where those changed.
    TCellWeights CellWeight[GridSize * GridSize] = {};
    int16_t History[FullMaxPly + 2] = {};
    std::unique_ptr<TUndoRecord[]> Undo = std::make_unique<TUndoRecord[]>(FullMaxPly + 2);

    // Looks up the weights of the cell Cell at grid index I again, its new ones in the totals
    // for the old.
    void Reweigh(int I, const TCell& Cell);
    // Under renju, after a stone on (X, Y): evaluates again, saved through SaveCell into the
    // move's undo record (N cells so far), the squares off the stone's lines whose double three
    // the stone turned real or false.
    template <typename TSave>
    void RecheckFarSquares(int X, int Y, int Reach, int& N, TSave& SaveCell);
};

// Sets or clears the line bits of a stone of colour index Ci at the board square (X, Y).
void FlipStoneBits(int Ci, int X, int Y, TLineMasks& M);

// The potential of one empty cell for colour index Colour: what a stone there would be worth,
// the learned weight of its code set with Colour to move. A function of the cell's content and
// line codes (DirCodes) alone, 0 on a stone; the search board recomputes it only where those
// change.
int32_t CellPotential(const TCell& Cell, int Colour);
// Both colours' learned weights of a cell in both roles.
inline TCellWeights CellWeightsOf(const TCell& Cell) {
    return TCellWeights{{CellWeights(Cell, 0), CellWeights(Cell, 1)}};
}

// ---------------------------------------------------------------------------------------------
// Moves and their order

// Ranks of a square's threats for one colour: a five, a winning four (open four or two fours),
// a four with two threes, two threes. Below them the sum of the line codes' weights.
constexpr int32_t RankFive = 1 << 26;
constexpr int32_t RankOpenFour = 1 << 22;
constexpr int32_t RankFourThree = 1 << 19;
constexpr int32_t RankDoubleThree = 1 << 16;

// What the side to move faces, from the candidate lists.
enum class TNodeKind : uint8_t {
    WinNow,      // it makes five
    LostNow,     // the opponent has two five-squares
    BlockFour,   // the opponent has one five-square: the block is the only move
    WinOpenFour, // it makes an open four and the opponent has no four to stop it
    DefendThree, // the opponent has an open three
    Quiet,       // none of these
};

// A move with its ordering score.
struct TScoredMove {
    int16_t Square;
    int32_t Score;
};

// The threat rank of a cell's line codes for colour index Colour.
int32_t ThreatRank(uint32_t DirCodes, int Colour);
// The ordering score of an empty cell for the side Mover: its own threats and, a little less,
// the opponent's that it stops; where neither side has a double three or more there, the move
// policy's score, below RankDoubleThree.
int32_t OrderScore(const TCell& Cell, int Mover);
// The kind of a node with Mover to move.
TNodeKind ClassifyNode(int Mover);
// The moves of a node of kind Kind (BlockFour, DefendThree or Quiet) with their scores, into
// Moves (room for 400); returns their number.
int GenerateMoves(const TSearchBoard& B, TNodeKind Kind, TScoredMove* Moves);
// The moves of a node where the opponent, were it to move, would win by fours along Line (its
// fours and the blocks, LineCount squares): the empty squares of the line and the mover's own
// fours, with their scores, into Moves (room for 400); returns their number.
int GenerateVcfDefences(const TSearchBoard& B, const int16_t* Line, int LineCount,
                        TScoredMove* Moves);
// Sorts by score, best first, keeping the order of equal scores.
void SortMoves(TScoredMove* Moves, int N);

// ---------------------------------------------------------------------------------------------
// Threat searches on the search board

// Budget and counters of one threat search.
struct TThreatBudget {
    int64_t Nodes = 0;   // nodes left; the search gives up at 0
    int64_t Used = 0;    // nodes spent
    double Deadline = 0; // date-time in days at which the search gives up; 0: none
    const std::atomic<bool>* Stop = nullptr; // set from another thread: give up now
    bool Spent() {
        if (Nodes <= 0) return true;
        --Nodes;
        ++Used;
        if (Deadline > 0 && (Used & 255) == 0 && NowDays() > Deadline) Nodes = 0;
        if (Stop && (Used & 255) == 0 && Stop->load(std::memory_order_relaxed)) Nodes = 0;
        return false;
    }
};

// Whether the side to move wins by consecutive fours (each answered on its one five-square);
// the first move goes to Move (X·20 + Y). MaxDepth bounds the attacking moves. The board is
// left as it was.
bool FindVcf(TSearchBoard& B, int MaxDepth, TThreatBudget& Budget, int32_t& Move);

// Whether the side to move wins by fours and open threes, every defence of a three (the
// squares that stop it and the defender's own fours) answered; the first move goes to Move.
bool FindVct(TSearchBoard& B, int MaxDepth, TThreatBudget& Budget, int32_t& Move);

// ---------------------------------------------------------------------------------------------
// Time

// The turn's time plan in milliseconds since the request arrived: the time the search aims at
// and the limit it never passes.
struct TTimePlan {
    int64_t TargetMs = 0;
    int64_t HardMs = 0;
};

// Thinking time of a game without limits.
constexpr int64_t DefaultTurnMs = 5000;
// The plan of a turn that thinks until it is stopped: some thirty years.
constexpr int64_t UntilStoppedMs = int64_t{1} << 40;

// The plan for a turn with the given limits. Margins cover start-up, output and a loaded
// machine; the hard limit is never past the turn limit or the time left, and at least 1 ms.
TTimePlan PlanTime(const TClockLimits& Limits);

// ---------------------------------------------------------------------------------------------
// The search

// One ranked root move of a completed iteration: the move, its score, its line and the nodes
// its search took in that iteration.
struct TFullLine {
    int32_t Move = -1; // X·20 + Y
    int32_t Score = 0;
    std::string Pv; // "X,Y X,Y …", the move first
    int64_t Nodes = 0;
};

// What an iteration of the deepening search found: its depth, the ranked root moves (best
// first; as many as the observer asked for and the root has), the nodes of the whole search so
// far and the milliseconds since the turn started.
struct TFullIteration {
    int32_t Depth = 0;
    std::vector<TFullLine> Lines;
    int64_t Nodes = 0;
    int64_t Milliseconds = 0;
};

// Told how the full-time search progresses, on the searching thread, as it happens: analysis
// GUIs show the root move being searched, the best so far and every completed iteration.
class IFullObserver {
public:
    virtual ~IFullObserver() = default;
    // An iteration of depth Depth begins.
    virtual void OnIterationStart(int32_t Depth) = 0;
    // The root move Move is about to be searched.
    virtual void OnRootMove(int32_t Move) = 0;
    // The root move Move was searched: Score is its value, or a bound beyond the search's
    // window; Best tells that it became the best move of the iteration.
    virtual void OnRootMoveDone(int32_t Move, int32_t Score, bool Best) = 0;
    // An iteration was completed (also the one-move answers a search decides without
    // iterating, as depth 1).
    virtual void OnIteration(const TFullIteration& Iteration) = 0;
};

// How one search is bounded and what it may do.
struct TFullLimits {
    TTimePlan Time;          // ignored when NodeLimit is set
    int64_t NodeLimit = 0;   // > 0: stop after this many nodes, never reading the clock
    int32_t MaxDepth = 64;   // deepest iteration
    double StartTime = 0;    // date-time the turn started, in days
    bool ClearTable = false; // empty the table first (deterministic runs)
    // A listening front end's hooks; none of them changes a search they do not stop.
    const std::atomic<bool>* Stop = nullptr; // set from another thread: stop now
    IFullObserver* Observer = nullptr;       // told of the root moves and the iterations
    int32_t Lines = 1;    // ranked root moves per iteration for the observer (multi-PV)
    int64_t MaxNodes = 0; // > 0: also stop after so many nodes, checked with the clock
};

// What the search found.
struct TFullResult {
    int32_t Move = -1; // X·20 + Y of the move chosen, −1 when there is none
    int32_t Score = 0;
    int32_t Depth = 0; // last iteration completed
    int64_t Nodes = 0;
    int64_t Milliseconds = 0;
    bool ThreatWin = false;   // the threat search found a sure win (not a claim by itself)
    int32_t GuardChecked = 0; // root moves the threat guard checked
    int32_t GuardDropped = 0; // root moves it dropped as lost to the opponent's threats
    std::string Pv;           // the principal variation, "X,Y X,Y …"
};

// The process's full-time search state: the table and the search board. Created at first use.
struct TFullSearchState {
    TTransTable Table;
    TSearchBoard Board;
    TFullResult Last; // the last search's result, for the bench
};
TFullSearchState& FullSearchState();

// Searches the evaluated board Board (its squares filed in the run's candidate lists) for the
// engine, colour index 0, to move.
TFullResult RunFullSearch(const TBoard& Board, const TFullLimits& Limits, int32_t HashMiB);

} // namespace zivor
