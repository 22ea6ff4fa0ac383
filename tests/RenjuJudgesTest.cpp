// Renju's forbidden moves as three judges that share no code tell them: the engine's (from its
// pattern tables), the manager's (the referee's plain scan) and the win checker's (its windows
// of the lines). They agree on the classic positions and on every empty square of random
// crowded positions.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/Board.h"
#include "board/RuleCodes.h"
#include "manager/Rules.h"
#include "tests/RenjuPositions.h"
#include "tests/SearchPositions.h"
#include "tests/TestSupport.h"
#include "winchecker/WinChecker.h"

namespace zivor {
namespace {

constexpr int Side = 15;

// One position as each judge holds it.
struct TJudges {
    TBoard Engine;
    manager::TGameBoard Referee{manager::TGame{Side, manager::TRule::Renju}};
    check::TPosition Checker{Side, check::TRule::Renju};

    TJudges() {
        std::memset(&Engine, 0, sizeof Engine);
        ResetBoard(Engine);
    }
    void Put(int X, int Y, char Stone) {
        PlaceStone(Stone == 'x' ? SideX : SideO, int8_t(X), int8_t(Y), Engine);
        Referee.Place(X, Y, Stone);
        Checker.Set({X, Y}, Stone);
    }
    // Each judge's verdict on a black stone on the empty square (X, Y), as "EMC" letters: the
    // engine's, the manager's, the checker's, '1' for forbidden.
    std::string Verdicts(int X, int Y) {
        std::string V;
        V += IsForbidden(Engine.Masks, X, Y) ? '1' : '0';
        Referee.Place(X, Y, 'x');
        V += manager::ForbiddenMove(Referee, X, Y) ? '1' : '0';
        Referee.Remove(X, Y);
        Checker.Set({X, Y}, 'x');
        V += check::IsForbiddenMove(Checker, {X, Y}) ? '1' : '0';
        Checker.Set({X, Y}, '.');
        return V;
    }
};

class RenjuJudgesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetRunState();
        GameRules = TGameRules{Side, Side, TRule::Renju};
        Sides.MySide = SideX;
        SetupSides();
    }
    void TearDown() override { test::ResetRunState(); }
};

TEST_F(RenjuJudgesTest, TheJudgesAgreeOnTheClassicPositions) {
    for (const test::TForbiddenCase& C : test::ForbiddenCases) {
        TJudges J;
        for (auto [X, Y] : C.Black) J.Put(X, Y, 'x');
        for (auto [X, Y] : C.White) J.Put(X, Y, 'o');
        EXPECT_EQ(J.Verdicts(7, 7), C.Forbidden ? "111" : "000") << C.Name;
    }
}

TEST_F(RenjuJudgesTest, TheJudgesAgreeOnEverySquareOfCrowdedPositions) {
    int Forbidden = 0;
    for (uint32_t Seed = 1; Seed <= 200; ++Seed) {
        TJudges J;
        test::TTestRandom R(Seed);
        // Black's stones outnumber white's two to one, so that black's shapes cross often.
        const int Stones = 14 + R.Next(16);
        for (int Placed = 0; Placed < Stones;) {
            const int X = 2 + R.Next(11), Y = 2 + R.Next(11);
            if (J.Referee.At(X, Y) != manager::EmptySquare) continue;
            J.Put(X, Y, Placed % 3 == 2 ? 'o' : 'x');
            ++Placed;
        }
        for (int X = 0; X < Side; ++X)
            for (int Y = 0; Y < Side; ++Y) {
                if (J.Referee.At(X, Y) != manager::EmptySquare) continue;
                const std::string V = J.Verdicts(X, Y);
                ASSERT_TRUE(V == "000" || V == "111")
                    << "seed " << Seed << " square " << X << "," << Y << ": " << V;
                Forbidden += V == "111";
            }
    }
    // The positions hold forbidden squares enough for the agreement to mean something.
    EXPECT_GT(Forbidden, 100);
}

} // namespace
} // namespace zivor
