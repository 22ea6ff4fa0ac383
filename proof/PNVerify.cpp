// The verification pass over a proved tree: the search admits only the replies that stop an
// open three, but a defender who wins by fours need not stop it. Every proved open three is
// replayed against the defender's four-sequences; a three he beats is disproved, and the squares
// he tried as fours are remembered for the rest of its subtree.

#include "board/Board.h"
#include "board/Candidates.h"
#include "board/Neighbourhood.h"
#include "board/RunLists.h"
#include "board/Threats.h"
#include "engine/Settings.h"
#include "proof/PNProof.h"
#include "search/SearchNode.h"

namespace zivor {

void TPNProof::VerifyPositions(int32_t N, TLineMasks& After, TLineMasks& Before) const {
    const TPNNode& Node = PNNodes[N];
    After = PNMasks[Node.Slot];
    PlaceStoneOnMasks(AttackerStone, Node.X, Node.Y, After);
    if (Node.Parent == 0) {
        Before = PNMasks[Node.Slot];
    } else {
        const TPNNode& Reply = PNNodes[Node.Parent];
        const TPNNode& Above = PNNodes[Reply.Parent];
        Before = PNMasks[Reply.Slot];
        PlaceStoneOnMasks(AttackerStone, Above.X, Above.Y, Before);
    }
}

void TPNProof::ApplyPathMoves() {
    // The lists are needed only by the defender's four-sequence searches, so the moves of the
    // path are reported when a search is about to run, not on the way down; a search always
    // sees the lists of the position it examines.
    for (; AppliedCount < PathCount; ++AppliedCount) {
        TPathNode& Entry = Path[AppliedCount];
        const TPNNode& Node = PNNodes[Entry.Node];
        VerifyPositions(Entry.Node, VerifyAfter, VerifyBefore);
        Entry.ChangeCount = 0;
        TSquareSet Seen;
        Seen.Clear();
        // The squares around the attacker's move and around the reply before it; a square near
        // both is reported once, which is all a second report would do.
        auto Report = [&](int QX, int QY) {
            if (!OnBoard(QX, QY) || Seen.Has(QX, QY)) return;
            Seen.Add(QX, QY);
            TCodePair Before{}, After{};
            bool Flag = false;
            FindThreat(Attacker, static_cast<int16_t>(QX), static_cast<int16_t>(QY), VerifyBefore,
                       Before.Code, Flag, nullptr);
            FindThreat(Attacker, static_cast<int16_t>(QX), static_cast<int16_t>(QY), VerifyAfter,
                       After.Code, Flag, nullptr);
            if (Before.Code[0] == After.Code[0] && Before.Code[1] == After.Code[1]) return;
            UpdateFourCandidates(QX, QY, Before, After);
            TListChange& Change = Entry.Changes[Entry.ChangeCount++];
            Change = TListChange{static_cast<int8_t>(QX),
                                 static_cast<int8_t>(QY),
                                 {Before.Code[0], Before.Code[1]},
                                 {After.Code[0], After.Code[1]}};
        };
        auto Around = [&](int X, int Y) {
            Report(X, Y);
            ScanLineNeighbours(X, Y, [&](int QX, int QY, int) {
                Report(QX, QY);
                return false;
            });
        };
        Around(Node.X, Node.Y);
        if (Node.Parent != 0) Around(PNNodes[Node.Parent].X, PNNodes[Node.Parent].Y);
    }
}

void TPNProof::LeavePathNode() {
    --PathCount;
    if (AppliedCount <= PathCount) return;
    const TPathNode& Entry = Path[PathCount];
    for (int32_t C = Entry.ChangeCount - 1; C >= 0; --C) {
        const TListChange& Change = Entry.Changes[C];
        UpdateFourCandidates(Change.X, Change.Y, TCodePair{{Change.After[0], Change.After[1]}},
                             TCodePair{{Change.Before[0], Change.Before[1]}});
    }
    AppliedCount = PathCount;
}

void TPNProof::VerifyProof(int32_t N) {
    bool Pushed = false, OnPath = false;
    if (N != 0) {
        const TPNNode& Node = PNNodes[N];
        const TList& Tried = *VerifyLists[VerifyDepth + 1];
        if (Tried.Count() > 0 && Tried.IndexOf(SquareObject(Node.X, Node.Y)) >= 0) {
            Disprove(N);
            UpdateAncestors(N);
            return;
        }
        if (Node.Proof != 0 || Node.FirstChild == 0) return;
        if (!Node.IsOr) {
            if (!Path) Path = std::make_unique<TPathNode[]>(MaxPathNodes);
            // A path can hold no more AND nodes than this; should one ever do, it is not
            // verified and so not trusted.
            if (PathCount >= MaxPathNodes) {
                Disprove(N);
                UpdateAncestors(N);
                return;
            }
            Path[PathCount++].Node = N;
            OnPath = true;
            if (Node.Status < 7) {
                // An open three: the lists must describe the position after it.
                ApplyPathMoves();
                VerifyPositions(N, VerifyAfter, VerifyBefore);
                if (DefenderHasFours(VerifyAfter)) {
                    Disprove(N);
                    UpdateAncestors(N);
                    PopVerifyLevel();
                    LeavePathNode();
                    return;
                }
                Pushed = true;
            }
        }
    }
    for (int32_t K = PNNodes[N].FirstChild; K != 0; K = PNNodes[K].NextSibling) VerifyProof(K);
    if (Pushed) PopVerifyLevel();
    if (OnPath) LeavePathNode();
}

bool TPNProof::DefenderHasFours(const TLineMasks& Masks) {
    ++VerifyDepth;
    // A three nested deeper than the stack holds cannot be verified; it counts as refuted, so
    // no win is claimed through it.
    if (VerifyDepth + 1 >= VerifyListCount) return true;
    TList& Level = *VerifyLists[VerifyDepth + 1];
    Level.Clear();
    if (Lists.FourSquares[Defender]->Count() == 0) return false;
    if (!SearchNode) return true;
    SearchNode->Reset(&Level);
    const bool Wins = SearchNode->FindMaskFoursWin(Masks, *Lists.FourSquares[Defender], Defender);
    // A search cut short by the clock proved nothing: the three is not verified.
    if (!Wins && TimeControl.TimeOver) return true;
    if (!Wins) {
        const TList& Below = *VerifyLists[VerifyDepth];
        for (void* Square : Below.Raw())
            if (Level.IndexOf(Square) < 0) Level.Add(Square);
    }
    return Wins;
}

void TPNProof::PopVerifyLevel() {
    --VerifyDepth;
}

} // namespace zivor
