#pragma once
// Move generation and ordering of the full-time search (internal to the module).

#include <cstdint>

#include "fullsearch/FullSearch.h"

namespace zivor {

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
// the opponent's that it stops.
int32_t OrderScore(const TCell& Cell, int Mover);
// The kind of a node with Mover to move.
TNodeKind ClassifyNode(int Mover);
// The moves of a node of kind Kind (BlockFour, DefendThree or Quiet) with their scores, into
// Moves (room for 400); returns their number.
int GenerateMoves(const TSearchBoard& B, TNodeKind Kind, TScoredMove* Moves);
// Sorts by score, best first, keeping the order of equal scores.
void SortMoves(TScoredMove* Moves, int N);

} // namespace zivor
