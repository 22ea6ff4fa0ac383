#pragma once
// The static evaluation: for every empty square of a board, the line codes that a stone of
// each colour would make there in the four directions, the best of them, their weighted sums
// and the square's values, kept in the square's cell and reported to the candidate lists.

#include <cstdint>

#include "board/ZivorTypes.h"

namespace zivor {

// Weight of each line code 0 … 9 in a square's sum.
inline constexpr int32_t CodeWeights[10] = {0, 1, 1, 20, 20, 100, 100, 110, 1000, 10000};

// Totals of the evaluation that live for the whole run.
struct TEvaluationTotals {
    // Sum over all squares of the full pass of Sum[0] − Sum[1]: the overall balance of the
    // position, shown in the commentary. Only ever added to.
    int32_t BoardBalance = 0;
};

// The run's evaluation totals.
extern TEvaluationTotals Evaluation;

// Evaluates the square (X, Y) of Board. With Dir 0 … 3 only that direction's line codes are
// recomputed (the caller guarantees that no other line through the square changed); any other
// Dir recomputes all four. Best codes, sums and values are rebuilt from all four directions.
// An occupied square only gets the values −10000. When UpdateLists is true, a change of the
// best codes is reported to the candidate lists. Squares off the board are ignored.
void EvaluateSquare(int16_t Dir, int16_t X, int16_t Y, TBoard& Board, bool UpdateLists);

// Recomputes the line codes of direction Dir (0 … 3) and the best codes of the empty square
// (X, Y) of Board, as EvaluateSquare does, but leaves its sums and values and the candidate
// lists alone: for the four search's own copies of a position, which read only the best codes
// of the squares. Occupied squares and squares off the board are left as they are.
void RefreshCodes(int Dir, int X, int Y, TBoard& Board);

// Evaluates every square of Board in full, filing the squares in the candidate lists, and adds
// the balance of every square to the run's BoardBalance.
void EvaluateBoard(TBoard& Board);

} // namespace zivor
