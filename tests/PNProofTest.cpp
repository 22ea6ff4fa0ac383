// The proof-number searcher: root expansions that decide at once, the thresholds and the
// squares to avoid, the numbers of double threats and of replies that make five, the
// verification of open threes against the defender's fours, the pools at their limits, and the
// candidate lists left as they were found.

#include <climits>

#include "tests/ProofFixture.h"

namespace zivor {
namespace {

using test::TStone;

class PNProofTest : public test::ProofFixture {};

// The attacker's row four on (5…7, 5) blocked at (4, 5): (8, 5) makes a four whose only reply
// is (9, 5).
const std::vector<TStone> RowFour = {{4, 5, 'o'}, {5, 5, 'x'}, {6, 5, 'x'}, {7, 5, 'x'}};

// RowFour plus (8, 6), (8, 7): (8, 5) is a four and an open three at once.
std::vector<TStone> FourThree() {
    auto Stones = RowFour;
    Stones.insert(Stones.end(), {{8, 6, 'x'}, {8, 7, 'x'}});
    return Stones;
}

// (10, 10) makes two open threes: the row with (11, 10), (12, 10) and the column with
// (10, 11), (10, 12).
const std::vector<TStone> DoubleThree = {
    {11, 10, 'x'}, {12, 10, 'x'}, {10, 11, 'x'}, {10, 12, 'x'}};

// The defender's double four on (5, 15), far from everything else: the row (2…4, 15) and the
// column (5, 16…18), each closed at its far end.
const std::vector<TStone> DefenderDoubleFour = {{1, 15, 'x'}, {2, 15, 'o'}, {3, 15, 'o'},
                                                {4, 15, 'o'}, {5, 16, 'o'}, {5, 17, 'o'},
                                                {5, 18, 'o'}, {5, 19, 'x'}};

std::vector<TStone> Joined(std::vector<TStone> A, const std::vector<TStone>& B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

TEST_F(PNProofTest, RootFiveIsProvedByTheRootExpansionAlone) {
    Position({{10, 6, 'x'}, {10, 7, 'x'}, {10, 8, 'x'}, {10, 9, 'x'}});
    const TList& Fives = *Lists.FiveSquares[0];
    ASSERT_EQ(Fives.Count(), 2);
    ASSERT_TRUE(Prove(0, nullptr, &Fives, 0));
    const auto* First = static_cast<const TXY*>(Fives.Get(0));
    EXPECT_EQ(X, First->X);
    EXPECT_EQ(Y, First->Y);
    EXPECT_EQ(Prover->NodeCount, 2); // the two five moves, nothing else
    EXPECT_EQ(Prover->SlotCount, 0); // a five needs no position of its own
    const TPNNode& Five = PNNodes[1];
    EXPECT_EQ(Five.Status, PNStatusFive);
    EXPECT_EQ(Five.Proof, 0);
    EXPECT_EQ(Five.Disproof, PNInfinity);
    EXPECT_EQ(Five.FirstChild, 0);
}

TEST_F(PNProofTest, OpenFourIsProvedAtOnceAndItsProvedRepliesAreNeverSelectedAgain) {
    Position({{10, 7, 'x'}, {10, 8, 'x'}, {10, 9, 'x'}});
    const TList& OpenFours = *Lists.OpenFourSquares[0];
    ASSERT_EQ(OpenFours.Count(), 2);
    ASSERT_TRUE(Prove(0, nullptr, &OpenFours, 0));
    EXPECT_EQ(Prover->SlotCount, 2);
    const TPNNode& Move = PNNodes[1];
    EXPECT_EQ(Move.Status, 8);
    EXPECT_EQ(Move.Proof, 0);
    ASSERT_EQ(Children(1).size(), 2u);
    for (int32_t R : Children(1)) {
        EXPECT_EQ(PNNodes[R].Proof, 0);
        // A proved reply must look infinitely hard to disprove, or an AND node above it could
        // pick it as most proving and expand an already proved position.
        EXPECT_GE(PNNodes[R].Disproof, PNInfinity);
    }
    EXPECT_GE(Move.Disproof, PNInfinity);
}

TEST_F(PNProofTest, AMoveOrReplySquareToAvoidMakesNoChild) {
    Position(RowFour);
    ASSERT_EQ(CodeAt(8, 5, 0), 7);
    struct TCase {
        std::vector<std::pair<int, int>> Avoid;
        bool Screened;
        bool Child;
    } Cases[] = {
        {{}, false, true},        {{{12, 12}}, false, true}, {{{8, 5}}, false, false},
        {{{9, 5}}, false, false}, {{{9, 5}}, true, false},   {{{3, 3}, {8, 5}}, true, false},
    };
    for (const TCase& C : Cases) {
        TList& Candidate = SquareList({{8, 5}});
        Prove(0, C.Screened ? &Candidate : nullptr, C.Screened ? nullptr : &Candidate, 0, 4, 4,
              &SquareList(C.Avoid));
        EXPECT_EQ(Children(0).size(), C.Child ? 1u : 0u) << "screened " << C.Screened;
        if (!C.Child) {
            EXPECT_EQ(PNNodes[0].Status, PNStatusDead);
            EXPECT_EQ(PNNodes[0].Disproof, 0);
        }
    }
}

TEST_F(PNProofTest, ACodeEqualToTheThresholdIsNotEnough) {
    // At the root the threshold is 4: a closed three (code 4) is refused, an open three taken.
    Position({{10, 7, 'o'}, {10, 8, 'x'}, {10, 9, 'x'}});
    ASSERT_EQ(CodeAt(10, 10, 0), 4);
    Prove(0, nullptr, &SquareList({{10, 10}}), 0);
    EXPECT_TRUE(Children(0).empty());
    Position({{10, 8, 'x'}, {10, 9, 'x'}});
    ASSERT_GE(CodeAt(10, 10, 0), 5);
    Prove(0, nullptr, &SquareList({{10, 10}}), 0);
    EXPECT_EQ(Children(0).size(), 1u);

    // Below a root move of level L only codes above L follow: after the four (8, 5) and its
    // reply (9, 5), the straight three on (9, 6) (code 6) is taken below level 5, not level 6.
    Position(Joined(RowFour, {{10, 6, 'x'}, {11, 6, 'x'}}));
    TLineMasks After = Board->Masks;
    PlaceStoneOnMasks(SideX, 8, 5, After);
    PlaceStoneOnMasks(SideO, 9, 5, After);
    uint8_t Codes[2];
    bool Flag = false;
    FindThreat(0, 9, 6, After, Codes, Flag, nullptr);
    ASSERT_EQ(Codes[0], 6);
    for (uint8_t Level : {5, 6}) {
        // A budget of 3 allows exactly one expansion after the root's: that of the reply.
        Prove(0, nullptr, &SquareList({{8, 5}}), 3, 4, Level);
        const int32_t Reply = PNNodes[1].FirstChild;
        ASSERT_NE(Reply, 0);
        ASSERT_EQ(PNNodes[Reply].X, 9);
        ASSERT_EQ(PNNodes[Reply].Y, 5);
        EXPECT_EQ(ChildOn(Reply, 9, 6) != 0, Level == 5) << "level " << int(Level);
        for (int32_t K : Children(Reply)) EXPECT_GT(PNNodes[K].Status, Level);
    }
}

TEST_F(PNProofTest, NodeLimitZeroStopsAfterTheRootExpansion) {
    Position(FourThree());
    const TList& Fours = *Lists.FourSquares[0];
    ASSERT_TRUE(Fours.IndexOf(SquareObject(8, 5)) >= 0);
    EXPECT_FALSE(Prove(0, nullptr, &Fours, 0));
    EXPECT_EQ(X, -1);                                // not written on failure
    EXPECT_EQ(Prover->NodeCount, 2 * Fours.Count()); // each four with its one reply
    EXPECT_NE(PNNodes[0].Proof, 0);
    EXPECT_NE(PNNodes[0].Disproof, 0);

    ASSERT_TRUE(Prove(0, nullptr, &Fours, 1000));
    EXPECT_EQ(X, 8);
    EXPECT_EQ(Y, 5);

    // A negative budget stops as early as 0 does.
    EXPECT_FALSE(Prove(0, nullptr, &Fours, -5));
    EXPECT_EQ(Prover->NodeCount, 2 * Fours.Count());
}

TEST_F(PNProofTest, ADoubleThreatTakesTheMaximumOfItsRepliesInsteadOfTheSum) {
    // (10, 10) makes split threes in the row (11, 13) and the column (12, 13): three replies
    // each. As a double threat the move's proof number is 1; the single three's is 3.
    struct TCase {
        std::vector<TStone> Stones;
        bool Double;
    } Cases[] = {
        {{{11, 10, 'x'}, {13, 10, 'x'}, {10, 12, 'x'}, {10, 13, 'x'}}, true},
        {{{11, 10, 'x'}, {13, 10, 'x'}}, false},
    };
    for (const TCase& C : Cases) {
        Position(C.Stones);
        Prove(0, nullptr, &SquareList({{10, 10}}), 0);
        const TPNNode& Move = PNNodes[1];
        ASSERT_EQ(Children(1).size(), 3u);
        EXPECT_EQ(Move.DoubleThreat, C.Double ? 1 : 0);
        EXPECT_EQ(Move.Proof, C.Double ? 1 : 3);
        EXPECT_EQ(Move.Disproof, 1);
    }
}

TEST_F(PNProofTest, AReplyThatMakesFiveIsLostForTheAttacker) {
    // The defender's column (9, 1…4) makes five on (9, 5), which is also the only reply to the
    // four (8, 5). Played as a quiet reply, the attacker would "win" with the column open four
    // on (8, 4) or (8, 8) after the defender has already made five.
    Position(Joined(FourThree(), {{9, 1, 'o'}, {9, 2, 'o'}, {9, 3, 'o'}, {9, 4, 'o'}}));
    EXPECT_FALSE(Prove(0, nullptr, &SquareList({{8, 5}}), 1000));
    const int32_t Reply = PNNodes[1].FirstChild;
    ASSERT_NE(Reply, 0);
    EXPECT_EQ(PNNodes[Reply].Status, PNStatusDead);
    EXPECT_EQ(PNNodes[Reply].Proof, PNInfinity);
    EXPECT_EQ(PNNodes[Reply].Disproof, 0);
    EXPECT_EQ(PNNodes[Reply].FirstChild, 0); // never expanded
    EXPECT_EQ(PNNodes[0].Disproof, 0);
}

TEST_F(PNProofTest, VerificationDisprovesAThreeAfterWhichTheDefenderWinsByFours) {
    TList& Three = SquareList({{10, 10}});
    Position(DoubleThree);
    ASSERT_TRUE(Prove(0, nullptr, &Three, 10000));
    EXPECT_EQ(X, 10);
    EXPECT_EQ(Y, 10);

    Position(Joined(DoubleThree, DefenderDoubleFour));
    TLineMasks After = Board->Masks;
    PlaceStoneOnMasks(SideX, 10, 10, After);
    SearchNode->Reset(nullptr);
    ASSERT_TRUE(SearchNode->FindMaskFoursWin(After, *Lists.FourSquares[1], 1));
    // As a direct candidate the three is not screened: the tree proves it, and only the
    // verification pass finds the defender's fours and disproves it.
    EXPECT_FALSE(Prove(0, nullptr, &Three, 10000));
    EXPECT_GT(Prover->NodeCount, 1);
    EXPECT_EQ(PNNodes[1].Proof, PNInfinity);
    EXPECT_EQ(PNNodes[1].Disproof, 0);
    EXPECT_EQ(Prover->VerifyDepth, 0);

    // As a screened candidate it is refuted before it gets a node.
    EXPECT_FALSE(Prove(0, &Three, nullptr, 10000));
    EXPECT_EQ(Prover->NodeCount, 0);
    EXPECT_EQ(SquaresOf(Refuted), (test::TSquareSet_{{10, 10}}));
}

// x to move. The four (8, 10) forces (9, 10), which gives o two fives at once, (9, 9) in the
// column and (8, 9) on the diagonal; x's open four on (8, 9) blocks only one of them.
const std::vector<TStone> SecondFour = {{5, 10, 'x'},  {6, 10, 'x'}, {7, 10, 'x'},  {8, 7, 'x'},
                                        {8, 8, 'x'},   {9, 14, 'x'}, {13, 14, 'x'}, {4, 10, 'o'},
                                        {9, 11, 'o'},  {9, 12, 'o'}, {9, 13, 'o'},  {10, 11, 'o'},
                                        {11, 12, 'o'}, {12, 13, 'o'}};

// The four (8, 5) forces (9, 5), which makes o's diagonal four on (9…12, 5…8) with its five on
// (13, 9); x's block there is an open four in the column (13, 9…12).
const std::vector<TStone> BlockIsOpenFour = {
    {5, 5, 'x'},   {6, 5, 'x'}, {7, 5, 'x'},  {8, 4, 'x'},  {13, 10, 'x'}, {13, 11, 'x'},
    {13, 12, 'x'}, {4, 5, 'o'}, {10, 6, 'o'}, {11, 7, 'o'}, {12, 8, 'o'}};

TEST_F(PNProofTest, AfterAReplyTheAttackerMustLeaveTheDefenderNoFive) {
    // In every image of the board: the block that is an open four wins when the reply left
    // the defender that one five, and loses when the reply also made a second four (o's column
    // on (9, 1…3) gets its five on (9, 4)); the search saw only the four it answers.
    struct TCase {
        const char* Name;
        std::vector<TStone> Stones;
        std::pair<int, int> Four;
        bool Proved;
    } Cases[] = {
        {"single five", BlockIsOpenFour, {8, 5}, true},
        {"two fives",
         Joined(BlockIsOpenFour, {{9, 1, 'o'}, {9, 2, 'o'}, {9, 3, 'o'}}),
         {8, 5},
         false},
        {"two fives, game position", SecondFour, {8, 10}, false},
    };
    for (const TCase& C : Cases) {
        for (int K = 0; K < 8; ++K) {
            Position(test::StonesImage(K, C.Stones));
            auto [FX, FY] = test::SquareImage(K, C.Four.first, C.Four.second);
            EXPECT_EQ(Prove(0, nullptr, &SquareList({{FX, FY}}), 20000), C.Proved)
                << C.Name << ", image " << K;
            if (C.Proved) continue;
            // With all of the attacker's candidates the four is not proved either.
            Prove(0, Lists.ThreeSquares[0].get(), Lists.FourSquares[0].get(), 20000);
            const int32_t Four = ChildOn(0, FX, FY);
            EXPECT_TRUE(Four == 0 || PNNodes[Four].Proof != 0) << C.Name << ", image " << K;
            EXPECT_FALSE(X == FX && Y == FY) << C.Name << ", image " << K;
        }
    }
}

// The best code of colour K over every empty square of Masks.
uint8_t BestCodeOnBoard(const TLineMasks& Masks, int K) {
    uint8_t Best = 0;
    for (int QX = 0; QX < BoardSize; ++QX)
        for (int QY = 0; QY < BoardSize; ++QY) {
            uint8_t C[2];
            bool Flag = false;
            FindThreat(static_cast<uint8_t>(K), static_cast<int16_t>(QX), static_cast<int16_t>(QY),
                       Masks, C, Flag, nullptr);
            Best = std::max(Best, C[K]);
        }
    return Best;
}

// The position before AND node M's move, for the attacker P.AttackerStone.
TLineMasks PositionBefore(const TPNProof& P, int32_t M) {
    const TPNNode& Move = PNNodes[M];
    if (Move.Parent == 0) return PNMasks[0];
    const TPNNode& Reply = PNNodes[Move.Parent];
    TLineMasks Before = PNMasks[Reply.Slot];
    PlaceStoneOnMasks(P.AttackerStone, PNNodes[Reply.Parent].X, PNNodes[Reply.Parent].Y, Before);
    PlaceStoneOnMasks(P.DefenderStone, Reply.X, Reply.Y, Before);
    return Before;
}

// Whether node K lies on the proved part of the tree: it and every node above it proved.
bool OnProvedPart(int32_t K) {
    for (; K != 0; K = PNNodes[K].Parent)
        if (PNNodes[K].Proof != 0) return false;
    return PNNodes[0].Proof == 0;
}

TEST_F(PNProofTest, NoAttackerMoveLeavesTheDefenderAFiveAndNoProvedThreeAnOpenFour) {
    // On the trees of positions where the callers let the search take open threes: no
    // attacker move that is not a five leaves the defender a five to make, and no open three
    // on a proof that stands leaves him an open four, made from a three of his that the move
    // did not stop.
    int Moves = 0, ProvedThrees = 0;
    for (const auto& Stones : SamplePositions()) {
        for (uint8_t Side : {0, 1}) {
            if (!OpenPosition(Stones, Side)) continue;
            Prove(Side, Lists.ThreeSquares[Side].get(), Lists.FourSquares[Side].get(), 3000);
            const TPNProof& P = *Prover;
            for (int32_t M = 1; M <= P.NodeCount; ++M) {
                const TPNNode& Move = PNNodes[M];
                if (Move.IsOr) continue;
                const TLineMasks Before = PositionBefore(P, M);
                uint8_t C[2];
                bool Flag = false;
                FindThreat(Side, Move.X, Move.Y, Before, C, Flag, nullptr);
                if (C[Side] == 9) continue;
                TLineMasks After = Before;
                PlaceStoneOnMasks(P.AttackerStone, Move.X, Move.Y, After);
                const uint8_t Defence = BestCodeOnBoard(After, 1 - Side);
                ++Moves;
                EXPECT_LT(Defence, 9) << "node " << M;
                if (C[Side] < 7 && OnProvedPart(M)) {
                    ++ProvedThrees;
                    EXPECT_LT(Defence, 8) << "node " << M;
                }
            }
        }
    }
    EXPECT_GT(Moves, 10000);
    EXPECT_GT(ProvedThrees, 100);
}

TEST_F(PNProofTest, AThreeThatLeavesTheDefenderAnOpenFourIsDisproved) {
    // The four (5, 10) forces (5, 11), which makes o's diagonal (3, 9), (5, 11), (6, 12),
    // (8, 14). x's double three (2, 8) is one of the squares the tree takes as answers to it,
    // but it stops nothing: o's open four on (7, 13) comes first. The defender's four-sequences
    // after the three must start from that square too. In every image of the board.
    const std::vector<TStone> Stones = {{5, 7, 'x'}, {5, 8, 'x'},  {5, 9, 'x'}, {2, 6, 'x'},
                                        {2, 5, 'x'}, {3, 7, 'x'},  {4, 6, 'x'}, {5, 6, 'o'},
                                        {3, 9, 'o'}, {6, 12, 'o'}, {8, 14, 'o'}};
    for (int K = 0; K < 8; ++K) {
        Position(test::StonesImage(K, Stones));
        auto [FX, FY] = test::SquareImage(K, 5, 10);
        EXPECT_FALSE(Prove(0, nullptr, &SquareList({{FX, FY}}), 20000)) << "image " << K;
        const int32_t Reply = PNNodes[1].FirstChild;
        ASSERT_NE(Reply, 0);
        auto [TX, TY] = test::SquareImage(K, 2, 8);
        const int32_t Three = ChildOn(Reply, TX, TY);
        // The answer squares the tree takes depend on the line's reading direction; in the
        // position as drawn it takes the three.
        if (K == 0) {
            ASSERT_NE(Three, 0);
        }
        EXPECT_TRUE(Three == 0 || PNNodes[Three].Proof != 0) << "image " << K;
    }
}

TEST_F(PNProofTest, TheVerificationStackNeverOverflows) {
    Position(DefenderDoubleFour);
    Prove(0, nullptr, &SquareList({{12, 12}}), 0); // sets up the attacker and defender
    TPNProof& P = *Prover;
    // The bottom level stays empty; a level with no defender four-square is pushed empty, not
    // filled from the level below.
    P.VerifyLists[2]->Add(SquareObject(3, 3));
    Position({{10, 10, 'x'}});
    P.VerifyDepth = 1;
    EXPECT_FALSE(P.DefenderHasFours(Board->Masks));
    EXPECT_EQ(P.VerifyDepth, 2);
    EXPECT_EQ(P.VerifyLists[3]->Count(), 0);
    P.PopVerifyLevel();
    EXPECT_EQ(P.VerifyDepth, 1);

    // A push past the last level counts as refuted instead of using a list beyond the stack.
    P.VerifyDepth = VerifyListCount - 2;
    EXPECT_TRUE(P.DefenderHasFours(Board->Masks));
    P.PopVerifyLevel();
    EXPECT_EQ(P.VerifyDepth, VerifyListCount - 2);
    P.VerifyDepth = 0;
}

TEST_F(PNProofTest, BelowTheRootEachCandidateKeepsItsOwnAvoidList) {
    // The direct four (8, 5) wins by the column open four on (8, 8) after its reply (9, 5). The
    // defender's four on (8…11, 8) tries (8, 8) in its failed four-sequence after the screened
    // three (14, 15), so that square is in the three's own avoid list, but not in the caller's
    // list, which is the one that applies below the four.
    Position(Joined(RowFour, {{8, 6, 'x'},
                              {8, 7, 'x'},
                              {8, 3, 'o'},
                              {9, 8, 'o'},
                              {10, 8, 'o'},
                              {11, 8, 'o'},
                              {12, 8, 'x'},
                              {15, 15, 'x'},
                              {16, 15, 'x'}}));
    ASSERT_GE(Lists.FourSquares[1]->IndexOf(SquareObject(8, 8)), 0);
    ASSERT_TRUE(Prove(0, &SquareList({{14, 15}}), &SquareList({{8, 5}}), 1000));
    EXPECT_EQ(X, 8);
    EXPECT_EQ(Y, 5);
    ASSERT_EQ(Children(0).size(), 2u); // the three was not refuted
    const int32_t Reply = PNNodes[1].FirstChild;
    const int32_t Win = ChildOn(Reply, 8, 8);
    ASSERT_NE(Win, 0);
    EXPECT_EQ(PNNodes[Win].Proof, 0);

    // With (8, 8) in the caller's list the four is not proved through it.
    Prove(0, &SquareList({{14, 15}}), &SquareList({{8, 5}}), 1000, 4, 4, &SquareList({{8, 8}}));
    EXPECT_EQ(ChildOn(PNNodes[1].FirstChild, 8, 8), 0);
}

TEST_F(PNProofTest, ConsecutiveCallsOnDifferentPositionsShareNothing) {
    Position(FourThree());
    ASSERT_TRUE(Prove(0, nullptr, Lists.FourSquares[0].get(), 1000));
    ASSERT_GT(Prover->NodeCount, 4);

    Position({{10, 7, 'o'}, {10, 8, 'x'}, {10, 9, 'x'}});
    EXPECT_FALSE(Prove(0, nullptr, &SquareList({{10, 10}}), 1000));
    EXPECT_EQ(Prover->NodeCount, 0);
    EXPECT_EQ(PNNodes[0].FirstChild, 0);

    Position({{3, 6, 'x'}, {3, 7, 'x'}, {3, 8, 'x'}, {3, 9, 'x'}, {3, 5, 'o'}});
    ASSERT_TRUE(Prove(0, nullptr, Lists.FiveSquares[0].get(), 1000));
    EXPECT_EQ(X, 3);
    EXPECT_EQ(Y, 10);
    EXPECT_EQ(Prover->NodeCount, 1);
}

TEST_F(PNProofTest, TheColourOneAttackerWorksTheSameWay) {
    std::vector<TStone> Swapped;
    for (TStone S : FourThree()) Swapped.push_back({S.X, S.Y, S.Side == 'x' ? 'o' : 'x'});
    Position(Swapped);
    ASSERT_TRUE(Prove(1, nullptr, Lists.FourSquares[1].get(), 1000));
    EXPECT_EQ(X, 8);
    EXPECT_EQ(Y, 5);
}

TEST_F(PNProofTest, NumbersAreHeldBelowTheCapInsteadOfOverflowing) {
    // A hand-made OR node with three children that each stand for a huge disproved subtree.
    PNNodes[0] = TPNNode{};
    PNNodes[0].IsOr = 1;
    PNNodes[0].FirstChild = 1;
    for (int32_t K = 1; K <= 3; ++K) {
        PNNodes[K] = TPNNode{};
        PNNodes[K].NextSibling = K < 3 ? K + 1 : 0;
        PNNodes[K].Proof = 5 + K;
        PNNodes[K].Disproof = PNSumCap;
    }
    Prover->UpdateParent(1);
    EXPECT_EQ(PNNodes[0].Proof, 6);
    EXPECT_EQ(PNNodes[0].Disproof, PNSumCap);
    // The same three as replies of an AND node: proof numbers are summed and capped too.
    PNNodes[0].IsOr = 0;
    for (int32_t K = 1; K <= 3; ++K) std::swap(PNNodes[K].Proof, PNNodes[K].Disproof);
    Prover->UpdateParent(2);
    EXPECT_EQ(PNNodes[0].Proof, PNSumCap);
    EXPECT_EQ(PNNodes[0].Disproof, 6);
}

TEST_F(PNProofTest, ARootListLongerThanThePoolsStaysInsideThem) {
    // The same candidate many times over: the four (one reply) fills the position pool first,
    // the open three (three replies) the node pool.
    struct TCase {
        std::vector<TStone> Stones;
        std::pair<int, int> Square;
        bool FillsSlots;
    } Cases[] = {
        {RowFour, {8, 5}, true},
        {{{11, 10, 'x'}, {13, 10, 'x'}}, {10, 10}, false},
    };
    for (const TCase& C : Cases) {
        Position(C.Stones);
        TList& Many = SquareList({});
        for (int K = 0; K < 60000; ++K) Many.Add(SquareObject(C.Square.first, C.Square.second));
        EXPECT_FALSE(Prove(0, nullptr, &Many, INT_MAX));
        EXPECT_LE(Prover->NodeCount, PNNodeCount - 1);
        EXPECT_LE(Prover->SlotCount, PNMaskCount - 1);
        if (C.FillsSlots)
            EXPECT_EQ(Prover->SlotCount, PNMaskCount - 1);
        else
            EXPECT_GT(Prover->NodeCount, PNNodeCount - 1 - 4);
    }
}

TEST_F(PNProofTest, ASearchWithoutABudgetStopsAtThePools) {
    // A middle-game position that neither side decides within the pools.
    Position({{7, 11, 'x'},  {13, 10, 'o'}, {12, 13, 'x'}, {12, 8, 'o'},  {7, 9, 'x'},
              {9, 9, 'o'},   {14, 10, 'x'}, {8, 11, 'o'},  {12, 12, 'x'}, {8, 6, 'o'},
              {11, 8, 'x'},  {6, 11, 'o'},  {14, 6, 'x'},  {10, 5, 'o'},  {10, 7, 'x'},
              {12, 10, 'o'}, {14, 5, 'x'},  {8, 9, 'o'},   {6, 7, 'x'},   {13, 11, 'o'}});
    EXPECT_FALSE(Prove(0, Lists.ThreeSquares[0].get(), Lists.FourSquares[0].get(), INT_MAX));
    EXPECT_LE(Prover->NodeCount, PNNodeCount - 1);
    EXPECT_LE(Prover->SlotCount, PNMaskCount - 1);
    EXPECT_GT(Prover->NodeCount, PNNodeCount - 1 - PNMaxExpansionNodes);
    EXPECT_NE(PNNodes[0].Proof, 0);
    EXPECT_NE(PNNodes[0].Disproof, 0);
}

} // namespace
} // namespace zivor
