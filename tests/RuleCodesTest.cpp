// The line codes of the rules other than freestyle and of the boards smaller than 20 × 20: the
// codes each side gets for the same line shapes under every rule, renju's forbidden squares on
// classic positions, and the edge of a small board.

#include <cstring>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/Candidates.h"
#include "board/Evaluation.h"
#include "board/RuleCodes.h"
#include "board/RunLists.h"
#include "board/Threats.h"
#include "tests/RenjuPositions.h"
#include "tests/TestSupport.h"
#include "turn/TurnDriver.h"

namespace zivor {
namespace {

class RuleCodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetRunState();
        CreateRunObjects();
    }
    void TearDown() override {
        FreeRunObjects();
        test::ResetRunState();
    }

    // Starts an empty board of the game Rules with the engine playing MySide, and empty lists.
    void Start(const TGameRules& Rules, uint8_t MySide) {
        FreeRunObjects();
        CreateRunObjects();
        GameRules = Rules;
        Sides.MySide = MySide;
        SetupSides();
        std::memset(&Board, 0, sizeof Board);
        ResetBoard(Board);
    }
    // Places a stone of side Side ('x' or 'o') on (X, Y).
    void Put(int X, int Y, char Side) {
        PlaceStone(Side == 'x' ? SideX : SideO, int8_t(X), int8_t(Y), Board);
    }
    // Places the stones of a row picture along row Y from X0: 'x' and 'o' are stones, every
    // other character an empty square; returns the X of the '?' in it.
    int PutRow(const std::string& Picture, int X0, int Y) {
        int Query = -1;
        for (size_t I = 0; I < Picture.size(); ++I) {
            const int X = X0 + int(I);
            if (Picture[I] == 'x' || Picture[I] == 'o') Put(X, Y, Picture[I]);
            if (Picture[I] == '?') Query = X;
        }
        return Query;
    }
    // Whether the square (X, Y) is in any candidate list of either colour.
    static bool InAnyList(int X, int Y) {
        for (int C = 0; C < 2; ++C)
            for (const auto* List : {Lists.ThreeSquares[C].get(), Lists.FourSquares[C].get(),
                                     Lists.OpenFourSquares[C].get(), Lists.FiveSquares[C].get()})
                if (List->Contains(X, Y)) return true;
        return false;
    }

    TBoard Board;
};

constexpr TGameRules Freestyle{20, 20, TRule::Freestyle};
constexpr TGameRules Standard{20, 20, TRule::Standard};
constexpr TGameRules Renju{20, 20, TRule::Renju};

// A line shape of 'x' stones along a row, the square '?' examined, and the code 'x' gets there
// under freestyle, under the standard rule, and under renju as black and as white.
struct TShape {
    const char* Name;
    const char* Row;
    uint8_t Freestyle, Standard, RenjuBlack, RenjuWhite;
};

const TShape Shapes[] = {
    {"five", "..xxxx?..", 9, 9, 9, 9},
    {"overline", "..xxx?xx..", 9, 0, 0, 9},
    {"four", "..o?xxx..", 7, 7, 7, 7},
    {"open four", "..?xxx...", 8, 8, 8, 8},
    {"open four beside an own stone", "x.?xxx...", 8, 7, 7, 8},
    {"four whose one completion makes six", "..?xx.xx..", 7, 4, 4, 7},
    {"straight three", "...?xx...", 6, 6, 6, 6},
    {"three whose straight four on one side makes six", "x..?xx...", 6, 5, 5, 6},
    {"split three", "..?x.x...", 5, 5, 5, 5},
};

TEST_F(RuleCodesTest, EverySideGetsTheCodeOfItsRuleForTheSameLine) {
    for (const TShape& S : Shapes) {
        const std::pair<TGameRules, uint8_t> Games[] = {
            {Freestyle, SideX}, {Standard, SideX}, {Renju, SideX}, {Renju, SideO}};
        const uint8_t Expected[] = {S.Freestyle, S.Standard, S.RenjuBlack, S.RenjuWhite};
        for (int G = 0; G < 4; ++G) {
            // The engine plays the shape's stones: 'x' as black, or as white under renju (the
            // stones' letter names the engine's side here, not black).
            Start(Games[G].first, Games[G].second);
            const char Own = Games[G].second == SideX ? 'x' : 'o';
            std::string Row = S.Row;
            for (char& C : Row) C = C == 'x' ? Own : C == 'o' ? (Own == 'x' ? 'o' : 'x') : C;
            const int X = PutRow(Row, 4, 10);
            EXPECT_EQ(int(RuleLine(Board.Masks, 1, X, 10, 0).Code), int(Expected[G]))
                << S.Name << " under game " << G;
        }
    }
}

