// The engine's deterministic bench: runs the whole move choice on a fixed set of positions from
// real games, at the default settings and with a fixed random seed, and prints per position the
// move, the status text, the nodes searched and the time, then the total nodes as a signature.
// The signature changes whenever the engine's behaviour changes.

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchPositions.h"
#include "board/Board.h"
#include "exchange/Exchange.h"
#include "platform/Clock.h"
#include "platform/Cp1250.h"
#include "platform/Process.h"
#include "platform/Random.h"
#include "proof/PNProof.h"
#include "runwide/SearchStats.h"
#include "runwide/Settings.h"
#include "staircase/PlyState.h"
#include "turn/FullTurn.h"
#include "turn/RunState.h"
#include "turn/TurnDriver.h"

namespace {

// What --help prints.
constexpr const char* UsageText =
    "Usage: zivor-bench [--full NODES] [positions file] [seed]\n"
    "Runs the whole move choice on every position of the file (default: the bench's own\n"
    "positions) at the default settings, with the random generator seeded by seed (default 1),\n"
    "and prints per position the move, the nodes searched, the time and the status text, then\n"
    "the total nodes as the signature.\n"
    "Each line of the positions file is one position, the moves of a game in order\n"
    "(\"X,Y X,Y ...\", 'x' moved first; lines starting with '#' are comments); the engine\n"
    "plays the side to move.\n"
    "With --full NODES the full-time search chooses every move instead, stopped after NODES\n"
    "nodes of its own search per position (the clock is never read), and the signature is a\n"
    "hash of every move and node count.\n";

// The status text (Windows-1250) as UTF-8 for the terminal, control bytes shown as '?'.
std::string Printable(const std::string& Text) {
    std::string Out = zivor::Cp1250ToUtf8(Text);
    for (char& C : Out)
        if (static_cast<unsigned char>(C) < 32 || C == 127) C = '?';
    return Out;
}

} // namespace

int main(int Argc, char** Argv) {
    using namespace zivor;
    if (bench::PrintedHelp(Argc, Argv, UsageText)) return 0;
    int64_t FullNodes = 0;
    if (Argc > 2 && std::string(Argv[1]) == "--full") {
        FullNodes = std::max<int64_t>(std::strtoll(Argv[2], nullptr, 10), 1);
        Argc -= 2;
        Argv += 2;
    }
    std::string PositionsPath = Argc > 1 ? Argv[1] : ZIVOR_BENCH_POSITIONS;
    uint64_t Seed = Argc > 2 ? std::strtoull(Argv[2], nullptr, 10) : 1;
    std::ifstream Positions(PositionsPath);
    if (!Positions) {
        std::fprintf(stderr, "zivor-bench: cannot read %s\n", PositionsPath.c_str());
        return 2;
    }
    auto Dir =
        std::filesystem::temp_directory_path() / ("zivor-bench-" + std::to_string(ProcessId()));
    std::filesystem::create_directories(Dir);
    std::filesystem::current_path(Dir);

    CreateProver();
    std::printf("%3s %6s %-8s %12s %10s  %s\n", "#", "stones", "move", "nodes", "ms", "status");
    uint64_t TotalNodes = 0;
    uint64_t FullHash = 0xCBF29CE484222325ULL;
    double TotalMs = 0;
    int Index = 0;
    std::string Line;
    while (std::getline(Positions, Line)) {
        if (Line.empty() || Line[0] == '#') continue;
        int Stones = 0;
        if (!bench::WriteGamePosition(".", Line, Stones)) {
            std::printf("%3d bad position line\n", ++Index);
            continue;
        }
        ResetRunState();
        auto Start = std::chrono::steady_clock::now();
        TimeControl.StartTime = NowDays();
        CreateRunObjects();
        int8_t X = -1, Y = -1;
        bool Moved = false;
        if (ReadPosition(MainBoard)) {
            SetupSides();
            SetupRootPly();
            Rng().Seed(Seed); // in place of the clock seed of a real run
            if (FullNodes > 0) {
                FullSearchState().Last = TFullResult{};
                Moved = FullThink(X, Y, MainBoard, TClockLimits{}, DefaultHashMiB, FullNodes);
            } else {
                Moved = Think(X, Y, MainBoard);
            }
        }
        FreeRunObjects();
        double Ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start)
                .count();
        uint64_t Nodes = SearchStats.Total();
        if (FullNodes > 0) {
            Nodes += uint64_t(FullSearchState().Last.Nodes);
            // Every move and node count goes into the signature, so any change of behaviour
            // shows.
            FullHash =
                (FullHash ^ (uint64_t(Moved ? X * 20 + Y : 999) << 40 ^ Nodes)) * 0x100000001B3ULL;
        }
        TotalNodes += Nodes;
        TotalMs += Ms;
        char MoveText[16] = "none";
        if (Moved) std::snprintf(MoveText, sizeof MoveText, "%d,%d", X, Y);
        std::printf("%3d %6d %-8s %12" PRIu64 " %10.1f  %s\n", ++Index, Stones, MoveText, Nodes, Ms,
                    Printable(Turn.ChatMessage).c_str());
        std::fflush(stdout);
    }
    FreeProver();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(Dir);
    std::printf("positions %d, total time %.1f ms, nodes/s %.0f\n", Index, TotalMs,
                TotalMs > 0 ? TotalNodes / (TotalMs / 1000.0) : 0.0);
    if (FullNodes > 0)
        std::printf("full nodes %" PRIu64 ", signature %" PRIu64 "\n", TotalNodes,
                    FullHash % 100000000);
    else
        std::printf("signature %" PRIu64 "\n", TotalNodes);
    return 0;
}
