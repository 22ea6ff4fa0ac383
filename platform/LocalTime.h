#pragma once
// The local time zone's offset, which each system reports in its own way; each system's half
// of the platform layer defines it.

#include <ctime>

namespace zivor::native {

// Seconds that local time is ahead of UTC at the moment Seconds (since the Unix epoch).
long long LocalOffsetSeconds(std::time_t Seconds);

} // namespace zivor::native
