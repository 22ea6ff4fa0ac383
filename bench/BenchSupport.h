#pragma once
// Shared pieces of the bench programs (and of the tests that run programs) on POSIX: the
// portable ones of BenchPositions.h, timed runs of a program in a working directory, and
// programs talked to over pipes. Header-only, so each bench stays one source file.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchPositions.h"

extern char** environ;

namespace zivor::bench {

// Runs Path once, with no arguments, in directory Dir; the wall time from start to exit in
// milliseconds, or −1 when it could not be started or did not exit with status 0.
inline double TimedRun(const std::string& Path, const std::filesystem::path& Dir) {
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
    double Ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0 ? Ms : -1;
}

// A program started with pipes on its standard input and output, for line-by-line talks.
class TPipedProgram {
public:
    // Starts Path with no arguments; Started() tells whether that worked.
    explicit TPipedProgram(const std::string& Path)
        : TPipedProgram(std::vector<std::string>{Path}) {}
    // Starts the program Argv[0] (a path, not searched for) with the arguments after it.
    explicit TPipedProgram(const std::vector<std::string>& Argv);
    TPipedProgram(const TPipedProgram&) = delete;
    TPipedProgram& operator=(const TPipedProgram&) = delete;
    // Closes the pipes and waits for the program (killing it if it is still running).
    ~TPipedProgram();
    bool Started() const { return Pid > 0; }
    // Writes Bytes to the program's input; false if it cannot take them.
    bool Send(const std::string& Bytes);
    // The next output line without its line end, or "<no line>" when the output ends or no
    // line comes within TimeoutMs (a guard against a hung test, not a speed check).
    std::string ReadLine(int TimeoutMs = 60000);
    // Everything the program writes until its output ends.
    std::string ReadRest(int TimeoutMs = 60000);
    // Closes the program's input: it sees the end of the input.
    void CloseInput();
    // Closes the reading end of the program's output, as a manager that goes away does: the
    // program's next write fails.
    void CloseOutput();
    // Waits for the program to exit; its exit status, or −1 if it did not exit normally within
    // TimeoutMs.
    int Wait(int TimeoutMs = 60000);

private:
    // Reads more output into Buffered; false at the end of the output or on a timeout.
    bool Fill(int TimeoutMs);
    int Pid = -1;
    int ToChild = -1;
    int FromChild = -1;
    std::string Buffered;
};

inline TPipedProgram::TPipedProgram(const std::vector<std::string>& Argv) {
    if (Argv.empty()) return;
    int In[2], Out[2];
    if (pipe(In) != 0) return;
    if (pipe(Out) != 0) {
        close(In[0]);
        close(In[1]);
        return;
    }
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, In[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&Actions, Out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&Actions, In[1]);
    posix_spawn_file_actions_addclose(&Actions, Out[0]);
    // The program starts with SIGPIPE at its default, as under a manager, even though this
    // process ignores it.
    posix_spawnattr_t Attributes;
    posix_spawnattr_init(&Attributes);
    sigset_t Default;
    sigemptyset(&Default);
    sigaddset(&Default, SIGPIPE);
    posix_spawnattr_setsigdefault(&Attributes, &Default);
    posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> Words;
    for (const std::string& Word : Argv) Words.push_back(const_cast<char*>(Word.c_str()));
    Words.push_back(nullptr);
    pid_t Child = 0;
    int Rc = posix_spawn(&Child, Argv[0].c_str(), &Actions, &Attributes, Words.data(), environ);
    posix_spawnattr_destroy(&Attributes);
    posix_spawn_file_actions_destroy(&Actions);
    close(In[0]);
    close(Out[1]);
    ToChild = In[1];
    FromChild = Out[0];
    if (Rc == 0) Pid = Child;
    // A program that died early must not kill the test with SIGPIPE on the next write.
    signal(SIGPIPE, SIG_IGN);
}

inline TPipedProgram::~TPipedProgram() {
    CloseInput();
    if (FromChild >= 0) close(FromChild);
    if (Pid > 0 && Wait(5000) == -1 && Pid > 0) {
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
    }
}

inline bool TPipedProgram::Send(const std::string& Bytes) {
    size_t Done = 0;
    while (ToChild >= 0 && Done < Bytes.size()) {
        ssize_t N = write(ToChild, Bytes.data() + Done, Bytes.size() - Done);
        if (N <= 0) return false;
        Done += size_t(N);
    }
    return Done == Bytes.size();
}

inline bool TPipedProgram::Fill(int TimeoutMs) {
    if (FromChild < 0) return false;
    pollfd Poll{FromChild, POLLIN, 0};
    if (poll(&Poll, 1, TimeoutMs) <= 0) return false;
    char Chunk[4096];
    ssize_t N = read(FromChild, Chunk, sizeof Chunk);
    if (N <= 0) return false;
    Buffered.append(Chunk, size_t(N));
    return true;
}

inline std::string TPipedProgram::ReadLine(int TimeoutMs) {
    for (;;) {
        size_t End = Buffered.find('\n');
        if (End != std::string::npos) {
            std::string Line = Buffered.substr(0, End);
            Buffered.erase(0, End + 1);
            if (!Line.empty() && Line.back() == '\r') Line.pop_back();
            return Line;
        }
        if (!Fill(TimeoutMs)) return "<no line>";
    }
}

inline std::string TPipedProgram::ReadRest(int TimeoutMs) {
    while (Fill(TimeoutMs)) {
    }
    std::string Rest = std::move(Buffered);
    Buffered.clear();
    return Rest;
}

inline void TPipedProgram::CloseInput() {
    if (ToChild >= 0) close(ToChild);
    ToChild = -1;
}

inline void TPipedProgram::CloseOutput() {
    if (FromChild >= 0) close(FromChild);
    FromChild = -1;
}

inline int TPipedProgram::Wait(int TimeoutMs) {
    if (Pid <= 0) return -1;
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        int Status = 0;
        pid_t Done = waitpid(Pid, &Status, WNOHANG);
        if (Done == Pid) {
            Pid = -1;
            return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
        }
        if (Done < 0 || std::chrono::steady_clock::now() > Deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace zivor::bench
