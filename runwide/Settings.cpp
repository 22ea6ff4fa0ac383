#include "runwide/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Clock.h"
#include "platform/Random.h"
#include "runwide/Turn.h"

namespace zivor {

TSettings Settings;
TTimeControl TimeControl;

void LoadSettings(const std::string& BookBase, const std::string& LearningFolder,
                  const std::optional<TTimeBudget>& Budget) {
    RandomizeFromClock();
    Settings.BaseName = BookBase;
    Settings.LearningFolder = LearningFolder;
    if (Budget) ApplyTimeBudget(Budget->T2, Budget->T1ms);
}

namespace {

// One step of the budget staircase: the settings for budgets below Below milliseconds.
struct TBudgetRow {
    int64_t Below;
    int32_t SearchDepth; // −1: keep the default
    int32_t PNNodeLimits[8];
    int8_t RootPNEnabled;    // −1: keep the default
    int32_t RootPNNodeLimit; // −1: keep the default
    int32_t RootMoveLimit;   // −1: keep the default
    int32_t PNPlyLimit;      // −1: keep the default
};

constexpr TBudgetRow BudgetRows[] = {
    {150, 0, {500, 0, 0, 0, 0, 0, 0, 0}, -1, -1, -1, -1},
    {400, 1, {2500, 0, 0, 0, 0, 0, 0, 0}, -1, -1, -1, -1},
    {750, 1, {4000, 0, 0, 0, 0, 0, 0, 0}, -1, -1, -1, -1},
    {1000, 1, {20000, 500, 0, 0, 0, 0, 0, 0}, -1, -1, -1, -1},
    {2000, 3, {30000, 2500, 0, 0, 0, 0, 0, 0}, -1, -1, -1, -1},
    {3000, 3, {30000, 3000, 100, 0, 0, 0, 0, 0}, 1, 0, -1, -1},
    {10000, -1, {111011, 22222, 11111, 200, 200, 200, 200, 200}, 1, 50, -1, -1},
    {INT64_MAX, 5, {111011, 50000, 35000, 1000, 200, 200, 200, 200}, 1, 100, 20, 4},
};

} // namespace

void ApplyTimeBudget(int64_t T2, int64_t T1ms) {
    // 64-bit inputs: a large T1 in seconds must not wrap around when scaled to milliseconds.
    double Budget = std::min(static_cast<double>(T2) / 5.0, static_cast<double>(T1ms));
    int64_t T = std::llround(std::max(Budget, 0.0));
    Settings.TimeLimit = static_cast<double>(T) * 5.0 / 24.0 / 60.0 / 60.0 / 1000.0 / 6.0;

    for (const TBudgetRow& Row : BudgetRows) {
        if (T >= Row.Below) continue;
        if (Row.SearchDepth >= 0) Settings.SearchDepth = Row.SearchDepth;
        std::copy(std::begin(Row.PNNodeLimits), std::end(Row.PNNodeLimits), Settings.PNNodeLimits);
        if (Row.RootPNEnabled >= 0) Settings.RootPNEnabled = Row.RootPNEnabled != 0;
        if (Row.RootPNNodeLimit >= 0) Settings.RootPNNodeLimit = Row.RootPNNodeLimit;
        if (Row.RootMoveLimit >= 0) Settings.RootMoveLimit = Row.RootMoveLimit;
        if (Row.PNPlyLimit >= 0) Settings.PNPlyLimit = Row.PNPlyLimit;
        break;
    }
    // The opening needs less depth; the reduction applies only with a budget file.
    if (Turn.StoneCount <= 2) Settings.SearchDepth -= 2;
}

bool TimeUp() {
    if (TimeControl.TimeOver) return true;
    if (TimeControl.Stop && TimeControl.Stop->load(std::memory_order_relaxed)) {
        TimeControl.TimeOver = true;
        return true;
    }
    int64_t N = TimeControl.TimeCheckCounter++;
    if (N % 100 != 0) return false;
    if (NowDays() - TimeControl.StartTime > Settings.TimeLimit) {
        TimeControl.TimeOver = true;
        return true;
    }
    return false;
}

int64_t ElapsedMilliseconds() {
    return std::llround((NowDays() - TimeControl.StartTime) * MillisecondsPerDay);
}

} // namespace zivor
