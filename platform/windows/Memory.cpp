// The Windows half of the memory layer: the peak working set is Windows' resident peak.

// The process-status calls of kernel32 itself, so no extra DLL is needed.
#define PSAPI_VERSION 2
#include <windows.h>

#include <psapi.h>

#include "platform/Memory.h"

namespace zivor {

std::optional<int64_t> ResidentPeakBytes() {
    PROCESS_MEMORY_COUNTERS Counters{};
    Counters.cb = sizeof Counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &Counters, sizeof Counters)) return std::nullopt;
    return static_cast<int64_t>(Counters.PeakWorkingSetSize);
}

} // namespace zivor
