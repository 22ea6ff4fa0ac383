// Measures whole runs of the engine on an empty board, from process start to exit, next to
// runs of a trivial program, and prints the median and the 90th percentile of each.
//
// Usage: zivor-startup-bench [runs] [engine path]

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs Path once in directory Dir and returns the wall time in milliseconds (−1 on failure).
double TimeOneRun(const std::string& Path, const std::string& Dir) {
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addchdir_np(&Actions, Dir.c_str());
    char* Argv[] = {const_cast<char*>(Path.c_str()), nullptr};
    auto Start = std::chrono::steady_clock::now();
    pid_t Pid = 0;
    int Rc = posix_spawn(&Pid, Path.c_str(), &Actions, nullptr, Argv, environ);
    posix_spawn_file_actions_destroy(&Actions);
    if (Rc != 0) return -1;
    int Status = 0;
    waitpid(Pid, &Status, 0);
    auto End = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(End - Start).count();
}

// Median and 90th percentile of Runs timed runs of Path.
void Report(const char* Label, const std::string& Path, const std::string& Dir, int Runs) {
    std::vector<double> Times;
    for (int I = 0; I < Runs; ++I) {
        double T = TimeOneRun(Path, Dir);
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
    TimeOneRun(Engine, Dir.string()); // warm the page cache
    Report("trivial", "/bin/true", Dir.string(), Runs);
    Report("engine", Engine, Dir.string(), Runs);
    std::filesystem::remove_all(Dir);
    return 0;
}
