// The threat detector: best codes of both colours, the tie rule between directions, the reply
// squares of the strongest threats in their order, the double-threat flag, and the board edge.

#include <cstring>
#include <utility>
#include <vector>

#include "board/Board.h"
#include "board/Patterns.h"
#include "board/RunLists.h"
#include "board/Threats.h"
#include "tests/SearchPositions.h"
#include "tests/TestSupport.h"
#include "turn/TurnDriver.h"

namespace zivor {
namespace {

using TSquares = std::vector<std::pair<int, int>>;

// A stone by colour index.
struct TColourStone {
    int Colour, X, Y;
};

class ThreatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetRunState();
        Sides.MySide = SideX;
        SetupSides();
        CreateRunObjects();
        std::memset(&Board, 0, sizeof Board);
        ResetBoard(Board);
    }
    void TearDown() override { FreeRunObjects(); }

    void Place(const std::vector<TColourStone>& Stones) {
        for (const TColourStone& S : Stones)
            PlaceStone(Sides.SideOfColour[S.Colour], static_cast<int8_t>(S.X),
                       static_cast<int8_t>(S.Y), Board);
    }
    static TSquares SquaresOf(const TList& List) {
        TSquares Result;
        for (int32_t I = 0; I < List.Count(); ++I) {
            const auto* S = static_cast<const TXY*>(List.Get(I));
            Result.emplace_back(S->X, S->Y);
        }
        return Result;
    }

    TBoard Board;
};

// Where FindThreat looks: the examined colour (Side), the square and the incoming Double.
struct TQuery {
    uint8_t Side;
    int X, Y;
    bool DoubleIn;
};

// What comes back: both best codes (−1: not checked) and the outgoing Double.
struct TAnswer {
    int Code0, Code1;
    bool DoubleOut;
};

// One examined square: the stones, the query, and the answer with its reply squares.
struct TThreatCase {
    const char* Name;
    std::vector<TColourStone> Stones;
    TQuery Query;
    TAnswer Answer;
    TSquares Replies;
};

