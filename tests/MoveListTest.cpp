// The move list of a ply: the exact order of the quicksort among equal keys, the bisection
// insertion of squares beyond the twentieth, the padding of a short list, the window and the
// top-20 property on real positions.

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "board/Board.h"
#include "board/Evaluation.h"
#include "staircase/MoveList.h"
#include "staircase/PlyState.h"
#include "tests/SearchPositions.h"

namespace zivor {
namespace {

class MoveListTest : public ::testing::Test {
protected:
    MoveListTest() : Board(Plies.PlyBoards[1]) {
        std::memset(&Board, 0, sizeof Board);
        ResetBoard(Board);
        Plies.MoverIndex = 0;
    }

    // Gives (X, Y) the key Key for colour 0 and makes (X, Y) part of the window.
    void SetKey(int X, int Y, int32_t Key) {
        Board.Cell(X, Y).Value[0] = Key;
        Board.MinX = std::min(Board.MinX, X);
        Board.MaxX = std::max(Board.MaxX, X);
        Board.MinY = std::min(Board.MinY, Y);
        Board.MaxY = std::max(Board.MaxY, Y);
    }

    // The squares of column 3 that entries of ply 1 name, as their Y, in list order.
    std::vector<int> ListedYs() const {
        std::vector<int> Ys;
        for (const TCell& C : Plies.PlyMoves[1]) Ys.push_back(C.Y);
        return Ys;
    }
    std::vector<int32_t> ListedKeys() const {
        std::vector<int32_t> Keys;
        for (const TCell& C : Plies.PlyMoves[1]) Keys.push_back(C.Value[0]);
        return Keys;
    }

