#pragma once
// Helpers of the search tests: a run set up for searching, positions from stone lists or from a
// seeded random scatter, and the candidate lists read as sets.

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "board/Board.h"
#include "board/Candidates.h"
#include "board/RunLists.h"
#include "fours/SearchNode.h"
#include "runwide/Settings.h"
#include "staircase/PlyState.h"
#include "tests/TestSupport.h"
#include "turn/TurnDriver.h"

namespace zivor::test {

// A run as the turn driver sets it up for a search: fresh run-wide state, the lists and the
// searcher created, the sides fixed, and a clock that stands still at the turn's start.
class TSearchRun {
public:
    explicit TSearchRun(uint8_t MySide = SideX) {
        ResetRunState();
        CreateRunObjects();
        SearchNode = std::make_unique<TSearchNode>();
        Sides.MySide = MySide;
        SetupSides();
        SetupRootPly();
        SetClock(&FixedClock);
        TimeControl.StartTime = FixedClock.Days;
    }
    ~TSearchRun() {
        SetClock(nullptr);
        FreeRunObjects();
        SearchNode.reset();
    }
    TFixedClock FixedClock;
};

// Resets Board and places the given stones ('x' or 'o').
inline void PlaceStones(TBoard& Board, const std::vector<TStone>& Stones) {
    std::memset(&Board, 0, sizeof Board);
    ResetBoard(Board);
    for (const TStone& S : Stones)
        PlaceStone(S.Side == 'x' ? SideX : SideO, int8_t(S.X), int8_t(S.Y), Board);
}

// A small generator of its own, so that the positions do not depend on the engine's random
// generator.
class TTestRandom {
public:
    explicit TTestRandom(uint32_t Seed) : State(Seed * 2654435761u + 1) {}
    // A uniform draw 0 … N − 1.
    int Next(int N) {
        State = State * 1664525u + 1013904223u;
        return int((State >> 8) % uint32_t(N));
    }

private:
    uint32_t State;
};

// Resets Board and scatters Count stones of alternating sides over the squares 5 … 14,
// starting with 'x'. Dense enough to hold threes and fours of both sides.
inline void RandomPosition(TBoard& Board, uint32_t Seed, int Count) {
    std::memset(&Board, 0, sizeof Board);
    ResetBoard(Board);
    TTestRandom R(Seed);
    for (int Placed = 0; Placed < Count;) {
        const int X = 5 + R.Next(10), Y = 5 + R.Next(10);
        if (Board.Cell(X, Y).Content != SideNone) continue;
        PlaceStone(Placed % 2 == 0 ? SideX : SideO, int8_t(X), int8_t(Y), Board);
        ++Placed;
    }
}

using TSquareSet = std::set<std::pair<int, int>>;

// The squares of a list as a set.
inline TSquareSet SquareSet(const TList& List) {
    TSquareSet Result;
    for (int32_t I = 0; I < List.Count(); ++I) {
        const auto* S = static_cast<const TXY*>(List.Get(I));
        Result.emplace(S->X, S->Y);
    }
    return Result;
}

// The squares of a list in list order.
inline std::vector<std::pair<int, int>> SquaresInOrder(const TList& List) {
    std::vector<std::pair<int, int>> Result;
    for (int32_t I = 0; I < List.Count(); ++I) {
        const auto* S = static_cast<const TXY*>(List.Get(I));
        Result.emplace_back(S->X, S->Y);
    }
    return Result;
}

// The eight candidate lists: threes, fours, open fours, fives, each for colour 0 then 1.
inline std::vector<TCandidateList*> CandidateLists() {
    std::vector<TCandidateList*> Result;
    for (auto* Pair :
         {&Lists.ThreeSquares, &Lists.FourSquares, &Lists.OpenFourSquares, &Lists.FiveSquares})
        for (auto& List : *Pair) Result.push_back(List.get());
    return Result;
}

// Every candidate list as a set, in the order of CandidateLists.
inline std::vector<TSquareSet> CandidateSets() {
    std::vector<TSquareSet> Result;
    for (TCandidateList* List : CandidateLists()) Result.push_back(SquareSet(*List));
    return Result;
}

// Every candidate list in list order.
inline std::vector<std::vector<std::pair<int, int>>> CandidateContents() {
    std::vector<std::vector<std::pair<int, int>>> Result;
    for (TCandidateList* List : CandidateLists()) Result.push_back(SquaresInOrder(*List));
    return Result;
}

// Empties every candidate list.
inline void ClearCandidateLists() {
    for (TCandidateList* List : CandidateLists()) List->Clear();
}

// x's two closed threes, 6,9 7,9 8,9 (closed at 5,9) and 10,6 10,7 10,8 (closed at 10,5), with
// a few scattered o stones: 10,9 makes two fours at once.
inline const std::vector<TStone> TwoFoursAtOnce = {
    {5, 9, 'o'},  {6, 9, 'x'},  {7, 9, 'x'}, {8, 9, 'x'},   {10, 5, 'o'}, {10, 6, 'x'},
    {10, 7, 'x'}, {10, 8, 'x'}, {3, 3, 'o'}, {15, 15, 'o'}, {3, 15, 'o'}, {15, 3, 'o'}};

} // namespace zivor::test
