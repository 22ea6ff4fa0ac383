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

// A score as the reports show it: signed, and a win or loss as the plies to its end ("+M21").
std::string FullScoreText(int32_t Score);

// Chooses the engine's move on Board (the position as read) by the full-time search: the
// first stone in the centre, the immediate decisions, a win by fours, the opening book, the
// proof search at the root and then the deepening search, with the stop flag, observer and
// limits of Control. Sets the status text; false when the board has no empty square.
bool FullThink(int8_t& X, int8_t& Y, const TBoard& Board, const TClockLimits& Limits,
               int32_t HashMiB, int64_t NodeLimit, const TThinkControl& Control = {});

} // namespace zivor
