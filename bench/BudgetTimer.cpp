// Measures whether the engine holds its time: runs the shipped engine as a separate process on
// every position of a positions file at several budgets and reports, per budget, the largest
// wall time from process start to exit and its overshoot of the engine's own time limit
// (five sixths of the budget) and of the budget itself.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

namespace {

// What --help prints.
constexpr const char* UsageText =
    "Usage: zivor-budget-bench [positions file] [budget ms ...]\n"
    "Runs the shipped engine as a separate process on every position of the file (default:\n"
    "the bench's own positions) at each budget (default 100 300 1000 5000 ms, given to it in\n"
    "\"TimeOuts.dat\") and prints per budget the largest wall time from start to exit, its\n"
    "overshoot of the engine's own limit (five sixths of the budget), the mean and how many\n"
    "runs went over the budget.\n";

} // namespace

int main(int Argc, char** Argv) {
    if (zivor::bench::PrintedHelp(Argc, Argv, UsageText)) return 0;
    std::string PositionsPath = Argc > 1 ? Argv[1] : ZIVOR_BENCH_POSITIONS;
    std::vector<int> Budgets;
    for (int I = 2; I < Argc; ++I) Budgets.push_back(std::atoi(Argv[I]));
    if (Budgets.empty()) Budgets = {100, 300, 1000, 5000};
    const std::vector<std::string> Lines = zivor::bench::ReadPositionLines(PositionsPath);
    if (Lines.empty()) {
        std::fprintf(stderr, "zivor-budget-bench: no positions in %s\n", PositionsPath.c_str());
        return 2;
    }
    auto Dir =
        std::filesystem::temp_directory_path() / ("zivor-budget-" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir);
    int Failures = 0;
    for (int Budget : Budgets) {
        // Line 1 is whole seconds, so a budget below a second comes from line 2 (a fifth used).
        int T1 = std::max(1, (Budget + 999) / 1000);
        long long T2 = 5LL * Budget;
        double Limit = Budget * 5.0 / 6.0, Worst = 0, Sum = 0;
        size_t WorstIndex = 0;
        int Over = 0;
        for (size_t I = 0; I < Lines.size(); ++I) {
            int Stones = 0;
            if (!zivor::bench::WriteGamePosition(Dir, Lines[I], Stones)) continue;
            std::ofstream(Dir / "TimeOuts.dat") << T1 << "\r\n" << T2 << "\r\n";
            double Ms = zivor::bench::TimedRun(ZIVOR_ENGINE_PATH, Dir);
            if (Ms < 0) {
                ++Failures;
                continue;
            }
            Sum += Ms;
            if (Ms > Budget) ++Over;
            if (Ms > Worst) {
                Worst = Ms;
                WorstIndex = I + 1;
            }
        }
        std::printf("budget %5d ms (limit %7.1f ms): worst %8.1f ms (position %zu), overshoot of "
                    "limit %+8.1f ms, mean %7.1f ms, over budget %d of %zu\n",
                    Budget, Limit, Worst, WorstIndex, Worst - Limit, Sum / Lines.size(), Over,
                    Lines.size());
        std::fflush(stdout);
    }
    std::filesystem::remove_all(Dir);
    if (Failures) std::printf("runs that failed: %d\n", Failures);
    return 0;
}
