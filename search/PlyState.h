#pragma once
// Per-ply state shared by the main search and its helpers.

#include <cstdint>

namespace zivor {

// Deepest ply whose state is kept.
constexpr int MaxPly = 16;

// The search's per-ply working state: the current ply and the incremental evaluation of each
// ply. One object for the run, reached as Plies.
struct TPlyState {
    int32_t Ply = 0;                  // current search ply; 1 = the engine's root move
    int32_t PlyEval[MaxPly + 1] = {}; // incremental evaluation after the move of each ply
};

// The run's per-ply search state.
extern TPlyState Plies;

} // namespace zivor
