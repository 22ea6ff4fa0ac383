#include "manager/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace zivor::manager {

namespace {

volatile sig_atomic_t InterruptFlag = 0;

// Signal handler: only records that the user asked the manager to stop.
void OnInterrupt(int) {
    InterruptFlag = 1;
}

// Milliseconds since Start on the steady clock.
int64_t MillisSince(std::chrono::steady_clock::time_point Start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 Start)
        .count();
}

// Sleeps for the given number of microseconds (an interrupt may cut it short).
void Nap(long Micros) {
    timespec Span{0, Micros * 1000};
    nanosleep(&Span, nullptr);
}

} // namespace

int SpawnInOwnGroup(const std::string& Program, posix_spawn_file_actions_t& Actions, int& Pid,
                    const std::vector<std::string>& Arguments) {
    // Files and sockets the manager's other games have open at this moment (records, the move
    // table, other engines' pipes) are none of this engine's business.
    posix_spawn_file_actions_addclosefrom_np(&Actions, STDERR_FILENO + 1);
    // A process group of its own (the terminal's Ctrl-C reaches only the manager, which then
    // kills the group) and the default reaction to every signal.
    posix_spawnattr_t Attributes;
    posix_spawnattr_init(&Attributes);
    sigset_t Signals;
    sigemptyset(&Signals);
    posix_spawnattr_setsigmask(&Attributes, &Signals);
    sigfillset(&Signals);
    sigdelset(&Signals, SIGKILL);
    sigdelset(&Signals, SIGSTOP);
    posix_spawnattr_setsigdefault(&Attributes, &Signals);
    posix_spawnattr_setpgroup(&Attributes, 0);
    posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> Argv{const_cast<char*>(Program.c_str())};
    for (const std::string& Argument : Arguments)
        Argv.push_back(const_cast<char*>(Argument.c_str()));
    Argv.push_back(nullptr);
    pid_t Child = 0;
    int Error = posix_spawn(&Child, Program.c_str(), &Actions, &Attributes, Argv.data(), environ);
    posix_spawnattr_destroy(&Attributes);
    Pid = Child;
    return Error;
}

std::string SignalText(int Signal) {
    // strsignal is not thread-safe; sigabbrev_np returns a constant string.
    const char* Name = sigabbrev_np(Signal);
    return "signal " + std::to_string(Signal) + (Name ? std::string(" (SIG") + Name + ")" : "");
}

void KillGroup(int Pid) {
    if (Pid > 0) kill(-Pid, SIGKILL);
}

TRunResult RunWithLimit(const std::string& Program, const std::string& Dir, int64_t HardLimitMillis,
                        const std::vector<std::string>& Arguments) {
    TRunResult Result;
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addchdir_np(&Actions, Dir.c_str());
    posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    auto Start = std::chrono::steady_clock::now();
    int Pid = 0;
    int SpawnError = SpawnInOwnGroup(Program, Actions, Pid, Arguments);
    posix_spawn_file_actions_destroy(&Actions);
    if (SpawnError != 0) {
        Result.Error = std::strerror(SpawnError);
        Result.Millis = MillisSince(Start);
        return Result;
    }

    // Watch for the exit without reaping, so the group still exists when it is killed.
    bool Killed = false;
    for (;;) {
        siginfo_t Info;
        std::memset(&Info, 0, sizeof Info);
        int Rc = waitid(P_PID, static_cast<id_t>(Pid), &Info, WEXITED | WNOHANG | WNOWAIT);
        if (Rc == 0 && Info.si_pid != 0) break;
        if (Rc != 0 && errno != EINTR) {
            // The child cannot be watched (it should never happen): stop it and give up.
            Result.Error = std::strerror(errno);
            KillGroup(Pid);
            waitpid(Pid, nullptr, 0);
            Result.Millis = MillisSince(Start);
            return Result;
        }
        int64_t Elapsed = MillisSince(Start);
        if (!Killed && (Elapsed >= HardLimitMillis || InterruptFlag)) {
            Result.End = InterruptFlag ? TRunEnd::Interrupted : TRunEnd::TimedOut;
            Result.Millis = Elapsed;
            KillGroup(Pid);
            Killed = true;
        }
        // Poll finely at first, where quick engines finish, then once a millisecond.
        Nap(Elapsed < 20 ? 100 : 1000);
    }
    if (!Killed) Result.Millis = MillisSince(Start);
    KillGroup(Pid);

    int Status = 0;
    rusage Usage{};
    pid_t Reaped = -1;
    while ((Reaped = wait4(Pid, &Status, 0, &Usage)) < 0 && errno == EINTR) {
    }
    if (Reaped == Pid) Result.PeakKiB = Usage.ru_maxrss; // KiB on Linux
    if (Killed) return Result;
    if (WIFSIGNALED(Status)) {
        Result.End = TRunEnd::Signalled;
        Result.Code = WTERMSIG(Status);
    } else {
        Result.End = TRunEnd::Exited;
        Result.Code = WEXITSTATUS(Status);
    }
    return Result;
}

void InstallInterruptHandler() {
    struct sigaction Action;
    std::memset(&Action, 0, sizeof Action);
    Action.sa_handler = OnInterrupt;
    sigemptyset(&Action.sa_mask);
    // No SA_RESTART: a person's pending terminal read returns, and the match ends.
    Action.sa_flags = 0;
    // A closed output pipe (the manager piped into head, say) or a closed terminal ends the
    // match the same way, so the engines' directories are still removed.
    for (int Signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(Signal, &Action, nullptr);
}

bool InterruptRequested() {
    return InterruptFlag != 0;
}

} // namespace zivor::manager
