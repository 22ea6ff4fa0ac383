// The proof-number searcher's pools, its lifetime, the main loop of a proof and the upkeep of
// the proof and disproof numbers.

#include "proof/PNProof.h"

#include <algorithm>

#include "board/Board.h"

#include "runwide/SearchStats.h"
#include "runwide/Settings.h"

namespace zivor {

// Both pools are zero-initialised static storage: the loader maps them without touching a
// page, so their 67 MB cost nothing until a search writes its first records.
TPNNode PNNodes[PNNodeCount];
TLineMasks PNMasks[PNMaskCount];

std::unique_ptr<TPNProof> Prover;

void CreateProver() {
    if (!Prover) Prover = std::make_unique<TPNProof>();
}

void FreeProver() {
    Prover.reset();
}

void TSquareSet::Clear() {
    for (uint64_t& W : Words) W = 0;
}

void TSquareSet::Assign(const TList* List) {
    Clear();
    if (!List) return;
    for (void* Item : List->Raw()) {
        const auto* Square = static_cast<const TXY*>(Item);
        if (Square && OnBoard(Square->X, Square->Y)) Add(Square->X, Square->Y);
    }
}

TPNProof::TPNProof() {
    for (auto& List : VerifyLists) List = std::make_unique<TList>();
    CallerAvoidSet.Clear();
}

TPNProof::~TPNProof() = default;

bool TPNProof::Prove(const TBoard& Board, uint8_t Side, uint8_t Stone, int8_t& X, int8_t& Y,
                     uint8_t ALevelScreened, uint8_t ALevelDirect, TList* ACallerAvoid,
                     TList* ARefuted, const TList* ScreenedList, const TList* DirectList) {
    return ProveMasks(Board.Masks, Side, Stone, X, Y, ALevelScreened, ALevelDirect, ACallerAvoid,
                      ARefuted, ScreenedList, DirectList);
}

bool TPNProof::ProveMasks(const TLineMasks& Masks, uint8_t Side, uint8_t Stone, int8_t& X,
                          int8_t& Y, uint8_t ALevelScreened, uint8_t ALevelDirect,
                          TList* ACallerAvoid, TList* ARefuted, const TList* ScreenedList,
                          const TList* DirectList) {
    if (ARefuted) ARefuted->Clear();
    VerifyDepth = 0;
    CallerAvoid = ACallerAvoid;
    Refuted = ARefuted;
    NodeCount = 0;
    SlotCount = 0;
    SlotsWritten = 0;
    // A new tree: the changes recorded by the verification passes of the last one are stale.
    if (++SearchNumber == 0) {
        SearchNumber = 1;
        if (Recorded)
            for (int32_t K = 0; K < PNNodeCount; ++K) Recorded[K].Search = 0;
    }
    ChangePoolUsed = 0;
    // Whatever way the search ends, the nodes it made count for the run's statistics.
    struct TCountNodes {
        const int32_t& Made;
        ~TCountNodes() { SearchStats.ProofNodes += static_cast<uint64_t>(Made); }
    } CountNodes{NodeCount};
    RootMasks = Masks;
    PNMasks[0] = Masks;
    // Slots framed for other off-board words must be written whole again.
    if (!SameEdgeWords(Masks, FramedEdges)) {
        FramedEdges = Masks;
        FramedSlots = 0;
    }
    Attacker = Side == 0 ? 0 : 1;
    Defender = 1 - Attacker;
    AttackerStone = Stone;
    DefenderStone = Stone < 4 ? OpponentOf[Stone] : 0;
    LevelScreened = ALevelScreened;
    LevelDirect = ALevelDirect;
    CallerAvoidSet.Assign(CallerAvoid);

    TPNNode& Root = PNNodes[0];
    Root = TPNNode{};
    Root.IsOr = 1;
    Root.Proof = 1;
    Root.Disproof = 1;
    // A stone code outside the side codes, or no candidate list at all, cannot be searched.
    if (Stone > 3 || (!ScreenedList && !DirectList)) {
        Root.Status = PNStatusDead;
        Root.Proof = PNInfinity;
        Root.Disproof = 0;
        return false;
    }

    ExpandNode(0, DirectList, ScreenedList);
    int32_t From = 0; // where the next selection starts
    while (Root.Proof != 0 && Root.Disproof != 0 && MayContinue()) {
        const int32_t M = SelectMostProving(From);
        // The selection always ends on an open reply node while the numbers are consistent;
        // anything else would be expanded twice, so the search stops instead.
        const TPNNode& Leaf = PNNodes[M];
        if (M == 0 || !Leaf.IsOr || Leaf.FirstChild != 0 || Leaf.Proof == 0 || Leaf.Disproof == 0)
            break;
        // The expansion has already recomputed every ancestor of M from its new children.
        ExpandAndRefresh(M);
        // The selection went through the node where the numbers stopped changing, and every
        // choice above it is made from numbers that are as they were: the next selection takes
        // the same way down to it, so it starts there. The verification may change any node.
        From = SettledNode;
        if (Root.Proof == 0) {
            VerifyProof(0);
            From = 0;
        }
    }
    if (Root.Proof != 0) return false;

    for (int32_t K = Root.FirstChild; K != 0; K = PNNodes[K].NextSibling) {
        if (PNNodes[K].Proof == 0) {
            X = PNNodes[K].X;
            Y = PNNodes[K].Y;
            return true;
        }
    }
    return false;
}

void TPNProof::WriteSlot(int32_t Slot, const TLineMasks& Masks) {
    if (Slot >= 1 && Slot <= FramedSlots) {
        CopyStoneWords(Masks, PNMasks[Slot]);
        return;
    }
    PNMasks[Slot] = Masks;
    // Slots are taken in order from 1, so the framed ones stay one run.
    if (Slot == FramedSlots + 1) FramedSlots = Slot;
}

bool TPNProof::MayContinue() {
    if (NodeCount >= Settings.PNNodeLimit) return false;
    if (SlotCount >= PNSlotLimit) return false;
    // The budget is tested between expansions only, so there must be room for the largest
    // expansion in the node pool; the slot limit already leaves room for its slots.
    if (NodeCount > PNNodeCount - 1 - PNMaxExpansionNodes) return false;
    return !TimeUp();
}

int32_t TPNProof::SelectMostProving(int32_t From) const {
    int32_t N = From;
    while (PNNodes[N].FirstChild != 0) {
        const TPNNode& Node = PNNodes[N];
        int32_t Next = 0;
        for (int32_t K = Node.FirstChild; K != 0; K = PNNodes[K].NextSibling) {
            const TPNNode& Child = PNNodes[K];
            if (Node.IsOr ? Child.Proof == Node.Proof : Child.Disproof == Node.Disproof) {
                Next = K;
                break;
            }
        }
        if (Next == 0) break;
        N = Next;
    }
    return N;
}

void TPNProof::UpdateParent(int32_t K) {
    const int32_t P = K == 0 ? 0 : PNNodes[K].Parent;
    TPNNode& Node = PNNodes[P];
    if (Node.FirstChild == 0) {
        if (Node.Status == PNStatusFive) {
            Node.Proof = 0;
            Node.Disproof = PNInfinity;
        } else if (Node.Status == PNStatusDead) {
            Node.Proof = PNInfinity;
            Node.Disproof = 0;
        } else {
            Node.Proof = 1;
            Node.Disproof = 1;
        }
        return;
    }
    // Sums are formed in 64 bits and held at PNSumCap: no child value exceeds the cap, so the
    // sum of a few dozen children cannot overflow, and a capped sum is still far above any
    // number that does not stand for a decided node.
    int32_t Min = PNSumCap;
    int64_t Sum = 0;
    int32_t Max = 0;
    for (int32_t C = Node.FirstChild; C != 0; C = PNNodes[C].NextSibling) {
        const TPNNode& Child = PNNodes[C];
        const int32_t ForMin = Node.IsOr ? Child.Proof : Child.Disproof;
        const int32_t ForSum = Node.IsOr ? Child.Disproof : Child.Proof;
        Min = std::min(Min, ForMin);
        Sum += ForSum;
        Max = std::max(Max, ForSum);
    }
    const int32_t Total = static_cast<int32_t>(std::min<int64_t>(Sum, PNSumCap));
    if (Node.IsOr) {
        Node.Proof = Min;
        Node.Disproof = Total;
    } else {
        Node.Disproof = Min;
        Node.Proof = Node.DoubleThreat ? Max : Total;
    }
}

int32_t TPNProof::UpdateAncestors(int32_t K) {
    // Every node above K agrees with its children before the walk; so once a parent comes out
    // with the numbers it had, nothing above it can change, and the walk ends there.
    while (K != 0) {
        const int32_t P = PNNodes[K].Parent;
        const int32_t Proof = PNNodes[P].Proof, Disproof = PNNodes[P].Disproof;
        UpdateParent(K);
        if (PNNodes[P].Proof == Proof && PNNodes[P].Disproof == Disproof) return P;
        K = P;
    }
    return 0;
}

void TPNProof::ExpandAndRefresh(int32_t N) {
    // The expansion itself recomputes N from its new children and walks up from there.
    ExpandNode(N, nullptr, nullptr);
}

void TPNProof::Disprove(int32_t N) {
    PNNodes[N].Proof = PNInfinity;
    PNNodes[N].Disproof = 0;
}

} // namespace zivor
