/*
 * Turns two system clocks into one steadily advancing local date-time in days. The first Now call
 * reads the wall clock and the time zone offset once and pairs them with a monotonic count; later
 * calls add only the monotonic time elapsed since. Clock and SetClock share the Installed pointer.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

#include "platform/LocalTime.h"

namespace zivor {

namespace {

// Days between the date-time epoch (1899-12-30) and the Unix epoch (1970-01-01).
constexpr double UnixEpochDays = 25569.0;

TSystemClock SystemClock;
IClock* Installed = &SystemClock;

} // namespace

long long TSystemClock::SystemWallNanos() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

long long TSystemClock::SystemMonotonicNanos() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SteadyMillis() {
    return TSystemClock::SystemMonotonicNanos() / 1000000;
}

double TSystemClock::Now() {
    if (!Anchored) {
        long long WallNanos = Wall();
        AnchorNanos = Monotonic();
        // Rounds down, where plain division rounds toward zero: −1 ns gives 0 − 1 = −1 s and a
        // SubSecond of 0.999999999, not a negative fraction.
        long long WholeSeconds = WallNanos / 1000000000LL - (WallNanos % 1000000000LL < 0);
        std::time_t Seconds = static_cast<std::time_t>(WholeSeconds);
        double SubSecond = static_cast<double>(WallNanos - WholeSeconds * 1000000000LL) / 1e9;
        double LocalSeconds = static_cast<double>(Seconds) +
                              static_cast<double>(native::LocalOffsetSeconds(Seconds)) + SubSecond;
        AnchorDays = UnixEpochDays + LocalSeconds / 86400.0;
        Anchored = true;
    }
    return AnchorDays + static_cast<double>(Monotonic() - AnchorNanos) / 86400e9;
}

IClock& Clock() {
    return *Installed;
}

void SetClock(IClock* Replacement) {
    // Only the pointer is kept, so Replacement must live until another clock is installed.
    Installed = Replacement ? Replacement : &SystemClock;
}

} // namespace zivor
