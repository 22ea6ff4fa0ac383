#pragma once
// How a move is chosen, as every program names it: the settings file, the engines' command line
// and the web board's API.

#include <cstdint>

namespace zivor {

// The two ways of choosing a move: the staircase of fixed depths and node budgets set by the
// time budget, and the full-time search that deepens while its time lasts.
enum class TSearchKind : uint8_t { Staircase, Full };

// The name of a search as the settings, the engines' option "--search" and the web board write
// it.
inline const char* SearchKindName(TSearchKind Kind) {
    return Kind == TSearchKind::Full ? "full" : "staircase";
}

} // namespace zivor
