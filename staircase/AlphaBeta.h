#pragma once
// The main search: a depth-limited negamax alpha-beta search that scores one move, with exact
// win and loss detection from the candidate lists, forced-win probes for the opponent and
// threat extensions.

#include <cstdint>

namespace zivor {

// A win detected at ply P: the nearer, the larger.
constexpr int32_t WinBase = 10000015;
constexpr int32_t WinAt(int32_t P) {
    return WinBase - P;
}
// A loss detected at ply P: the later, the larger.
constexpr int32_t LossAt(int32_t P) {
    return P - WinBase;
}

// Values from here up are wins found by the search, at whatever ply; their negatives and below
// are losses.
constexpr int32_t ReportedWin = 10000000;

// Hard ply limit of the search: a node at this ply is always a leaf.
constexpr int32_t MaxSearchDepthPly = 14;
// Bonus of a leaf whose mover still has more than two open-four squares.
constexpr int32_t OpenFourLeafBonus = 5000000;

// The double-threat flag the search shares with the threat detector: set before asking for the
// replies to the last move, it says afterwards whether that move made a double threat.
struct TSearchFlags {
    bool DoubleThreat = false;
};

// The run's search flags.
extern TSearchFlags SearchFlags;

// Scores the move PlyMove[Ply] of the side MoverIndex, played in PlyBoards[Ply], for its
// mover. A is where the running maximum over the replies starts; B is the value the move must
// reach to matter to the caller, below which the remaining replies are skipped. Ply, MoverIndex
// and the candidate lists are as on entry when it returns.
int32_t AlphaBeta(int32_t A, int32_t B);

} // namespace zivor
