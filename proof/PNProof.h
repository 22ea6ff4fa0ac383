#pragma once
// The proof-number searcher: proves that one colour, the attacker, can force a five by a
// sequence of fours, open fours and open threes, each answered by the defender on one of the
// squares that stop it. The AND/OR tree lives in two pools allocated once for the process, one
// of node records and one of line-mask positions.

#include <cstdint>
#include <memory>

#include "board/Threats.h"
#include "board/ZivorTypes.h"
#include "platform/List.h"

namespace zivor {

// Records in the node pool, indices 0 … 111111; node 0 is always the root.
constexpr int32_t PNNodeCount = 111112;
// Records in the position pool, indices 0 … 44444; slot 0 holds the root position.
constexpr int32_t PNMaskCount = 44445;
// The value that stands for an infinite proof or disproof number.
constexpr int32_t PNInfinity = 111121;
// The search goes on only while fewer position slots than this are in use.
constexpr int32_t PNSlotLimit = 44374;
// Largest value a proof or disproof sum is allowed to reach. Sums of "infinite" numbers are kept
// below the 32-bit range this way; 0 and every comparison the selection makes keep their meaning
// because the cap lies far above PNInfinity.
constexpr int32_t PNSumCap = 1 << 30;
// Own avoid lists available to the screened root candidates of one search.
constexpr int32_t PNAvoidListCount = 200;
// Lists of the verification stack: [1] is its empty bottom, [2] … [151] the pushed levels.
constexpr int32_t VerifyListCount = 152;
// Most reply squares the threat detector names for one threat when the second threat's squares
// are not asked for.
constexpr int32_t PNMaxReplies = 3;
// Most attacker moves one ordinary expansion examines: the answer squares of the defender's
// threat plus the 32 squares of the line neighbourhood of the attacker's last stone.
constexpr int32_t PNMaxMovesPerExpansion = PNMaxReplies + 32;
// Most nodes one ordinary expansion can add: every move with all its replies.
constexpr int32_t PNMaxExpansionNodes = PNMaxMovesPerExpansion * (1 + PNMaxReplies);

// Node status values beyond the line codes: an attacker move that makes five (or is played on a
// five-square of the defender), and a node that is lost for the attacker (a reply that makes
// five for the defender, or a position in which the attacker found no move).
constexpr uint8_t PNStatusFive = 10;
constexpr uint8_t PNStatusDead = 11;

// One node of the proof tree. OR nodes (the root and every defender reply) have the attacker to
// move; AND nodes are the attacker's threat moves, whose children are the defender's replies.
struct TPNNode {
    uint8_t IsOr;         // 1: OR node (root or reply); 0: AND node (attacker's move)
    uint8_t DoubleThreat; // AND: the move threatens twice; its proof number is the maximum
    uint8_t Status;       // line code of the node's move, or PNStatusFive / PNStatusDead
    uint8_t Level;        // AND: moves generated below must have a code above this
    int32_t Parent;       // index of the parent (0 for the root's children)
    int32_t Slot;         // position slot before this node's move; replies share their parent's
    int32_t FirstChild;   // index of the first child, 0 = none
    int32_t NextSibling;  // index of the next child of the same parent, 0 = none
    int32_t Proof;        // proof number
    int32_t Disproof;     // disproof number
    int8_t X;             // the node's square: the attacker's stone (AND) or the defender's (OR)
    int8_t Y;
    uint8_t Avoid; // the squares to avoid below the node: 0 the caller's, k + 1 those of the
                   // k-th screened root candidate the node descends from
};

// Kept at 32 bytes: the selection and the number upkeep walk the pool record by record.
static_assert(sizeof(TPNNode) == 32);

// The node pool. Zero-initialised static storage: its pages are not touched before a search
// uses them, so a run that never proves anything does not pay for them.
extern TPNNode PNNodes[PNNodeCount];
// The position pool, held the same way.
extern TLineMasks PNMasks[PNMaskCount];

// A set of board squares as one bit per square, for membership tests without a list scan.
struct TSquareSet {
    uint64_t Words[(BoardSize * BoardSize + 63) / 64];

