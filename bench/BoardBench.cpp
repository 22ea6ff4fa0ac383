// Micro-benchmarks of the board routines the searches run most: the threat detector, the
// one-direction and full-board evaluation, and the candidate-list walk around a move, all on
// one mid-game position.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "board/Board.h"
#include "board/Candidates.h"
#include "board/Evaluation.h"
#include "board/RunLists.h"
#include "board/Threats.h"
#include "turn/TurnDriver.h"

namespace zivor {
namespace {

// A position after 26 moves, drawn from (5, 5): 'x' is the engine's side.
constexpr const char* MidGame[] = {
    "..........", //
    "....o.....", //
    "...xxo....", //
    "..oxoxx...", //
    "...oxoxo..", //
    "..xooxo...", //
    "...xoxx...", //
    "..o.x.o...", //
    ".....o....", //
    "..........", //
};

// The benchmark position: the evaluated board with its lists filled, the empty squares near
// the stones, and a move made on a copy for the list walk.
struct TBenchPosition {
    std::unique_ptr<TBoard> Board = std::make_unique<TBoard>();
    std::unique_ptr<TBoard> AfterMove = std::make_unique<TBoard>();
    std::vector<std::pair<int16_t, int16_t>> Near;
    int16_t MoveX = 8, MoveY = 12;

    TBenchPosition() {
        Sides.MySide = SideX;
        SetupSides();
        CreateRunObjects();
        std::memset(Board.get(), 0, sizeof(TBoard));
        ResetBoard(*Board);
        for (int Row = 0; Row < 10; ++Row)
            for (int Col = 0; Col < 10; ++Col) {
                char C = MidGame[Row][Col];
                if (C == '.') continue;
                PlaceStone(C == 'x' ? SideX : SideO, static_cast<int8_t>(5 + Col),
                           static_cast<int8_t>(5 + Row), *Board);
            }
        EvaluateBoard(*Board);
        for (int16_t X = 0; X < BoardSize; ++X)
            for (int16_t Y = 0; Y < BoardSize; ++Y)
                if (Board->Cell(X, Y).Content == SideNone && X >= Board->MinX - 2 &&
                    X <= Board->MaxX + 2 && Y >= Board->MinY - 2 && Y <= Board->MaxY + 2)
                    Near.emplace_back(X, Y);

        // The move on the copy, made as the search makes it, then the lists put back.
        std::memcpy(AfterMove.get(), Board.get(), sizeof(TBoard));
        const TCodePair Old = CodePairOf(AfterMove->Cell(MoveX, MoveY).Best);
        PlaceStone(SideO, static_cast<int8_t>(MoveX), static_cast<int8_t>(MoveY), *AfterMove);
        UpdateCandidates(MoveX, MoveY, Old, TCodePair{{0, 0}});
        for (int I = 1; I <= 4; ++I)
            for (int16_t D = 0; D < 4; ++D) {
                EvaluateSquare(D, static_cast<int16_t>(MoveX + I * DirDX[D]),
                               static_cast<int16_t>(MoveY + I * DirDY[D]), *AfterMove, true);
                EvaluateSquare(D, static_cast<int16_t>(MoveX - I * DirDX[D]),
                               static_cast<int16_t>(MoveY - I * DirDY[D]), *AfterMove, true);
            }
        UpdateCandidatesAround(MoveX, MoveY, *AfterMove, *Board);
    }
    ~TBenchPosition() { FreeRunObjects(); }
};

TBenchPosition& Position() {
    static TBenchPosition P;
    return P;
}

// One FindThreat per iteration over the empty squares near the stones, collecting replies
// (both threats wanted) into a list that is emptied each time.
void BM_FindThreat(benchmark::State& State) {
    TBenchPosition& P = Position();
    TList Replies;
    Replies.SetCapacity(16);
    size_t I = 0;
    for (auto _ : State) {
        auto [X, Y] = P.Near[I];
        I = I + 1 == P.Near.size() ? 0 : I + 1;
        uint8_t Codes[2];
        bool Double = true;
        FindThreat(static_cast<uint8_t>(I & 1), X, Y, P.Board->Masks, Codes, Double, &Replies);
        benchmark::DoNotOptimize(Codes);
        benchmark::DoNotOptimize(Double);
        Replies.Clear();
    }
}
BENCHMARK(BM_FindThreat);

// The same without a reply list: codes and the double-threat flag only.
void BM_FindThreatCodesOnly(benchmark::State& State) {
    TBenchPosition& P = Position();
    size_t I = 0;
    for (auto _ : State) {
        auto [X, Y] = P.Near[I];
        I = I + 1 == P.Near.size() ? 0 : I + 1;
        uint8_t Codes[2];
        bool Double = false;
        FindThreat(0, X, Y, P.Board->Masks, Codes, Double, nullptr);
        benchmark::DoNotOptimize(Codes);
        benchmark::DoNotOptimize(Double);
    }
}
BENCHMARK(BM_FindThreatCodesOnly);

// One single-direction EvaluateSquare per iteration, reporting to the lists, over the squares
// near the stones and the four directions.
void BM_EvaluateSquareOneDirection(benchmark::State& State) {
    TBenchPosition& P = Position();
    size_t I = 0;
    int16_t Dir = 0;
    for (auto _ : State) {
        auto [X, Y] = P.Near[I];
        EvaluateSquare(Dir, X, Y, *P.Board, true);
        Dir = static_cast<int16_t>((Dir + 1) & 3);
        if (Dir == 0) I = I + 1 == P.Near.size() ? 0 : I + 1;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EvaluateSquareOneDirection);

// The full pass of a turn: all 400 squares from empty lists.
void BM_EvaluateBoard(benchmark::State& State) {
    TBenchPosition& P = Position();
    for (auto _ : State) {
        for (auto* Pair :
             {&Lists.ThreeSquares, &Lists.FourSquares, &Lists.OpenFourSquares, &Lists.FiveSquares})
            for (auto& List : *Pair) List->Clear();
        Evaluation.BoardBalance = 0;
        EvaluateBoard(*P.Board);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EvaluateBoard)->Unit(benchmark::kMicrosecond);

// One UpdateCandidatesAround per iteration, alternately making the move and taking it back.
void BM_UpdateCandidatesAround(benchmark::State& State) {
    TBenchPosition& P = Position();
    bool Made = false;
    for (auto _ : State) {
        if (Made)
            UpdateCandidatesAround(P.MoveX, P.MoveY, *P.AfterMove, *P.Board);
        else
            UpdateCandidatesAround(P.MoveX, P.MoveY, *P.Board, *P.AfterMove);
        Made = !Made;
        benchmark::ClobberMemory();
    }
    if (Made) UpdateCandidatesAround(P.MoveX, P.MoveY, *P.AfterMove, *P.Board);
    // How many of the visited squares change their best codes with the move.
    int Changed = 0;
    for (int I = -4; I <= 4; ++I)
        for (int D = 0; D < 4; ++D) {
            if (I == 0 && D > 0) continue;
            const TCell& A = P.Board->Cell(P.MoveX + I * DirDX[D], P.MoveY + I * DirDY[D]);
            const TCell& B = P.AfterMove->Cell(P.MoveX + I * DirDX[D], P.MoveY + I * DirDY[D]);
            Changed += A.Best[0] != B.Best[0] || A.Best[1] != B.Best[1];
        }
    State.counters["ChangedSquares"] = Changed;
}
BENCHMARK(BM_UpdateCandidatesAround);

} // namespace
} // namespace zivor
