// Measures how soon a brain answers STOP while it thinks without a time limit (the analysis
// GUIs' "no limit"): the positions of a positions file are sent one after the other with
// BOARD ... DONE, each gets YXSTOP after a pause drawn between 20 and 500 ms, and the time from
// sending YXSTOP to reading the move is taken. Prints the median, the 90th percentile and the
// worst over the stops, and how many positions were answered before their stop came.
//
// Usage: zivor-stop-bench [--stops N] [--positions FILE] [COMMAND [ARGUMENT ...]]
//   N stops (default 100); COMMAND is the brain and its arguments (default: the pbrain-zivor
//   built with this program), e.g. "/usr/bin/wine pbrain-zivor.exe".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"

namespace {

// Whether Line is a move "X,Y".
bool IsMove(const std::string& Line) {
    int X = -1, Y = -1;
    char Tail = 0;
    return std::sscanf(Line.c_str(), "%d,%d%c", &X, &Y, &Tail) == 2;
}

} // namespace

int main(int Argc, char** Argv) {
    int Stops = 100;
    std::string PositionsPath = ZIVOR_BENCH_POSITIONS;
    std::vector<std::string> Command;
    for (int I = 1; I < Argc; ++I) {
        if (Command.empty() && std::strcmp(Argv[I], "--help") == 0) {
            std::printf("Usage: zivor-stop-bench [--stops N] [--positions FILE] "
                        "[COMMAND [ARGUMENT ...]]\n"
                        "Times the answers to YXSTOP of a brain thinking without a limit.\n");
            return 0;
        }
        if (Command.empty() && std::strcmp(Argv[I], "--stops") == 0 && I + 1 < Argc)
            Stops = std::max(1, std::atoi(Argv[++I]));
        else if (Command.empty() && std::strcmp(Argv[I], "--positions") == 0 && I + 1 < Argc)
            PositionsPath = Argv[++I];
        else
            Command.push_back(Argv[I]);
    }
    if (Command.empty()) Command.push_back(ZIVOR_BRAIN_PATH);
    const std::vector<std::string> Lines = zivor::bench::ReadPositionLines(PositionsPath);
    if (Lines.empty()) {
        std::fprintf(stderr, "zivor-stop-bench: no positions in %s\n", PositionsPath.c_str());
        return 2;
    }
    zivor::bench::TPipedProgram Brain(Command);
    Brain.Send("START 20\nINFO timeout_turn 2000000\nINFO timeout_match 100000000\n"
               "INFO time_left 100000000\n");
    if (Brain.ReadLine() != "OK") {
        std::fprintf(stderr, "zivor-stop-bench: %s did not start\n", Command[0].c_str());
        return 2;
    }
    std::mt19937 Draw(1);
    std::uniform_int_distribution<int> Pause(20, 500);
    std::vector<double> Times;
    int Early = 0, Failures = 0;
    for (size_t I = 0; int(Times.size()) < Stops && Failures == 0; ++I) {
        Brain.Send(zivor::bench::BrainBoardCommand(Lines[I % Lines.size()]));
        std::this_thread::sleep_for(std::chrono::milliseconds(Pause(Draw)));
        // A position decided before the pause ended was answered already: no stop to time.
        bool Answered = false;
        for (std::string Line = Brain.ReadLine(0); Line != "<no line>"; Line = Brain.ReadLine(0))
            Answered = Answered || IsMove(Line);
        if (Answered) {
            ++Early;
            continue;
        }
        const auto Start = std::chrono::steady_clock::now();
        Brain.Send("YXSTOP\n");
        std::string Line = Brain.ReadLine();
        while (Line.rfind("MESSAGE ", 0) == 0) Line = Brain.ReadLine();
        const double Ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start)
                .count();
        if (!IsMove(Line)) {
            std::fprintf(stderr, "zivor-stop-bench: the answer to YXSTOP was: %s\n", Line.c_str());
            ++Failures;
            continue;
        }
        Times.push_back(Ms);
    }
    Brain.Send("END\n");
    if (Times.empty()) return 1;
    std::vector<double> Sorted = Times;
    std::sort(Sorted.begin(), Sorted.end());
    std::printf("%zu stops: median %.1f ms, 90th percentile %.1f ms, worst %.1f ms "
                "(%d positions answered before their stop)\n",
                Sorted.size(), Sorted[Sorted.size() / 2], Sorted[Sorted.size() * 9 / 10],
                Sorted.back(), Early);
    return Failures == 0 ? 0 : 1;
}
