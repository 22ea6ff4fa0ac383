/*
 * Gives the tests a controlled surrounding: engine globals put back to their start, a throwaway
 * working directory, byte-exact files, board texts and symmetric positions, and child processes
 * run to completion. The file helpers take names relative to the working directory, so a scratch
 * directory created first keeps their output apart from everything else. RunProgram builds on
 * them, passing the child's input and output through files there. Failures mostly come back as
 * marker strings or −1 rather than exceptions, so a test sees them as a failed comparison.
 */
#include "tests/TestSupport.h"

#include <fcntl.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "board/Board.h"
#include "board/Evaluation.h"
#include "board/RunLists.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "staircase/PlyState.h"
#include "turn/RunState.h"

extern char** environ;

namespace zivor::test {

void ResetRunState() {
    // The qualifier matters: unqualified, the name would find this very function and recurse
    // without end.
    zivor::ResetRunState();
    // Tests install clocks that live on their own stack, so the pointer must not outlast the test.
    SetClock(nullptr);
    SetRandom(nullptr);
}

TScratchDir::TScratchDir() {
    Previous = std::filesystem::current_path().string();
    std::string Template = (std::filesystem::temp_directory_path() / "zivor-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> Buffer(Template.begin(), Template.end());
    Buffer.push_back('\0');
    if (!mkdtemp(Buffer.data())) std::abort();
    Dir = Buffer.data();
    std::filesystem::current_path(Dir);
}

TScratchDir::~TScratchDir() {
    // Leaves the directory before deleting it; the error_code overload below keeps a failed
    // removal from throwing out of the destructor.
    std::filesystem::current_path(Previous);
    std::error_code Ignored;
    std::filesystem::remove_all(Dir, Ignored);
}

void WriteFile(const std::string& Name, const std::string& Bytes) {
    std::ofstream Out(Name, std::ios::binary | std::ios::trunc);
    Out << Bytes;
}

std::string ReadFile(const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    if (!In) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(In), {});
}

std::string Utf8FromWindows1250(const std::string& Bytes) {
    iconv_t Cd = iconv_open("UTF-8", "CP1250");
    if (Cd == reinterpret_cast<iconv_t>(-1)) return "<no converter>";
    // A Windows-1250 character takes at most three bytes in UTF-8, so four per input byte always
    // suffice.
    std::string In = Bytes, Out(In.size() * 4 + 4, '\0');
    char* InPtr = In.data();
    char* OutPtr = Out.data();
    size_t InLeft = In.size(), OutLeft = Out.size();
    size_t Rc = iconv(Cd, &InPtr, &InLeft, &OutPtr, &OutLeft);
    iconv_close(Cd);
    if (Rc == static_cast<size_t>(-1)) return "<invalid>";
    // iconv lowers OutLeft by what it wrote, so the difference is the length of the text.
    Out.resize(Out.size() - OutLeft);
    return Out;
}

std::string BoardText(const std::vector<TStone>& Stones) {
    std::vector<std::string> Rows(20, std::string(20, '.'));
    for (const TStone& S : Stones) Rows[S.Y][S.X] = S.Side;
    std::string Text;
    for (const std::string& Row : Rows) Text += Row + "\r\n";
    return Text;
}

std::pair<int, int> SquareImage(int K, int X, int Y) {
    // The mirrors come before the exchange: K = 5 takes (3, 7) to (16, 7) and then to (7, 16).
    if (K & 1) X = 19 - X;
    if (K & 2) Y = 19 - Y;
    if (K & 4) std::swap(X, Y);
    return {X, Y};
}

std::vector<TStone> StonesImage(int K, const std::vector<TStone>& Stones) {
    std::vector<TStone> Result;
    for (const TStone& S : Stones) {
        auto [X, Y] = SquareImage(K, S.X, S.Y);
        Result.push_back({X, Y, S.Side});
    }
    return Result;
}

std::vector<std::vector<TStone>> GamePositions() {
    std::vector<std::vector<TStone>> Result;
    std::ifstream In(std::string(ZIVOR_SOURCE_DIR) + "/bench/positions.txt");
    std::string Line;
    while (std::getline(In, Line)) {
        std::istringstream Moves(Line);
        std::vector<TStone> Stones;
        std::string Move;
        while (Moves >> Move) {
            int X = -1, Y = -1;
            // A word that is no "X,Y" ends the game, and the stones before it still count.
            if (std::sscanf(Move.c_str(), "%d,%d", &X, &Y) != 2) break;
            Stones.push_back({X, Y, Stones.size() % 2 == 0 ? 'x' : 'o'});
        }
        if (!Stones.empty()) Result.push_back(Stones);
    }
    return Result;
}

int RunEngine(const std::string& Dir) {
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addchdir_np(&Actions, Dir.c_str());
    const char* Path = ZIVOR_ENGINE_PATH;
    char* Argv[] = {const_cast<char*>(Path), nullptr};
    pid_t Pid = 0;
    int Rc = posix_spawn(&Pid, Path, &Actions, nullptr, Argv, environ);
    posix_spawn_file_actions_destroy(&Actions);
    if (Rc != 0) return -1;
    int Status = 0;
    // Waits without a limit; an engine ended by a signal also gives −1.
    if (waitpid(Pid, &Status, 0) < 0 || !WIFEXITED(Status)) return -1;
    return WEXITSTATUS(Status);
}

TProgramRun RunProgram(const std::vector<std::string>& Argv, const std::string& Dir,
                       const std::string& Input, int64_t LimitMillis) {
    // The paths are absolute because the child changes to Dir, while the files stay in the
    // caller's directory.
    const std::string Here = std::filesystem::current_path().string();
    const std::string InFile = Here + "/program-in.txt", OutFile = Here + "/program-out.txt",
                      ErrFile = Here + "/program-err.txt";
    WriteFile(InFile, Input);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 0, InFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 1, OutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&Actions, 2, ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addchdir_np(&Actions, Dir.c_str());
    // posix_spawn wants non-const pointers, so they point into this copy, which must live until
    // the call.
    std::vector<std::string> Words = Argv;
    std::vector<char*> Pointers;
    for (std::string& W : Words) Pointers.push_back(W.data());
    Pointers.push_back(nullptr);
    TProgramRun Result;
    pid_t Pid = 0;
    int Rc = posix_spawn(&Pid, Pointers[0], &Actions, nullptr, Pointers.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    int Status = 0;
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LimitMillis);
    // A failed start counts as ended, which skips the polling and the kill; with Pid still 0, kill
    // would hit the test's own process group.
    bool Ended = Rc != 0;
    while (!Ended && LimitMillis > 0 && std::chrono::steady_clock::now() < Deadline) {
        Ended = waitpid(Pid, &Status, WNOHANG) == Pid;
        if (!Ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!Ended && LimitMillis > 0) kill(Pid, SIGKILL);
    // A child reaped in the loop must not be waited for again. Otherwise this wait blocks: for the
    // natural end when there is no limit, or to reap the killed child, whose signal leaves Status
    // at −1.
    if (Rc == 0 && (Ended || waitpid(Pid, &Status, 0) == Pid) && WIFEXITED(Status))
        Result.Status = WEXITSTATUS(Status);
    Result.Out = ReadFile(OutFile);
    Result.Err = ReadFile(ErrFile);
    return Result;
}

} // namespace zivor::test
