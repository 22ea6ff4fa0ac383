// Growing the proof tree: the expansion of the root from the callers' candidate lists, the
// expansion of a reply node from the answers to the defender's threat and the neighbourhood of
// the attacker's last stone, and the records of new moves and replies.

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

namespace zivor {

namespace {

// The threshold a move must exceed after a reply of status S: open threes continue only after
// a quiet reply, fours after a reply that made a three, fives after one that made a four.
uint8_t ThresholdAfterReply(uint8_t S) {
    if (S == 5 || S == 6) return 6;
    if (S == 7 || S == 8) return 8;
    if (S == 9) return 9;
    return 4;
}

// Whether the line of direction Dir through (X, Y) gives both colours the same codes in the
// positions From and To. Two positions that differ by one stone differ in that line alone for
// every square on a line through the stone, so when it agrees the square's codes agree too.
template <int Dir>
bool LineAgrees(int X, int Y, const TLineMasks& From, const TLineMasks& To, uint8_t Floor) {
    const auto* WF = reinterpret_cast<const uint32_t*>(&From);
    const auto* WT = reinterpret_cast<const uint32_t*>(&To);
    const code_from::TLineAt L = code_from::LineAt<Dir>(X, Y);
    using code_from::LineCodeAbove;
    return LineCodeAbove<Dir, 0>(WF, L, Floor) == LineCodeAbove<Dir, 0>(WT, L, Floor) &&
           LineCodeAbove<Dir, 1>(WF, L, Floor) == LineCodeAbove<Dir, 1>(WT, L, Floor);
}

// LineAgrees for a direction known only at run time.
bool LineAgreesIn(int Dir, int X, int Y, const TLineMasks& From, const TLineMasks& To,
                  uint8_t Floor) {
    switch (Dir) {
    case 0:
        return LineAgrees<0>(X, Y, From, To, Floor);
    case 1:
        return LineAgrees<1>(X, Y, From, To, Floor);
    case 2:
        return LineAgrees<2>(X, Y, From, To, Floor);
    default:
        return LineAgrees<3>(X, Y, From, To, Floor);
    }
}

} // namespace

void UpdateCandidatesAroundMasks(uint8_t Side, const TLineMasks& FromMasks,
                                 const TLineMasks& ToMasks, int X, int Y, bool FoursOnly) {
    // The four-only updater acts on fours, open fours and fives alone, the other one on open
    // threes too; codes below those are read as 0, which moves a square between the same lists.
    (void)Side; // the codes of a square do not depend on the side examined
    const uint8_t Floor = FoursOnly ? CodeFour : CodeOpenThree;
    auto Report = [&](int QX, int QY) {
        if (!OnBoard(QX, QY)) return;
        const auto X16 = static_cast<int16_t>(QX), Y16 = static_cast<int16_t>(QY);
        const TCodePair Before{
            {CodeFrom(0, X16, Y16, FromMasks, Floor), CodeFrom(1, X16, Y16, FromMasks, Floor)}};
        const TCodePair After{
            {CodeFrom(0, X16, Y16, ToMasks, Floor), CodeFrom(1, X16, Y16, ToMasks, Floor)}};
        // Most squares read the same in both positions; the lists then need no call.
        if (Before.Code[0] == After.Code[0] && Before.Code[1] == After.Code[1]) return;
        if (FoursOnly)
            UpdateFourCandidates(QX, QY, Before, After);
        else
            UpdateCandidatesKeepThrees(QX, QY, Before, After);
    };
    Report(X, Y);
    if (!FreestyleRule()) {
        // Another rule's codes reach a square further off, and depend on more than one line.
        const int Reach = LineReach();
        for (int D = 0; D < 4; ++D)
            for (int I = 1; I <= Reach; ++I)
                for (int Sense = 1; Sense >= -1; Sense -= 2)
                    Report(X + Sense * I * DirDX[D], Y + Sense * I * DirDY[D]);
        return;
    }
    // The two positions differ by the stone on (X, Y) alone: around it, most squares keep
    // their codes in the one line through the stone, and then are not read any further.
    ScanLineNeighbours(X, Y, [&](int QX, int QY, int Dir) {
        if (!LineAgreesIn(Dir, QX, QY, FromMasks, ToMasks, Floor)) Report(QX, QY);
        return false;
    });
}

const TList& TPNProof::DefenderFours(const TLineMasks& Masks, bool OpenFoursToo) {
    if (!RenjuBlack(Defender)) {
        if (!OpenFoursToo || Lists.OpenFourSquares[Defender]->Count() == 0)
            return *Lists.FourSquares[Defender];
        FirstMoves.Clear();
        for (void* Square : Lists.FourSquares[Defender]->Raw()) FirstMoves.Add(Square);
        for (void* Square : Lists.OpenFourSquares[Defender]->Raw()) FirstMoves.Add(Square);
        return FirstMoves;
    }
    // Black's codes can change beyond the lines of the stones the lists followed: read afresh.
    FirstMoves.Clear();
    for (uint8_t Code : {CodeFour, CodeOpenFour}) {
        if (Code == CodeOpenFour && !OpenFoursToo) break;
        for (int X = 0; X < GameRules.Width; ++X)
            for (int Y = 0; Y < GameRules.Height; ++Y)
                if (CodeFrom(Defender, static_cast<int16_t>(X), static_cast<int16_t>(Y), Masks,
                             CodeFour) == Code)
                    FirstMoves.Add(SquareObject(X, Y));
    }
    return FirstMoves;
}

void TPNProof::FindDefenderFives(const TPNNode& Reply) {
    DefenderFiveCount = 0;
    // Only a reply that made a four or an open four can have left a five to complete: every
    // earlier one was blocked by the attacker's move before it. A reply that makes five itself
    // is never expanded.
    if (Reply.Status < 7 || Reply.Status == PNStatusDead) return;
    ScanLineNeighbours(Reply.X, Reply.Y, [&](int QX, int QY, int) {
        if (CodeFrom(Defender, static_cast<int16_t>(QX), static_cast<int16_t>(QY), WorkMasks,
                     CodeFive) == CodeFive) {
            if (DefenderFiveCount == 0) {
                DefenderFiveX = QX;
                DefenderFiveY = QY;
            }
            ++DefenderFiveCount;
        }
        return false;
    });
}

void TPNProof::ExpandNode(int32_t N, const TList* DirectList, const TList* ScreenedList) {
    TPNNode& Node = PNNodes[N];
    Expanding = N;
    LastChild = 0;
    ExpansionSlot = N == 0 ? 0 : -1;
    // Every position of a search has the root's off-board words: once the root's expansion
    // has put them into WorkMasks, the stone words are all that change.
    if (N == 0)
        WorkMasks = PNMasks[Node.Slot];
    else
        CopyStoneWords(PNMasks[Node.Slot], WorkMasks);
    const uint8_t AfterReply = ThresholdAfterReply(Node.Status);

    if (N != 0) {
        // An ordinary expansion of a reply node: its position is its slot plus the attacker's
        // move above it plus the reply itself.
        const TPNNode& Move = PNNodes[Node.Parent];
        // The set is named in the node itself: no walk up to the root candidate it belongs to.
        AvoidIndex = Node.Avoid;
        if (Node.Parent != 0) PlaceStoneOnMasks(AttackerStone, Move.X, Move.Y, WorkMasks);
        AnswerSquares.Clear();
        uint8_t AfterAnswer = 4;
        if (Node.Status > 4) {
            // The reply is itself a threat: collect the squares that answer it, with the
            // attacker's last stone on the board.
            uint8_t C[2];
            DoubleFlag = false;
            FindThreat(Defender, Node.X, Node.Y, WorkMasks, C, DoubleFlag, &AnswerSquares);
            const uint8_t Code = C[Defender];
            if (Code == 7 && (DoubleFlag || AnswerSquares.Count() == 1)) AfterAnswer = 6;
            if ((Code == 5 || Code == 6) && DoubleFlag) AfterAnswer = 6;
        }
        PlaceStoneOnMasks(DefenderStone, Node.X, Node.Y, WorkMasks);
        FindDefenderFives(Node);
        if (AnswerSquares.Count() > 0) {
            Threshold = std::max(AfterAnswer, Move.Level);
            for (void* Item : AnswerSquares.Raw()) {
                const auto* Square = static_cast<const TXY*>(Item);
                AddMoveChild(Square->X, Square->Y);
            }
        }
        Threshold = std::max(AfterReply, Move.Level);
        // The threshold turns most squares away; only those it lets pass are looked up among
        // the answers already examined.
        ScanLineNeighbours(Move.X, Move.Y, [&](int QX, int QY, int) {
            if (!PassesThreshold(QX, QY)) return false;
            if (AnswerSquares.Count() == 0 || AnswerSquares.IndexOf(SquareObject(QX, QY)) < 0)
                MakeMoveChild(QX, QY);
            return false;
        });
        AnswerSquares.Clear();
    } else {
        // The root: the callers' candidates, each tested against the squares to avoid that
        // belong to it. The callers see to it that the defender has no five to make here.
        Threshold = AfterReply;
        DefenderFiveCount = 0;
        if (DirectList) {
            for (void* Item : DirectList->Raw()) {
                const auto* Square = static_cast<const TXY*>(Item);
                AvoidIndex = 0;
                const int32_t M = AddMoveChild(Square->X, Square->Y);
                if (M != 0) PNNodes[M].Level = LevelDirect;
            }
        }
        if (ScreenedList) {
            const int32_t Count = std::min(ScreenedList->Count(), PNAvoidListCount);
            for (int32_t K = 0; K < Count; ++K) {
                auto* Square = static_cast<TXY*>(ScreenedList->Get(K));
                if (!AvoidLists[K]) AvoidLists[K] = std::make_unique<TList>();
                TList& Own = *AvoidLists[K];
                Own.Clear();
                TryMasks = RootMasks;
                PlaceStoneOnMasks(AttackerStone, static_cast<int8_t>(Square->X),
                                  static_cast<int8_t>(Square->Y), TryMasks);
                UpdateCandidatesAroundMasks(Attacker, RootMasks, TryMasks, Square->X, Square->Y,
                                            true);
                // Without the four-sequence searcher a candidate cannot be screened; it is left
                // out rather than admitted unexamined.
                bool Screened = SearchNode != nullptr;
                bool DefenderWins = false;
                if (Screened) {
                    SearchNode->Reset(&Own);
                    DefenderWins =
                        SearchNode->FindMaskFoursWin(TryMasks, DefenderFours(TryMasks), Defender);
                }
                if (DefenderWins) {
                    if (Refuted) Refuted->Add(Square);
                } else if (Screened) {
                    if (CallerAvoid)
                        for (void* Avoid : CallerAvoid->Raw())
                            if (Own.IndexOf(Avoid) < 0) Own.Add(Avoid);
                    AvoidSets[K].Assign(&Own);
                    AvoidIndex = static_cast<uint8_t>(K + 1);
                    const int32_t M = AddMoveChild(Square->X, Square->Y);
                    if (M != 0) PNNodes[M].Level = LevelScreened;
                }
                UpdateCandidatesAroundMasks(Attacker, TryMasks, RootMasks, Square->X, Square->Y,
                                            true);
            }
        }
    }

    if (LastChild == 0) {
        Node.Status = PNStatusDead;
        Node.Proof = PNInfinity;
        Node.Disproof = 0;
        SettledNode = UpdateAncestors(N);
    } else {
        // Every new move already agrees with its replies; the walk starts at the expanded node.
        SettledNode = UpdateAncestors(Node.FirstChild);
    }
}

int32_t TPNProof::MakeMoveChild(int X, int Y) {
    const TSquareSet& AvoidSet = *AvoidSetOf(AvoidIndex);
    if (AvoidSet.Has(X, Y)) return 0;
    Replies.Clear();
    DoubleFlag = false;
    FindThreat(Attacker, static_cast<int16_t>(X), static_cast<int16_t>(Y), WorkMasks, Codes,
               DoubleFlag, &Replies);
    const uint8_t A = Codes[Attacker];
    if (A <= Threshold) return 0;
    // A defender who can make five at once is stopped only by the attacker's own five or, when
    // there is a single such square, by the stone on it.
    if (DefenderFiveCount > 0 && A != 9 &&
        (DefenderFiveCount > 1 || X != DefenderFiveX || Y != DefenderFiveY))
        return 0;
    const int32_t ReplyCount = Replies.Count();
    for (int32_t R = 0; R < ReplyCount; ++R)
        if (AvoidSet.Has(Replies.At(R)->X, Replies.At(R)->Y)) return 0;
    // A threat short of an open four that names no square to stop it cannot be answered in
    // the tree; it would count as proved at once.
    if (A < 8 && ReplyCount == 0) return 0;
    // The pools are never overrun: a move is made only with room for all its replies. The slots
    // written never outnumber the positions counted.
    if (NodeCount + 1 + (A == 9 ? 0 : ReplyCount) > PNNodeCount - 1) return 0;
    if (A != 9 && SlotCount + 1 > PNMaskCount - 1) return 0;

    const int32_t M = ++NodeCount;
    if (LastChild == 0)
        PNNodes[Expanding].FirstChild = M;
    else
        PNNodes[LastChild].NextSibling = M;
    LastChild = M;
    TPNNode& Move = PNNodes[M];
    Move = TPNNode{};
    Move.IsOr = 0;
    Move.Parent = Expanding;
    Move.X = static_cast<int8_t>(X);
    Move.Y = static_cast<int8_t>(Y);
    Move.DoubleThreat = DoubleFlag ? 1 : 0;
    Move.Avoid = AvoidIndex;
    if (A == 9) {
        Move.Status = PNStatusFive;
        Move.Slot = 0;
        Move.Proof = 0;
        Move.Disproof = PNInfinity;
        return M;
    }
    ++SlotCount;
    // The position before the move: the one every move of this expansion starts from.
    if (ExpansionSlot < 0) {
        ExpansionSlot = ++SlotsWritten;
        WriteSlot(ExpansionSlot, WorkMasks);
    }
    Move.Slot = ExpansionSlot;
    if (A == 8) {
        Move.Proof = 0;
        Move.Disproof = PNInfinity;
    } else {
        Move.Proof = ReplyCount;
        Move.Disproof = 1;
    }
    // SetNodeStatus(M) in short: the move's square in its slot's position is the one the codes
    // were just read for.
    Move.Status = Codes[Defender] == 9 ? PNStatusFive : Codes[Attacker];
    Move.Level = Threshold;
    // Renju's black cannot answer on a forbidden square: such a reply is lost for him at once.
    const bool BlackDefends = RenjuBlack(Defender);
    if (BlackDefends) {
        ReplyMasks = WorkMasks;
        PlaceStoneOnMasks(AttackerStone, static_cast<int8_t>(X), static_cast<int8_t>(Y),
                          ReplyMasks);
    }
    int32_t Previous = 0;
    for (int32_t R = 0; R < ReplyCount; ++R) {
        const TXY* Square = Replies.At(R);
        Previous = AddReplyChild(M, Previous, Square);
        if (BlackDefends && IsForbidden(ReplyMasks, Square->X, Square->Y)) {
            PNNodes[Previous].Proof = 0;
            PNNodes[Previous].Disproof = PNInfinity;
        }
    }
    // The move's numbers from its complete list of replies; the expansion recomputes the
    // ancestors once it has made all its moves.
    if (Previous != 0) UpdateParent(Previous);
    return M;
}

int32_t TPNProof::AddReplyChild(int32_t M, int32_t Previous, const TXY* Square) {
    const int32_t R = ++NodeCount;
    if (Previous == 0)
        PNNodes[M].FirstChild = R;
    else
        PNNodes[Previous].NextSibling = R;
    TPNNode& Reply = PNNodes[R];
    Reply = TPNNode{};
    Reply.IsOr = 1;
    Reply.Parent = M;
    Reply.Slot = PNNodes[M].Slot;
    Reply.Avoid = PNNodes[M].Avoid;
    Reply.X = static_cast<int8_t>(Square->X);
    Reply.Y = static_cast<int8_t>(Square->Y);
    Reply.Proof = 1;
    Reply.Disproof = 1;
    SetNodeStatus(R);
    if (Reply.Status == PNStatusDead) {
        // The reply makes five: the defender has won there, whatever the attacker threatened.
        Reply.Proof = PNInfinity;
        Reply.Disproof = 0;
    } else if (Codes[Attacker] == 8) {
        // Every reply to an open four loses; as a proved node it gets an infinite disproof
        // number, so no selection ever walks into it again.
        Reply.Proof = 0;
        Reply.Disproof = PNInfinity;
    }
    return R;
}

void TPNProof::SetNodeStatus(int32_t K) {
    TPNNode& Node = PNNodes[K];
    if (Node.IsOr) {
        // A reply's status is the defender's code alone.
        const uint8_t Code = CodeFrom(Defender, Node.X, Node.Y, PNMasks[Node.Slot], 0);
        Node.Status = Code == 9 ? PNStatusDead : Code;
        return;
    }
    uint8_t C[2];
    FindThreat(Defender, Node.X, Node.Y, PNMasks[Node.Slot], C, DoubleFlag, nullptr);
    Node.Status = C[Defender] == 9 ? PNStatusFive : C[Attacker];
}

} // namespace zivor
