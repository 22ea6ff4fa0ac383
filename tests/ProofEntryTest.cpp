// The call shapes of the proof searcher for the move selection and the alpha-beta search, and
// the quiet-move scan's changes to the ordering values.

#include "proof/ProofEntry.h"

#include <tuple>

#include "tests/ProofFixture.h"

namespace zivor {
namespace {

using test::TStone;

class ProofEntryTest : public test::ProofFixture {
protected:
    // Value[0] of every square, to compare before and after a scan.
    std::vector<int32_t> Values() const {
        std::vector<int32_t> Result;
        for (int QX = 0; QX < BoardSize; ++QX)
            for (int QY = 0; QY < BoardSize; ++QY) Result.push_back(Board->Cell(QX, QY).Value[0]);
        return Result;
    }
    // Runs the scan for colour 0 and checks that the candidate lists are left as they were.
    bool Scan(const TList* ScanRefuted, int32_t Budget) {
        const auto Before = Snapshot();
        const bool Result = ScanQuietMoves(*Board, 0, SideX, ScanRefuted, Budget);
        EXPECT_EQ(Snapshot(), Before) << "the candidate lists changed";
        EXPECT_EQ(Lists.RefutedLists[0]->Count(), 0);
        return Result;
    }
    int32_t Delta(const std::vector<int32_t>& Before, int QX, int QY) const {
        return Board->Cell(QX, QY).Value[0] - Before[QX * BoardSize + QY];
    }
};

// A square (X, Y) of the pattern below seen in one of four orientations: as drawn, mirrored
// in Y, transposed, and transposed then mirrored in X.
std::pair<int, int> Oriented(int Orientation, int X, int Y) {
    switch (Orientation) {
    case 1:
        return {X, 19 - Y};
    case 2:
        return {Y, X};
    case 3:
        return {19 - Y, X};
    default:
        return {X, Y};
    }
}

// The attacker's four on (5…7, 5) closed at (4, 5), and the column (8, 6), (8, 7) closed at
// (8, 8): the quiet move (8, 4), just below the stones' Y range, turns (8, 5) into a double
// four. In the other orientations the quiet move lies above the Y range, below the X range or
// above the X range.
std::vector<TStone> QuietDoubleFour(int Orientation) {
    std::vector<TStone> Stones = {{4, 5, 'o'}, {5, 5, 'x'}, {6, 5, 'x'}, {7, 5, 'x'},
                                  {8, 6, 'x'}, {8, 7, 'x'}, {8, 8, 'o'}};
    for (TStone& S : Stones) std::tie(S.X, S.Y) = Oriented(Orientation, S.X, S.Y);
    return Stones;
}

// The quiet move (10, 11) gives (10, 10) two open threes with (11, 10), (12, 10) and (10, 12).
const std::vector<TStone> QuietDoubleThree = {{11, 10, 'x'}, {12, 10, 'x'}, {10, 12, 'x'}};

// Four and open three on (8, 5) for the attacker.
const std::vector<TStone> FourThree = {{4, 5, 'o'}, {5, 5, 'x'}, {6, 5, 'x'},
                                       {7, 5, 'x'}, {8, 6, 'x'}, {8, 7, 'x'}};

// (10, 10) makes two open threes for the attacker; the defender has a double four on (5, 15).
const std::vector<TStone> RefutedThree = {
    {11, 10, 'x'}, {12, 10, 'x'}, {10, 11, 'x'}, {10, 12, 'x'}, {1, 15, 'x'}, {2, 15, 'o'},
    {3, 15, 'o'},  {4, 15, 'o'},  {5, 16, 'o'},  {5, 17, 'o'},  {5, 18, 'o'}, {5, 19, 'x'}};

TEST_F(ProofEntryTest, RootAttemptsUseTheirListsLevelsAndBudget) {
    Position(FourThree);
    Settings.PNNodeLimits[0] = 1000;
    int8_t WX = -1, WY = -1;
    ASSERT_TRUE(ProvePN1(*Board, WX, WY));
    EXPECT_EQ(WX, 8);
    EXPECT_EQ(WY, 5);
    EXPECT_EQ(Settings.PNNodeLimit, 1000);
    Settings.PNNodeLimits[0] = 0;
    EXPECT_FALSE(ProvePN1(*Board, WX, WY));

    // The fours-only attempts give the root's fours level 6, so no open three follows them.
    Settings.PNNodeLimits[0] = 1000;
    for (bool Second : {true, false}) {
        ASSERT_TRUE(Second ? ProvePN2(*Board, WX, WY) : ProvePN4(*Board, WX, WY));
        for (int32_t K : Children(0)) EXPECT_EQ(PNNodes[K].Level, 6);
    }

    // Open threes come in only through the screened lists: PN1's threes or PN3's defences.
    Position({{11, 10, 'x'}, {12, 10, 'x'}, {10, 11, 'x'}, {10, 12, 'x'}});
    EXPECT_FALSE(ProvePN2(*Board, WX, WY));
    ASSERT_TRUE(ProvePN1(*Board, WX, WY));
    ASSERT_TRUE(ProvePN3(*Board, SquareList({{10, 10}}), WX, WY));
    EXPECT_EQ(WX, 10);
    EXPECT_EQ(WY, 10);

    // A refuted defence ends up in RefutedLists[1].
    Position(RefutedThree);
    EXPECT_FALSE(ProvePN3(*Board, SquareList({{10, 10}}), WX, WY));
    EXPECT_EQ(SquaresOf(*Lists.RefutedLists[1]), (test::TSquareSet_{{10, 10}}));
}

TEST_F(ProofEntryTest, ProbesAttackWithTheGivenColourAtTheGivenPly) {
    std::vector<TStone> Swapped;
    for (TStone S : FourThree) Swapped.push_back({S.X, S.Y, S.Side == 'x' ? 'o' : 'x'});
    Position(Swapped);
    Settings.PNNodeLimits[2] = 1000;
    EXPECT_TRUE(ProbeFullLists(*Board, 1, 2));
    EXPECT_EQ(Settings.PNNodeLimit, 1000);
    Settings.PNNodeLimits[2] = 0;
    EXPECT_FALSE(ProbeFullLists(*Board, 1, 2));
    EXPECT_FALSE(ProbeFullLists(*Board, 1, 16)); // no such ply
    EXPECT_FALSE(ProbeFullLists(*Board, 1, -1));

    // The opponent's threes, all refuted by the double four, go to RefutedLists[Ply + 1].
    std::vector<TStone> Refuted;
    for (TStone S : RefutedThree) Refuted.push_back({S.X, S.Y, S.Side == 'x' ? 'o' : 'x'});
    Position(Refuted);
    Settings.PNNodeLimits[3] = 1000;
    EXPECT_FALSE(ProbeFullLists(*Board, 1, 3));
    EXPECT_EQ(SquaresOf(*Lists.RefutedLists[4]), SquaresOf(*Lists.ThreeSquares[1]));
    EXPECT_GE(Lists.RefutedLists[4]->IndexOf(SquareObject(10, 10)), 0);

    // Colour 0 has a five-square on (10, 10) that colour 1 must block: the block is the only
    // root move, direct when it makes a four for colour 1, screened when it makes a three.
    struct TCase {
        std::vector<TStone> Stones;
        bool Four;
    } Cases[] = {
        {{{10, 6, 'x'},
          {10, 7, 'x'},
          {10, 8, 'x'},
          {10, 9, 'x'},
          {10, 5, 'o'},
          {11, 10, 'o'},
          {12, 10, 'o'},
          {13, 10, 'o'},
          {14, 10, 'x'}},
         true},
        {{{10, 6, 'x'},
          {10, 7, 'x'},
          {10, 8, 'x'},
          {10, 9, 'x'},
          {10, 5, 'o'},
          {11, 10, 'o'},
          {12, 10, 'o'}},
         false},
    };
    for (const TCase& C : Cases) {
        Position(C.Stones);
        ASSERT_EQ(SquaresOf(*Lists.FiveSquares[0]), (test::TSquareSet_{{10, 10}}));
        Settings.PNNodeLimits[1] = 0;
        if (C.Four)
            ProbeForcedFourBlock(*Board, 1, 1);
        else
            ProbeForcedThreeBlock(*Board, 1, 1);
        ASSERT_EQ(Children(0).size(), 1u);
        EXPECT_EQ(PNNodes[1].X, 10);
        EXPECT_EQ(PNNodes[1].Y, 10);
        ProbeThreeDefences(*Board, 1, 1, SquareList({{10, 10}}));
        ASSERT_EQ(Children(0).size(), 1u);
        EXPECT_EQ(PNNodes[1].Level, 4); // screened: level 4 even though direct moves get 6
    }
}

TEST_F(ProofEntryTest, AScanThatIsSwitchedOffChangesNothing) {
    Position(QuietDoubleThree);
    const std::vector<uint8_t> Before(reinterpret_cast<uint8_t*>(Board.get()),
                                      reinterpret_cast<uint8_t*>(Board.get()) + sizeof(TBoard));
    TList& Penalised = SquareList({{10, 11}});
    Settings.RootPNEnabled = false;
    EXPECT_FALSE(Scan(&Penalised, 100));
    Settings.RootPNEnabled = true;
    EXPECT_FALSE(Scan(&Penalised, 0));
    EXPECT_EQ(0, std::memcmp(Before.data(), Board.get(), sizeof(TBoard)));
}

TEST_F(ProofEntryTest, AnEmptyBoardOnlyPaysThePenalties) {
    Settings.RootPNEnabled = true;
    const auto Before = Values();
    EXPECT_FALSE(Scan(&SquareList({{3, 3}}), 100));
    EXPECT_EQ(Delta(Before, 3, 3), -2000);
    auto After = Values();
    After[3 * BoardSize + 3] += 2000;
    EXPECT_EQ(After, Before);
}

TEST_F(ProofEntryTest, StrongSquaresGainWithoutASearch) {
    // (10, 15) gives both colours a straight three (code 6): +900 for each.
    Position({{11, 15, 'x'}, {12, 15, 'x'}, {10, 16, 'o'}, {10, 17, 'o'}});
    ASSERT_EQ(Board->Cell(10, 15).Best[0], 6);
    ASSERT_EQ(Board->Cell(10, 15).Best[1], 6);
    Settings.RootPNEnabled = true;
    const auto Before = Values();
    Scan(nullptr, 100);
    EXPECT_EQ(Delta(Before, 10, 15), 1800);
}

TEST_F(ProofEntryTest, AQuietMoveBeforeAWinByFoursGains999InTheWindowOnly) {
    // The window reaches the margin below the bounding box, but stops at the box above it.
    struct TCase {
        int Orientation;
        int Margin;
        int32_t Gain;
    } Cases[] = {{0, 1, 999}, {0, 0, 0}, {1, 1, 0}, {2, 1, 999}, {2, 0, 0}, {3, 1, 0}};
    Settings.RootPNEnabled = true;
    for (const TCase& C : Cases) {
        Position(QuietDoubleFour(C.Orientation));
        const auto [QX, QY] = Oriented(C.Orientation, 8, 4);
        const auto [FX, FY] = Oriented(C.Orientation, 8, 5);
        ASSERT_LE(Board->Cell(QX, QY).Best[0], 5);
        // The quiet move does lead to a win by fours, wherever it lies.
        TLineMasks After = Board->Masks;
        PlaceStoneOnMasks(SideX, static_cast<int8_t>(QX), static_cast<int8_t>(QY), After);
        TList Four;
        Four.Add(SquareObject(FX, FY));
        SearchNode->Reset(nullptr);
        ASSERT_TRUE(SearchNode->FindMaskFoursWin(After, Four, 0));

        Board->CandidateMargin = C.Margin;
        const auto Before = Values();
        const bool Result = Scan(nullptr, 100);
        if (C.Gain != 0) {
            EXPECT_TRUE(Result);
        }
        EXPECT_EQ(Delta(Before, QX, QY), C.Gain) << "orientation " << C.Orientation;
    }
}

TEST_F(ProofEntryTest, AQuietMoveBeforeAProvedWinGains900AfterItsPenalty) {
    Settings.RootPNEnabled = true;
    for (bool Penalised : {false, true}) {
        Position(QuietDoubleThree);
        ASSERT_LE(Board->Cell(10, 11).Best[0], 5);
        const auto Before = Values();
        EXPECT_TRUE(Scan(Penalised ? &SquareList({{10, 11}}) : nullptr, 2000));
        EXPECT_EQ(Delta(Before, 10, 11), Penalised ? -2000 + 900 : 900);
    }

    // With the defender's double four on (5, 4) every screened three is refuted: the quiet move
    // gains nothing, and no refuted square is left behind, not even by the scan's last square
    // (12, 12), whose proof attempt refutes threes too.
    std::vector<TStone> Stones = QuietDoubleThree;
    Stones.insert(Stones.end(), {{1, 4, 'x'},
                                 {2, 4, 'o'},
                                 {3, 4, 'o'},
                                 {4, 4, 'o'},
                                 {5, 3, 'o'},
                                 {5, 2, 'o'},
                                 {5, 1, 'o'},
                                 {5, 0, 'x'}});
    Position(Stones);
    ASSERT_EQ(Board->MaxX, 12);
    ASSERT_EQ(Board->MaxY, 12);
    const auto Before = Values();
    Scan(nullptr, 2000);
    EXPECT_EQ(Delta(Before, 10, 11), 0);
}

} // namespace
} // namespace zivor