TEST_F(ThreatsTest, CodesRepliesAndDoubleFlag) {
    // Own stones of the double threat of (10, 10): a straight three in the column and the row.
    const std::vector<TColourStone> Cross = {{0, 10, 8}, {0, 10, 9}, {0, 8, 10}, {0, 9, 10}};
    // A straight three of colour 0 in the column and an open four of colour 1 in the row.
    const std::vector<TColourStone> Mixed = {
        {0, 10, 8}, {0, 10, 9}, {1, 11, 10}, {1, 12, 10}, {1, 13, 10}};
    const std::vector<TThreatCase> Cases = {
        {"five lists no reply",
         {{0, 10, 6}, {0, 10, 7}, {0, 10, 8}, {0, 10, 9}},
         {0, 10, 10, true},
         {9, -1, false},
         {}},
        {"overline counts as five",
         {{0, 10, 5}, {0, 10, 6}, {0, 10, 7}, {0, 10, 8}, {0, 10, 10}},
         {0, 10, 9, false},
         {9, -1, false},
         {}},
        {"open four: both ends",
         {{0, 10, 7}, {0, 10, 8}, {0, 10, 9}},
         {0, 10, 10, true},
         {8, -1, false},
         {{10, 6}, {10, 11}}},
        {"double three, second replies wanted",
         Cross,
         {0, 10, 10, true},
         {6, -1, true},
         {{7, 10}, {11, 10}, {10, 7}, {10, 11}}},
        {"double three, second replies not wanted",
         Cross,
         {0, 10, 10, false},
         {6, -1, true},
         {{7, 10}, {11, 10}}},
        {"double three seen by the other colour", Cross, {1, 10, 10, true}, {6, 1, false}, {}},
        // Four in the column, split three in the row, straight three on the diagonal: the
        // strongest is the four, and the later three is the second.
        {"four first, later three second",
         {{1, 10, 6},
          {0, 10, 7},
          {0, 10, 8},
          {0, 10, 9},
          {0, 7, 10},
          {0, 8, 10},
          {0, 8, 8},
          {0, 9, 9}},
         {0, 10, 10, true},
         {7, -1, true},
         {{10, 11}, {7, 7}, {11, 11}}},
        // Two split threes: three replies each, the row (later direction) first.
        {"six replies at most",
         {{0, 10, 7}, {0, 10, 8}, {0, 7, 10}, {0, 8, 10}},
         {0, 10, 10, true},
         {5, -1, true},
         {{9, 10}, {6, 10}, {11, 10}, {10, 9}, {10, 6}, {10, 11}}},
        // .X.XX.X.. : two squares make an open four, but no three in a row, so code 5; the gap
        // comes first, then the outer ends.
        {"split three, not straight",
         {{0, 10, 7}, {0, 10, 9}, {0, 10, 12}},
         {0, 10, 10, false},
         {5, -1, false},
         {{10, 8}, {10, 6}, {10, 11}}},
        // O.XXX.... : a three cramped on one side is stopped in ascending order.
        {"cramped three",
         {{1, 10, 6}, {0, 10, 8}, {0, 10, 9}},
         {0, 10, 10, false},
         {5, -1, false},
         {{10, 7}, {10, 11}, {10, 12}}},
        // X.XXX.X.. : two completing squares, yet a four and not an open four.
        {"split four is no open four",
         {{0, 6, 10}, {0, 8, 10}, {0, 9, 10}, {0, 12, 10}},
         {0, 10, 10, false},
         {7, -1, false},
         {{7, 10}}},
        {"both colours' best codes", Mixed, {0, 10, 10, false}, {6, 8, false}, {{10, 7}, {10, 11}}},
        {"other colour's open four", Mixed, {1, 10, 10, false}, {6, 8, false}, {{9, 10}, {14, 10}}},
        {"board edge closes a four",
         {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}},
         {0, 0, 3, false},
         {7, -1, false},
         {{0, 4}}},
        {"open four next to the edge",
         {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}},
         {0, 0, 4, false},
         {8, -1, false},
         {{0, 0}, {0, 5}}},
        {"last square of a row",
         {{0, 16, 19}, {0, 17, 19}, {0, 18, 19}},
         {0, 19, 19, false},
         {7, -1, false},
         {{15, 19}}},
        {"anti-diagonal into the corner",
         {{0, 3, 16}, {0, 2, 17}, {0, 1, 18}},
         {0, 0, 19, false},
         {7, -1, false},
         {{4, 15}}},
        {"diagonal of exactly five squares",
         {{0, 15, 0}, {0, 16, 1}, {0, 17, 2}, {0, 18, 3}},
         {0, 19, 4, false},
         {9, -1, false},
         {}},
        // The diagonal X − Y = 16 holds four squares: no five fits, so it gives nothing.
        {"diagonal too short for five",
         {{0, 16, 0}, {0, 17, 1}, {0, 18, 2}},
         {0, 19, 3, true},
         {1, 1, false},
         {}},
        {"weak code clears Double", {{0, 10, 9}}, {0, 10, 10, true}, {3, 1, false}, {}},
    };
    for (const TThreatCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::memset(&Board, 0, sizeof Board);
        ResetBoard(Board);
        Place(C.Stones);
        uint8_t Codes[2] = {99, 99};
        bool Double = C.Query.DoubleIn;
        TList Replies;
        FindThreat(C.Query.Side, static_cast<int16_t>(C.Query.X), static_cast<int16_t>(C.Query.Y),
                   Board.Masks, Codes, Double, &Replies);
        if (C.Answer.Code0 >= 0) {
            EXPECT_EQ(Codes[0], C.Answer.Code0);
        }
        if (C.Answer.Code1 >= 0) {
            EXPECT_EQ(Codes[1], C.Answer.Code1);
        }
        EXPECT_EQ(Double, C.Answer.DoubleOut);
        EXPECT_EQ(SquaresOf(Replies), C.Replies);

        // Without a list the codes and the flag come out the same.
        uint8_t BareCodes[2] = {99, 99};
        bool BareDouble = C.Query.DoubleIn;
        FindThreat(C.Query.Side, static_cast<int16_t>(C.Query.X), static_cast<int16_t>(C.Query.Y),
                   Board.Masks, BareCodes, BareDouble, nullptr);
        EXPECT_EQ(BareCodes[0], Codes[0]);
        EXPECT_EQ(BareCodes[1], Codes[1]);
        EXPECT_EQ(BareDouble, Double);
    }
}

