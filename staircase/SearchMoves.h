#pragma once
// The per-ply steps of the main search: making the move under examination on a copy of the ply
// board with the incremental evaluation, and choosing the next move to try at a ply, with the
// selectivity filter that keeps only moves of the fight already going on deeper in the tree.

#include <cstdint>

#include "board/ZivorTypes.h"

namespace zivor {

// From this ply on, and at it, the move list is filtered for moves that belong to the fight.
constexpr int FilterPly = 6;

// The neighbourhood balance of (X, Y) on Board for the side to move: over the 32 squares up to
// four steps away along the four lines, the positive sums of the mover minus the positive sums
// of the other side. Stones and off-board cells count nothing; 0 for a square off the board.
int32_t NeighbourBalance(const TBoard& Board, int X, int Y);

// Plays PlyMove[Ply] for the side of the ply on a copy of PlyBoards[Ply], which becomes
// PlyBoards[Ply + 1]: the square leaves every candidate list, the 32 squares on its lines are
// re-evaluated in the line's direction with their code changes reported to the lists, and
// PlyEval[Ply] receives the position's evaluation for the mover. A ply outside 1 … 15 is
// ignored; a move that is not an empty board square places nothing (the next board is the same
// position and the evaluation only changes sides).
void MakeSearchMove();

// Sets PlyMove[Ply] to the next move to try at the current ply and returns true, or returns
// false when the ply has no further move. The forced replies collected for the opponent's last
// move come first and alone; otherwise the ply's move list is walked, and when it was built for
// this position (Regenerated) the selectivity filter decides from FilterPly on.
bool NextSearchMove(bool Regenerated);

// Whether the threat move R belongs to the fight at the current ply: near the mover's previous
// move, on a line through the opponent's last move, or on a line through an earlier own threat
// or four-block that the opponent had to answer.
bool IsRelevantMove(const TCell& R);

// Whether A and B lie on one line within four steps of each other (equal squares do).
bool OnSameLine(const TCell& A, const TCell& B);

// Whether A and B lie within four steps of each other along both axes.
bool WithinReach(const TCell& A, const TCell& B);

} // namespace zivor
