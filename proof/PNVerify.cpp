// The verification pass over a proved tree: the search admits only the replies that stop an
// open three, but a defender who wins by fours need not stop it. Every proved open three is
// replayed against the defender's four-sequences; a three he beats is disproved, and the squares
// he tried as fours are remembered for the rest of its subtree. The candidate lists follow the
// walk: each proved attacker move is reported to them on the way down and taken back on the way
// up, and the order that leaves them in is what later searches read.

#include "board/Board.h"
#include "board/Candidates.h"
#include "board/Neighbourhood.h"
#include "board/Patterns.h"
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

int32_t TPNProof::NodeMoveChanges(int32_t N, TListChange* Changes) {
    const TPNNode& Node = PNNodes[N];
    VerifyPositions(N, VerifyAfter, VerifyBefore);
    int32_t Count = 0;
    TSquareSet Seen;
    Seen.Clear();
    // The squares around the attacker's move and then around the reply before it. A square
    // near both is taken once: reporting the same change a second time does nothing.
    auto Visit = [&](int QX, int QY) {
        if (Seen.Has(QX, QY)) return;
        Seen.Add(QX, QY);
        // Only fours, open fours and fives reach these lists; weaker codes are read as 0.
        const auto X16 = static_cast<int16_t>(QX), Y16 = static_cast<int16_t>(QY);
        const TCodePair Before{{CodeFrom(0, X16, Y16, VerifyBefore, CodeFour),
                                CodeFrom(1, X16, Y16, VerifyBefore, CodeFour)}};
        const TCodePair After{{CodeFrom(0, X16, Y16, VerifyAfter, CodeFour),
                               CodeFrom(1, X16, Y16, VerifyAfter, CodeFour)}};
        if (!ChangesFourLists(Before, After)) return;
        Changes[Count++] = TListChange{static_cast<int8_t>(QX),
                                       static_cast<int8_t>(QY),
                                       {Before.Code[0], Before.Code[1]},
                                       {After.Code[0], After.Code[1]}};
    };
    auto Around = [&](int X, int Y) {
        Visit(X, Y);
        ScanLineNeighbours(X, Y, [&](int QX, int QY, int) {
            Visit(QX, QY);
            return false;
        });
    };
    Around(Node.X, Node.Y);
    if (Node.Parent != 0) Around(PNNodes[Node.Parent].X, PNNodes[Node.Parent].Y);
    return Count;
}

const TPNProof::TListChange* TPNProof::ChangesOf(int32_t N, TListChange* Scratch, int32_t& Count) {
    // A node's position never changes within one search, so its changes are worked out once
    // and reused by every later pass over it.
    if (!Recorded) {
        Recorded = std::make_unique<TRecordedChanges[]>(PNNodeCount);
        ChangePool = std::make_unique<TListChange[]>(ChangePoolSize);
    }
    TRecordedChanges& Entry = Recorded[N];
    if (Entry.Search == SearchNumber) {
        Count = Entry.Count;
        return ChangePool.get() + Entry.First;
    }
    if (ChangePoolUsed + MaxNodeChanges > ChangePoolSize) {
        // No room left to keep them: they are worked out again at every pass.
        Count = NodeMoveChanges(N, Scratch);
        return Scratch;
    }
    TListChange* Changes = ChangePool.get() + ChangePoolUsed;
    Count = NodeMoveChanges(N, Changes);
    Entry = TRecordedChanges{SearchNumber, ChangePoolUsed, Count};
    ChangePoolUsed += Count;
    return Changes;
}

void TPNProof::ReportChanges(const TListChange* Changes, int32_t Count, bool TakeBack) {
    // The take-back visits the squares in the order of the report, as reporting the reverse
    // change around the move and then around the reply does.
    for (int32_t C = 0; C < Count; ++C) {
        const TListChange& Change = Changes[C];
        const TCodePair Before{{Change.Before[0], Change.Before[1]}};
        const TCodePair After{{Change.After[0], Change.After[1]}};
        UpdateFourCandidates(Change.X, Change.Y, TakeBack ? After : Before,
                             TakeBack ? Before : After);
    }
}

void TPNProof::VerifyProof(int32_t N) {
    bool Pushed = false;
    // The changes that this node's move and the reply before it make to the candidate lists.
    TListChange Scratch[MaxNodeChanges];
    const TListChange* Changes = nullptr;
    int32_t ChangeCount = 0;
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
            // The lists describe the position after the move for as long as its subtree is
            // verified.
            Changes = ChangesOf(N, Scratch, ChangeCount);
            ReportChanges(Changes, ChangeCount, false);
            if (Node.Status < 7) {
                VerifyPositions(N, VerifyAfter, VerifyBefore);
                if (DefenderHasFours(VerifyAfter)) {
                    Disprove(N);
                    UpdateAncestors(N);
                    PopVerifyLevel();
                    ReportChanges(Changes, ChangeCount, true);
                    return;
                }
                Pushed = true;
            }
        }
    }
    for (int32_t K = PNNodes[N].FirstChild; K != 0; K = PNNodes[K].NextSibling) VerifyProof(K);
    if (Pushed) PopVerifyLevel();
    if (Changes) ReportChanges(Changes, ChangeCount, true);
}

bool TPNProof::DefenderHasFours(const TLineMasks& Masks) {
    ++VerifyDepth;
    // A three nested deeper than the stack holds cannot be verified; it counts as refuted, so
    // no win is claimed through it.
    if (VerifyDepth + 1 >= VerifyListCount) return true;
    TList& Level = *VerifyLists[VerifyDepth + 1];
    Level.Clear();
    const TCandidateList& Fours = *Lists.FourSquares[Defender];
    const TCandidateList& OpenFours = *Lists.OpenFourSquares[Defender];
    if (Fours.Count() == 0 && OpenFours.Count() == 0) return false;
    if (!SearchNode) return true;
    // An open three that an answer of the attacker's did not stop still lets the defender make
    // an open four, which comes before the attacker's three; those squares are tried after the
    // fours.
    const TList* Moves = &Fours;
    if (OpenFours.Count() > 0) {
        FirstMoves.Clear();
        for (void* Square : Fours.Raw()) FirstMoves.Add(Square);
        for (void* Square : OpenFours.Raw()) FirstMoves.Add(Square);
        Moves = &FirstMoves;
    }
    SearchNode->Reset(&Level);
    const bool Wins = SearchNode->FindMaskFoursWin(Masks, *Moves, Defender);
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
