// The search for wins by consecutive fours: the outcomes of a four and its forced reply, the
// bounded search for the shortest sequence, the clock, the refusal of first moves that are no
// fours, and the agreement of the full-board and the mask versions on real positions.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "board/Board.h"
#include "board/Evaluation.h"
#include "fours/SearchNode.h"
#include "runwide/SearchStats.h"
#include "runwide/Settings.h"
#include "tests/SearchPositions.h"

namespace zivor {
namespace {

using TSquares = std::vector<std::pair<int, int>>;
using test::TStone;

class SearchNodeTest : public ::testing::Test {
protected:
    SearchNodeTest() : Board(std::make_unique<TBoard>()), Node(*SearchNode) {}

    // Sets up and evaluates the position; the candidate lists describe it afterwards.
    void Position(const std::vector<TStone>& Stones) {
        test::ClearCandidateLists();
        test::PlaceStones(*Board, Stones);
        EvaluateBoard(*Board);
    }
    // Sets up and evaluates a random scatter of Stones stones from Seed, as Position does.
    void RandomScatter(uint32_t Seed, int Stones) {
        Position({});
        test::RandomPosition(*Board, Seed, Stones);
        test::ClearCandidateLists();
        EvaluateBoard(*Board);
    }
    // A list of first moves.
    TList& Moves(const TSquares& Squares) {
        MoveList.Clear();
        for (auto [X, Y] : Squares) MoveList.Add(SquareObject(X, Y));
        return MoveList;
    }
    TSquares VisitedSquares() const { return test::SquaresInOrder(Visited); }
    bool WasVisited(int X, int Y) const { return Visited.IndexOf(SquareObject(X, Y)) >= 0; }

