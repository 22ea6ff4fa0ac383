// Measures whether the engine holds its time: runs the shipped engine as a separate process on
// every position of a positions file at several budgets and reports, per budget, the largest
// wall time from process start to exit and its overshoot of the engine's own time limit
// (five sixths of the budget) and of the budget itself.
//
// Usage: zivor-budget-bench [positions file] [budget ms ...]   (default budgets 100 300 1000 5000)

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Writes the exchange files of the position after the moves of Line into Dir.
bool WritePosition(const std::filesystem::path& Dir, const std::string& Line) {
    std::vector<std::string> Rows(20, std::string(20, '.'));
    std::istringstream In(Line);
    std::string Move;
    int Stones = 0;
    while (In >> Move) {
        int X = -1, Y = -1;
        if (std::sscanf(Move.c_str(), "%d,%d", &X, &Y) != 2 || X < 0 || X > 19 || Y < 0 || Y > 19 ||
            Rows[size_t(Y)][size_t(X)] != '.')
            return false;
        Rows[size_t(Y)][size_t(X)] = Stones++ % 2 ? 'o' : 'x';
    }
    std::ofstream Board(Dir / "Plocha.dat", std::ios::binary);
    for (const std::string& Row : Rows) Board << Row << "\r\n";
    std::ofstream(Dir / "Tah.dat", std::ios::binary) << (Stones % 2 ? "o" : "x");
    return true;
}

// Runs the engine once in Dir; the wall time in milliseconds, or −1 if it did not exit 0.
double RunOnce(const std::string& Engine, const std::filesystem::path& Dir) {
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addchdir_np(&Actions, Dir.c_str());
    char* Argv[] = {const_cast<char*>(Engine.c_str()), nullptr};
    auto Start = std::chrono::steady_clock::now();
    pid_t Pid = 0;
    int Rc = posix_spawn(&Pid, Engine.c_str(), &Actions, nullptr, Argv, environ);
    posix_spawn_file_actions_destroy(&Actions);
    if (Rc != 0) return -1;
    int Status = 0;
    waitpid(Pid, &Status, 0);
    double Ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0 ? Ms : -1;
}

} // namespace

int main(int Argc, char** Argv) {
    std::string PositionsPath = Argc > 1 ? Argv[1] : ZIVOR_BENCH_POSITIONS;
    std::vector<int> Budgets;
    for (int I = 2; I < Argc; ++I) Budgets.push_back(std::atoi(Argv[I]));
    if (Budgets.empty()) Budgets = {100, 300, 1000, 5000};
    std::vector<std::string> Lines;
    std::ifstream Positions(PositionsPath);
    for (std::string Line; std::getline(Positions, Line);)
        if (!Line.empty() && Line[0] != '#') Lines.push_back(Line);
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
            if (!WritePosition(Dir, Lines[I])) continue;
            std::ofstream(Dir / "TimeOuts.dat") << T1 << "\r\n" << T2 << "\r\n";
            double Ms = RunOnce(ZIVOR_ENGINE_PATH, Dir);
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
