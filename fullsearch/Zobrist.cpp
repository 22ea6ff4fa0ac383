// The position keys of the full-time search.

#include "fullsearch/FullSearch.h"

namespace zivor {

namespace {

// A fixed stream of well-mixed words (splitmix64), so the keys are the same in every run.
uint64_t NextKeyWord(uint64_t& State) {
    uint64_t Z = (State += 0x9E3779B97F4A7C15ULL);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBULL;
    return Z ^ (Z >> 31);
}

TZobrist MakeKeys() {
    TZobrist Keys{};
    uint64_t State = 0x7A69766F72ULL;
    for (int S = 0; S < 3; ++S)
        for (int X = 0; X < BoardSize; ++X)
            for (int Y = 0; Y < BoardSize; ++Y) Keys.Stone[S][X][Y] = NextKeyWord(State);
    Keys.SideToMove = NextKeyWord(State);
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