    test::TSearchRun Run;
    std::unique_ptr<TBoard> Board;
    TSearchNode& Node;
    TList MoveList, Visited;
};

// A four by 'x' along row 10 played at (8, 10), blocked at (4, 10): the forced reply is (9, 10),
// where 'o' completes the column (9, 7) … (9, 10), blocked at (9, 6), so 'x' must block at
// (9, 11).
const std::vector<TStone> FourIntoDefenderFour = {{5, 10, 'x'}, {6, 10, 'x'}, {7, 10, 'x'},
                                                  {4, 10, 'o'}, {9, 7, 'o'},  {9, 8, 'o'},
                                                  {9, 9, 'o'},  {9, 6, 'x'}};

std::vector<TStone> With(std::vector<TStone> Stones, const std::vector<TStone>& More) {
    Stones.insert(Stones.end(), More.begin(), More.end());
    return Stones;
}

TEST_F(SearchNodeTest, AFourAndItsForcedReplyDecideTheSequence) {
    struct TCase {
        const char* Name;
        std::vector<TStone> Stones;
        std::pair<int, int> First;
        bool Wins;
        int Length;        // the sequence length the bounded search reports on a win
        bool BlockVisited; // whether (9, 11) was tried as an attacking move
    };
    const TCase Cases[] = {
        {"a five at once",
         {{10, 6, 'x'}, {10, 7, 'x'}, {10, 8, 'x'}, {10, 9, 'x'}},
         {10, 10},
         true,
         1,
         false},
        {"the block of the defender's four is an open four",
         With(FourIntoDefenderFour, {{10, 11, 'x'}, {11, 11, 'x'}, {12, 11, 'x'}}),
         {8, 10},
         true,
         1,
         false},
        {"the block is a four, and the sequence goes on from it to a double four",
         With(FourIntoDefenderFour, {{10, 11, 'x'},
                                     {11, 11, 'x'},
                                     {12, 11, 'x'},
                                     {13, 11, 'o'},
                                     {8, 12, 'x'},
                                     {7, 13, 'x'},
                                     {6, 14, 'x'},
                                     {5, 15, 'o'}}),
         {8, 10},
         true,
         2,
         true},
        {"the block is a four that leads nowhere",
         With(FourIntoDefenderFour, {{10, 11, 'x'}, {11, 11, 'x'}, {12, 11, 'x'}, {13, 11, 'o'}}),
         {8, 10},
         false,
         0,
         true},
        {"the block is no four",
         With(FourIntoDefenderFour, {{10, 11, 'x'}, {11, 11, 'x'}}),
         {8, 10},
         false,
         0,
         false},
        {"the reply makes two fours of the defender's",
         With(FourIntoDefenderFour, {{10, 11, 'o'}, {11, 12, 'o'}, {12, 13, 'o'}, {13, 14, 'x'}}),
         {8, 10},
         false,
         0,
         false},
        {"a double four: the other five-square is still there after the reply",
         {{5, 10, 'x'},
          {6, 10, 'x'},
          {7, 10, 'x'},
          {4, 10, 'o'},
          {8, 11, 'x'},
          {8, 12, 'x'},
          {8, 13, 'x'},
          {8, 14, 'o'}},
         {8, 10},
         true,
         1,
         false},
        {"a double four whose other five-square lies off the lines through the reply",
         {{5, 10, 'x'},
          {6, 10, 'x'},
          {7, 10, 'x'},
          {4, 10, 'o'},
          {8, 7, 'x'},
          {8, 8, 'x'},
          {8, 9, 'x'},
          {8, 11, 'o'}},
         {8, 10},
         true,
         1,
         false},
        {"a double four whose completing square is the defender's five",
         {{5, 10, 'x'},
          {6, 10, 'x'},
          {7, 10, 'x'},
          {4, 10, 'o'},
          {8, 11, 'x'},
          {8, 12, 'x'},
          {8, 13, 'x'},
          {8, 14, 'o'},
          {9, 11, 'o'},
          {9, 12, 'o'},
          {9, 13, 'o'},
          {9, 14, 'o'},
          {9, 15, 'x'}},
         {8, 10},
         false,
         0,
         false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Position(C.Stones);
        const TList& First = Moves({C.First});

        Node.Reset(&Visited);
        EXPECT_EQ(Node.FindFoursWin(*Board, First, 0), C.Wins);
        EXPECT_EQ(WasVisited(9, 11), C.BlockVisited);
        EXPECT_EQ(Node.MoveX, C.Wins ? C.First.first : 111);
        EXPECT_EQ(Node.MoveY, C.Wins ? C.First.second : 111);
        const TSquares FullVisited = VisitedSquares();

        Node.Reset(&Visited);
        EXPECT_EQ(Node.FindMaskFoursWin(Board->Masks, First, 0), C.Wins);
        // The mask search records a square only once it is known to be a four.
        const bool FiveAtOnce = Board->Cell(C.First.first, C.First.second).Best[0] == 9;
        EXPECT_EQ(VisitedSquares(), FiveAtOnce ? TSquares{} : FullVisited);

        EXPECT_EQ(Node.FindShortestFoursWin(*Board, First, 0), C.Wins);
        EXPECT_EQ(Node.BestDepth, C.Wins ? C.Length : 10000);
        EXPECT_EQ(Node.Depth, 0);
    }
}

// Six columns of three 'x' stones capped by 'o', three apart: every four on row 9 forces a
// reply on row 10 and makes the next column's four square reachable along the row. The last
// four, at (16, 9), also makes an open three with (17, 8) and (18, 7), so the sequence from
// (1, 9) wins after six fours, and the one from (16, 9) after one.
std::vector<TStone> Ladder(bool Winning) {
    std::vector<TStone> Stones;
    for (int X : {1, 4, 7, 10, 13, 16})
        Stones.insert(Stones.end(), {{X, 11, 'x'}, {X, 12, 'x'}, {X, 13, 'x'}, {X, 14, 'o'}});
    if (Winning) Stones.insert(Stones.end(), {{17, 8, 'x'}, {18, 7, 'x'}});
    return Stones;
}

TEST_F(SearchNodeTest, ALongSequenceIsFollowedToItsEnd) {
    Position(Ladder(true));
    Node.Reset(&Visited);
    ASSERT_TRUE(Node.FindFoursWin(*Board, *Lists.FourSquares[0], 0));
    EXPECT_EQ(std::make_pair(int(Node.MoveX), int(Node.MoveY)), std::make_pair(1, 9));
    EXPECT_EQ(VisitedSquares(), (TSquares{{1, 9}, {4, 9}, {7, 9}, {10, 9}, {13, 9}, {16, 9}}));

    Position(Ladder(false));
    Node.Reset(&Visited);
    EXPECT_FALSE(Node.FindFoursWin(*Board, *Lists.FourSquares[0], 0));
    EXPECT_FALSE(Node.FindMaskFoursWin(Board->Masks, *Lists.FourSquares[0], 0));
    EXPECT_FALSE(Node.FindShortestFoursWin(*Board, *Lists.FourSquares[0], 0));
    EXPECT_EQ(Node.MoveX, 111);
}

TEST_F(SearchNodeTest, TheShortestSequenceBoundsTheLaterOnes) {
    Position(Ladder(true));
    // Every four square of row 9 wins, each sequence one four shorter than the one before;
    // the last winner in list order is the one-four win.
    ASSERT_TRUE(Node.FindShortestFoursWin(*Board, *Lists.FourSquares[0], 0));
    EXPECT_EQ(Node.BestDepth, 1);
    EXPECT_EQ(std::make_pair(int(Node.MoveX), int(Node.MoveY)), std::make_pair(16, 9));

    EXPECT_TRUE(Node.FindShortestFoursWin(*Board, Moves({{1, 9}}), 0));
    EXPECT_EQ(Node.BestDepth, 6);

    // With a bound known, a level at the bound does not recurse any more but still
    // recognises a win of its own.
    for (int Bound : {5, 6}) {
        Node.Depth = 0;
        Node.BestDepth = Bound;
        EXPECT_EQ(Node.ShortestFoursWinFrom(*Board, 1, 9, 0), Bound == 6);
        EXPECT_EQ(Node.BestDepth, Bound);
    }
    Node.Depth = 0;
    Node.BestDepth = 1;
    EXPECT_TRUE(Node.ShortestFoursWinFrom(*Board, 16, 9, 0));
    EXPECT_EQ(Node.Depth, 0);
}

TEST_F(SearchNodeTest, OnlyFoursStartASequence) {
    // 'x' at (10, 10) and (10, 11): (10, 12) makes an open three, no four.
    Position({{10, 10, 'x'}, {10, 11, 'x'}, {3, 3, 'o'}});
    Node.Reset(&Visited);
    EXPECT_FALSE(Node.FindMaskFoursWin(Board->Masks, Moves({{10, 12}}), 0));
    EXPECT_EQ(VisitedSquares(), TSquares{}) << "refused before it is recorded";
    // The full-board search plays it, finds no square the defender is forced to, and fails.
    Node.Reset(&Visited);
    EXPECT_FALSE(Node.FindFoursWin(*Board, Moves({{10, 12}}), 0));
    EXPECT_EQ(VisitedSquares(), (TSquares{{10, 12}}));
    EXPECT_FALSE(Node.FindShortestFoursWin(*Board, Moves({{10, 12}}), 0));
    // A stone is no move at all.
    EXPECT_FALSE(Node.FindFoursWin(*Board, Moves({{10, 10}, {3, 3}}), 0));
    EXPECT_FALSE(Node.FindMaskFoursWin(Board->Masks, Moves({{10, 10}}), 0));
}

TEST_F(SearchNodeTest, AnEmptyListFindsNothing) {
    Position(Ladder(true));
    for (int Entry = 0; Entry < 3; ++Entry) {
        SCOPED_TRACE(Entry);
        Node.Reset(&Visited);
        Visited.Add(SquareObject(0, 0));
        const TList& None = Moves({});
        const bool Found = Entry == 0   ? Node.FindFoursWin(*Board, None, 0)
                           : Entry == 1 ? Node.FindMaskFoursWin(Board->Masks, None, 0)
                                        : Node.FindShortestFoursWin(*Board, None, 0);
        EXPECT_FALSE(Found);
        EXPECT_EQ(Visited.Count(), Entry == 2 ? 1 : 0) << "the bounded search keeps the list";
        EXPECT_EQ(Node.MoveX, 111);
        EXPECT_EQ(Node.MoveY, 111);
    }
}

TEST_F(SearchNodeTest, TheClockStopsTheSearchEvenBeforeAFive) {
    Position(With(Ladder(true), {{0, 0, 'x'}, {0, 1, 'x'}, {0, 2, 'x'}, {0, 3, 'x'}}));
    Node.Reset(&Visited);
    Node.MoveX = 3;
    Node.MoveY = 4;
    Run.FixedClock.Days += 2 * Settings.TimeLimit;
    EXPECT_FALSE(Node.FindFoursWin(*Board, Moves({{0, 4}, {1, 9}}), 0));
    EXPECT_EQ(VisitedSquares(), (TSquares{{0, 4}, {1, 9}})) << "recorded before the clock";
    EXPECT_EQ(Node.MoveX, 3);
    EXPECT_EQ(Node.MoveY, 4);
    EXPECT_FALSE(Node.FindMaskFoursWin(Board->Masks, Moves({{0, 4}}), 0));
    // Once the time is over the bounded search still sees a five at once, but searches no
    // deeper level.
    EXPECT_TRUE(Node.FindShortestFoursWin(*Board, Moves({{0, 4}}), 0));
    EXPECT_FALSE(Node.FindShortestFoursWin(*Board, Moves({{1, 9}}), 0));
}

TEST_F(SearchNodeTest, TheClockRunningOutMidwayEndsEveryLaterStep) {
    Position(Ladder(true));
    for (bool Mask : {false, true}) {
        SCOPED_TRACE(Mask);
        // The first step reads no clock, the second one does and finds the time over.
        TimeControl = TTimeControl{};
        TimeControl.StartTime = Run.FixedClock.Days - 2 * Settings.TimeLimit;
        TimeControl.TimeCheckCounter = 99;
        Node.Reset(&Visited);
        const TList& All = *Lists.FourSquares[0];
        EXPECT_FALSE(Mask ? Node.FindMaskFoursWin(Board->Masks, All, 0)
                          : Node.FindFoursWin(*Board, All, 0));
        EXPECT_TRUE(TimeControl.TimeOver);
    }
}

TEST_F(SearchNodeTest, TheSearchLeavesThePositionAndTheListsAlone) {
    Position(Ladder(true));
    const auto Copy = std::make_unique<TBoard>(*Board);
    const auto ListsBefore = test::CandidateContents();
    Node.Reset(&Visited);
    EXPECT_TRUE(Node.FindFoursWin(*Board, *Lists.FourSquares[0], 0));
    EXPECT_TRUE(Node.FindShortestFoursWin(*Board, *Lists.FourSquares[0], 0));
    EXPECT_TRUE(Node.FindMaskFoursWin(Board->Masks, *Lists.FourSquares[0], 0));
    EXPECT_EQ(std::memcmp(Copy.get(), Board.get(), sizeof(TBoard)), 0);
    EXPECT_EQ(test::CandidateContents(), ListsBefore);
}

TEST_F(SearchNodeTest, FullBoardAndMaskSearchesAgreeOnRealPositions) {
    int Wins = 0;
    for (uint32_t Seed = 1; Seed <= 40; ++Seed)
        for (uint8_t Side = 0; Side < 2; ++Side) {
            SCOPED_TRACE(Seed * 10 + Side);
            RandomScatter(Seed, 20 + int(Seed % 20));
            const TList& Fours = *Lists.FourSquares[Side];

            Node.Reset(&Visited);
            const bool Full = Node.FindFoursWin(*Board, Fours, Side);
            const TSquares FullVisited = VisitedSquares();
            const auto FullMove = std::make_pair(Node.MoveX, Node.MoveY);
            Node.Reset(&Visited);
            EXPECT_EQ(Node.FindMaskFoursWin(Board->Masks, Fours, Side), Full);
            EXPECT_EQ(VisitedSquares(), FullVisited);
            EXPECT_EQ(std::make_pair(Node.MoveX, Node.MoveY), FullMove);
            EXPECT_EQ(Node.FindShortestFoursWin(*Board, Fours, Side), Full);
            Wins += Full;
        }
    // The positions hold both outcomes, or the comparison would prove little.
    EXPECT_GT(Wins, 5);
    EXPECT_LT(Wins, 75);
}

// Crowded scatters hold long sequences: the full-board search, whose deeper levels copy most of
// their position only when they go deeper, finds what the mask search finds in them, with the
// same squares tried in the same order.
TEST_F(SearchNodeTest, FullBoardAndMaskSearchesAgreeOnDenseScatters) {
    uint64_t DeeperSteps = 0;
    for (uint32_t Seed = 1; Seed <= 200; ++Seed)
        for (uint8_t Side = 0; Side < 2; ++Side) {
            SCOPED_TRACE(Seed * 10 + Side);
            RandomScatter(Seed + 1000, 24 + int(Seed % 24));
            const TList& Fours = *Lists.FourSquares[Side];

            Node.Reset(&Visited);
            SearchStats = TSearchStats{};
            const bool Full = Node.FindFoursWin(*Board, Fours, Side);
            const TSquares FullVisited = VisitedSquares();
            DeeperSteps += SearchStats.FourSteps -
                           std::min<uint64_t>(SearchStats.FourSteps, uint64_t(Fours.Count()));
            Node.Reset(&Visited);
            EXPECT_EQ(Node.FindMaskFoursWin(Board->Masks, Fours, Side), Full);
            EXPECT_EQ(VisitedSquares(), FullVisited);
            EXPECT_EQ(Node.FindShortestFoursWin(*Board, Fours, Side), Full);
        }
    // Without deeper levels the comparison would not reach the copies they take.
    EXPECT_GT(DeeperSteps, 100u);
}

} // namespace
} // namespace zivor
