#pragma once
// Running one engine process under a hard wall-clock limit, and the manager's reaction to an
// interrupt from the terminal.

#include <spawn.h>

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

// Starts Program (an absolute path) with Arguments in directory Dir, with standard input and
// output on /dev/null and standard error shared with the manager, and waits for it to exit.
// After HardLimitMillis it, and every process it started, is killed.
TRunResult RunWithLimit(const std::string& Program, const std::string& Dir, int64_t HardLimitMillis,
                        const std::vector<std::string>& Arguments = {});

// Starts Program (an absolute path) with Arguments, with the given file actions, in a
// process group of its own with no signal blocked and every signal at its default, and with no
// descriptor of the manager's above standard error; returns 0 with Pid set, or the error
// number. Adds the closing of those descriptors to Actions.
int SpawnInOwnGroup(const std::string& Program, posix_spawn_file_actions_t& Actions, int& Pid,
                    const std::vector<std::string>& Arguments = {});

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