    test::TSearchRun Run;
    TBoard& Board;
};

// Keys of the 20 squares (3, 0) … (3, 19) in scan order, with many ties.
constexpr int32_t TiedKeys[20] = {5, 3, 5, 1, 3, 5, 2, 2, 5, 3, 1, 4, 4, 5, 3, 2, 1, 5, 4, 3};

TEST_F(MoveListTest, TwentySquaresAreSortedOnceInTheQuicksortsOrderOfTies) {
    for (int Y = 0; Y < 20; ++Y) SetKey(3, Y, TiedKeys[Y] * 10);
    BuildMoveList(1);
    // Equal keys come out in the order this quicksort leaves them, which the searches see.
    EXPECT_EQ(ListedYs(), (std::vector<int>{5,  17, 8, 13, 2,  0, 12, 18, 11, 14,
                                            19, 4,  9, 1,  15, 7, 6,  10, 3,  16}));
    EXPECT_EQ(ListedKeys(), (std::vector<int32_t>{50, 50, 50, 50, 50, 50, 40, 40, 40, 30,
                                                  30, 30, 30, 30, 20, 20, 20, 10, 10, 10}));
}

// The 21st square in scan order, (4, 0), with the key it brings and where it ends up.
struct TTwentyFirstCase {
    int32_t Key;
    std::vector<int> Ys; // the Y of every entry, 0 standing for (4, 0) where it entered
};

TEST_F(MoveListTest, TheTwentyFirstSquareEntersByBisection) {
    const std::vector<int> Sorted = {5,  17, 8, 13, 2,  0, 12, 18, 11, 14,
                                     19, 4,  9, 1,  15, 7, 6,  10, 3,  16};
    const TTwentyFirstCase Cases[] = {
        // Equal to the last entry: it stays out.
        {10, Sorted},
        // Between: it goes before the run of equal keys it lands next to, the last drops out.
        {11, {5, 17, 8, 13, 2, 0, 12, 18, 11, 14, 19, 4, 9, 1, 15, 7, 6, -1, 10, 3}},
        {20, {5, 17, 8, 13, 2, 0, 12, 18, 11, 14, 19, 4, 9, 1, -1, 15, 7, 6, 10, 3}},
        // An equal key met by the bisection: the new square stands before that entry.
        {30, {5, 17, 8, 13, 2, 0, 12, 18, 11, -1, 14, 19, 4, 9, 1, 15, 7, 6, 10, 3}},
        {50, {5, 17, 8, 13, -1, 2, 0, 12, 18, 11, 14, 19, 4, 9, 1, 15, 7, 6, 10, 3}},
        {40, {5, 17, 8, 13, 2, 0, -1, 12, 18, 11, 14, 19, 4, 9, 1, 15, 7, 6, 10, 3}},
        // Above all: first place.
        {60, {-1, 5, 17, 8, 13, 2, 0, 12, 18, 11, 14, 19, 4, 9, 1, 15, 7, 6, 10, 3}},
    };
    for (const TTwentyFirstCase& Case : Cases) {
        SCOPED_TRACE(Case.Key);
        std::memset(&Board, 0, sizeof Board);
        ResetBoard(Board);
        for (int Y = 0; Y < 20; ++Y) SetKey(3, Y, TiedKeys[Y] * 10);
        SetKey(4, 0, Case.Key);
        BuildMoveList(1);
        std::vector<int> Ys;
        for (const TCell& C : Plies.PlyMoves[1]) Ys.push_back(C.X == 4 ? -1 : C.Y);
        EXPECT_EQ(Ys, Case.Ys);
    }
}

TEST_F(MoveListTest, AShortListIsPaddedWithEmptyKeysOnly) {
    // What the entries held before: the padding must leave everything but the key alone.
    for (TCell& C : Plies.PlyMoves[1]) {
        std::memset(&C, 0, sizeof C);
        C.X = 99;
        C.Sum[1] = 4242;
    }
    const int32_t Keys[7] = {7, 30, 12, 99, 1, 45, 8};
    for (int I = 0; I < 7; ++I) SetKey(2 + I, 6, Keys[I]);
    // A stone inside the window never qualifies.
    PlaceStone(SideX, 5, 7, Board);
    BuildMoveList(1);

    const TMoveList& L = Plies.PlyMoves[1];
    const std::vector<int32_t> Expected = {99, 45, 30, 12, 8, 7, 1};
    for (int I = 0; I < 7; ++I) {
        EXPECT_EQ(L[I].Value[0], Expected[I]);
        EXPECT_EQ(L[I].Y, 6);
        EXPECT_EQ(L[I].Sum[1], 0) << "a whole cell copy";
    }
    for (int I = 7; I < 20; ++I) {
        EXPECT_EQ(L[I].Value[0], EmptyMoveKey);
        EXPECT_EQ(L[I].X, 99);
        EXPECT_EQ(L[I].Sum[1], 4242);
    }
}

TEST_F(MoveListTest, TheWindowIsTheBoxWidenedByTheMarginAndClippedToTheBoard) {
    // Every square qualifies; the window alone decides which are scanned.
    for (int X = 0; X < 20; ++X)
        for (int Y = 0; Y < 20; ++Y) Board.Cell(X, Y).Value[0] = 1000 - 10 * X - Y;

    struct TWindowCase {
        int MinX, MinY, MaxX, MaxY, Margin;
        int X0, X1, Y0, Y1; // the window expected
    };
    const TWindowCase Cases[] = {
        {0, 0, 1, 1, 4, 0, 5, 0, 5},         // at the corner, clipped to the board
        {18, 19, 19, 19, 4, 14, 19, 15, 19}, // at the far corner
        {9, 9, 9, 9, 1, 8, 10, 8, 10},       // the nine squares around the centre
        {50, 50, -50, -50, 4, 1, 0, 1, 0},   // no stones: an empty window
    };
    for (const TWindowCase& C : Cases) {
        SCOPED_TRACE(C.MinX * 100 + C.MaxX);
        Board.MinX = C.MinX;
        Board.MinY = C.MinY;
        Board.MaxX = C.MaxX;
        Board.MaxY = C.MaxY;
        Board.CandidateMargin = C.Margin;
        BuildMoveList(1);
        std::vector<int32_t> Expected;
        for (int X = C.X0; X <= C.X1; ++X)
            for (int Y = C.Y0; Y <= C.Y1; ++Y) Expected.push_back(1000 - 10 * X - Y);
        std::sort(Expected.begin(), Expected.end(), std::greater<>());
        Expected.resize(20, EmptyMoveKey);
        EXPECT_EQ(ListedKeys(), Expected);
    }
}

TEST_F(MoveListTest, RealPositionsListTheTwentyBestEmptySquaresOfTheMover) {
    for (uint32_t Seed = 1; Seed <= 8; ++Seed)
        for (uint8_t Mover = 0; Mover < 2; ++Mover) {
            SCOPED_TRACE(Seed * 10 + Mover);
            test::ClearCandidateLists();
            test::RandomPosition(Board, Seed, 6 + 4 * int(Seed));
            Board.CandidateMargin = 2;
            EvaluateBoard(Board);
            Plies.MoverIndex = Mover;
            BuildMoveList(1);

            std::vector<int32_t> Keys;
            for (int X = std::max(0, Board.MinX - 2); X <= std::min(19, Board.MaxX + 2); ++X)
                for (int Y = std::max(0, Board.MinY - 2); Y <= std::min(19, Board.MaxY + 2); ++Y)
                    if (Board.Cell(X, Y).Value[Mover] > 0)
                        Keys.push_back(Board.Cell(X, Y).Value[Mover]);
            std::sort(Keys.begin(), Keys.end(), std::greater<>());
            Keys.resize(20, EmptyMoveKey);

            const TMoveList& L = Plies.PlyMoves[1];
            for (int I = 0; I < 20; ++I) {
                EXPECT_EQ(L[I].Value[Mover], Keys[I]) << "entry " << I;
                if (Keys[I] == EmptyMoveKey) continue;
                // A verbatim copy of an empty square's cell.
                EXPECT_EQ(std::memcmp(&L[I], &Board.Cell(L[I].X, L[I].Y), sizeof(TCell)), 0);
                EXPECT_EQ(L[I].Content, SideNone);
            }
        }
}

TEST_F(MoveListTest, ListsOfOtherPliesAndPliesWithoutAListAreLeftAlone) {
    SetKey(3, 3, 5);
    const TMoveList Before = Plies.PlyMoves[1];
    BuildMoveList(0);
    BuildMoveList(16);
    EXPECT_EQ(std::memcmp(&Before, &Plies.PlyMoves[1], sizeof Before), 0);
    Plies.PlyBoards[15] = Board;
    BuildMoveList(15);
    EXPECT_EQ(Plies.PlyMoves[15][0].Value[0], 5);
    EXPECT_EQ(Plies.PlyMoves[15][1].Value[0], EmptyMoveKey);
}

} // namespace
} // namespace zivor
