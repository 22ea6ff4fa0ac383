/*
 * Serves HTTP over non-blocking sockets with one polling thread and a pool of answering threads.
 * The polling thread owns the connections and moves each through reading, answering, writing and
 * then either reading again or draining. A complete request is copied into Jobs under QueueLock;
 * an answering thread takes it, queues the result in Answers and writes a byte to a pipe, which
 * wakes the polling thread to send it. Listen must succeed before Run, since Run returns at once
 * without a listening socket. Deadlines are checked in each round, so a stalled client is dropped
 * without a timer of its own.
 */
#include "webboard/HttpLoop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Clock.h"

namespace zivor::webboard {

namespace {

// Bytes taken from a connection in one read.
constexpr size_t ReadBytes = 16 * 1024;

// Time a closing connection is given to finish sending what it had started, so that it
// reads the answer (an error the loop sent early) instead of a reset.
constexpr int64_t DrainMillis = 2000;

// Longest wait of the loop when nothing is due, so it notices Stop even without its wake-up.
constexpr int64_t MaxPollMillis = 500;

// How long accepting rests when the process has no descriptor left.
constexpr int64_t AcceptPauseMillis = 100;

// The peer's address as text, an IPv4 address mapped into IPv6 written as IPv4; its port.
std::string AddressText(const sockaddr_storage& Address, int& Port) {
    // Starts empty, so an address of another family, or one that cannot be converted, gives an
    // empty text and port 0.
    char Text[INET6_ADDRSTRLEN] = "";
    Port = 0;
    if (Address.ss_family == AF_INET) {
        const auto& V4 = reinterpret_cast<const sockaddr_in&>(Address);
        inet_ntop(AF_INET, &V4.sin_addr, Text, sizeof Text);
        Port = ntohs(V4.sin_port);
    } else if (Address.ss_family == AF_INET6) {
        const auto& V6 = reinterpret_cast<const sockaddr_in6&>(Address);
        // Writing a mapped address as plain IPv4 gives a peer the same PerPeer key whichever
        // socket family accepted it. The IPv4 part is the last 4 of the 16 bytes, hence the offset
        // 12.
        if (IN6_IS_ADDR_V4MAPPED(&V6.sin6_addr))
            inet_ntop(AF_INET, V6.sin6_addr.s6_addr + 12, Text, sizeof Text);
        else
            inet_ntop(AF_INET6, &V6.sin6_addr, Text, sizeof Text);
        Port = ntohs(V6.sin6_port);
    }
    return Text;
}

// Why a listening socket could not be made, in the user's terms.
std::string ListenFailure(int Error, const std::string& Host) {
    switch (Error) {
    case EADDRINUSE:
        return "the port is in use (is another zivor-board running?); choose another with --port";
    case EADDRNOTAVAIL:
        return Host + " is no address of this machine";
    case EACCES:
        return "no permission to listen on that port";
    default:
        return std::strerror(Error);
    }
}

// Sends what it can at once, without waiting and without a SIGPIPE.
ssize_t SendNow(int Fd, const char* Data, size_t Size) {
    return send(Fd, Data, Size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

} // namespace

// One connection: the request being read, the answer being written.
struct THttpLoop::TConnection {
    // An Answering connection is neither polled nor timed, as it waits for an answering thread and
    // not for its client. Draining follows the last answer and ends when the client closes or the
    // deadline passes.
    enum class TStage { Reading, Answering, Writing, Draining };

    TConnection(int Socket, std::string Address, int Port, const TRequestLimits& Limits)
        : Fd(Socket), Peer(std::move(Address)), PeerPort(Port), Reader(Limits) {}

    // Taken from NextId, which only counts up, so a late answer cannot reach a newer connection
    // that was given the same descriptor number.
    uint64_t Id = 0;
    int Fd;
    std::string Peer;
    int PeerPort;
    TRequestReader Reader;
    TStage Stage = TStage::Reading;
    // True once the head of the current request has arrived, so the body's time runs.
    bool InBody = false;
    std::string Out;
    // How many bytes of Out the socket has taken; the next Send goes on from here.
    size_t Sent = 0;
    bool CloseAfter = false;
    // The steady-clock time at which Expire acts on the connection. It is set when a stage or the
    // body begins and not moved by arriving bytes, so trickling data buys no extra time.
    int64_t Deadline = 0;
    size_t Served = 0;
};

THttpLoop::THttpLoop(const THttpLimits& HttpLimits, TAnswerer AnswerFunction,
                     TRefuser RefuseFunction)
    : Limits(HttpLimits), Answerer(std::move(AnswerFunction)), Refuser(std::move(RefuseFunction)) {
    // Both ends are non-blocking: the loop can read until the pipe is empty, and a writer never
    // hangs on a full one. A byte lost to a full pipe does no harm, because the unread ones
    // already wake the loop. If the pipe fails, both ends stay -1 and Listen returns -1.
    int Pipe[2];
    if (pipe2(Pipe, O_NONBLOCK | O_CLOEXEC) == 0) {
        WakeRead = Pipe[0];
        WakeWrite = Pipe[1];
    }
}

// Run joins its threads and resets ListenFd before it returns, so only descriptors are left to
// close here. The object must outlive a Run in progress.
THttpLoop::~THttpLoop() {
    for (auto& [Id, Conn] : Connections) close(Conn->Fd);
    for (int Fd : {ListenFd, WakeRead, WakeWrite})
        if (Fd >= 0) close(Fd);
}

int THttpLoop::Listen(const std::string& Host, int Port, std::string& Error) {
    addrinfo Hints{};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_socktype = SOCK_STREAM;
    Hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* List = nullptr;
    // An empty Host becomes a null name, which together with AI_PASSIVE means every local address.
    if (int Code = getaddrinfo(Host.empty() ? nullptr : Host.c_str(), std::to_string(Port).c_str(),
                               &Hints, &List);
        Code != 0) {
        Error = "cannot find the address " + Host + ": " + gai_strerror(Code);
        return -1;
    }
    int Failure = EADDRNOTAVAIL;
    // The first address that can be bound wins and the rest are not tried, so a name with both an
    // IPv4 and an IPv6 address is served on one of them. Failure keeps the last error for the
    // message.
    for (addrinfo* A = List; A && ListenFd < 0; A = A->ai_next) {
        int Fd = socket(A->ai_family, A->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (Fd < 0) {
            Failure = errno;
            continue;
        }
        // A restarted board may take its port while old connections still linger; on Linux
        // this never lets a second socket listen on the port, as SO_REUSEPORT would.
        int Yes = 1;
        setsockopt(Fd, SOL_SOCKET, SO_REUSEADDR, &Yes, sizeof Yes);
        if (bind(Fd, A->ai_addr, A->ai_addrlen) != 0 || listen(Fd, SOMAXCONN) != 0) {
            Failure = errno;
            close(Fd);
            continue;
        }
        ListenFd = Fd;
    }
    freeaddrinfo(List);
    if (ListenFd < 0 || WakeRead < 0) {
        Error = ListenFailure(ListenFd < 0 ? Failure : errno, Host);
        return -1;
    }
    // Asks the socket for its port, because with Port 0 the system has chosen one.
    sockaddr_storage Bound{};
    socklen_t Size = sizeof Bound;
    getsockname(ListenFd, reinterpret_cast<sockaddr*>(&Bound), &Size);
    int BoundPort = 0;
    AddressText(Bound, BoundPort);
    return BoundPort;
}

void THttpLoop::Stop() {
    // Set before the byte is written, so the loop finds it when it wakes. It is not reset, so a
    // Run begun after Stop ends without serving.
    Stopping = true;
    if (WakeWrite >= 0) {
        char Byte = 's';
        [[maybe_unused]] ssize_t Ignored = write(WakeWrite, &Byte, 1);
    }
}

void THttpLoop::Run() {
    if (ListenFd < 0) return;
    {
        std::lock_guard<std::mutex> Guard(QueueLock);
        ThreadsStop = false;
    }
    for (size_t I = 0; I < Limits.Threads; ++I) Threads.emplace_back([this] { AnswerRequests(); });

    std::vector<pollfd> Polled;
    std::vector<uint64_t> Ids;
    while (!Stopping) {
        int64_t Now = SteadyMillis();
        Polled.clear();
        Ids.clear();
        // Slots 0 and 1 are the pipe and the listening socket, and connection Ids[I] sits in slot
        // I + 2. Polled and Ids must grow together to keep this true.
        Polled.push_back({WakeRead, POLLIN, 0});
        // poll ignores a negative descriptor. Without this, connections still waiting during a
        // pause would make poll return at once and the loop would spin.
        Polled.push_back({Now >= AcceptPausedUntil ? ListenFd : -1, POLLIN, 0});
        int64_t Due = Now + MaxPollMillis;
        for (auto& [Id, Conn] : Connections) {
            using TStage = TConnection::TStage;
            if (Conn->Stage == TStage::Answering) continue;
            Due = std::min(Due, Conn->Deadline);
            Polled.push_back({Conn->Fd,
                              static_cast<short>(Conn->Stage == TStage::Writing ? POLLOUT : POLLIN),
                              0});
            Ids.push_back(Id);
        }
        if (Now < AcceptPausedUntil) Due = std::min(Due, AcceptPausedUntil);
        // Waits until the earliest deadline: with Now 1000 and a deadline at 1200 it waits 200 ms,
        // and with one already past it does not wait.
        int Ready =
            poll(Polled.data(), Polled.size(), static_cast<int>(std::max<int64_t>(0, Due - Now)));
        if (Ready < 0 && errno != EINTR) break;
        Now = SteadyMillis();
        if (Polled[0].revents) {
            // The pipe is emptied before the answers are taken. An answer is queued before its
            // byte is written, so one that comes too late for TakeAnswers leaves a byte for the
            // next round.
            char Buffer[64];
            while (read(WakeRead, Buffer, sizeof Buffer) > 0) {
            }
            TakeAnswers(Now);
        }
        if (Polled[1].revents) Accept(Now);
        for (size_t I = 0; I < Ids.size(); ++I) {
            // Looked up by id again, since handling a connection may erase it. Connections
            // accepted in this round are not in Ids and wait for the next poll.
            auto It = Connections.find(Ids[I]);
            if (It == Connections.end()) continue;
            TConnection& Conn = *It->second;
            short Events = Polled[I + 2].revents;
            // A hang-up or error goes through the same calls as data: the failing send or recv
            // then closes the connection.
            if (Events & (POLLIN | POLLHUP | POLLERR)) {
                if (Conn.Stage == TConnection::TStage::Writing)
                    Send(Conn, Now);
                else
                    Receive(Conn, Now);
            } else if (Events & POLLOUT) {
                Send(Conn, Now);
            }
        }
        // Collected first, because Expire may erase from Connections and so break the iteration
        // over it.
        std::vector<uint64_t> Expired;
        for (auto& [Id, Conn] : Connections)
            if (Conn->Stage != TConnection::TStage::Answering && Conn->Deadline <= Now)
                Expired.push_back(Id);
        for (uint64_t Id : Expired)
            if (auto It = Connections.find(Id); It != Connections.end()) Expire(*It->second, Now);
    }

    {
        // Set under the lock, so a thread about to wait cannot miss the notification. Jobs not yet
        // started are dropped, while join waits for an answer being made; its result is thrown
        // away below.
        std::lock_guard<std::mutex> Guard(QueueLock);
        ThreadsStop = true;
        Jobs.clear();
    }
    QueueReady.notify_all();
    for (std::thread& T : Threads) T.join();
    Threads.clear();
    Answers.clear();
    while (!Connections.empty()) Close(Connections.begin()->first);
    close(ListenFd);
    ListenFd = -1;
}

void THttpLoop::Accept(int64_t Now) {
    // A bounded number per round, so a flood of connections cannot starve the others.
    for (int I = 0; I < 64; ++I) {
        sockaddr_storage Address{};
        socklen_t Size = sizeof Address;
        int Fd = accept4(ListenFd, reinterpret_cast<sockaddr*>(&Address), &Size,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
        // A connection that was aborted while waiting is skipped. Running out of descriptors or
        // memory starts the pause, and any other error, such as none waiting, ends the round.
        if (Fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                AcceptPausedUntil = Now + AcceptPauseMillis;
            return;
        }
        int Port = 0;
        std::string Peer = AddressText(Address, Port);
        auto Count = PerPeer.find(Peer);
        // With the default of 64 per peer, the 65th connection from one address is refused. It
        // gets one attempt at sending the refusal and is never counted in PerPeer.
        if (Connections.size() >= Limits.MaxConnections ||
            (Count != PerPeer.end() && Count->second >= Limits.MaxPerPeer)) {
            std::string Refusal = Refuser(
                {503, "too_many_connections", "the board holds too many connections; try again"});
            SendNow(Fd, Refusal.data(), Refusal.size());
            close(Fd);
            continue;
        }
        auto Conn = std::make_unique<TConnection>(Fd, Peer, Port, Limits.Request);
        Conn->Id = NextId++;
        Conn->Deadline = Now + Limits.HeadMillis;
        ++PerPeer[Peer];
        Connections.emplace(Conn->Id, std::move(Conn));
    }
}

// Destroys the TConnection, so a caller holding a reference to it must not touch it afterwards. Id
// is passed by value because it often comes from that same object. A peer's count is erased at
// zero, so PerPeer does not grow with every address seen.
void THttpLoop::Close(uint64_t Id) {
    auto It = Connections.find(Id);
    if (It == Connections.end()) return;
    close(It->second->Fd);
    auto Count = PerPeer.find(It->second->Peer);
    if (Count != PerPeer.end() && --Count->second == 0) PerPeer.erase(Count);
    Connections.erase(It);
}

void THttpLoop::Receive(TConnection& Conn, int64_t Now) {
    char Buffer[ReadBytes];
    // One read per round gives each connection its turn; poll reports what remains.
    ssize_t N = recv(Conn.Fd, Buffer, sizeof Buffer, MSG_DONTWAIT);
    if (N < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (N <= 0) return Close(Conn.Id);
    // A closing connection's bytes are thrown away.
    if (Conn.Stage == TConnection::TStage::Draining) return;
    Conn.Reader.Add(Buffer, static_cast<size_t>(N));
    Advance(Conn, Now);
}

void THttpLoop::Advance(TConnection& Conn, int64_t Now) {
    switch (Conn.Reader.State()) {
    case TRequestReader::TState::NeedMore:
        // The body's time starts once, when the head is complete, and later bytes do not renew it:
        // a head complete at 3000 gives a deadline of 13000 with the default 10000.
        if (Conn.Reader.InBody() && !Conn.InBody) {
            Conn.InBody = true;
            Conn.Deadline = Now + Limits.BodyMillis;
        }
        if (Conn.Reader.TakeContinue()) {
            static constexpr char Continue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            // Nothing else is being sent on the connection, so the few bytes fit at once.
            SendNow(Conn.Fd, Continue, sizeof Continue - 1);
        }
        return;
    case TRequestReader::TState::Complete: {
        Conn.Stage = TConnection::TStage::Answering;
        // The job holds its own data, so the answering thread never touches the connection. With a
        // limit of 100 requests, the one read when Served is 99 is marked as the last.
        THttpRequest Request{Conn.Reader.Request(), Conn.Peer, Conn.PeerPort,
                             Stopping || Conn.Served + 1 >= Limits.MaxRequestsPerConnection ||
                                 Conn.Reader.WantsClose()};
        {
            std::lock_guard<std::mutex> Guard(QueueLock);
            Jobs.emplace_back(Conn.Id, std::move(Request));
        }
        QueueReady.notify_one();
        return;
    }
    case TRequestReader::TState::Failed:
        return Respond(Conn, Refuser(Conn.Reader.Error()), true, Now);
    }
}

void THttpLoop::Respond(TConnection& Conn, std::string Bytes, bool CloseAfter, int64_t Now) {
    Conn.Stage = TConnection::TStage::Writing;
    Conn.Out = std::move(Bytes);
    Conn.Sent = 0;
    Conn.CloseAfter = CloseAfter;
    Conn.Deadline = Now + Limits.WriteMillis;
    Send(Conn, Now);
}

// May close and destroy Conn, as may Respond, Advance, Receive and Expire, which can end up here.
// A full socket leaves the stage at Writing, and the next POLLOUT continues from Sent under the
// same deadline.
void THttpLoop::Send(TConnection& Conn, int64_t Now) {
    while (Conn.Sent < Conn.Out.size()) {
        ssize_t N = SendNow(Conn.Fd, Conn.Out.data() + Conn.Sent, Conn.Out.size() - Conn.Sent);
        if (N < 0 && errno == EINTR) continue;
        if (N < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (N <= 0) return Close(Conn.Id);
        Conn.Sent += static_cast<size_t>(N);
    }
    Conn.Out.clear();
    ++Conn.Served;
    if (Conn.CloseAfter) {
        // The client may still be sending the rest of a refused request: read and drop it for
        // a moment, so it sees the answer rather than a reset connection.
        shutdown(Conn.Fd, SHUT_WR);
        Conn.Stage = TConnection::TStage::Draining;
        Conn.Deadline = Now + DrainMillis;
        return;
    }
    Conn.Stage = TConnection::TStage::Reading;
    Conn.InBody = false;
    Conn.Deadline = Now + Limits.HeadMillis;
    // The client may have sent its next request early, and those bytes are already in the reader,
    // where poll cannot see them. Next parses them and Advance acts on the result at once.
    Conn.Reader.Next();
    Advance(Conn, Now);
}

void THttpLoop::Expire(TConnection& Conn, int64_t Now) {
    // An idle connection that has begun no request is closed without an answer, as is one that is
    // too slow in taking its answer or in draining. The 408 gets a fresh write deadline, then
    // drains.
    if (Conn.Stage == TConnection::TStage::Reading && Conn.Reader.Started())
        return Respond(Conn,
                       Refuser({408, "request_timeout", "the request did not arrive in time"}),
                       true, Now);
    Close(Conn.Id);
}

void THttpLoop::TakeAnswers(int64_t Now) {
    std::deque<std::pair<uint64_t, THttpAnswer>> Ready;
    {
        std::lock_guard<std::mutex> Guard(QueueLock);
        // The swap keeps the lock short, so answering threads are not held up while the answers
        // are sent.
        Ready.swap(Answers);
    }
    for (auto& [Id, Answer] : Ready) {
        auto It = Connections.find(Id);
        if (It == Connections.end() || It->second->Stage != TConnection::TStage::Answering)
            continue;
        Respond(*It->second, std::move(Answer.Bytes), Answer.Close, Now);
    }
}

void THttpLoop::AnswerRequests() {
    for (;;) {
        std::pair<uint64_t, THttpRequest> Job;
        {
            std::unique_lock<std::mutex> Guard(QueueLock);
            // The lock is released while waiting and again before Answerer runs, so several
            // threads may call Answerer at once. Refuser is likewise called from these threads and
            // from the loop, so both must bear concurrent calls.
            QueueReady.wait(Guard, [this] { return ThreadsStop || !Jobs.empty(); });
            if (ThreadsStop) return;
            Job = std::move(Jobs.front());
            Jobs.pop_front();
        }
        THttpAnswer Answer;
        try {
            Answer = Answerer(Job.second);
        } catch (...) {
            Answer = {Refuser({500, "internal", "the server failed on this request"}), true};
        }
        // The answerer may ask for a close, but it cannot keep open a connection whose request was
        // marked Last.
        Answer.Close = Answer.Close || Job.second.Last;
        {
            std::lock_guard<std::mutex> Guard(QueueLock);
            Answers.emplace_back(Job.first, std::move(Answer));
        }
        char Byte = 'a';
        [[maybe_unused]] ssize_t Ignored = write(WakeWrite, &Byte, 1);
    }
}

} // namespace zivor::webboard
