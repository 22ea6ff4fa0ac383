#pragma once
// Counters of the work the searches do, for the bench signature and for tuning; they never
// influence a decision.

#include <cstdint>

namespace zivor {

// Nodes visited by each search since the counters were last cleared.
struct TSearchStats {
    uint64_t AlphaBetaNodes = 0; // calls of the alpha-beta search
    uint64_t FourSteps = 0;      // steps of the four-sequence searches
    uint64_t ProofNodes = 0;     // nodes made by the proof-number searches

    // All nodes of every search.
    uint64_t Total() const { return AlphaBetaNodes + FourSteps + ProofNodes; }
};

// The run's search counters.
extern TSearchStats SearchStats;

} // namespace zivor
