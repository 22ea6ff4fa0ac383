// Speed of the full-time search's position: a move made on the search board with the
// incremental cell values, key and evaluation totals, the evaluation read, and the move taken
// back, as every node of the search does.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "board/Board.h"
#include "board/Evaluation.h"
#include "board/RunLists.h"
#include "engine/Turn.h"
#include "fullsearch/FullSearch.h"
#include "search/SearchNode.h"

namespace zivor {
namespace {

// The run-wide objects the search board needs, created at the first benchmark.
void StartRun() {
    static const bool Started = [] {
        CreateRunObjects();
        Sides.MySide = SideX;
        SetupSides();
        return true;
    }();
    (void)Started;
}

// A mid-game scatter of 40 stones around the centre, evaluated, its squares in the lists.
void MidGame(TBoard& Board) {
    std::memset(&Board, 0, sizeof Board);
    ResetBoard(Board);
    uint32_t State = 12345;
    for (int I = 0; I < 40; ++I) {
        State = State * 1103515245u + 12345u;
        const int X = 5 + int((State >> 16) % 10), Y = 5 + int((State >> 8) % 10);
        if (Board.Cell(X, Y).Content == SideNone)
            PlaceStone(I % 2 == 0 ? SideX : SideO, int8_t(X), int8_t(Y), Board);
    }
    for (auto* Pair :
         {&Lists.ThreeSquares, &Lists.FourSquares, &Lists.OpenFourSquares, &Lists.FiveSquares})
        for (auto& List : *Pair) List->Clear();
    EvaluateBoard(Board);
}

// One node's move: made, evaluated and taken back, cycling through the empty squares around
// the stones.
void BM_FullMakeEvaluateUnmake(benchmark::State& State) {
    StartRun();
    static TBoard Board;
    MidGame(Board);
    static TSearchBoard B;
    B.Start(Board, 0);
    std::vector<int> Squares;
    for (int X = 3; X < 17; ++X)
        for (int Y = 3; Y < 17; ++Y)
            if (Board.Cell(X, Y).Content == SideNone && B.Near(X, Y))
                Squares.push_back(X * BoardSize + Y);
    size_t I = 0;
    for (auto _ : State) {
        const int S = Squares[I++ % Squares.size()];
        B.Make(S / BoardSize, S % BoardSize);
        benchmark::DoNotOptimize(B.Evaluate());
        B.Unmake();
    }
}
BENCHMARK(BM_FullMakeEvaluateUnmake);

} // namespace
} // namespace zivor