TEST_F(ThreatsTest, RepliesAreAppendedAsTheSharedSquareObjects) {
    Place({{0, 10, 7}, {0, 10, 8}, {0, 10, 9}});
    TList Replies;
    Replies.Add(SquareObject(3, 3));
    uint8_t Codes[2];
    bool Double = false;
    FindThreat(0, 10, 10, Board.Masks, Codes, Double, &Replies);
    ASSERT_EQ(Replies.Count(), 3);
    EXPECT_EQ(Replies.Get(0), SquareObject(3, 3));
    EXPECT_EQ(Replies.Get(1), SquareObject(10, 6));
    EXPECT_EQ(Replies.Get(2), SquareObject(10, 11));
}

TEST_F(ThreatsTest, OccupiedOrOffBoardSquareLeavesFlagAndListAlone) {
    Place({{0, 10, 7}, {0, 10, 8}, {0, 10, 9}, {1, 5, 5}});
    const std::vector<std::pair<int, int>> Squares = {{10, 8}, {5, 5}, {20, 10}, {10, -1}};
    for (auto [X, Y] : Squares)
        for (bool DoubleIn : {false, true}) {
            SCOPED_TRACE(testing::Message() << X << "," << Y << " Double " << DoubleIn);
            TList Replies;
            Replies.Add(SquareObject(0, 0));
            uint8_t Codes[2] = {99, 99};
            bool Double = DoubleIn;
            FindThreat(0, static_cast<int16_t>(X), static_cast<int16_t>(Y), Board.Masks, Codes,
                       Double, &Replies);
            EXPECT_EQ(Codes[0], 0);
            EXPECT_EQ(Codes[1], 0);
            EXPECT_EQ(Double, DoubleIn);
            EXPECT_EQ(SquaresOf(Replies), (TSquares{{0, 0}}));
        }
}

// The detector written out plainly from the full tables, square by square: per direction the
// nine-square windows read cell by cell, the tie rule as a running best and second.
struct TReferenceThreat {
    uint8_t Codes[2] = {0, 0};
    bool Double = false;
    TSquares Replies;
};

TReferenceThreat ReferenceThreat(const TBoard& Board, uint8_t Side, int X, int Y, bool DoubleIn) {
    TReferenceThreat R;
    R.Double = DoubleIn;
    const TCell& Centre = Board.Cell(X, Y);
    if (Centre.Content != SideNone) return R;
    const int S = Side == 0 ? 0 : 1;
    uint8_t Best[2] = {0, 0}, Second[2] = {0, 0};
    int BestDir[2] = {-1, -1}, SecondDir[2] = {-1, -1};
    uint32_t Windows[4][3] = {}; // colour 0, colour 1, off the board
    for (int D = 0; D < 4; ++D) {
        for (int J = 0; J < 9; ++J) {
            const int QX = X + (J - 4) * DirDX[D], QY = Y + (J - 4) * DirDY[D];
            const uint8_t C = OnBoard(QX, QY) ? Board.Cell(QX, QY).Content : SideOffBoard;
            if (C == SideOffBoard)
                Windows[D][2] |= 1u << J;
            else if (C != SideNone)
                Windows[D][Sides.ColourIndex[C]] |= 1u << J;
        }
        for (int K = 0; K < 2; ++K) {
            const uint8_t Code =
                LineCodeTable[PatternIndex(Windows[D][K], Windows[D][1 - K] | Windows[D][2])];
            if (Code >= Best[K]) {
                Second[K] = Best[K];
                SecondDir[K] = BestDir[K];
                Best[K] = Code;
                BestDir[K] = D;
            } else if (Code >= Second[K]) {
                Second[K] = Code;
                SecondDir[K] = D;
            }
        }
    }
    R.Codes[0] = Best[0];
    R.Codes[1] = Best[1];
    R.Double = Best[S] >= 5 && Second[S] >= 5;
    if (Best[S] < 5) return R;
    auto Append = [&](int D) {
        const int32_t Word =
            ReplyWordTable[PatternIndex(Windows[D][S], Windows[D][1 - S] | Windows[D][2])];
        if (Word == 0) return false;
        for (int Field = 0; Field < 3; ++Field) {
            const int G = (Word >> (3 + 3 * Field)) & 7;
            if (G == 7) continue;
            const int T = (Word & 7) + G - 5;
            R.Replies.emplace_back(X + T * DirDX[D], Y + T * DirDY[D]);
        }
        return true;
    };
    if (Append(BestDir[S]) && DoubleIn && R.Double) Append(SecondDir[S]);
    return R;
}

