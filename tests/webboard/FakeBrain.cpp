// A small analysing engine of the brain protocol for the web board's tests: it takes a position
// by YXBOARD, and on YXNBEST N "thinks" by sending one iteration of N ranked lines every few
// milliseconds, deeper each time (up to a last depth, then it waits), until YXSTOP or STOP,
// when it answers the first move of its best line.
//
// Usage: zivor-fake-brain [MODE [PIDS [LOG]]]
//   MODE  analyse (as above), refuse (answers YXNBEST with UNKNOWN, as a brain that cannot
//         analyse), deaf (never answers YXSTOP), crash (exits on YXNBEST)
//   PIDS  a file to which its process id is appended at start
//   LOG   a file to which every line received is appended
// Its lines: "MESSAGE (k) S | D-E | X,Y X,Y X,Y", k from 1, its moves the empty squares
// nearest the centre (the k-th of them first), S = 40 D - 30 (k - 1) from the side to move's
// view, and after each iteration "INFO TOTALNODES n", "INFO SPEED n" and "INFO TOTALTIME ms".

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/FakeEngineInput.h"

namespace {

// Squares along a side of the board.
constexpr int Side = 20;

// The deepest iteration it sends; then it waits for the stop.
constexpr int LastDepth = 40;

// Milliseconds between iterations.
constexpr int IterationMillis = 25;

// The position: true for a taken square.
bool Taken[Side][Side];

// Writes one line to standard output at once.
void Say(const std::string& Line) {
    std::string Text = Line + "\n";
    ssize_t Ignored = write(STDOUT_FILENO, Text.data(), Text.size());
    (void)Ignored;
}

// The empty squares in order of their distance from the centre (row by row within a ring).
std::vector<std::pair<int, int>> NearCentre() {
    std::vector<std::pair<int, int>> Out;
    for (int R = 0; R < Side; ++R)
        for (int Y = 0; Y < Side; ++Y)
            for (int X = 0; X < Side; ++X)
                if (std::max(std::abs(X - 9), std::abs(Y - 9)) == R && !Taken[Y][X])
                    Out.push_back({X, Y});
    return Out;
}

// "X,Y".
std::string Square(const std::pair<int, int>& S) {
    return std::to_string(S.first) + "," + std::to_string(S.second);
}

} // namespace

// Speaks the protocol on standard input and output until END or the end of the input.
int main(int Argc, char** Argv) {
    const std::string Mode = Argc > 1 ? Argv[1] : "analyse";
    if (Argc > 2) {
        if (FILE* Pids = std::fopen(Argv[2], "a")) {
            std::fprintf(Pids, "%d\n", static_cast<int>(getpid()));
            std::fclose(Pids);
        }
    }
    FILE* Log = Argc > 3 ? std::fopen(Argv[3], "a") : nullptr;
    using TClock = std::chrono::steady_clock;
    std::string Pending;
    bool InBoard = false;
    int Lines = 0; // the lines asked for; 0 while not thinking
    int Depth = 0;
    auto Started = TClock::now();
    auto NextIteration = TClock::now();
    std::vector<std::pair<int, int>> Best;
    for (;;) {
        // Waits for input, or for the next iteration while thinking.
        int Wait = -1;
        if (Lines > 0 && Depth < LastDepth)
            Wait = static_cast<int>(std::max<long long>(
                0,
                std::chrono::duration_cast<std::chrono::milliseconds>(NextIteration - TClock::now())
                    .count()));
        pollfd In{STDIN_FILENO, POLLIN, 0};
        int Ready = poll(&In, 1, Wait);
        if (Ready == 0) {
            ++Depth;
            std::vector<std::pair<int, int>> Near = NearCentre();
            for (int K = 1; K <= Lines && K <= static_cast<int>(Near.size()); ++K) {
                std::string Line = "MESSAGE (";
                Line += std::to_string(K) + ") " + std::to_string(40 * Depth - 30 * (K - 1));
                Line += " | " + std::to_string(Depth) + "-" + std::to_string(Depth + 2);
                Line += " | " + Square(Near[K - 1]);
                for (size_t I = 0; I < Near.size() && I < 3; ++I)
                    if (static_cast<int>(I) != K - 1) Line.append(" ").append(Square(Near[I]));
                Say(Line);
            }
            const long long Millis =
                std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - Started)
                    .count();
            Say("INFO TOTALNODES " + std::to_string(1000LL * Depth * Depth));
            Say("INFO SPEED " + std::to_string(1000LL * Depth * Depth * 1000 / (Millis + 1)));
            Say("INFO TOTALTIME " + std::to_string(Millis));
            Best = Near;
            NextIteration = TClock::now() + std::chrono::milliseconds(IterationMillis);
            continue;
        }
        char Buffer[4096];
        ssize_t N = read(STDIN_FILENO, Buffer, sizeof Buffer);
        if (N <= 0) return 0;
        Pending.append(Buffer, static_cast<size_t>(N));
        size_t End = 0;
        while ((End = Pending.find('\n')) != std::string::npos) {
            std::string Line = Pending.substr(0, End);
            Pending.erase(0, End + 1);
            const std::string Word = zivor::test::FakeCommandWord(Line, Log);
            if (InBoard) {
                int X = 0, Y = 0, C = 0;
                if (Word == "DONE")
                    InBoard = false;
                else if (std::sscanf(Line.c_str(), "%d,%d,%d", &X, &Y, &C) == 3 && X >= 0 &&
                         X < Side && Y >= 0 && Y < Side)
                    Taken[Y][X] = true;
                else
                    Say("ERROR bad stone " + Line);
            } else if (Word == "START") {
                Say("OK");
            } else if (Word == "YXBOARD") {
                for (auto& Row : Taken)
                    for (bool& Square : Row) Square = false;
                InBoard = true;
            } else if (Word == "YXNBEST") {
                if (Mode == "refuse") {
                    Say("UNKNOWN " + Line);
                    continue;
                }
                if (Mode == "crash") return 3;
                Lines = std::max(1, std::atoi(Line.c_str() + 7));
                Depth = 0;
                Started = TClock::now();
                NextIteration = Started;
                Best = NearCentre();
            } else if (Word == "YXSTOP" || Word == "STOP") {
                if (Mode == "deaf" || Lines == 0) continue;
                Lines = 0;
                Say(Best.empty() ? "0,0" : Square(Best[0]));
            } else if (Word == "END") {
                return 0;
            } else if (Word != "INFO") {
                Say("UNKNOWN " + Line);
            }
        }
    }
}
