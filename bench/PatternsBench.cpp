// Speed of the pattern lookups: finding a line's words and looking up its codes or reply word
// for every square and direction of a mid-game board.

#include <benchmark/benchmark.h>

#include <memory>

#include "board/Board.h"
#include "board/Patterns.h"

namespace zivor {
namespace {

// A board with a few dozen stones of both colours around the centre, set up once.
const TBoard& MidGameBoard() {
    static const std::unique_ptr<TBoard> Board = [] {
        Sides.MySide = SideX;
        SetupSides();
        auto B = std::make_unique<TBoard>();
        ResetBoard(*B);
        // A fixed scatter of stones; the exact shape does not matter for speed.
        uint32_t State = 12345;
        for (int I = 0; I < 40; ++I) {
            State = State * 1103515245u + 12345u;
            const int X = 5 + int((State >> 16) % 10), Y = 5 + int((State >> 8) % 10);
            if (B->Cell(X, Y).Content == SideNone) {
                PlaceStone(I % 2 == 0 ? SideX : SideO, int8_t(X), int8_t(Y), *B);
            }
        }
        return B;
    }();
    return *Board;
}

// Both colours' line codes of all 400 squares in all four directions.
void BM_LookupLineCodes(benchmark::State& State) {
    const TBoard& Board = MidGameBoard();
    for (auto _ : State) {
        uint32_t Sum = 0;
        for (int X = 0; X < BoardSize; ++X) {
            for (int Y = 0; Y < BoardSize; ++Y) {
                for (int Dir = 0; Dir < 4; ++Dir) {
                    const TLineWords W = LineWordsAt(Board.Masks, Dir, X, Y);
                    uint8_t Own, Other;
                    LookupLineCodes(Dir, W.Pos, W.Colour[0], W.Colour[1], W.Edge, Own, Other);
                    Sum += Own + Other;
                }
            }
        }
        benchmark::DoNotOptimize(Sum);
    }
    State.SetItemsProcessed(State.iterations() * 1600);
}
BENCHMARK(BM_LookupLineCodes);

// The direction codes of every cell, as the evaluation fills them.
void BM_StoreDirCodes(benchmark::State& State) {
    const TBoard& Board = MidGameBoard();
    static uint32_t Codes[BoardSize][BoardSize];
    for (auto _ : State) {
        for (int X = 0; X < BoardSize; ++X) {
            for (int Y = 0; Y < BoardSize; ++Y) {
                for (int Dir = 0; Dir < 4; ++Dir) {
                    const TLineWords W = LineWordsAt(Board.Masks, Dir, X, Y);
                    StoreDirCodes(Dir, W.Pos, W.Colour[0], W.Colour[1], W.Edge, Codes[X][Y]);
                }
            }
        }
        benchmark::DoNotOptimize(Codes);
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * 1600);
}
BENCHMARK(BM_StoreDirCodes);

// The reply-square word of colour 0 for all 400 squares in all four directions.
void BM_LookupReplyWord(benchmark::State& State) {
    const TBoard& Board = MidGameBoard();
    for (auto _ : State) {
        int32_t Sum = 0;
        for (int X = 0; X < BoardSize; ++X) {
            for (int Y = 0; Y < BoardSize; ++Y) {
                for (int Dir = 0; Dir < 4; ++Dir) {
                    const TLineWords W = LineWordsAt(Board.Masks, Dir, X, Y);
                    Sum += LookupReplyWord(Dir, W.Pos, W.Colour[0], W.Colour[1], W.Edge);
                }
            }
        }
        benchmark::DoNotOptimize(Sum);
    }
    State.SetItemsProcessed(State.iterations() * 1600);
}
BENCHMARK(BM_LookupReplyWord);

} // namespace
} // namespace zivor