TEST_F(ThreatsTest, AgreesWithThePlainDetectorOnRandomPositions) {
    for (uint32_t Seed = 1; Seed <= 40; ++Seed) {
        test::RandomPosition(Board, Seed, 8 + int(Seed) % 30);
        for (int X = 0; X < BoardSize; ++X)
            for (int Y = 0; Y < BoardSize; ++Y)
                for (uint8_t Side : {0, 1})
                    for (bool DoubleIn : {false, true}) {
                        const TReferenceThreat Want = ReferenceThreat(Board, Side, X, Y, DoubleIn);
                        TList Replies;
                        uint8_t Codes[2];
                        bool Double = DoubleIn;
                        FindThreat(Side, int16_t(X), int16_t(Y), Board.Masks, Codes, Double,
                                   &Replies);
                        ASSERT_EQ(Codes[0], Want.Codes[0]) << Seed << " " << X << "," << Y;
                        ASSERT_EQ(Codes[1], Want.Codes[1]) << Seed << " " << X << "," << Y;
                        ASSERT_EQ(Double, Want.Double) << Seed << " " << X << "," << Y;
                        ASSERT_EQ(SquaresOf(Replies), Want.Replies) << Seed << " " << X << "," << Y;
                    }
    }
}

TEST_F(ThreatsTest, CodeFromGivesTheDetectorsCodeFromItsFloorUp) {
    for (uint32_t Seed = 1; Seed <= 40; ++Seed) {
        test::RandomPosition(Board, Seed, 8 + int(Seed) % 30);
        for (int X = -1; X <= BoardSize; ++X)
            for (int Y = -1; Y <= BoardSize; ++Y) {
                uint8_t Codes[2];
                bool Double = false;
                FindThreat(0, int16_t(X), int16_t(Y), Board.Masks, Codes, Double, nullptr);
                for (int K = 0; K < 2; ++K)
                    for (int Floor = 0; Floor <= 10; ++Floor)
                        ASSERT_EQ(CodeFrom(K, int16_t(X), int16_t(Y), Board.Masks, uint8_t(Floor)),
                                  Codes[K] >= Floor ? Codes[K] : 0)
                            << Seed << " " << X << "," << Y << " colour " << K << " floor "
                            << Floor;
            }
    }
}

TEST(ThreatsTableTest, EveryCodeHasTheStonesItNeeds) {
    // A line whose window holds fewer of the colour's stones (the square itself not counted)
    // than StonesForCode[c] never has code c.
    for (uint32_t Index = 1u << 13; Index < PatternTableSize; ++Index) {
        if ((Index & (1u << 13)) == 0) continue;
        const int Stones = __builtin_popcount((Index >> 9) & ~16u);
        ASSERT_GE(Stones, StonesForCode[LineCodeTable[Index]]) << Index;
    }
}

TEST(ThreatsTableTest, NoLineBeatsTheBestCodeOfItsOwnWindow) {
    // What CodeFrom leaves out: the lines whose own window's best code is below its floor.
    for (uint32_t Own = 0; Own < 512; ++Own) {
        if ((Own & 16u) != 0) continue;
        for (uint32_t Blockers = 0; Blockers < 512; ++Blockers) {
            if ((Blockers & (Own | 16u)) != 0) continue;
            ASSERT_LE(CompactLineCodeTable[EmptySquareIndex(Own, Blockers)], OwnWindowBestCode[Own])
                << Own << " " << Blockers;
        }
    }
}

} // namespace
} // namespace zivor
