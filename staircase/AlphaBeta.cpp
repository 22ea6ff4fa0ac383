#include "staircase/AlphaBeta.h"

#include <array>
#include <bitset>

#include "board/Candidates.h"
#include "board/RunLists.h"
#include "board/Threats.h"
#include "fours/SearchNode.h"
#include "proof/ProofEntry.h"
#include "runwide/SearchStats.h"
#include "runwide/Settings.h"
#include "staircase/MoveList.h"
#include "staircase/PlyState.h"
#include "staircase/SearchMoves.h"

namespace zivor {

TSearchFlags SearchFlags;

namespace {

// Squares in a candidate list.
int32_t CountOf(const std::unique_ptr<TCandidateList>& List) {
    return List->Count();
}

// Takes the candidate lists back from the position after the move of the current ply to the
// position before it. Every return of the search goes through here.
int32_t Restore(int32_t Value) {
    const int32_t P = Plies.Ply;
    const TCell& Move = Plies.MovePath[P];
    UpdateCandidatesAround(Move.X, Move.Y, Plies.PlyBoards[P + 1], Plies.PlyBoards[P]);
    return Value;
}

// The opponent's forced-win probes after the move of the current ply, S having just moved;
// true when one proves the opponent's win. The first case that applies is the only one tried.
bool OpponentProves(uint8_t S, uint8_t O) {
    const int32_t P = Plies.Ply;
    const TBoard& After = Plies.PlyBoards[P + 1];
    const bool SHasOpenFour = CountOf(Lists.OpenFourSquares[S]) > 0;
    const int32_t SFives = CountOf(Lists.FiveSquares[S]);
    if (P <= Settings.PNPlyLimit && !SHasOpenFour && SFives == 0)
        return ProbeFullLists(After, O, P);
    bool Proved = false;
    if (SFives == 1) {
        if (SHasOpenFour) return false;
        const TXY* F = Lists.FiveSquares[S]->At(0);
        if (Lists.FourSquares[O]->Contains(F))
            Proved = ProbeForcedFourBlock(After, O, P); // the forced block makes a four for O
        else if (Lists.ThreeSquares[O]->Contains(F))
            Proved = ProbeForcedThreeBlock(After, O, P); // it makes an open three for O
        else
            return false;
    } else {
        const int32_t SOpenFours = CountOf(Lists.OpenFourSquares[S]);
        if (SOpenFours < 1 || SOpenFours > 2 || SearchFlags.DoubleThreat) return false;
        // Only the defences against the open three that are threats of O's own.
        TList& Scratch = *Lists.ScratchList;
        Scratch.Clear();
        const TList& Replies = *Lists.ReplyLists[P - 1];
        for (int32_t I = 0; I < Replies.Count(); ++I) {
            auto* Square = static_cast<TXY*>(Replies.Get(I));
            if (IsThreatSquare(O, Square)) Scratch.Add(Square);
        }
        if (Scratch.Count() == 0) return false;
        Proved = ProbeThreeDefences(After, O, P, Scratch);
    }
    if (!Proved) Lists.RefutedLists[P + 1]->Clear();
    return Proved;
}

// The bounds of one node's loop over the replies of the next ply: B of the node, and the
// running maximum over the replies seen so far, which starts at A of the node. Tried marks the
// squares already searched as replies.
struct TReplyRun {
    int32_t B;
    int32_t Running;
    std::bitset<BoardSize * BoardSize> Tried;
};

// Searches the reply PlyMove[Ply] of the current ply and takes its value into BestReply[Ply];
// true when the move above can no longer reach B, so the remaining replies are skipped.
bool SearchReply(TReplyRun& Run) {
    const int32_t P = Plies.Ply;
    const TPlyMove Reply = Plies.PlyMove[P];
    Run.Tried.set(size_t(Reply.X * BoardSize + Reply.Y));
    Lists.ReplyLists[P - 1]->Clear();
    const int32_t V = AlphaBeta(Run.B, Run.Running);
    if (V > Plies.BestReply[P]) Plies.BestReply[P] = V;
    if (Run.B > -Plies.BestReply[P]) return true;
    if (V > Run.Running) Run.Running = V;
    return false;
}

// Searches the fours of the side to move at the current ply that were not among its replies,
// until one brings the move above below B.
void SearchUntriedFours(TReplyRun& Run) {
    const TCandidateList& Fours = *Lists.FourSquares[Plies.MoverIndex];
    // A copy: every search below leaves the list with the same squares but perhaps reordered.
    std::array<TPlyMove, BoardSize * BoardSize> Untried;
    size_t Count = 0;
    for (int32_t I = 0; I < Fours.Count(); ++I) {
        const TXY* Square = Fours.At(I);
        if (!Run.Tried.test(size_t(Square->X * BoardSize + Square->Y)))
            Untried[Count++] = TPlyMove{int8_t(Square->X), int8_t(Square->Y)};
    }
    for (size_t I = 0; I < Count; ++I) {
        Plies.PlyMove[Plies.Ply] = Untried[I];
        if (SearchReply(Run)) return;
    }
}

} // namespace

int32_t AlphaBeta(int32_t A, int32_t B) {
    ++SearchStats.AlphaBetaNodes;
    const int32_t P = Plies.Ply;
    const uint8_t S = Plies.MoverIndex;
    const uint8_t O = 1 - S;
    const TPlyMove Move = Plies.PlyMove[P];
    Plies.MovePath[P] = Plies.PlyBoards[P].Cell(Move.X, Move.Y);
    bool Regenerate = false;
    bool ForcedBlock = false;

    // Decisions before the move: the lists describe the position before it.
    if (CountOf(Lists.FiveSquares[S]) > 0) return Restore(WinAt(P));
    const int32_t OFivesBefore = CountOf(Lists.FiveSquares[O]);
    if (OFivesBefore >= 2) return Restore(LossAt(P));
    if (OFivesBefore == 1) {
        const TXY* F = Lists.FiveSquares[O]->At(0);
        if (Plies.PlyBoards[P].Cell(F->X, F->Y).Best[S] == 8) return Restore(WinAt(P));
    } else if (CountOf(Lists.OpenFourSquares[S]) > 0) {
        return Restore(WinAt(P));
    }

    MakeSearchMove();

    // Decisions after the move.
    if (CountOf(Lists.FiveSquares[O]) > 0) return Restore(LossAt(P));
    const int32_t SFives = CountOf(Lists.FiveSquares[S]);
    if (SFives >= 2) return Restore(WinAt(P));
    if (SFives == 1) {
        // The opponent is forced to stop the five: that block is the only reply.
        const TXY* F = Lists.FiveSquares[S]->At(0);
        Plies.PlyMove[P + 1] = {static_cast<int8_t>(F->X), static_cast<int8_t>(F->Y)};
        const TCell& Block = Plies.PlyBoards[P + 1].Cell(F->X, F->Y);
        if (Block.Best[O] == 9) return Restore(LossAt(P));
        Plies.PlyMoves[P + 1][0] = Block;
        Plies.PlyMoves[P + 1][1].Value[0] = -1;
        Plies.PlyMoves[P + 1][1].Value[1] = -1;
        ForcedBlock = true;
    } else {
        if (CountOf(Lists.OpenFourSquares[O]) > 0) return Restore(LossAt(P));
        SearchNode->Reset(Lists.VisitedLists[P + 1].get());
        if (SearchNode->FindFoursWin(Plies.PlyBoards[P + 1], *Lists.FourSquares[O], O))
            return Restore(LossAt(P));
        TList& Visited = *Lists.VisitedLists[P + 1];
        const TList& Earlier = *Lists.VisitedLists[P - 1];
        for (int32_t I = 0; I < Earlier.Count(); ++I)
            if (Visited.IndexOf(Earlier.Get(I)) < 0) Visited.Add(Earlier.Get(I));
        if (CountOf(Lists.OpenFourSquares[S]) > 0) {
            // The move made or kept an open three: the replies are the squares that stop it.
            TList& Replies = *Lists.ReplyLists[P - 1];
            Replies.Clear();
            SearchFlags.DoubleThreat = true;
            uint8_t Codes[2];
            FindThreat(S, Move.X, Move.Y, Plies.PlyBoards[P].Masks, Codes, SearchFlags.DoubleThreat,
                       &Replies);
            // When the move itself made no threat (the open three stood before it), nothing
            // stops it from the reply list: the next ply gets a move list built for its own
            // position instead of walking one left over from another position.
            if (Replies.Count() == 0) Regenerate = true;
        } else {
            Regenerate = true;
        }
    }

    if (OpponentProves(S, O)) return Restore(LossAt(P));

    // Depth decision, with the threat extensions.
    int32_t Value = Plies.PlyEval[P];
    const bool SHasOpenFour = CountOf(Lists.OpenFourSquares[S]) > 0;
    const bool Deeper =
        (Settings.SearchDepth > P || SHasOpenFour || CountOf(Lists.FiveSquares[S]) > 0) &&
        P <= MaxSearchDepthPly - 1 && !TimeUp();
    if (!Deeper) {
        if (CountOf(Lists.OpenFourSquares[S]) > 2) Value += OpenFourLeafBonus;
        return Restore(Value);
    }

    Plies.Ply = P + 1;
    Plies.BestReply[P + 1] = -Value;
    Plies.NextIndex[P + 1] = 0;
    Plies.MoverIndex = O;
    if (Regenerate) BuildMoveList(P + 1);
    TReplyRun Run{B, A, {}};
    bool First = true;
    bool Cut = false;
    // Every reply is played from the position of this node, which stays as it is meanwhile.
    TBoardMaking* Making = P + 2 <= MaxPly ? &Plies.BoardMaking[P + 2] : nullptr;
    if (Making) *Making = TBoardMaking::FirstSibling;
    while (!Cut && NextSearchMove(Regenerate)) {
        if (First) Plies.BestReply[P + 1] = -20000000;
        First = false;
        Cut = SearchReply(Run);
    }
    // Every reply lost for the opponent; but a four it did not try forces an answer first and
    // may still turn the game, so the win stands only once those fours have failed as well.
    // The block of a single five square is the one reply that needs no such check.
    if (!First && !Cut && !ForcedBlock && -Plies.BestReply[P + 1] >= ReportedWin)
        SearchUntriedFours(Run);
    if (Making) *Making = TBoardMaking::Whole;
    Value = -Plies.BestReply[P + 1];
    Plies.Ply = P;
    Plies.MoverIndex = S;
    return Restore(Value);
}

} // namespace zivor
