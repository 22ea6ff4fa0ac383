// The time manager of the full-time search: from the turn's raw limits to a target time and a
// hard limit.

#include <algorithm>

#include "fullsearch/FullSearch.h"

namespace zivor {

namespace {

// The protocol's "no limit" and anything near it.
constexpr int64_t NoLimitMs = 1000000000;
// The fastest answer's plan, when the turn limit is 0.
constexpr int64_t FastestMs = 50;

// What is kept back from a turn limit for start-up, output and a loaded machine: an eighth, at
// least 50 ms and at most 500 ms (a busy machine was seen to deschedule a move for 270 ms).
int64_t TurnMargin(int64_t TurnMs) {
    return std::clamp<int64_t>(TurnMs / 8, 50, 500);
}

} // namespace

TTimePlan PlanTime(const TClockLimits& Limits) {
    if (Limits.UntilStopped) return {UntilStoppedMs, UntilStoppedMs};
    std::optional<int64_t> Turn = Limits.TurnMs;
    if (Turn && *Turn >= NoLimitMs) Turn.reset();
    std::optional<int64_t> Left = Limits.LeftMs;
    if (!Left && Limits.MatchMs && *Limits.MatchMs > 0) Left = Limits.MatchMs;
    if (Left && *Left >= NoLimitMs) Left.reset();

    TTimePlan Plan;
    if (Turn && *Turn <= 0) {
        Plan.HardMs = FastestMs;
        Plan.TargetMs = FastestMs / 2;
    } else {
        const int64_t TurnMs = Turn ? *Turn : (Left ? NoLimitMs : DefaultTurnMs);
        Plan.HardMs = TurnMs - TurnMargin(TurnMs);
        Plan.TargetMs = Turn || !Left ? Plan.HardMs * 3 / 4 : NoLimitMs;
    }
    if (Left) {
        // The game's clock: a share of what is left, as if some twenty moves were to come, and
        // never more than a fifth of it in one move.
        const int64_t Usable = std::max<int64_t>(*Left - 100, 0);
        Plan.HardMs = std::min(Plan.HardMs, Usable / 5);
        Plan.TargetMs = std::min(Plan.TargetMs, Usable / 20);
    }
    Plan.HardMs = std::max<int64_t>(Plan.HardMs, 1);
    Plan.TargetMs = std::clamp<int64_t>(Plan.TargetMs, 1, Plan.HardMs);
    return Plan;
}

} // namespace zivor