    // Removes every square.
    void Clear();
    // Sets the set to the board squares of List (a list of square objects).
    void Assign(const TList* List);
    // Adds (X, Y), a board square.
    void Add(int X, int Y) {
        const int I = X * BoardSize + Y;
        Words[I >> 6] |= uint64_t{1} << (I & 63);
    }
    // Whether (X, Y) is in the set; false for squares off the board.
    bool Has(int X, int Y) const {
        if (!OnBoard(X, Y)) return false;
        const int I = X * BoardSize + Y;
        return (Words[I >> 6] >> (I & 63)) & 1;
    }
};

// The proof-number searcher. One instance, Prover, lives for the whole process; every Prove
// starts a new tree in the pools, so records beyond the counts of the last call are never read.
class TPNProof : public TObject {
public:
    TPNProof();
    ~TPNProof() override;
    TPNProof(const TPNProof&) = delete;
    TPNProof& operator=(const TPNProof&) = delete;

    // Tries to prove that the colour Side (its stones have the side code Stone) wins in the
    // position Board. The root's children are the attacker's moves from DirectList (tested
    // against CallerAvoid) and from ScreenedList (each first screened against the defender's
    // four-sequences; the refuted ones go to Refuted, which is cleared on entry). Their levels
    // are LevelDirect and LevelScreened. On success X, Y receive the first move and the result
    // is true; otherwise X, Y are not written. The candidate lists are left as they were.
    bool Prove(const TBoard& Board, uint8_t Side, uint8_t Stone, int8_t& X, int8_t& Y,
               uint8_t ALevelScreened, uint8_t ALevelDirect, TList* ACallerAvoid, TList* ARefuted,
               const TList* ScreenedList, const TList* DirectList);
    // The same on a bare mask record: only the line masks of a position are ever read.
    bool ProveMasks(const TLineMasks& Masks, uint8_t Side, uint8_t Stone, int8_t& X, int8_t& Y,
                    uint8_t ALevelScreened, uint8_t ALevelDirect, TList* ACallerAvoid,
                    TList* ARefuted, const TList* ScreenedList, const TList* DirectList);

    // Gives node N its children: the root (N = 0) from the two candidate lists, a reply node
    // (the lists are then null) from the answers to the defender's threat and the neighbourhood
    // of the attacker's last stone. A node that gets no child is lost for the attacker.
    void ExpandNode(int32_t N, const TList* DirectList, const TList* ScreenedList);
    // A step of the running expansion: makes the AND child for the attacker's move on the board
    // square (X, Y) if its code exceeds the threshold and neither it nor its reply squares are
    // to be avoided. Returns the new node's index, or 0 when no child was made.
    int32_t AddMoveChild(int X, int Y) {
        return OnBoard(X, Y) && PassesThreshold(X, Y) ? MakeMoveChild(X, Y) : 0;
    }
    // Links a reply node on Square below the AND node M, after Previous (0: as first child), and
    // returns its index.
    int32_t AddReplyChild(int32_t M, int32_t Previous, const TXY* Square);
    // Sets the status of node K from the codes at its square in the position of its slot.
    void SetNodeStatus(int32_t K);
    // Recomputes the parent of K (the root itself for K = 0) from all its children.
    void UpdateParent(int32_t K);
    // Recomputes the parent, grandparent, … of K up to the root, or up to the first of them
    // whose numbers come out as they were. Returns that one (0 when the walk reached the root).
    int32_t UpdateAncestors(int32_t K);
    // The most-proving node: the unexpanded reply node reached from From (the root unless a
    // node on the way is given) through children whose numbers decide their parents'.
    int32_t SelectMostProving(int32_t From = 0) const;
    // Expands N and recomputes its numbers and those above it from its new children.
    void ExpandAndRefresh(int32_t N);
    // Whether node budget, pool room and time allow another expansion.
    bool MayContinue();

