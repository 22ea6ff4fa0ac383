#pragma once
// The move selection: the fixed sequence of phases that turns a position with stones into the
// engine's move, from the unsearched first moves through the immediate decisions, the win by
// fours, the opening book and the proof attempts to the root alpha-beta search.

#include <cstdint>

#include "board/ZivorTypes.h"

namespace zivor {

// Results of the last root search, kept for the commentary.
struct TRootSearch {
    int32_t BestIndex = 0;     // 1-based position of the best root move searched
    int32_t SearchedCount = 0; // root moves whose search completed in time
};

// The run's root search results.
extern TRootSearch RootSearch;

// Chooses the engine's move for the evaluated working board Work (at least one stone on it,
// the caller's private copy of the position, whose values and candidate window the phases
// change) and sets the status text. The move is always an empty square of the board when the
// board has one; on a full board X and Y are −1.
void SelectMove(TBoard& Work, int8_t& X, int8_t& Y);

} // namespace zivor
