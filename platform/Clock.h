#pragma once
// The engine's clock: the local date and time as a day count with a fraction, read through an
// interface so tests can fix it.

#include <cstdint>

namespace zivor {

// Source of the current date-time, in days since 1899-12-30 00:00 local time with the time of
// day as the fraction.
class IClock {
public:
    virtual ~IClock() = default;
    // The current local date-time in days.
    virtual double Now() = 0;
};

// The shipped clock. Local time is read once, at the first call; every later reading adds the
// elapsed time of a monotonic clock, so differences never jump when the wall clock is set or
// daylight saving changes.
class TSystemClock final : public IClock {
public:
    // A reading of nanoseconds: the wall clock since the Unix epoch, or a monotonic count.
    using TNanosSource = long long (*)();
    // The wall clock and monotonic count of the system.
    static long long SystemWallNanos();
    static long long SystemMonotonicNanos();

    // A clock over the given sources (tests put in clocks that jump).
    explicit TSystemClock(TNanosSource Wall = SystemWallNanos,
                          TNanosSource Monotonic = SystemMonotonicNanos)
        : Wall(Wall), Monotonic(Monotonic) {}
    // The current local date-time in days, advancing with the monotonic clock.
    double Now() override;

private:
    TNanosSource Wall;
    TNanosSource Monotonic;
    bool Anchored = false;
    double AnchorDays = 0;
    long long AnchorNanos = 0;
};

// The clock every part of the engine reads.
IClock& Clock();
// Replaces the clock (tests); nullptr restores the system clock.
void SetClock(IClock* Replacement);

// Current date-time in days from the installed clock.
inline double NowDays() {
    return Clock().Now();
}

// Milliseconds of the system's monotonic clock: for deadlines and expiry outside a move, which
// must not jump with the wall clock and need no day count.
int64_t SteadyMillis();

// Number of milliseconds in one day, for converting date-time differences.
constexpr double MillisecondsPerDay = 24.0 * 60.0 * 60.0 * 1000.0;

} // namespace zivor