    // The verification pass over the proved part of the subtree of N: every proved open three is
    // tested against the defender's four-sequences, and disproved if he wins by fours.
    void VerifyProof(int32_t N);
    // Pushes one level on the verification stack and tells whether the defender wins by fours in
    // Masks, starting from a four or an open four; the squares he tried go to the new level.
    // The caller pops the level again.
    bool DefenderHasFours(const TLineMasks& Masks);
    // Pops one level of the verification stack.
    void PopVerifyLevel();

    int32_t NodeCount = 0; // index of the last node made
    // Positions the search has taken, one per attacker move that is not a five: the budget and
    // the status texts count them. The moves of one expansion share one slot of the pool.
    int32_t SlotCount = 0;
    TLineMasks RootMasks;         // the position given to Prove
    TLineMasks WorkMasks;         // the position of the node being expanded
    TLineMasks TryMasks;          // the root position plus one screened root candidate
    TLineMasks VerifyAfter;       // verification: the position after the AND node's move
    TLineMasks VerifyBefore;      // verification: the position before the defender's reply above it
    uint8_t Attacker = 0;         // colour index of the attacker
    uint8_t Defender = 1;         // the other colour index
    uint8_t AttackerStone = 1;    // side code of the attacker's stones
    uint8_t DefenderStone = 2;    // side code of the defender's stones
    uint8_t Codes[2] = {0, 0};    // codes of the last candidate move examined
    TList AnswerSquares;          // squares that answer the defender's threat at the node expanded
    TList* CallerAvoid = nullptr; // the caller's squares to avoid
    TList* Refuted = nullptr;     // receives the screened root candidates the defender refutes
    std::unique_ptr<TList> VerifyLists[VerifyListCount]; // the verification stack
    TXYList Replies;           // reply squares of the candidate move examined
    TList FirstMoves;          // verification: the defender's first moves of a four-sequence
    int32_t VerifyDepth = 0;   // top of the verification stack
    uint8_t LevelScreened = 4; // level of the root children from the screened list
    uint8_t LevelDirect = 4;   // level of the root children from the direct list
    bool DoubleFlag = false;   // the flag passed to the threat detector as Double

private:
    // The squares to avoid that the node's Avoid field names.
    const TSquareSet* AvoidSetOf(uint8_t Avoid) const {
        return Avoid == 0 ? &CallerAvoidSet : &AvoidSets[Avoid - 1];
    }
    // Whether the attacker's code at (X, Y) of WorkMasks exceeds the threshold: nearly every
    // square an expansion examines falls short, and the attacker's code alone tells, from the
    // lines that hold enough of his stones, before anything else is looked at. Inline, so the
    // expansion's scan turns those squares away without a call.
    bool PassesThreshold(int X, int Y) const {
        return CodeFrom(Attacker, static_cast<int16_t>(X), static_cast<int16_t>(Y), WorkMasks,
                        static_cast<uint8_t>(Threshold + 1)) != 0;
    }
    // AddMoveChild for a square that passes the threshold.
    int32_t MakeMoveChild(int X, int Y);
    // Sets (PNInfinity, 0) on node N.
    static void Disprove(int32_t N);
    // The positions after AND node N's move and before the defender's reply above it.
    void VerifyPositions(int32_t N, TLineMasks& After, TLineMasks& Before) const;

    // One reported change of a square's code pair during the verification pass.
    struct TListChange {
        int8_t X, Y;
        uint8_t Before[2], After[2];
    };
    // Most changes one AND node reports: the squares around its move and around the reply, five
    // on each side of them under the exact-five rules.
    static constexpr int32_t MaxNodeChanges = 2 * (1 + 8 * 5);
    // The changes that AND node N's move and the reply before it make to the four, open-four
    // and five lists, from the position before that reply to the one after the move, in the
    // order they are reported; they go to Changes. Returns their number.
    int32_t NodeMoveChanges(int32_t N, TListChange* Changes);
    // The changes of AND node N, recorded at the first pass over it in this search, or worked
    // out into Scratch when there is no room to record them. Count receives their number.
    const TListChange* ChangesOf(int32_t N, TListChange* Scratch, int32_t& Count);
    // Reports Count changes to the candidate lists, or takes them back.
    static void ReportChanges(const TListChange* Changes, int32_t Count, bool TakeBack);

