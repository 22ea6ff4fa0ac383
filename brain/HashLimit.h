#pragma once
// The transposition table's share of a memory limit: what is left of the manager's limit once
// the rest of the engine is counted.

#include <cstdint>

namespace zivor {

// Resident memory of pbrain-zivor apart from the transposition table, at its peak: the fixed
// pools (proof nodes and masks, per-ply state) as full as a proof makes them, the stack, the
// program with its tables and a book, and the full-time search's own small state. The peak
// measured over 40 games at 5 s a move (tools/memory.sh) was 74 MB, the fixed pools are 88 MB.
constexpr int64_t EngineResidentBytes = int64_t{96} << 20;

// The table size in MiB for a process limit of MaxMemory bytes: Wanted when MaxMemory is 0 (no
// limit) or leaves room for it, otherwise the whole MiB left after EngineResidentBytes, and
// never less than the smallest table (1 MiB) even when nothing is left.
int32_t HashMiBWithin(int64_t MaxMemory, int32_t Wanted);

} // namespace zivor
