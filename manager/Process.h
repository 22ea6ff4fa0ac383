#pragma once
// Running one engine process under a hard wall-clock limit, and the manager's reaction to an
// interrupt from the terminal.

#include <cstdint>
#include <string>
#include <vector>

namespace zivor::manager {

// How an engine run ended.
enum class TRunEnd {
    Exited,      // the process exited by itself; Code holds its exit status
    Signalled,   // a signal ended it; Code holds the signal number
    TimedOut,    // it was killed at the hard limit
    Interrupted, // it was killed because the manager was interrupted
    StartFailed, // it could not be started; Error says why
};

// The outcome of one run, its wall-clock time from start to exit in milliseconds, and the
// peak resident memory of the process in KiB (-1 when it could not be measured).
struct TRunResult {
    TRunEnd End = TRunEnd::StartFailed;
    int Code = 0;
    int64_t Millis = 0;
    std::string Error;
    int64_t PeakKiB = -1;
};

// Starts Command (an absolute program path and its arguments) in directory Dir, with standard
// input and output on /dev/null and standard error shared with the manager, and waits for it
// to exit. After HardLimitMillis it, and every process it started, is killed.
TRunResult RunWithLimit(const std::vector<std::string>& Command, const std::string& Dir,
                        int64_t HardLimitMillis);

// Starts Command (an absolute program path and its arguments, run directly: no shell) in
// directory Dir, with descriptor Stdio as its standard input and output (-1: /dev/null) and
// standard error shared with the manager. The child runs in a process group of its own with no
// signal blocked and every signal at its default, holds no descriptor of the manager's above
// standard error, and is killed when the thread that started it ends (so a manager killed
// outright leaves no engine running). Returns 0 with Pid set, or the error number of the
// failed start (a missing program, a directory that cannot be entered).
int SpawnInOwnGroup(const std::vector<std::string>& Command, const std::string& Dir, int Stdio,
                    int& Pid);

// The text of a signal number for a crash report, e.g. "signal 11 (Segmentation fault)".
std::string SignalText(int Signal);

// Kills the whole process group led by Pid (a child started by this module), so helpers it
// started cannot outlive it.
void KillGroup(int Pid);

// Makes SIGINT, SIGTERM, SIGHUP and SIGPIPE set a flag instead of ending the manager at once,
// so a running engine is killed and the match ends in order.
void InstallInterruptHandler();

// True once one of those signals has arrived.
bool InterruptRequested();

} // namespace zivor::manager
