/*
 * Runs one child program in a process group of its own and talks to it over a non-blocking socket.
 * Start sets up the socket and the process, Write, ReadLine and DiscardPending work on that
 * socket, and Stop ends the child and sets Pid and Socket back to -1. Bytes received but not yet
 * handed out as lines wait in Pending, and OutputEnded remembers that the stream is finished.
 * Waits are cut into short slices, so that deadlines and interrupts are looked at again between
 * them.
 */
#include "manager/Child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "manager/Process.h"

namespace zivor::manager {

namespace {

// Longest single wait, so an interrupt from the terminal is noticed soon even when the
// signal went to another thread.
constexpr int PollSliceMillis = 50;

// Milliseconds from now to Deadline, at least 0 and at most one poll slice.
int SliceUntil(TChildProcess::TClock::time_point Deadline) {
    // The cast cuts off fractions, so with less than a millisecond left the slice is 0 and poll
    // returns at once; the callers loop until the clock really reaches the deadline.
    auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline -
                                                                      TChildProcess::TClock::now())
                    .count();
    return static_cast<int>(std::clamp<long long>(Left, 0, PollSliceMillis));
}

// True once the child Pid has exited; it is left unreaped, so its process group stays valid.
bool HasExited(int Pid) {
    siginfo_t Info;
    // With WNOHANG, waitid also returns 0 when the child is still running. Only a nonzero si_pid
    // tells the two cases apart, so it must start as zero.
    std::memset(&Info, 0, sizeof Info);
    return waitid(P_PID, static_cast<id_t>(Pid), &Info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           Info.si_pid != 0;
}

} // namespace

int64_t TChildProcess::PeakResidentKiB() const {
    if (Pid <= 0) return -1;
    std::ifstream Status("/proc/" + std::to_string(Pid) + "/status");
    std::string Line;
    // atoll skips the blanks after the label and stops at the unit: "VmHWM:   5120 kB" gives 5120.
    while (std::getline(Status, Line))
        if (Line.rfind("VmHWM:", 0) == 0) return std::atoll(Line.c_str() + 6);
    return -1;
}

TChildProcess::~TChildProcess() {
    // With no time to wait, a child that has not exited yet is killed at once.
    Stop(0);
}

bool TChildProcess::Start(const std::vector<std::string>& Command, const std::string& Dir,
                          std::string& Error) {
    int Ends[2];
    // Close-on-exec keeps both ends out of programs executed later. An inherited copy of the
    // child's end would hold the connection open after the child is gone.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Ends) != 0) {
        Error = std::string("no socket pair: ") + std::strerror(errno);
        return false;
    }
    int Child = 0;
    int SpawnError = SpawnInOwnGroup(Command, Dir, Ends[1], Child);
    // The manager must drop its own copy of the child's end, or recv would never report the end of
    // the output.
    close(Ends[1]);
    if (SpawnError != 0) {
        close(Ends[0]);
        Error = std::strerror(SpawnError);
        return false;
    }
    // Without O_NONBLOCK a send or recv could wait past its deadline.
    fcntl(Ends[0], F_SETFL, fcntl(Ends[0], F_GETFL) | O_NONBLOCK);
    Pid = Child;
    Socket = Ends[0];
    Pending.clear();
    OutputEnded = false;
    return true;
}

// A false result can come after part of Text has already been sent, so the child may have received
// a broken line.
bool TChildProcess::Write(const std::string& Text, TClock::time_point Deadline) {
    if (!Running()) return false;
    size_t Sent = 0;
    while (Sent < Text.size()) {
        ssize_t N = send(Socket, Text.data() + Sent, Text.size() - Sent, MSG_NOSIGNAL);
        if (N > 0) {
            Sent += static_cast<size_t>(N);
            continue;
        }
        if (N < 0 && errno == EINTR) continue;
        if (N < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        // Looked at only when send could take nothing, so a text that fits the socket buffer goes
        // out even if the deadline has passed.
        if (TClock::now() >= Deadline || InterruptRequested()) return false;
        pollfd Wait{Socket, POLLOUT, 0};
        poll(&Wait, 1, SliceUntil(Deadline));
    }
    return true;
}

TChildRead TChildProcess::ReadLine(TClock::time_point Deadline, std::string& Line) {
    for (;;) {
        // Buffered lines are handed out before the end, the deadline or an interrupt is looked at,
        // so lines sent just before the child closed its output are not lost.
        size_t End = Pending.find_first_of("\r\n");
        if (End != std::string::npos) {
            Line = Pending.substr(0, End);
            size_t Skip = End + 1;
            if (Pending[End] == '\r' && Skip < Pending.size() && Pending[Skip] == '\n') ++Skip;
            Pending.erase(0, Skip);
            return TChildRead::Line;
        }
        if (Pending.size() > ChildLineLimit) return TChildRead::TooLong;
        // A last piece of output without a line end stays in Pending and is not returned as a
        // line.
        if (OutputEnded || !Running()) return TChildRead::Closed;
        if (InterruptRequested()) return TChildRead::Interrupted;
        if (TClock::now() >= Deadline) return TChildRead::TimedOut;
        pollfd Wait{Socket, POLLIN, 0};
        int Ready = poll(&Wait, 1, SliceUntil(Deadline));
        // A slice that ran out or a poll cut short by a signal leads back to the checks above.
        if (Ready <= 0) continue;
        char Buffer[4096];
        ssize_t N = recv(Socket, Buffer, sizeof Buffer, 0);
        if (N > 0)
            Pending.append(Buffer, static_cast<size_t>(N));
        else if (N == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            OutputEnded = true;
    }
}

void TChildProcess::DiscardPending() {
    Pending.clear();
    while (Running() && !OutputEnded) {
        char Buffer[4096];
        ssize_t N = recv(Socket, Buffer, sizeof Buffer, MSG_DONTWAIT);
        // EINTR tries again, while EAGAIN means that the socket is drained and ends the loop
        // below.
        if (N == 0 || (N < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            OutputEnded = true;
        else if (N < 0 && errno != EINTR)
            break;
    }
}

std::string TChildProcess::Stop(int64_t WaitMillis) {
    if (!Running()) return "";
    // Only the sending direction is closed: the child sees the end of its input, and its remaining
    // output can still be read.
    shutdown(Socket, SHUT_WR);
    auto Deadline = TClock::now() + std::chrono::milliseconds(WaitMillis);
    bool Exited = HasExited(Pid);
    while (!Exited && TClock::now() < Deadline) {
        // The end of its output usually comes with the exit; poll wakes on it at once.
        pollfd Wait{Socket, POLLIN, 0};
        // Output is read and thrown away here, so a child blocked on a full socket buffer can go
        // on and exit.
        if (poll(&Wait, 1, SliceUntil(Deadline)) > 0) {
            char Buffer[4096];
            if (recv(Socket, Buffer, sizeof Buffer, 0) == 0) {
                // Closed output without an exit yet: wait in short naps for the exit.
                usleep(1000);
            }
        }
        Exited = HasExited(Pid);
    }
    // Killed while still unreaped, so the group id cannot have been reused.
    KillGroup(Pid);
    int Status = 0;
    while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
    }
    close(Socket);
    Socket = -1;
    Pid = -1;
    // Exited was settled before the group was killed, so the manager's own kill is not reported as
    // a crash of the child.
    if (!Exited) return "killed by the manager";
    if (WIFSIGNALED(Status)) return "ended by " + SignalText(WTERMSIG(Status));
    return "exit status " + std::to_string(WEXITSTATUS(Status));
}

} // namespace zivor::manager
