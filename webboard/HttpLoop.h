#pragma once
// The board's connections: one thread accepts, reads and writes every connection without ever
// waiting on any one of them, and a few threads answer the requests that have arrived whole.
// A client that is slow, silent or flooding only uses up its own share of the limits.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "webboard/RequestReader.h"

namespace zivor::webboard {

// The bounds on the connections and on how long a client may take.
struct THttpLimits {
    TRequestLimits Request;
    // Connections held at once, in all and from one peer address.
    size_t MaxConnections = 128;
    size_t MaxPerPeer = 64;
    // Time for a request's head to arrive, from the connection's start or the previous answer.
    int64_t HeadMillis = 5000;
    // Time for its body to arrive after the head.
    int64_t BodyMillis = 10000;
    // Time for the client to take an answer.
    int64_t WriteMillis = 10000;
    // Requests answered on one connection before it is closed.
    size_t MaxRequestsPerConnection = 100;
    // Threads that answer complete requests.
    size_t Threads = 4;
};

// A complete request, as the answering threads get it.
struct THttpRequest {
    // The request in the reader's plain form (see TRequestReader).
    std::string Text;
    std::string PeerAddress;
    int PeerPort = 0;
    // True when the connection closes after this answer, which then says so.
    bool Last = false;
};

// The bytes of an answer, and whether the connection closes after it.
struct THttpAnswer {
    std::string Bytes;
    bool Close = false;
};

// The listening socket, its connections and the threads that answer them.
class THttpLoop {
public:
    using TAnswerer = std::function<THttpAnswer(const THttpRequest&)>;
    // The bytes of an answer the loop sends itself when it refuses a request or a connection.
    using TRefuser = std::function<std::string(const TRequestError&)>;

    THttpLoop(const THttpLimits& Limits, TAnswerer Answerer, TRefuser Refuser);
    ~THttpLoop();
    THttpLoop(const THttpLoop&) = delete;
    THttpLoop& operator=(const THttpLoop&) = delete;

    // Listens on Host and Port (0: any free port); the port, or -1 with Error saying why (a
    // port in use is an error: no other program may share it).
    int Listen(const std::string& Host, int Port, std::string& Error);
    // Serves until Stop; then closes every connection.
    void Run();
    // Makes Run return soon; safe from any thread, before or during Run.
    void Stop();

private:
    struct TConnection;

    // Takes the waiting connections, refusing those over the limits.
    void Accept(int64_t Now);
    // Closes the connection and forgets it.
    void Close(uint64_t Id);
    // Reads what the connection has sent (and throws it away when it is closing).
    void Receive(TConnection& Conn, int64_t Now);
    // Moves a connection on after its reader has taken bytes.
    void Advance(TConnection& Conn, int64_t Now);
    // Starts sending an answer; CloseAfter closes the connection once it is sent.
    void Respond(TConnection& Conn, std::string Bytes, bool CloseAfter, int64_t Now);
    // Sends what the socket takes of the answer, then reads the next request or closes.
    void Send(TConnection& Conn, int64_t Now);
    // Ends a connection whose time is up: a request begun is answered 408, the rest closed.
    void Expire(TConnection& Conn, int64_t Now);
    // Starts sending the answers the answering threads have finished.
    void TakeAnswers(int64_t Now);
    // The body of an answering thread.
    void AnswerRequests();

    THttpLimits Limits;
    TAnswerer Answerer;
    TRefuser Refuser;
    int ListenFd = -1;
    // A pipe that wakes the loop for a finished answer or for Stop.
    int WakeRead = -1;
    int WakeWrite = -1;
    std::atomic<bool> Stopping{false};
    // When accepting failed for want of descriptors, the loop waits before trying again.
    int64_t AcceptPausedUntil = 0;

    uint64_t NextId = 1;
    std::map<uint64_t, std::unique_ptr<TConnection>> Connections;
    std::map<std::string, size_t> PerPeer;

    std::mutex QueueLock;
    std::condition_variable QueueReady;
    bool ThreadsStop = false;
    std::deque<std::pair<uint64_t, THttpRequest>> Jobs;
    std::deque<std::pair<uint64_t, THttpAnswer>> Answers;
    std::vector<std::thread> Threads;
};

} // namespace zivor::webboard
