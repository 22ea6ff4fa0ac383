#include "platform/Clock.h"

#include <chrono>
#include <ctime>

namespace zivor {

namespace {

// Days between the date-time epoch (1899-12-30) and the Unix epoch (1970-01-01).
constexpr double UnixEpochDays = 25569.0;

long long MonotonicNanos() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

TSystemClock SystemClock;
IClock* Installed = &SystemClock;

} // namespace

double TSystemClock::Now() {
    if (!Anchored) {
        using namespace std::chrono;
        auto Wall = system_clock::now();
        AnchorNanos = MonotonicNanos();
        std::time_t Seconds = system_clock::to_time_t(Wall);
        std::tm Local{};
        localtime_r(&Seconds, &Local);
        double SubSecond =
            static_cast<double>(duration_cast<nanoseconds>(Wall.time_since_epoch()).count() %
                                1000000000LL) /
            1e9;
        double LocalSeconds =
            static_cast<double>(Seconds) + static_cast<double>(Local.tm_gmtoff) + SubSecond;
        AnchorDays = UnixEpochDays + LocalSeconds / 86400.0;
        Anchored = true;
    }
    return AnchorDays + static_cast<double>(MonotonicNanos() - AnchorNanos) / 86400e9;
}

IClock& Clock() {
    return *Installed;
}

void SetClock(IClock* Replacement) {
    Installed = Replacement ? Replacement : &SystemClock;
}

} // namespace zivor
