// The independent checker of the engine's win claims: its verdicts on hand-made claims (a
// known false claim and its mirror images, true claims, the claimer's counter-fives inside the
// opponent's fours), and every claim the engine makes over a fixed sample of positions.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "claims/ClaimSample.h"
#include "proof/PNProof.h"
#include "tests/TestSupport.h"
#include "winchecker/WinChecker.h"

namespace zivor {
namespace {

using check::TPoint;
using check::TVerdict;

// The position after the stones, each given as X, Y and 'x' or 'o', in a game of Side × Side
// squares played by Rule.
check::TPosition Position(const std::vector<test::TStone>& Stones, int Side = check::Size,
                          check::TRule Rule = check::TRule::Freestyle) {
    check::TPosition Board(Side, Rule);
    for (const test::TStone& S : Stones) Board.Set({S.X, S.Y}, S.Side);
    return Board;
}

// x to move; x's four at 8,10 forces o to 9,10, which gives o two five squares at once (9,9
// and 8,9) while x has none.
const std::vector<test::TStone> DefendersSecondFour = {
    {5, 10, 'x'}, {6, 10, 'x'},  {7, 10, 'x'},  {8, 7, 'x'},  {8, 8, 'x'},
    {9, 14, 'x'}, {13, 14, 'x'}, {4, 10, 'o'},  {9, 11, 'o'}, {9, 12, 'o'},
    {9, 13, 'o'}, {10, 11, 'o'}, {11, 12, 'o'}, {12, 13, 'o'}};

// The claim of 8,10 is refuted in all eight images of the board: o's forced reply leaves x to
// move against two five squares.
TEST(WinCheckerTest, RefutesTheFourThatGivesTheDefenderTwoFives) {
    for (int Image = 0; Image < 8; ++Image) {
        SCOPED_TRACE(Image);
        auto Map = [Image](int X, int Y) {
            if (Image & 1) X = check::Size - 1 - X;
            if (Image & 2) Y = check::Size - 1 - Y;
            if (Image & 4) std::swap(X, Y);
            return TPoint{X, Y};
        };
        std::vector<test::TStone> Stones;
        for (const test::TStone& S : DefendersSecondFour) {
            TPoint P = Map(S.X, S.Y);
            Stones.push_back({P.X, P.Y, S.Side});
        }
        check::TCheckResult Result = check::CheckClaim(Position(Stones), 'x', Map(8, 10));
        ASSERT_EQ(Result.Verdict, TVerdict::Refuted) << check::VerdictName(Result.Verdict);
        EXPECT_EQ(Result.Line, std::vector<TPoint>{Map(9, 10)});
    }
}

// o's fours: 13,5 forces x to 14,5, then 14,4 (or 10,8) makes an open four on the diagonal. The
// stones of x at 14,6 … 14,8 turn x's forced block into a four of x's own.
const std::vector<test::TStone> OpponentFours = {{10, 5, 'o'}, {11, 5, 'o'}, {12, 5, 'o'},
                                                 {12, 6, 'o'}, {11, 7, 'o'}, {9, 5, 'x'}};
const std::vector<test::TStone> CounterThree = {{14, 6, 'x'}, {14, 7, 'x'}, {14, 8, 'x'}};

std::vector<test::TStone> Join(std::vector<test::TStone> A, const std::vector<test::TStone>& B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// The verdicts on claims of x, each with the refutation line the checker must give, on the
// 20 x 20 freestyle board unless a case names another: renju's x loses by a forbidden move and
// cannot block on a forbidden square, and a six wins no standard game.
TEST(WinCheckerTest, VerdictsOnHandMadeClaims) {
    using check::TRule;
    // x's double three at 7,7; o's diagonal four at 3,3 would leave x only that square to block.
    const std::vector<test::TStone> DoubleThree = {{8, 7, 'x'}, {9, 7, 'x'}, {7, 8, 'x'},
                                                   {7, 9, 'x'}, {2, 2, 'x'}, {8, 8, 'x'},
                                                   {4, 4, 'o'}, {5, 5, 'o'}, {6, 6, 'o'}};
    // x's six on row 3 beside o's four on column 10.
    const std::vector<test::TStone> Six = {
        {3, 3, 'x'},  {4, 3, 'x'},   {6, 3, 'x'},   {7, 3, 'x'},   {8, 3, 'x'},
        {10, 9, 'x'}, {10, 10, 'o'}, {10, 11, 'o'}, {10, 12, 'o'}, {10, 13, 'o'}};
    struct TCase {
        const char* Name;
        std::vector<test::TStone> Stones;
        TPoint Move;
        TVerdict Verdict;
        std::string Line;
        int Side = 20;
        TRule Rule = TRule::Freestyle;
    };
    const std::vector<TCase> Cases = {
        {"the claimed move completes five",
         {{3, 3, 'x'}, {4, 3, 'x'}, {5, 3, 'x'}, {6, 3, 'x'}, {10, 10, 'o'}, {10, 11, 'o'}},
         {7, 3},
         TVerdict::NotRefuted,
         ""},
        {"an open four",
         {{3, 3, 'x'}, {4, 3, 'x'}, {5, 3, 'x'}, {10, 10, 'o'}, {10, 11, 'o'}, {10, 12, 'o'}},
         {6, 3},
         TVerdict::NotRefuted,
         ""},
        {"the opponent's four is left open",
         {{3, 3, 'x'},
          {4, 3, 'x'},
          {10, 10, 'o'},
          {10, 11, 'o'},
          {10, 12, 'o'},
          {10, 13, 'o'},
          {10, 9, 'x'}},
         {5, 3},
         TVerdict::Refuted,
         "10,14"},
        {"the opponent wins by fours after a quiet move",
         OpponentFours,
         {2, 17},
         TVerdict::Refuted,
         "13,5 14,5 14,4"},
        {"a four of the claimer's own comes first",
         Join(OpponentFours, {{2, 17, 'x'}, {3, 17, 'x'}, {4, 17, 'x'}, {1, 17, 'o'}}),
         {5, 17},
         TVerdict::NotRefuted,
         ""},
        {"the claimer's forced block makes an open four",
         Join(OpponentFours, CounterThree),
         {2, 17},
         TVerdict::NotRefuted,
         ""},
        {"the claimer's forced block makes a four whose block is a four",
         Join(Join(OpponentFours, CounterThree), {{14, 9, 'o'}}),
         {2, 17},
         TVerdict::Refuted,
         "13,5 14,5 14,4"},
        {"the square is taken", OpponentFours, {9, 5}, TVerdict::Invalid, ""},
        {"the square is off the board", OpponentFours, {20, 5}, TVerdict::Invalid, ""},
        {"a five stands already",
         {{3, 3, 'o'}, {4, 3, 'o'}, {5, 3, 'o'}, {6, 3, 'o'}, {7, 3, 'o'}},
         {10, 10},
         TVerdict::Invalid,
         ""},
        {"renju: a forbidden move loses by itself",
         DoubleThree,
         {7, 7},
         TVerdict::Refuted,
         "",
         15,
         TRule::Renju},
        {"freestyle: the same double three",
         DoubleThree,
         {7, 7},
         TVerdict::NotRefuted,
         "",
         15,
         TRule::Freestyle},
        {"renju: a four that x could block only on a forbidden square",
         DoubleThree,
         {12, 12},
         TVerdict::Refuted,
         "3,3",
         15,
         TRule::Renju},
        {"freestyle: x blocks that four",
         DoubleThree,
         {12, 12},
         TVerdict::NotRefuted,
         "",
         15,
         TRule::Freestyle},
        {"standard: a six is no five, and o's four is left open",
         Six,
         {5, 3},
         TVerdict::Refuted,
         "10,14",
         20,
         TRule::Standard},
        {"freestyle: the six wins", Six, {5, 3}, TVerdict::NotRefuted, "", 20, TRule::Freestyle},
        {"a square beyond the small board",
         Six,
         {15, 3},
         TVerdict::Invalid,
         "",
         15,
         TRule::Freestyle},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        check::TCheckResult Result =
            check::CheckClaim(Position(C.Stones, C.Side, C.Rule), 'x', C.Move);
        EXPECT_EQ(check::VerdictName(Result.Verdict), std::string(check::VerdictName(C.Verdict)));
        if (C.Verdict == TVerdict::Refuted) {
            EXPECT_EQ(check::LineText(Result.Line), C.Line);
        }
    }
}

// The replay accepts only real refutations: a line cut short, a block on the wrong square, or
// an opponent move that is no four.
TEST(WinCheckerTest, ReplayRejectsLinesThatAreNoRefutation) {
    check::TPosition Board = Position(OpponentFours);
    const TPoint Quiet{2, 17};
    EXPECT_TRUE(check::ConfirmRefutation(Board, 'x', Quiet, {{13, 5}, {14, 5}, {10, 8}}));
    const std::vector<std::vector<TPoint>> Wrong = {
        {},                                  // no move
        {{13, 5}, {14, 5}},                  // the opponent's winning move is missing
        {{13, 5}, {14, 4}, {10, 8}},         // the claimer's reply is not the forced block
        {{12, 7}, {14, 5}, {10, 8}},         // the opponent's first move is no four
        {{13, 5}, {14, 5}, {10, 8}, {9, 9}}, // moves after the end
    };
    for (const auto& Line : Wrong) {
        SCOPED_TRACE(check::LineText(Line));
        EXPECT_FALSE(check::ConfirmRefutation(Board, 'x', Quiet, Line));
    }
}

// Every win the engine claims over a fixed sample, from a fixed seed, of self-play positions,
// random openings and positions where the side to move has a four whose only block gives the
// opponent two fives, at the settings of the budgets 0.3 s and 1 s, and of 5 s on every tenth
// position to keep the test short, with the clock frozen so that the search settings alone
// bound the work: none is refuted. Every refuted claim is a failure that names its position.
TEST(WinCheckerTest, EngineClaimsOverAFixedSampleStand) {
    test::TScratchDir Dir; // the engine's exchange files, also those of the self-play games
    CreateProver();
    std::vector<claims::TMoves> Sample = claims::SelfPlayPositions(20, 7);
    for (const auto& More : {claims::RandomOpenings(20, 7), claims::TrapPositions(20, 7)})
        Sample.insert(Sample.end(), More.begin(), More.end());
    int Claims = 0, Refuted = 0;
    for (auto [Budget, Step] : {std::pair{300, 1}, {1000, 1}, {5000, 10}})
        for (size_t K = 0; K < Sample.size(); K += size_t(Step)) {
            claims::TClaimReport Report =
                claims::AskAndCheck(Sample[K], Budget, claims::TClock::Frozen, K + 1);
            if (!Report.Claimed) continue;
            ++Claims;
            EXPECT_NE(Report.Check.Verdict, TVerdict::Inconsistent);
            if (Report.Check.Verdict != TVerdict::Refuted) continue;
            ++Refuted;
            ADD_FAILURE() << claims::RefutationText(Sample[K], Budget, Report);
        }
    FreeProver();
    test::ResetRunState();
    std::printf("positions %zu, claims checked %d, refuted %d\n", Sample.size(), Claims, Refuted);
    EXPECT_GT(Claims, 0);
}

// Under the standard rule and renju, on the 15 × 15 board, the full-time search's claims over
// a sample of each game at 100 ms a move stand too.
TEST(WinCheckerTest, ClaimsOfEveryGameStand) {
    test::TScratchDir Dir;
    CreateProver();
    int Claims = 0;
    for (claims::TGame Game :
         {claims::TGame{15, check::TRule::Standard}, claims::TGame{15, check::TRule::Renju}}) {
        std::vector<claims::TMoves> Sample = claims::SelfPlayPositions(15, 3, Game);
        for (const auto& More :
             {claims::RandomOpenings(15, 3, Game), claims::TrapPositions(10, 3, Game)})
            Sample.insert(Sample.end(), More.begin(), More.end());
        for (size_t K = 0; K < Sample.size(); ++K) {
            claims::TClaimReport Report = claims::AskAndCheck(Sample[K], 100, claims::TClock::Real,
                                                              K + 1, {}, TSearchKind::Full, Game);
            if (!Report.Claimed) continue;
            ++Claims;
            EXPECT_NE(Report.Check.Verdict, TVerdict::Inconsistent);
            if (Report.Check.Verdict == TVerdict::Refuted)
                ADD_FAILURE() << "rule " << int(Game.Rule) << ": "
                              << claims::RefutationText(Sample[K], 100, Report);
        }
    }
    FreeProver();
    test::ResetRunState();
    std::printf("claims checked %d\n", Claims);
    EXPECT_GT(Claims, 0);
}

// The full-time search over the same sample, at a real clock of 100 ms a move, since its clock
// is what stops it: none of its claims is refuted either.
TEST(WinCheckerTest, FullSearchClaimsOverTheSampleStand) {
    test::TScratchDir Dir;
    CreateProver();
    std::vector<claims::TMoves> Sample = claims::SelfPlayPositions(20, 7);
    for (const auto& More : {claims::RandomOpenings(20, 7), claims::TrapPositions(20, 7)})
        Sample.insert(Sample.end(), More.begin(), More.end());
    int Claims = 0;
    for (size_t K = 0; K < Sample.size(); ++K) {
        claims::TClaimReport Report =
            claims::AskAndCheck(Sample[K], 100, claims::TClock::Real, K + 1, {}, TSearchKind::Full);
        if (!Report.Claimed) continue;
        ++Claims;
        EXPECT_NE(Report.Check.Verdict, TVerdict::Inconsistent);
        if (Report.Check.Verdict == TVerdict::Refuted)
            ADD_FAILURE() << claims::RefutationText(Sample[K], 100, Report);
    }
    FreeProver();
    test::ResetRunState();
    std::printf("positions %zu, claims checked %d\n", Sample.size(), Claims);
    EXPECT_GT(Claims, 0);
}

} // namespace
} // namespace zivor
