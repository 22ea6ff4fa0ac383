#pragma once
// A fixture for the proof-number tests: the run-wide lists, the four-sequence searcher and the
// proof searcher set up as a run has them, a board built from stones and evaluated, and
// snapshots of the candidate lists to show that a search leaves them as it found them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "board/Board.h"
#include "board/Evaluation.h"
#include "board/RunLists.h"
#include "board/Threats.h"
#include "fours/SearchNode.h"
#include "platform/Clock.h"
#include "proof/PNProof.h"
#include "runwide/Settings.h"
#include "tests/SearchPositions.h"
#include "tests/TestSupport.h"
#include "turn/TurnDriver.h"

namespace zivor::test {

// The squares of one list, sorted, so two lists compare as sets.
using TSquareSet_ = std::vector<std::pair<int, int>>;

class ProofFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRunState();
        CreateRunObjects();
        if (!SearchNode) SearchNode = std::make_unique<TSearchNode>();
        Sides.MySide = SideX; // colour index 0 plays 'x'
        SetupSides();
        TimeControl.StartTime = NowDays();
        Settings.TimeLimit = 1.0; // a whole day: no test runs into the clock
        CreateProver();
        Board = std::make_unique<TBoard>();
        ResetBoard(*Board);
    }

    void TearDown() override {
        FreeRunObjects();
        SearchNode.reset();
    }

    // The eight candidate lists in a fixed order.
    static std::vector<TCandidateList*> CandidateLists() {
        std::vector<TCandidateList*> Result;
        for (auto* Pair :
             {&Lists.ThreeSquares, &Lists.FourSquares, &Lists.OpenFourSquares, &Lists.FiveSquares})
            for (auto& List : *Pair) Result.push_back(List.get());
        return Result;
    }

    // The squares of List, sorted.
    static TSquareSet_ SquaresOf(const TList& List) {
        TSquareSet_ Result;
        for (void* Item : List.Raw()) {
            const auto* S = static_cast<const TXY*>(Item);
            Result.emplace_back(S->X, S->Y);
        }
        std::sort(Result.begin(), Result.end());
        return Result;
    }

    // Every candidate list as a set.
    static std::vector<TSquareSet_> Snapshot() {
        std::vector<TSquareSet_> Result;
        for (TCandidateList* List : CandidateLists()) Result.push_back(SquaresOf(*List));
        return Result;
    }

    // Builds the position of Stones ('x' = colour index 0, 'o' = colour index 1) on a fresh
    // board and evaluates it, which fills the candidate lists.
    void Position(const std::vector<TStone>& Stones) {
        for (TCandidateList* List : CandidateLists()) List->Clear();
        std::memset(Board.get(), 0, sizeof(TBoard));
        ResetBoard(*Board);
        for (const TStone& S : Stones)
            PlaceStone(S.Side == 'x' ? SideX : SideO, static_cast<int8_t>(S.X),
                       static_cast<int8_t>(S.Y), *Board);
        EvaluateBoard(*Board);
    }

    // Real game positions and random scatters of 10 … 34 stones over the squares 5 … 14.
    static std::vector<std::vector<TStone>> SamplePositions() {
        std::vector<std::vector<TStone>> Positions = GamePositions();
        TTestRandom R(7);
        for (int Seed = 0; Seed < 120; ++Seed) {
            std::vector<TStone> Stones;
            const int Count = 10 + R.Next(25);
            std::vector<bool> Taken(BoardSize * BoardSize, false);
            while (static_cast<int>(Stones.size()) < Count) {
                const int QX = 5 + R.Next(10), QY = 5 + R.Next(10);
                if (Taken[QX * BoardSize + QY]) continue;
                Taken[QX * BoardSize + QY] = true;
                Stones.push_back({QX, QY, Stones.size() % 2 == 0 ? 'x' : 'o'});
            }
            Positions.push_back(Stones);
        }
        return Positions;
    }

    // Sets up Stones and tells whether the proof searches may take open threes there for Side:
    // nobody has a five to make, and the defender no open four.
    bool OpenPosition(const std::vector<TStone>& Stones, uint8_t Side) {
        Position(Stones);
        return Lists.FiveSquares[0]->Count() + Lists.FiveSquares[1]->Count() +
                   Lists.OpenFourSquares[1 - Side]->Count() ==
               0;
    }

    // A list of the shared square objects of Squares, kept by the fixture.
    TList& SquareList(const std::vector<std::pair<int, int>>& Squares) {
        OwnedLists.push_back(std::make_unique<TList>());
        for (auto [X, Y] : Squares) OwnedLists.back()->Add(SquareObject(X, Y));
        return *OwnedLists.back();
    }

    // Runs Prove with the given shape and checks that it leaves the candidate lists as they
    // were. X, Y are −1 unless the search wrote them.
    bool Prove(uint8_t Side, const TList* Screened, const TList* Direct, int32_t Budget,
               uint8_t LevelScreened = 4, uint8_t LevelDirect = 4, TList* Avoid = nullptr) {
        Settings.PNNodeLimit = Budget;
        const auto Before = Snapshot();
        X = Y = -1;
        const bool Result =
            Prover->Prove(*Board, Side, Sides.SideOfColour[Side], X, Y, LevelScreened, LevelDirect,
                          Avoid ? Avoid : &NoSquares, &Refuted, Screened, Direct);
        EXPECT_EQ(Snapshot(), Before) << "the candidate lists changed";
        return Result;
    }

    // The best code of colour K at (X, Y) in the board's masks.
    uint8_t CodeAt(int QX, int QY, int K) const {
        uint8_t Codes[2];
        bool Flag = false;
        FindThreat(static_cast<uint8_t>(K), static_cast<int16_t>(QX), static_cast<int16_t>(QY),
                   Board->Masks, Codes, Flag, nullptr);
        return Codes[K];
    }

    // The children of node N in sibling order.
    static std::vector<int32_t> Children(int32_t N) {
        std::vector<int32_t> Result;
        for (int32_t K = PNNodes[N].FirstChild; K != 0; K = PNNodes[K].NextSibling)
            Result.push_back(K);
        return Result;
    }

    // The child of N on square (X, Y), or 0.
    static int32_t ChildOn(int32_t N, int QX, int QY) {
        for (int32_t K : Children(N))
            if (PNNodes[K].X == QX && PNNodes[K].Y == QY) return K;
        return 0;
    }

    std::unique_ptr<TBoard> Board;
    TList NoSquares;
    TList Refuted;
    int8_t X = -1, Y = -1;
    std::vector<std::unique_ptr<TList>> OwnedLists;
};

} // namespace zivor::test
