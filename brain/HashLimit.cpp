#include "brain/HashLimit.h"

#include <algorithm>

#include "proof/PNProof.h"
#include "runwide/Config.h"
#include "staircase/PlyState.h"

namespace zivor {

// The fixed pools alone must fit in what is counted for the engine.
static_assert(EngineResidentBytes >=
                  static_cast<int64_t>(sizeof(PNNodes) + sizeof(PNMasks) + sizeof(Plies)),
              "the engine's resident need no longer covers its fixed pools");

int32_t HashMiBWithin(int64_t MaxMemory, int32_t Wanted) {
    if (MaxMemory == 0) return Wanted;
    // A limit at or below the rest of the engine (a negative one too) leaves nothing.
    int64_t Left = MaxMemory > EngineResidentBytes ? (MaxMemory - EngineResidentBytes) >> 20 : 0;
    return static_cast<int32_t>(
        std::clamp<int64_t>(Left, MinHashMiB, std::max(Wanted, MinHashMiB)));
}

} // namespace zivor
