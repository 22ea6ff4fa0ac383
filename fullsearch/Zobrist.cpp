// The position keys of the full-time search.

#include "fullsearch/FullSearch.h"
#include "platform/Random.h"

namespace zivor {

namespace {

// The keys from a fixed stream of well-mixed words, so they are the same in every run.
TZobrist MakeKeys() {
    TZobrist Keys{};
    uint64_t State = 0x7A69766F72ULL;
    for (int S = 0; S < 3; ++S)
        for (int X = 0; X < BoardSize; ++X)
            for (int Y = 0; Y < BoardSize; ++Y) Keys.Stone[S][X][Y] = SplitMix64(State);
    Keys.SideToMove = SplitMix64(State);
    return Keys;
}

} // namespace

const TZobrist& Zobrist() {
    static const TZobrist Keys = MakeKeys();
    return Keys;
}

uint64_t ComputeKey(const TBoard& Board, int Mover) {
    const TZobrist& Z = Zobrist();
    uint64_t Key = Mover == 1 ? Z.SideToMove : 0;
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            const uint8_t Side = Board.Cell(X, Y).Content;
            if (Side == SideX || Side == SideO) Key ^= Z.Stone[Side][X][Y];
        }
    return Key;
}

} // namespace zivor
