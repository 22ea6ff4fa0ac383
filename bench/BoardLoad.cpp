// Runs zivor-board and measures it as a hostile network would use it: the answer time of a
// normal request with no other client and with slow clients connected (silent, or sending a
// byte at a time), the server's memory before and after a client sends an endless chunked
// body, and before and after bodies that decode to gigabytes and requests of thousands of
// ranges (one client, then many at once), and the time from SIGTERM to its exit with the slow
// clients still connected.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/Bombs.h"

namespace {

// What --help prints.
constexpr const char* UsageText =
    "Usage: zivor-board-bench [slow clients] [body MiB] [board path] [attackers]\n"
    "Starts the web board (default: the one built with this bench) on a free port of\n"
    "127.0.0.1 and prints: the answer time of GET /api/games/ID (median and worst of 200, each\n"
    "on a new connection) alone and with the slow clients (default 40) connected, half of them\n"
    "silent and half sending a byte every 100 ms; the board's resident memory (VmRSS) and peak\n"
    "(VmHWM) before and after a chunked body of the given size (default 64 MiB); the same\n"
    "before and after each memory attack (the peak reset before it), from one connection and\n"
    "then from the attackers (default 64) at once: a POST body of 809 bytes of brotli that\n"
    "decodes to 1 GiB, one of 60 KiB of gzip that decodes to 60 MiB, and a GET of /board.js\n"
    "asking for 2600 ranges;\n"
    "and the time from SIGTERM to the board's exit with the slow clients still connected.\n"
    "The exit status is 1 when the board's resident memory after an attack, or its peak\n"
    "during it, is more than 8 MiB above its start.\n";

// Growth of the board's resident memory over an attack that counts as flat.
constexpr long FlatKiB = 8 * 1024;

using TClock = std::chrono::steady_clock;

// Milliseconds since Start.
double MillisSince(TClock::time_point Start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

// A connection to the board on 127.0.0.1, from the loopback address From when one is given;
// -1 when it cannot connect.
int Connect(int Port, const char* From = nullptr) {
    int Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (From) {
        sockaddr_in Local{};
        Local.sin_family = AF_INET;
        inet_pton(AF_INET, From, &Local.sin_addr);
        if (bind(Fd, reinterpret_cast<sockaddr*>(&Local), sizeof Local) != 0) {
            close(Fd);
            return -1;
        }
    }
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(static_cast<uint16_t>(Port));
    inet_pton(AF_INET, "127.0.0.1", &Address.sin_addr);
    if (connect(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0) {
        close(Fd);
        return -1;
    }
    return Fd;
}

// Sends the bytes; false when the connection is gone.
bool SendAll(int Fd, const std::string& Bytes) {
    for (size_t At = 0; At < Bytes.size();) {
        ssize_t N = send(Fd, Bytes.data() + At, Bytes.size() - At, MSG_NOSIGNAL);
        if (N <= 0) return false;
        At += static_cast<size_t>(N);
    }
    return true;
}

// One whole answer (by its Content-Length), or what came before the connection closed or 30 s
// passed.
std::string ReadAnswer(int Fd) {
    std::string Text;
    auto Deadline = TClock::now() + std::chrono::seconds(30);
    for (;;) {
        size_t End = Text.find("\r\n\r\n");
        if (End != std::string::npos) {
            size_t At = Text.find("\r\nContent-Length: ");
            size_t Length = At < End ? std::stoul(Text.substr(At + 18)) : 0;
            if (Text.size() >= End + 4 + Length) return Text;
        }
        int Left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now())
                .count());
        pollfd P{Fd, POLLIN, 0};
        if (Left <= 0 || poll(&P, 1, Left) <= 0) return Text;
        char Buffer[16384];
        ssize_t N = recv(Fd, Buffer, sizeof Buffer, 0);
        if (N <= 0) return Text;
        Text.append(Buffer, static_cast<size_t>(N));
    }
}

// The request on a new connection: its answer and the time it took.
std::string Request(int Port, const std::string& Bytes, double& Millis) {
    auto Start = TClock::now();
    int Fd = Connect(Port);
    std::string Answer;
    if (Fd >= 0 && SendAll(Fd, Bytes)) Answer = ReadAnswer(Fd);
    if (Fd >= 0) close(Fd);
    Millis = MillisSince(Start);
    return Answer;
}

// A line of /proc/PID/status ("VmRSS", "VmHWM") in KiB.
long StatusKiB(pid_t Pid, const std::string& Field) {
    std::ifstream In("/proc/" + std::to_string(Pid) + "/status");
    std::string Line;
    while (std::getline(In, Line))
        if (Line.rfind(Field + ":", 0) == 0) return std::atol(Line.c_str() + Field.size() + 1);
    return -1;
}

// Median and worst of Runs timed GETs of Path.
void ReportGets(const char* Label, int Port, const std::string& Path, int Runs) {
    std::vector<double> Times;
    int Good = 0;
    for (int I = 0; I < Runs; ++I) {
        double Millis = 0;
        std::string Answer =
            Request(Port, "GET " + Path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", Millis);
        Good += Answer.rfind("HTTP/1.1 200", 0) == 0;
        Times.push_back(Millis);
    }
    std::sort(Times.begin(), Times.end());
    std::printf("%-28s median %.3f ms   worst %.3f ms   (%d of %d answered 200)\n", Label,
                Times[Times.size() / 2], Times.back(), Good, Runs);
}

// Sends the attack's bytes on Count connections at once (from 127.0.0.2, beside the slow
// clients' 127.0.0.1), reads every answer and closes them; prints the first answer's status
// line with the board's resident memory before and after and its peak over the attack. False
// when the memory after, or its peak, went more than FlatKiB above the memory before.
bool ReportAttack(pid_t Board, int Port, const std::string& Name, const std::string& Bytes,
                  int Count) {
    // The peak starts again from the resident memory now, so it shows this attack's own.
    std::ofstream(("/proc/" + std::to_string(Board) + "/clear_refs").c_str()) << "5\n";
    long RssBefore = StatusKiB(Board, "VmRSS"), PeakBefore = StatusKiB(Board, "VmHWM");
    std::vector<int> Fds;
    for (int I = 0; I < Count; ++I) Fds.push_back(Connect(Port, "127.0.0.2"));
    std::vector<std::thread> Senders;
    for (int Fd : Fds)
        if (Fd >= 0) Senders.emplace_back([Fd, &Bytes] { SendAll(Fd, Bytes); });
    std::vector<std::string> Answers;
    size_t Largest = 0;
    for (int Fd : Fds) {
        Answers.push_back(Fd >= 0 ? ReadAnswer(Fd) : std::string());
        Largest = std::max(Largest, Answers.back().size());
    }
    for (std::thread& T : Senders) T.join();
    for (int Fd : Fds)
        if (Fd >= 0) close(Fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    long RssAfter = StatusKiB(Board, "VmRSS"), PeakAfter = StatusKiB(Board, "VmHWM");
    std::string Label =
        Name + (Count == 1 ? ", 1 client" : ", " + std::to_string(Count) + " at once");
    std::string First = Answers.empty() ? "" : Answers[0].substr(0, Answers[0].find('\r'));
    bool Flat = RssAfter - RssBefore <= FlatKiB && PeakAfter - RssBefore <= FlatKiB;
    std::printf("%-32s \"%s\" (%zu bytes sent, largest answer %zu bytes)\n", Label.c_str(),
                First.c_str(), Bytes.size(), Largest);
    std::printf("%-32s RSS %ld KiB -> %ld KiB   peak %ld KiB -> %ld KiB   %s\n", "", RssBefore,
                RssAfter, PeakBefore, PeakAfter, Flat ? "flat" : "GREW");
    return Flat;
}

// Every memory attack, from one client and then from Count at once; false when the board's
// memory grew in any.
bool ReportAttacks(pid_t Board, int Port, int Count) {
    auto Post = [](const std::string& Coding, const std::string& Body) {
        return "POST /api/games HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
               "application/json\r\nContent-Encoding: " +
               Coding + "\r\nContent-Length: " + std::to_string(Body.size()) + "\r\n\r\n" + Body;
    };
    std::string Ranges = "bytes=0-";
    for (int I = 0; I < 2600; ++I) Ranges += ",0-";
    const std::vector<std::pair<std::string, std::string>> Attacks = {
        {"brotli body (1 GiB)", Post("br", zivor::bench::BrotliBomb(1024))},
        {"gzip body (60 MiB)", Post("gzip", zivor::bench::GzipBomb(60))},
        {"2600 ranges",
         "GET /board.js HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: " + Ranges + "\r\n\r\n"},
    };
    bool Flat = true;
    for (const auto& [Name, Bytes] : Attacks)
        for (int Clients : {1, Count})
            Flat = ReportAttack(Board, Port, Name, Bytes, Clients) && Flat;
    return Flat;
}

// The board as a child process, stopped on destruction.
struct TBoard {
    pid_t Pid = -1;
    int Port = -1;

    explicit TBoard(const std::string& Path) {
        int Pipe[2];
        if (pipe(Pipe) != 0) return;
        Pid = fork();
        if (Pid == 0) {
            dup2(Pipe[1], STDOUT_FILENO);
            close(Pipe[0]);
            close(Pipe[1]);
            execl(Path.c_str(), Path.c_str(), "--port", "0", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(Pipe[1]);
        std::string Out;
        char Buffer[256];
        while (Out.find('\n') == std::string::npos) {
            ssize_t N = read(Pipe[0], Buffer, sizeof Buffer);
            if (N <= 0) break;
            Out.append(Buffer, static_cast<size_t>(N));
        }
        close(Pipe[0]);
        if (size_t At = Out.find("127.0.0.1:"); At != std::string::npos)
            Port = std::atoi(Out.c_str() + At + 10);
    }
    // Sends SIGTERM; the milliseconds until the board exited, -1 when it failed.
    double Stop() {
        if (Pid <= 0) return -1;
        auto Start = TClock::now();
        kill(Pid, SIGTERM);
        int Status = 0;
        waitpid(Pid, &Status, 0);
        Pid = -1;
        return WIFEXITED(Status) && WEXITSTATUS(Status) == 0 ? MillisSince(Start) : -1;
    }
    ~TBoard() {
        if (Pid > 0) Stop();
    }
};

} // namespace

int main(int Argc, char** Argv) {
    if (zivor::bench::PrintedHelp(Argc, Argv, UsageText)) return 0;
    int SlowCount = Argc > 1 ? std::max(0, std::atoi(Argv[1])) : 40;
    long BodyMiB = Argc > 2 ? std::max(1L, std::atol(Argv[2])) : 64;
    std::string Path = Argc > 3 ? Argv[3] : ZIVOR_BOARD_PATH;
    int Attackers = Argc > 4 ? std::max(1, std::atoi(Argv[4])) : 64;
    TBoard Board(Path);
    if (Board.Port <= 0) {
        std::fprintf(stderr, "zivor-board-bench: cannot start %s\n", Path.c_str());
        return 1;
    }
    double Millis = 0;
    std::string Created = Request(Board.Port,
                                  "POST /api/games HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                                  "22\r\n\r\n{\"engineSide\": \"none\"}",
                                  Millis);
    size_t Id = Created.find("\"id\":\"");
    if (Id == std::string::npos) {
        std::fprintf(stderr, "zivor-board-bench: no game: %s\n", Created.c_str());
        return 1;
    }
    const std::string Game = "/api/games/" + Created.substr(Id + 6, 32);
    ReportGets("GET, no other client", Board.Port, Game, 200);

    // Slow clients: the even ones silent, the odd ones sending a byte every 100 ms.
    std::vector<int> Slow;
    for (int I = 0; I < SlowCount; ++I) {
        Slow.push_back(Connect(Board.Port));
        if (I % 2) SendAll(Slow.back(), "GET / HTTP/1.1\r\nX-Slow: ");
    }
    std::atomic<bool> Done{false};
    std::thread Trickle([&] {
        while (!Done) {
            for (size_t I = 1; I < Slow.size(); I += 2) SendAll(Slow[I], "x");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::string Label = "GET, " + std::to_string(SlowCount) + " slow clients";
    ReportGets(Label.c_str(), Board.Port, Game, 200);
    int Open = 0;
    for (int Fd : Slow) {
        char Byte;
        ssize_t N = recv(Fd, &Byte, 1, MSG_DONTWAIT | MSG_PEEK);
        Open += N < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    std::printf("%-28s %d of %d still open after the GETs\n", "slow clients", Open, SlowCount);

    // An endless chunked body: 16 KiB chunks up to the given size, sent while the answer is
    // read.
    long RssBefore = StatusKiB(Board.Pid, "VmRSS"), PeakBefore = StatusKiB(Board.Pid, "VmHWM");
    int Fd = Connect(Board.Port);
    std::atomic<long long> SentBytes{0};
    std::thread Sender([&] {
        if (!SendAll(Fd, "POST /api/games HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: "
                         "chunked\r\n\r\n"))
            return;
        const std::string Chunk = "4000\r\n" + std::string(16384, 'a') + "\r\n";
        for (long long Left = BodyMiB << 20; Left > 0; Left -= 16384) {
            if (!SendAll(Fd, Chunk)) return;
            SentBytes += 16384;
        }
        SendAll(Fd, "0\r\n\r\n");
    });
    auto Start = TClock::now();
    std::string Answer = ReadAnswer(Fd);
    double AnswerMillis = MillisSince(Start);
    // The rest of the body goes on until it is all sent or the board closes the connection.
    Sender.join();
    close(Fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    long RssAfter = StatusKiB(Board.Pid, "VmRSS"), PeakAfter = StatusKiB(Board.Pid, "VmHWM");
    std::printf("%-28s \"%s\" after %.1f ms; %.1f MiB sent in all\n",
                (std::to_string(BodyMiB) + " MiB chunked body").c_str(),
                Answer.substr(0, Answer.find('\r')).c_str(), AnswerMillis,
                static_cast<double>(SentBytes) / (1 << 20));
    std::printf("%-28s RSS %ld KiB -> %ld KiB   peak %ld KiB -> %ld KiB\n", "board memory",
                RssBefore, RssAfter, PeakBefore, PeakAfter);

    bool Flat = ReportAttacks(Board.Pid, Board.Port, Attackers);

    double StopMillis = Board.Stop();
    Done = true;
    Trickle.join();
    for (int S : Slow) close(S);
    std::printf("%-28s %.1f ms with %d slow clients connected\n", "SIGTERM to exit", StopMillis,
                SlowCount);
    return Flat ? 0 : 1;
}
