// The verification pass over a proved tree: the search admits only the replies that stop an
// open three, but a defender who wins by fours need not stop it. Every proved open three is
// replayed against the defender's four-sequences; a three he beats is disproved, and the squares
// he tried as fours are remembered for the rest of its subtree. The candidate lists follow the
// walk: each proved attacker move is reported to them on the way down and taken back on the way
// up, and the order that leaves them in is what later searches read.

#include <algorithm>

#include "board/Board.h"
#include "board/Candidates.h"
#include "board/Neighbourhood.h"
#include "board/Patterns.h"
#include "board/RuleCodes.h"
#include "board/RunLists.h"
#include "board/Threats.h"
#include "fours/SearchNode.h"
#include "proof/PNProof.h"
#include "runwide/Settings.h"

namespace zivor {

namespace {

// The line of direction Dir through (X, Y) in the two positions A and B, and the codes of
// both colours that its words give there: CodeFrom's reads for one line.
template <int Dir> struct TLineInBoth {
    code_from::TLineAt L;
    uint8_t A[2] = {0, 0}, B[2] = {0, 0};

    TLineInBoth(int X, int Y) : L(code_from::LineAt<Dir>(X, Y)) {}
    // Whether the line holds the same words in both positions (then its codes agree).
    bool Same(const uint32_t* WA, const uint32_t* WB) const {
        const TLineLayout& Layout = LineLayouts[Dir];
        const int Own0 = Layout.ColourBase + L.Line, Own1 = Own0 + Layout.ColourStride,
                  Edge = Layout.EdgeBase + L.Line;
        return WA[Own0] == WB[Own0] && WA[Own1] == WB[Own1] && WA[Edge] == WB[Edge];
    }
    // Reads the codes of the positions whose square is empty.
    void Read(const uint32_t* WA, const uint32_t* WB, bool AEmpty, bool BEmpty, uint8_t Floor) {
        if (AEmpty) {
            A[0] = code_from::LineCodeAbove<Dir, 0>(WA, L, Floor);
            A[1] = code_from::LineCodeAbove<Dir, 1>(WA, L, Floor);
        }
        if (BEmpty) {
            B[0] = code_from::LineCodeAbove<Dir, 0>(WB, L, Floor);
            B[1] = code_from::LineCodeAbove<Dir, 1>(WB, L, Floor);
        }
    }
    // Reads the codes of a line that holds the same words in both positions, once for both.
    void ReadSame(const uint32_t* WA, uint8_t Floor) {
        Read(WA, WA, true, false, Floor);
        B[0] = A[0];
        B[1] = A[1];
    }
    bool Differs() const { return A[0] != B[0] || A[1] != B[1]; }
};

// Whether the codes CodeFrom gives for the two colours at the board square (X, Y) can differ
// between the positions A and B (for a Floor of at most a five); if so, CodesA and CodesB
// receive them. The verification compares a move's position with the one two stones before
// it: most lines through a square read the same in both, and when those that do not give the
// same codes too, nothing has changed and the other lines are not read at all.
bool CodesMayDiffer(int X, int Y, const TLineMasks& A, const TLineMasks& B, uint8_t Floor,
                    TCodePair& CodesA, TCodePair& CodesB) {
    if (!FreestyleRule()) {
        // Another rule's codes are not a matter of one line: both positions are read whole.
        const auto X16 = static_cast<int16_t>(X), Y16 = static_cast<int16_t>(Y);
        CodesA = TCodePair{{CodeFrom(0, X16, Y16, A, Floor), CodeFrom(1, X16, Y16, A, Floor)}};
        CodesB = TCodePair{{CodeFrom(0, X16, Y16, B, Floor), CodeFrom(1, X16, Y16, B, Floor)}};
        return CodesA.Code[0] != CodesB.Code[0] || CodesA.Code[1] != CodesB.Code[1];
    }
    const uint32_t Bit = CellBit(Y);
    const bool AEmpty = ((A.ByX(0)[X] | A.ByX(1)[X]) & Bit) == 0;
    const bool BEmpty = ((B.ByX(0)[X] | B.ByX(1)[X]) & Bit) == 0;
    if (!AEmpty && !BEmpty) return false; // 0 and 0
    const auto* WA = reinterpret_cast<const uint32_t*>(&A);
    const auto* WB = reinterpret_cast<const uint32_t*>(&B);
    TLineInBoth<0> L0(X, Y);
    TLineInBoth<1> L1(X, Y);
    TLineInBoth<2> L2(X, Y);
    TLineInBoth<3> L3(X, Y);
    const bool Both = AEmpty && BEmpty;
    const bool S0 = Both && L0.Same(WA, WB), S1 = Both && L1.Same(WA, WB),
               S2 = Both && L2.Same(WA, WB), S3 = Both && L3.Same(WA, WB);
    // First the lines that differ: unless one of them changes a code, none changes.
    bool Differ = !Both;
    auto ReadDiffering = [&](auto& Line, bool Same) {
        if (Same) return;
        Line.Read(WA, WB, AEmpty, BEmpty, Floor);
        Differ |= Line.Differs();
    };
    ReadDiffering(L0, S0);
    ReadDiffering(L1, S1);
    ReadDiffering(L2, S2);
    ReadDiffering(L3, S3);
    if (!Differ) return false;
    auto ReadSame = [&](auto& Line, bool Same) {
        if (Same) Line.ReadSame(WA, Floor);
    };
    ReadSame(L0, S0);
    ReadSame(L1, S1);
    ReadSame(L2, S2);
    ReadSame(L3, S3);
    // The best line, and 0 below the floor, as CodeFrom reads it.
    for (int K = 0; K < 2; ++K) {
        const uint8_t BestA = std::max({L0.A[K], L1.A[K], L2.A[K], L3.A[K]});
        const uint8_t BestB = std::max({L0.B[K], L1.B[K], L2.B[K], L3.B[K]});
        CodesA.Code[K] = BestA >= Floor ? BestA : 0;
        CodesB.Code[K] = BestB >= Floor ? BestB : 0;
    }
    return true;
}

} // namespace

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
        TCodePair Before, After;
        if (!CodesMayDiffer(QX, QY, VerifyBefore, VerifyAfter, CodeFour, Before, After)) return;
        if (!ChangesFourLists(Before, After)) return;
        Changes[Count++] = TListChange{static_cast<int8_t>(QX),
                                       static_cast<int8_t>(QY),
                                       {Before.Code[0], Before.Code[1]},
                                       {After.Code[0], After.Code[1]}};
    };
    const int Reach = LineReach();
    auto Around = [&](int X, int Y) {
        Visit(X, Y);
        ScanLineNeighbours(X, Y, [&](int QX, int QY, int) {
            Visit(QX, QY);
            return false;
        });
        // The exact-five rules' codes also change five squares away.
        for (int D = 0; D < 4 && Reach > 4; ++D)
            for (int Sense = 1; Sense >= -1; Sense -= 2) {
                const int QX = X + Sense * Reach * DirDX[D], QY = Y + Sense * Reach * DirDY[D];
                if (OnBoard(QX, QY)) Visit(QX, QY);
            }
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
    // An open three that an answer of the attacker's did not stop still lets the defender make
    // an open four, which comes before the attacker's three; those squares are tried after the
    // fours.
    const TList& Moves = DefenderFours(Masks, true);
    if (Moves.Count() == 0) return false;
    if (!SearchNode) return true;
    SearchNode->Reset(&Level);
    const bool Wins = SearchNode->FindMaskFoursWin(Masks, Moves, Defender);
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
