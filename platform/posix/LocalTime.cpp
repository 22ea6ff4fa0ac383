// The POSIX half of the local time zone's offset.

#include "platform/LocalTime.h"

namespace zivor {

long long native::LocalOffsetSeconds(std::time_t Seconds) {
    std::tm Local{};
    localtime_r(&Seconds, &Local);
    return Local.tm_gmtoff;
}

} // namespace zivor
