// The Windows half of the local time zone's offset.

#include "platform/LocalTime.h"

namespace zivor {

long long native::LocalOffsetSeconds(std::time_t Seconds) {
    // The local calendar time read back as if it were UTC differs from the moment by the
    // offset.
    std::tm Local{};
    if (localtime_s(&Local, &Seconds) != 0) return 0;
    std::time_t AsUtc = _mkgmtime(&Local);
    return AsUtc == static_cast<std::time_t>(-1) ? 0 : static_cast<long long>(AsUtc - Seconds);
}

} // namespace zivor
