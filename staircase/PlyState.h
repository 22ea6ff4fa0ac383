#pragma once
// Per-ply state shared by the main search and its helpers: the position of every ply, the move
// lists, the moves under examination, the path of cells played and the incremental evaluation.

#include <array>
#include <cstdint>

#include "board/ZivorTypes.h"

namespace zivor {

// Deepest ply whose board and evaluation are kept (boards 0 … 16).
constexpr int MaxPly = 16;
// Deepest ply that has a move list and a move of its own (plies 1 … 15).
constexpr int MaxSearchPly = 15;
// Entries of one move list.
constexpr int MoveListLength = 20;

// A move list: verbatim copies of board cells, sorted by the mover's value, best first.
using TMoveList = std::array<TCell, MoveListLength>;

// The square of the move under examination at one ply.
struct TPlyMove {
    int8_t X;
    int8_t Y;
};

// How the board of a ply is made from the board of the ply before. A node's loop over its
// replies plays them one after another from one unchanging position, so each reply after the
// first only has to take back the one before it instead of copying the whole board again.
enum class TBoardMaking : uint8_t {
    Whole,        // no loop over sibling moves is running: every move copies the whole board
    FirstSibling, // a loop runs, and the next move is its first: it copies the whole board
    Sibling,      // a loop runs and the board holds its position with BoardMove played
};

// The search's per-ply working state, one object for the run, reached as Plies. It is held in
// zero-initialised static storage: the 800 KB of boards cost nothing at start-up and are
// touched only by the plies a search actually reaches, and ResetPlyState clears only the
// boards a run wrote. Index 0 of the per-move arrays is never a ply of its own; it exists so
// that a ply number indexes the arrays directly. Every field is reset by ResetPlyState.
struct TPlyState {
    int32_t Ply = 0;                      // current search ply; 1 = the engine's root move
    uint8_t MoverIndex = 0;               // colour index of the side to move at Ply
    int32_t PlyEval[MaxPly + 1] = {};     // evaluation after the move of each ply, for its mover
    TBoard PlyBoards[MaxPly + 1];         // [p]: the position in which the move of ply p is played
    TBoard SpareBoard;                    // save area for one ply board
    TMoveList PlyMoves[MaxSearchPly + 1]; // the move list of each ply 1 … 15
    TPlyMove PlyMove[MaxSearchPly + 1];   // the move under examination at each ply 1 … 15
    TCell MovePath[MaxSearchPly + 1];     // [p]: the cell of the move of ply p before it was made
    int32_t NextIndex[MaxSearchPly + 1] = {}; // position of the next move to try at each ply
    int32_t BestReply[MaxSearchPly + 1] = {}; // best value among the searched replies per ply
    int32_t BoardsWritten = 0; // PlyBoards[0 … BoardsWritten − 1] may hold a run's positions
    bool SpareWritten = false; // SpareBoard may hold a run's position
    uint32_t FramedBoards = 0; // bit p: PlyBoards[p] holds a whole position copied this run
    TBoardMaking BoardMaking[MaxPly + 1] = {}; // [p]: how the next move makes PlyBoards[p]
    TPlyMove BoardMove[MaxPly + 1] = {};       // [p]: the move last played into PlyBoards[p]
};

// The run's per-ply search state.
extern TPlyState Plies;

// Notes that the run writes PlyBoards[P], so that the next reset clears it again.
inline void NoteBoardWritten(int P) {
    if (P + 1 > Plies.BoardsWritten) Plies.BoardsWritten = P + 1;
}

// Puts Plies back into its program-start state: every field zero, every board the zero
// record. A search reads a ply board it has not written yet in this run as that zero record,
// so the boards written since the last reset are cleared; the others already are.
void ResetPlyState();

// Puts the search at ply 1, the engine's root move, with nothing evaluated before it: the
// turn path's step after SetupSides.
void SetupRootPly();

} // namespace zivor