TEST_F(RuleCodesTest, RenjuForbidsBlacksDoubleThreesDoubleFoursAndOverlines) {
    for (const test::TForbiddenCase& C : test::ForbiddenCases) {
        Start(Renju, SideX);
        for (auto [X, Y] : C.Black) Put(X, Y, 'x');
        for (auto [X, Y] : C.White) Put(X, Y, 'o');
        EXPECT_EQ(IsForbidden(Board.Masks, 7, 7), C.Forbidden) << C.Name;
    }
    // The straight-four square of the last but one case is forbidden in its own right.
    Start(Renju, SideX);
    for (auto [X, Y] : test::ForbiddenCases[7].Black) Put(X, Y, 'x');
    EXPECT_TRUE(IsForbidden(Board.Masks, 9, 7));
    // No other rule forbids anything.
    for (TGameRules Rules : {Freestyle, Standard}) {
        Start(Rules, SideX);
        for (auto [X, Y] : test::ForbiddenCases[0].Black) Put(X, Y, 'x');
        EXPECT_FALSE(IsForbidden(Board.Masks, 7, 7));
    }
}

TEST_F(RuleCodesTest, AForbiddenSquareIsNoThreatOfBlacksButStaysOneOfWhites) {
    // Black's double three at (7, 7) beside a white three through it, with the engine on either
    // side: black's codes there are 0 and the square is in none of black's lists.
    for (uint8_t Engine : {SideX, SideO}) {
        Start(Renju, Engine);
        for (auto [X, Y] : test::ForbiddenCases[0].Black) Put(X, Y, 'x');
        for (auto [X, Y] : std::vector<std::pair<int, int>>{{6, 6}, {5, 5}}) Put(X, Y, 'o');
        EvaluateBoard(Board);
        const int Black = Sides.ColourIndex[SideX], White = 1 - Black;
        const TCell& Q = Board.Cell(7, 7);
        EXPECT_EQ(Q.RenjuMark, RenjuForbidden | RenjuFarReach);
        EXPECT_EQ(Q.Best[Black], 0);
        EXPECT_EQ(Q.Best[White], 6);
        EXPECT_FALSE(Lists.ThreeSquares[Black]->Contains(7, 7));
        EXPECT_TRUE(Lists.ThreeSquares[White]->Contains(7, 7));
        uint8_t Codes[2];
        bool Double = false;
        FindThreat(uint8_t(Black), 7, 7, Board.Masks, Codes, Double, nullptr);
        EXPECT_EQ(Codes[Black], 0);
        EXPECT_EQ(Codes[White], 6);
        EXPECT_EQ(CodeFrom(Black, 7, 7, Board.Masks, 0), 0);
        // A square that only shares one of the threes is allowed and keeps its code.
        EXPECT_EQ(Board.Cell(10, 7).RenjuMark, 0);
        EXPECT_EQ(Board.Cell(10, 7).Best[Black], 6);
    }
}

TEST_F(RuleCodesTest, ASmallBoardEndsAtItsLastLine) {
    const TGameRules Small{15, 15, TRule::Freestyle};
    for (TGameRules Rules : {Small, TGameRules{15, 15, TRule::Standard}}) {
        Start(Rules, SideX);
        // A four along the 15th column and a three along the 15th row.
        for (int Y : {5, 6, 7, 8}) Put(14, Y, 'x');
        for (int X : {11, 12, 13}) Put(X, 14, 'x');
        EvaluateBoard(Board);
        EXPECT_TRUE(Lists.FiveSquares[0]->Contains(14, 4));
        EXPECT_TRUE(Lists.FiveSquares[0]->Contains(14, 9));
        // The edge blocks the three like a stone: a four at the corner, an open four inside.
        EXPECT_EQ(Board.Cell(14, 14).Best[0], 7);
        EXPECT_EQ(Board.Cell(10, 14).Best[0], 8);
        // Nothing beyond the edge is a square: no code, no list.
        for (auto [X, Y] :
             std::vector<std::pair<int, int>>{{15, 7}, {15, 14}, {14, 15}, {19, 19}}) {
            EXPECT_FALSE(OnBoard(X, Y));
            EXPECT_EQ(Board.Cell(X, Y).Content, SideOffBoard);
            EXPECT_FALSE(InAnyList(X, Y));
            uint8_t Codes[2] = {1, 1};
            bool Double = false;
            FindThreat(0, int16_t(X), int16_t(Y), Board.Masks, Codes, Double, nullptr);
            EXPECT_EQ(Codes[0] + Codes[1], 0);
            EXPECT_EQ(CodeFrom(0, int16_t(X), int16_t(Y), Board.Masks, 0), 0);
        }
    }
    // The same stones on the 20 × 20 board leave the row's three open at (14, 14).
    Start(Freestyle, SideX);
    for (int X : {11, 12, 13}) Put(X, 14, 'x');
    EvaluateBoard(Board);
    EXPECT_EQ(Board.Cell(14, 14).Best[0], 8);
}

TEST_F(RuleCodesTest, ARectangularBoardHasEachEdgeWhereItsSideEnds) {
    Start(TGameRules{17, 15, TRule::Freestyle}, SideX);
    EXPECT_TRUE(OnBoard(16, 14));
    EXPECT_FALSE(OnBoard(17, 0));
    EXPECT_FALSE(OnBoard(0, 15));
    // The diagonal through (16, 14) ends there: three stones before it make a four.
    for (int K : {1, 2, 3}) Put(16 - K, 14 - K, 'x');
    EvaluateBoard(Board);
    EXPECT_EQ(Board.Cell(16, 14).Best[0], 7);
    EXPECT_EQ(Board.Cell(12, 10).Best[0], 8);
}

} // namespace
} // namespace zivor
