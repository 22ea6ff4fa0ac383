#pragma once
// A program started as a child of the manager with its standard input and output connected to
// the manager, in a process group of its own: line-wise writing, reading with a deadline, and
// a stop that leaves no process and no zombie behind.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zivor::manager {

// Longest line the manager accepts from a child; a protocol line is a few dozen bytes.
constexpr size_t ChildLineLimit = 65536;

// How waiting for a line ended.
enum class TChildRead {
    Line,        // a whole line arrived (without its line end)
    TimedOut,    // the deadline passed first
    Closed,      // the child closed its output or exited
    TooLong,     // more than ChildLineLimit bytes arrived without a line end
    Interrupted, // the manager was interrupted
};

// A running child program. Its standard input and output are one end of a socket pair (so a
// write to a child that is gone fails instead of raising SIGPIPE); standard error is shared
// with the manager. The destructor stops it.
class TChildProcess {
public:
    using TClock = std::chrono::steady_clock;

    TChildProcess() = default;
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Starts Command (an absolute program path and its arguments) in directory Dir; false with
    // Error set when it cannot be started.
    bool Start(const std::vector<std::string>& Command, const std::string& Dir, std::string& Error);
    // True between a successful Start and Stop.
    bool Running() const { return Pid > 0; }
    // The child's peak resident memory so far in KiB (VmHWM), -1 when it is not running or
    // the system does not tell.
    int64_t PeakResidentKiB() const;
    // Sends Text (whole lines) to the child's input, waiting until Deadline at most; false if
    // the child no longer reads.
    bool Write(const std::string& Text, TClock::time_point Deadline);
    // Waits until a whole line has arrived, the child's output ends or Deadline passes. A line
    // ends at LF, CR or CR LF; an empty line comes back as an empty Line.
    TChildRead ReadLine(TClock::time_point Deadline, std::string& Line);
    // Drops every line that has arrived unasked (it answers no command sent after it), without
    // waiting; the end of the output is still noticed.
    void DiscardPending();
    // Closes the child's input, gives it WaitMillis to exit by itself, then kills its whole
    // process group and reaps it. Returns how it ended: "exit status N", "ended by signal N
    // (...)", or "killed by the manager". Nothing happens (and "" comes back) when it is not
    // running.
    std::string Stop(int64_t WaitMillis);

private:
    int Pid = -1;
    int Socket = -1;
    std::string Pending;
    bool OutputEnded = false;
};

} // namespace zivor::manager
