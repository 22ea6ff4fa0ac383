// The alpha-beta win claims of the soak's games (tests/soak-claims): turns of the engine on the
// recorded positions at the recorded budgets, with the clock frozen so that the budget's search
// settings alone bound the work. The claims a defender's four refuted are no longer made; a win
// that held against the defender's four in its game is still claimed.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "claims/ClaimSample.h"
#include "proof/PNProof.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

// The stones of a game record of the soak: after a header line, one "X,Y,ms" line per stone,
// 1-based and 'x' first; the first line that is no stone ends the game.
claims::TMoves RecordMoves(const std::string& Name) {
    std::ifstream In(std::string(ZIVOR_SOURCE_DIR) + "/tests/soak-claims/" + Name + ".psq");
    std::string Line;
    std::getline(In, Line);
    claims::TMoves Moves;
    int X = 0, Y = 0, Ms = 0;
    char Comma1 = 0, Comma2 = 0;
    while (std::getline(In, Line)) {
        std::istringstream Fields(Line);
        if (!(Fields >> X >> Comma1 >> Y >> Comma2 >> Ms) || Comma1 != ',' || Comma2 != ',') break;
        Moves.push_back({X - 1, Y - 1});
    }
    return Moves;
}

// A claim of a game: the game, the number of the claimed move (counting every stone from 1)
// and the move time of the game.
struct TClaimCase {
    const char* Game;
    size_t MoveNumber;
    int BudgetMs;
};

// The turn before the claimed move, and the move the game records there.
struct TTurn {
    claims::TMoves Before;
    check::TPoint Played;
};

TTurn TurnOf(const TClaimCase& C) {
    claims::TMoves Moves = RecordMoves(C.Game);
    EXPECT_GE(Moves.size(), C.MoveNumber) << C.Game;
    if (Moves.size() < C.MoveNumber) return {};
    return {claims::TMoves(Moves.begin(), Moves.begin() + long(C.MoveNumber - 1)),
            Moves[C.MoveNumber - 1]};
}

class SoakClaimsTest : public ::testing::Test {
protected:
    void SetUp() override { CreateProver(); }
    void TearDown() override {
        FreeProver();
        test::ResetRunState();
    }
    test::TScratchDir Dir; // the engine's exchange files
};

// Each move was claimed as "WIN AB …" and answered by a four of the defender that forces a
// block, after which the claimer had no win. The engine may still play the move, but never
// with that claim.
TEST_F(SoakClaimsTest, ClaimsRefutedByTheDefendersFourAreNotMade) {
    const std::vector<TClaimCase> Cases = {
        {"main-batch-005-game-011", 24, 111},  {"main-batch-005-game-012", 24, 111},
        {"wide-batch-004-game-023", 20, 126},  {"wide-batch-009-game-069", 15, 217},
        {"final-batch-001-game-002", 19, 177}, {"final-batch-011-game-043", 18, 112},
        {"final-batch-014-game-062", 18, 247}, {"final-batch-019-game-057", 16, 201},
        {"final-batch-019-game-058", 16, 201},
    };
    for (const TClaimCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Game) + " move " + std::to_string(C.MoveNumber));
        const TTurn Turn = TurnOf(C);
        for (uint64_t Seed = 1; Seed <= 2; ++Seed) {
            const claims::TAnswer Answer =
                claims::AskEngine(Turn.Before, C.BudgetMs, claims::TClock::Frozen, Seed);
            ASSERT_TRUE(Answer.Moved);
            EXPECT_FALSE(Answer.Move == Turn.Played && Answer.Status.rfind("WIN AB", 0) == 0)
                << claims::PrintableStatus(Answer.Status);
        }
    }
}

// In the game x claimed the win with 9,12; o answered with its four 12,15, x blocked 12,16 and
// won at move 45. The four is searched now, and the claim holds against it at both budgets.
TEST_F(SoakClaimsTest, AWinThatSurvivesTheDefendersFourIsStillClaimed) {
    const TTurn Turn = TurnOf({"main-batch-005-game-011", 35, 111});
    for (int Budget : {111, 250}) {
        SCOPED_TRACE(Budget);
        const claims::TClaimReport Report =
            claims::AskAndCheck(Turn.Before, Budget, claims::TClock::Frozen, 1);
        EXPECT_TRUE(Report.Answer.Move == Turn.Played);
        EXPECT_EQ(Report.Answer.Status.rfind("WIN AB", 0), 0u)
            << claims::PrintableStatus(Report.Answer.Status);
        EXPECT_NE(Report.Check.Verdict, check::TVerdict::Refuted);
    }
}

} // namespace
} // namespace zivor