    // Where the changes of one AND node are recorded, and in which search.
    struct TRecordedChanges {
        uint32_t Search; // SearchNumber of the search that recorded them; 0 = never
        int32_t First;   // index of the first change in ChangePool
        int32_t Count;
    };
    // Changes the pool can hold for one search.
    static constexpr int32_t ChangePoolSize = 1 << 19;
    // Per node, and the changes themselves; made at the first verification pass of the run.
    std::unique_ptr<TRecordedChanges[]> Recorded;
    std::unique_ptr<TListChange[]> ChangePool;
    int32_t ChangePoolUsed = 0;

    // Writes Masks into position slot Slot. The off-board words are the same in every
    // position of a search; slots up to FramedSlots already hold those of FramedEdges, so
    // only their stone words are written, a third less of the pool's traffic.
    void WriteSlot(int32_t Slot, const TLineMasks& Masks);
    // Slots 1 … FramedSlots hold the off-board words of FramedEdges.
    int32_t FramedSlots = 0;
    // Index of the last slot written. Every move of one expansion starts from the same position,
    // so they share one slot: no more than one record is written per expansion, and the pool's
    // pages hold several times as many positions of the tree as they would one per move.
    int32_t SlotsWritten = 0;
    // The slot of the running expansion's position, -1 before its first move needs it. The
    // root's moves use slot 0, which holds the root position.
    int32_t ExpansionSlot = 0;
    TLineMasks FramedEdges{};
    // Numbers the searches, so that records of an earlier search are told apart without
    // clearing them.
    uint32_t SearchNumber = 0;

    // The node where the last expansion's walk up the tree stopped (0: the root): nothing
    // above it changed.
    int32_t SettledNode = 0;

    // State of the running expansion that AddMoveChild shares.
    int32_t Expanding = 0;         // the node being expanded
    uint8_t Threshold = 4;         // a move's code must be above it
    int32_t LastChild = 0;         // last AND child made, 0 = none yet
    uint8_t AvoidIndex = 0;        // the squares to avoid in force, as the Avoid field of new nodes
    int32_t DefenderFiveCount = 0; // squares where the defender would make five
    int DefenderFiveX = -1, DefenderFiveY = -1; // the first of them

    // Finds the squares where the defender, after the reply Reply (already in WorkMasks),
    // would make five at once.
    void FindDefenderFives(const TPNNode& Reply);
    // The first moves of the defender's four-sequences in Masks: his four squares, then with
    // OpenFoursToo his open-four squares. They are the candidate lists' (which follow Masks),
    // unless the defender is renju's black, whose squares are then found afresh on Masks.
    const TList& DefenderFours(const TLineMasks& Masks, bool OpenFoursToo = false);
    // The position after the attacker's move whose replies are being made.
    TLineMasks ReplyMasks;

    // The caller's squares to avoid as a set.
    TSquareSet CallerAvoidSet;
    // The own avoid lists of the screened root candidates, created when first needed, and their
    // sets: list k belongs to the k-th candidate of the screened list.
    std::unique_ptr<TList> AvoidLists[PNAvoidListCount];
    TSquareSet AvoidSets[PNAvoidListCount];
};

// The process's searcher; CreateProver makes it, FreeProver frees it.
extern std::unique_ptr<TPNProof> Prover;
// Creates Prover unless it exists. Called once at program start.
void CreateProver();
// Frees Prover. Called once when the program ends.
void FreeProver();

// Reports to the candidate lists the code changes that a move at (X, Y) causes between the mask
// positions FromMasks and ToMasks, which differ by that stone alone: the square itself and its
// line neighbourhood, with the four-only updater when FoursOnly is true and the one that keeps
// open threes in place otherwise. Calling it again with the positions exchanged restores the
// lists.
void UpdateCandidatesAroundMasks(uint8_t Side, const TLineMasks& FromMasks,
                                 const TLineMasks& ToMasks, int X, int Y, bool FoursOnly);

} // namespace zivor
