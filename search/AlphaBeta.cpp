#include "search/AlphaBeta.h"

#include "board/Candidates.h"
#include "board/RunLists.h"
#include "board/Threats.h"
#include "engine/Settings.h"
#include "proof/ProofEntry.h"
#include "search/MoveList.h"
#include "search/PlyState.h"
#include "search/SearchMoves.h"
#include "search/SearchNode.h"
#include "search/SearchStats.h"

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

} // namespace

int32_t AlphaBeta(int32_t A, int32_t B) {
    ++SearchStats.AlphaBetaNodes;
    const int32_t P = Plies.Ply;
    const uint8_t S = Plies.MoverIndex;
    const uint8_t O = 1 - S;
    const TPlyMove Move = Plies.PlyMove[P];
    Plies.MovePath[P] = Plies.PlyBoards[P].Cell(Move.X, Move.Y);
    bool Regenerate = false;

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
    int32_t Running = A;
    bool First = true;
    while (NextSearchMove(Regenerate)) {
        if (First) Plies.BestReply[P + 1] = -20000000;
        First = false;
        Lists.ReplyLists[P]->Clear();
        const int32_t V = AlphaBeta(B, Running);
        if (V > Plies.BestReply[P + 1]) Plies.BestReply[P + 1] = V;
        if (B > -Plies.BestReply[P + 1]) break;
        if (V > Running) Running = V;
    }
    Value = -Plies.BestReply[P + 1];
    Plies.Ply = P;
    Plies.MoverIndex = S;
    return Restore(Value);
}

} // namespace zivor
