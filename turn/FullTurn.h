#pragma once
// The full-time search's turn: the decisions that need no search, the win by fours, the
// opening book and the proof search at the root, then the deepening search.

#include <cstdint>
#include <string>

#include "board/ZivorTypes.h"
#include "fullsearch/FullSearch.h"
#include "runwide/Turn.h"

namespace zivor {

// The status text of a full-search move: depth, score, nodes, nodes per second and the
// principal variation, short enough for one log line.
std::string FullStatusText(const TFullResult& Result);

// Chooses the engine's move on Board (the position as read) by the full-time search: the
// first stone in the centre, the immediate decisions, a win by fours, the opening book, the
// proof search at the root and then the deepening search. Sets the status text; false when the
// board has no empty square.
bool FullThink(int8_t& X, int8_t& Y, const TBoard& Board, const TClockLimits& Limits,
               int32_t HashMiB, int64_t NodeLimit);

} // namespace zivor
