#include "manager/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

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

// What the child does between fork and exec, prepared by the parent.
struct TChildSetup {
    char* const* Argv;
    const char* Dir;
    int Stdio;     // standard input and output of the child; -1 for /dev/null
    int Report;    // where the child writes the error number of a failed start
    pid_t Manager; // the process that forks
};

// A copy of Descriptor numbered above standard error (the original is closed when a copy was
// needed), close-on-exec; -1 on failure.
int AboveStandardError(int Descriptor) {
    if (Descriptor > STDERR_FILENO) return Descriptor;
    int Copy = fcntl(Descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(Descriptor);
    return Copy;
}

// Closes every descriptor from First to Last, both included.
void CloseRange(unsigned First, unsigned Last) {
    if (First > Last) return;
    if (syscall(SYS_close_range, First, Last, 0) == 0) return;
    // Kernels before 5.9: one by one, up to the descriptor limit.
    rlimit Limit{};
    unsigned Top = getrlimit(RLIMIT_NOFILE, &Limit) == 0 && Limit.rlim_cur < 65536
                       ? static_cast<unsigned>(Limit.rlim_cur)
                       : 65536;
    for (unsigned D = First; D <= Last && D < Top; ++D) close(static_cast<int>(D));
}

// The child after fork: sets itself up and executes the program, or reports why it could not.
// Only async-signal-safe calls are made here.
[[noreturn]] void RunChild(const TChildSetup& Setup) {
    auto Fail = [&Setup](int Error) {
        ssize_t Ignored = write(Setup.Report, &Error, sizeof Error);
        (void)Ignored;
        _exit(127);
    };
    // Killed when the manager's forking thread ends, however it ends; if the manager died
    // before the request took hold, the child is an orphan already and goes.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) Fail(errno);
    if (getppid() != Setup.Manager) _exit(127);
    // A process group of its own: the terminal's Ctrl-C reaches only the manager, which then
    // kills the group.
    if (setpgid(0, 0) != 0) Fail(errno);
    struct sigaction Default;
    std::memset(&Default, 0, sizeof Default);
    Default.sa_handler = SIG_DFL;
    sigemptyset(&Default.sa_mask);
    for (int Signal = 1; Signal < NSIG; ++Signal) sigaction(Signal, &Default, nullptr);
    sigset_t None;
    sigemptyset(&None);
    sigprocmask(SIG_SETMASK, &None, nullptr);

    int In = Setup.Stdio, Out = Setup.Stdio;
    if (Setup.Stdio < 0) {
        In = open("/dev/null", O_RDONLY);
        Out = open("/dev/null", O_WRONLY);
        if (In < 0 || Out < 0) Fail(errno);
    }
    if (dup2(In, STDIN_FILENO) < 0 || dup2(Out, STDOUT_FILENO) < 0) Fail(errno);
    // dup2 onto itself keeps close-on-exec; the copies must stay open.
    fcntl(STDIN_FILENO, F_SETFD, 0);
    fcntl(STDOUT_FILENO, F_SETFD, 0);
    if (chdir(Setup.Dir) != 0) Fail(errno);
    // Files and sockets the manager's other games have open at this moment (records, the move
    // table, other engines' sockets) are none of this engine's business.
    unsigned Report = static_cast<unsigned>(Setup.Report);
    CloseRange(STDERR_FILENO + 1, Report - 1);
    CloseRange(Report + 1, ~0U);
    execv(Setup.Argv[0], Setup.Argv);
    Fail(errno);
    _exit(127);
}

} // namespace

int SpawnInOwnGroup(const std::vector<std::string>& Command, const std::string& Dir, int Stdio,
                    int& Pid) {
    if (Command.empty()) return EINVAL;
    // Everything the child needs is prepared here: between fork and exec it may only make
    // system calls (other threads may hold the allocator's locks).
    std::vector<char*> Argv;
    for (const std::string& Word : Command) Argv.push_back(const_cast<char*>(Word.c_str()));
    Argv.push_back(nullptr);
    TChildSetup Setup{Argv.data(), Dir.c_str(), Stdio, -1, getpid()};

    // The child reports a failed start through this pipe; it closes unused at the exec.
    int Report[2];
    if (pipe2(Report, O_CLOEXEC) != 0) return errno;
    // Above standard error, so the descriptor survives the child's own dup2 onto 0 and 1.
    Setup.Report = AboveStandardError(Report[1]);
    if (Setup.Report < 0) {
        int Error = errno;
        close(Report[0]);
        close(Report[1]);
        return Error;
    }
    pid_t Child = fork();
    if (Child == 0) RunChild(Setup);
    int ForkError = errno;
    close(Setup.Report);
    if (Child < 0) {
        close(Report[0]);
        return ForkError;
    }
    int ChildError = 0;
    ssize_t N = 0;
    while ((N = read(Report[0], &ChildError, sizeof ChildError)) < 0 && errno == EINTR) {
    }
    close(Report[0]);
    if (N == static_cast<ssize_t>(sizeof ChildError)) {
        while (waitpid(Child, nullptr, 0) < 0 && errno == EINTR) {
        }
        return ChildError;
    }
    Pid = Child;
    return 0;
}

std::string SignalText(int Signal) {
    // strsignal is not thread-safe; sigabbrev_np returns a constant string.
    const char* Name = sigabbrev_np(Signal);
    return "signal " + std::to_string(Signal) + (Name ? std::string(" (SIG") + Name + ")" : "");
}

void KillGroup(int Pid) {
    if (Pid > 0) kill(-Pid, SIGKILL);
}

TRunResult RunWithLimit(const std::vector<std::string>& Command, const std::string& Dir,
                        int64_t HardLimitMillis) {
    TRunResult Result;
    auto Start = std::chrono::steady_clock::now();
    int Pid = 0;
    int SpawnError = SpawnInOwnGroup(Command, Dir, -1, Pid);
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
