// Measures whole runs of the engine on an empty board, from process start to exit, next to
// runs of a trivial program, and prints the median and the 90th percentile of each.

#include <unistd.h>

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
    "Usage: zivor-startup-bench [runs] [engine path]\n"
    "Times runs (default 200) of the engine (default: the one built with this bench) on an\n"
    "empty board, from process start to exit, next to runs of /bin/true, and prints the\n"
    "median, the 90th percentile and the minimum of each.\n";

// Median and 90th percentile of Runs timed runs of Path.
void Report(const char* Label, const std::string& Path, const std::string& Dir, int Runs) {
    std::vector<double> Times;
    for (int I = 0; I < Runs; ++I) {
        double T = zivor::bench::TimedRun(Path, Dir);
        if (T < 0) {
            std::printf("%-8s cannot run %s\n", Label, Path.c_str());
            return;
        }
        Times.push_back(T);
    }
    std::sort(Times.begin(), Times.end());
    std::printf("%-8s median %.3f ms   p90 %.3f ms   min %.3f ms   (%d runs)\n", Label,
                Times[Times.size() / 2], Times[Times.size() * 9 / 10], Times.front(), Runs);
}

} // namespace

int main(int Argc, char** Argv) {
    if (zivor::bench::PrintedHelp(Argc, Argv, UsageText)) return 0;
    int Runs = Argc > 1 ? std::max(1, std::atoi(Argv[1])) : 200;
    std::string Engine = Argc > 2 ? Argv[2] : ZIVOR_ENGINE_PATH;
    auto Dir =
        std::filesystem::temp_directory_path() / ("zivor-startup-" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir);
    {
        std::ofstream(Dir / "Tah.dat") << "x";
        std::ofstream Board(Dir / "Plocha.dat");
        for (int Y = 0; Y < 20; ++Y) Board << "....................\r\n";
    }
    zivor::bench::TimedRun(Engine, Dir.string()); // warm the page cache
    Report("trivial", "/bin/true", Dir.string(), Runs);
    Report("engine", Engine, Dir.string(), Runs);
    std::filesystem::remove_all(Dir);
    return 0;
}
