// Measures the move times of pbrain-zivor as a manager sees them: one process per budget, every
// position of a positions file sent with BOARD … DONE after INFO timeout_turn, and the wall time
// from sending the position to reading the move, per budget: median, mean, worst and how many
// moves took longer than the budget.
//
// Usage: zivor-brain-bench [positions file] [timeout_turn ms ...]   (default 100 500 1000)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

int main(int Argc, char** Argv) {
    std::string PositionsPath = Argc > 1 ? Argv[1] : ZIVOR_BENCH_POSITIONS;
    std::vector<int> Budgets;
    for (int I = 2; I < Argc; ++I) Budgets.push_back(std::atoi(Argv[I]));
    if (Budgets.empty()) Budgets = {100, 500, 1000};
    const std::vector<std::string> Lines = zivor::bench::ReadPositionLines(PositionsPath);
    if (Lines.empty()) {
        std::fprintf(stderr, "zivor-brain-bench: no positions in %s\n", PositionsPath.c_str());
        return 2;
    }
    int Failures = 0;
    for (int Budget : Budgets) {
        zivor::bench::TPipedProgram Brain(ZIVOR_BRAIN_PATH);
        Brain.Send("START 20\nINFO timeout_turn " + std::to_string(Budget) + "\n");
        if (Brain.ReadLine() != "OK") {
            std::fprintf(stderr, "zivor-brain-bench: %s did not start\n", ZIVOR_BRAIN_PATH);
            return 2;
        }
        std::vector<double> Times;
        size_t WorstIndex = 0;
        for (size_t I = 0; I < Lines.size(); ++I) {
            const std::string Command =
                "INFO time_left 2147483647\n" + zivor::bench::BrainBoardCommand(Lines[I]);
            auto Start = std::chrono::steady_clock::now();
            Brain.Send(Command);
            std::string Answer = Brain.ReadLine();
            if (Answer.rfind("MESSAGE ", 0) == 0) Answer = Brain.ReadLine();
            double Ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start)
                    .count();
            int X = -1, Y = -1;
            if (std::sscanf(Answer.c_str(), "%d,%d", &X, &Y) != 2) {
                ++Failures;
                continue;
            }
            if (Times.empty() || Ms > *std::max_element(Times.begin(), Times.end()))
                WorstIndex = I + 1;
            Times.push_back(Ms);
        }
        Brain.Send("END\n");
        if (Times.empty()) continue;
        std::vector<double> Sorted = Times;
        std::sort(Sorted.begin(), Sorted.end());
        double Sum = 0;
        for (double T : Times) Sum += T;
        long Over = std::count_if(Times.begin(), Times.end(), [&](double T) { return T > Budget; });
        std::printf("timeout_turn %5d ms: median %7.1f ms, mean %7.1f ms, worst %7.1f ms "
                    "(position %zu), over the budget %ld of %zu\n",
                    Budget, Sorted[Sorted.size() / 2], Sum / Times.size(), Sorted.back(),
                    WorstIndex, Over, Times.size());
        std::fflush(stdout);
    }
    if (Failures) std::printf("moves that failed: %d\n", Failures);
    return Failures ? 1 : 0;
}
