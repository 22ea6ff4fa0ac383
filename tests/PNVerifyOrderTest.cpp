// The order in which the verification pass leaves the candidate lists. The pass reports the moves
// of every proved attacker move on its way down the tree and takes them back on its way up, and
// later proof attempts read the lists in order, so the order it leaves is behaviour: it is
// compared with a plain walk that does exactly that, on the proved trees of real and random
// positions.

#include <vector>

#include "tests/ProofFixture.h"

namespace zivor {
namespace {

using test::TStone;

// Every candidate list in list order.
using TListOrder = std::vector<std::vector<std::pair<int, int>>>;

class PNVerifyOrderTest : public test::ProofFixture {
protected:
    // The reference pass over the subtree of N: for an attacker move on the proved tree, the
    // move and the reply before it are reported to the lists before its subtree is walked and
    // taken back after it, also when the move is disproved.
    void ReferenceVerify(int32_t N) {
        TPNProof& P = *Prover;
        bool Pushed = false, Moved = false;
        TLineMasks After{}, Before{};
        TPNNode& Node = PNNodes[N];
        if (N != 0) {
            if (P.VerifyLists[P.VerifyDepth + 1]->IndexOf(SquareObject(Node.X, Node.Y)) >= 0) {
                Disprove(N);
                return;
            }
            if (Node.Proof != 0 || Node.FirstChild == 0) return;
            if (!Node.IsOr) {
                After = PNMasks[Node.Slot];
                PlaceStoneOnMasks(P.AttackerStone, Node.X, Node.Y, After);
                if (Node.Parent == 0) {
                    Before = PNMasks[Node.Slot];
                } else {
                    const TPNNode& Reply = PNNodes[Node.Parent];
                    Before = PNMasks[Reply.Slot];
                    PlaceStoneOnMasks(P.AttackerStone, PNNodes[Reply.Parent].X,
                                      PNNodes[Reply.Parent].Y, Before);
                }
                Report(N, Before, After);
                Moved = true;
                if (Node.Status < 7) {
                    if (P.DefenderHasFours(After)) {
                        Disprove(N);
                        P.PopVerifyLevel();
                        Report(N, After, Before);
                        return;
                    }
                    Pushed = true;
                }
            }
        }
        for (int32_t K = Node.FirstChild; K != 0; K = PNNodes[K].NextSibling) ReferenceVerify(K);
        if (Pushed) P.PopVerifyLevel();
        if (Moved) Report(N, After, Before);
    }

    // Reports the change from From to To around AND node N's square, then around the reply
    // before it.
    void Report(int32_t N, const TLineMasks& From, const TLineMasks& To) {
        const TPNNode& Node = PNNodes[N];
        UpdateCandidatesAroundMasks(Prover->Attacker, From, To, Node.X, Node.Y, true);
        if (Node.Parent != 0)
            UpdateCandidatesAroundMasks(Prover->Attacker, From, To, PNNodes[Node.Parent].X,
                                        PNNodes[Node.Parent].Y, true);
    }

    void Disprove(int32_t N) {
        PNNodes[N].Proof = PNInfinity;
        PNNodes[N].Disproof = 0;
        Prover->UpdateAncestors(N);
    }

    // Puts every candidate list back into the order Order.
    static void Restore(const TListOrder& Order) {
        const auto All = CandidateLists();
        for (size_t L = 0; L < All.size(); ++L) {
            All[L]->Clear();
            for (auto [QX, QY] : Order[L]) All[L]->Append(SquareObject(QX, QY));
        }
    }

    // Runs the engine's pass and the reference over the tree of the last Prove, each from the
    // lists in the order Start and the numbers the search left, and expects the same lists and
    // numbers from both. Returns whether the pass changed the order of some list.
    bool PassesAgree(const TListOrder& Start) {
        Restore(Start);
        const std::vector<TPNNode> Tree(PNNodes, PNNodes + Prover->NodeCount + 1);
        ReferenceVerify(0);
        const TListOrder Expected = test::CandidateContents();
        const std::vector<TPNNode> ExpectedTree(PNNodes, PNNodes + Prover->NodeCount + 1);
        Restore(Start);
        std::copy(Tree.begin(), Tree.end(), PNNodes);
        Prover->VerifyProof(0);
        EXPECT_EQ(test::CandidateContents(), Expected);
        EXPECT_EQ(Prover->VerifyDepth, 0);
        for (size_t K = 0; K < Tree.size(); ++K) {
            EXPECT_EQ(PNNodes[K].Proof, ExpectedTree[K].Proof) << "node " << K;
            EXPECT_EQ(PNNodes[K].Disproof, ExpectedTree[K].Disproof) << "node " << K;
        }
        return Expected != Start;
    }
};

TEST_F(PNVerifyOrderTest, APassLeavesTheListsAsTheWalkDownAndBackDoes) {
    int Proved = 0, Reordered = 0;
    for (const auto& Stones : SamplePositions()) {
        for (uint8_t Side : {0, 1}) {
            if (!OpenPosition(Stones, Side)) continue;
            // The pass is run from the lists as the evaluation made them, which a pass
            // reorders; a second pass from the order a first one left changes nothing.
            const TListOrder Evaluated = test::CandidateContents();
            if (!Prove(Side, Lists.ThreeSquares[Side].get(), Lists.FourSquares[Side].get(), 20000))
                continue;
            ++Proved;
            if (PassesAgree(Evaluated)) ++Reordered;
        }
    }
    // The sample must hold proofs whose pass reorders the lists, or it shows nothing.
    EXPECT_GT(Reordered, 5) << Proved << " proofs";
}

TEST_F(PNVerifyOrderTest, ADisprovedThreeTakesItsReportBackInTheSameOrder) {
    // The double three (10, 10) is proved by the tree, but the defender wins by the double four
    // on (5, 15). The three also blocks the defender's diagonal four on (7…9, 7…9), whose
    // squares (10, 10) and (11, 11) leave the fours list when it is reported and come back, in
    // that order, when the report is taken back. The pass disproves the three and must leave
    // the lists as that report and its take-back do.
    const std::vector<TStone> Stones = {{11, 10, 'x'}, {12, 10, 'x'}, {10, 11, 'x'}, {10, 12, 'x'},
                                        {1, 15, 'x'},  {2, 15, 'o'},  {3, 15, 'o'},  {4, 15, 'o'},
                                        {5, 16, 'o'},  {5, 17, 'o'},  {5, 18, 'o'},  {5, 19, 'x'},
                                        {6, 6, 'x'},   {7, 7, 'o'},   {8, 8, 'o'},   {9, 9, 'o'}};
    Position(Stones);
    ASSERT_TRUE(Lists.FourSquares[1]->Contains(10, 10));
    ASSERT_TRUE(Lists.FourSquares[1]->Contains(11, 11));
    TLineMasks After = Board->Masks;
    PlaceStoneOnMasks(SideX, 10, 10, After);
    UpdateCandidatesAroundMasks(0, Board->Masks, After, 10, 10, true);
    UpdateCandidatesAroundMasks(0, After, Board->Masks, 10, 10, true);
    const TListOrder Expected = test::CandidateContents();

    Position(Stones);
    EXPECT_FALSE(Prove(0, nullptr, &SquareList({{10, 10}}), 10000));
    EXPECT_GT(Prover->NodeCount, 1);
    EXPECT_EQ(PNNodes[1].Disproof, 0);
    EXPECT_EQ(test::CandidateContents(), Expected);
}

} // namespace
} // namespace zivor
