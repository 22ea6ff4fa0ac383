// The root threat guard of the full-time search: each root move checked against the
// opponent's win by threats that follows it, and the lost moves dropped while another remains.

#include <algorithm>

#include "board/RunLists.h"
#include "engine/Settings.h"
#include "fullsearch/ThreatSpace.h"
#include "proof/PNProof.h"
#include "proof/ProofEntry.h"

namespace zivor {

TGuardReport GuardRootMoves(TSearchBoard& B, TScoredMove* Moves, int& N, int64_t Budget,
                            double Deadline) {
    TGuardReport Report;
    if (N <= 1 || Budget <= 0) return Report;
    // The opponent's win after a pass: without one no stone of ours can lose to threats.
    {
        TThreatBudget Pass{std::max<int64_t>(Budget / 4, 1), 0, Deadline};
        int32_t Move = -1;
        B.MakeNull();
        const TThreatResult R = SolveVct(B, GuardDepth, Pass, Move);
        B.Unmake();
        Report.Nodes += Pass.Used;
        Budget -= Pass.Used;
        if (R == TThreatResult::Loss) return Report;
        Report.PassThreat = R == TThreatResult::Win;
    }
    // Each move in turn, best first, with an even share of what is left; a share a move does
    // not use passes on to the next.
    bool Lost[BoardSize * BoardSize] = {};
    int LostCount = 0;
    for (int I = 0; I < N && Budget > 0; ++I) {
        const int64_t Share = std::max<int64_t>(Budget / (N - I), 1);
        TThreatBudget Check{Share, 0, Deadline};
        const int M = Moves[I].Square;
        int32_t Move = -1;
        B.Make(M / BoardSize, M % BoardSize);
        const TThreatResult R = SolveVct(B, GuardDepth, Check, Move);
        B.Unmake();
        Report.Nodes += Check.Used;
        Budget -= Check.Used;
        ++Report.Checked;
        if (R == TThreatResult::Win) {
            Lost[I] = true;
            ++LostCount;
        }
        if (Deadline > 0 && Check.Nodes <= 0 && Check.Used < Share) break; // the clock ran out
    }
    // Every move loses: the search picks among them all, the longest resistance.
    if (LostCount == 0 || LostCount == N) return Report;
    int Kept = 0;
    for (int I = 0; I < N; ++I)
        if (!Lost[I]) Moves[Kept++] = Moves[I];
    Report.Dropped = N - Kept;
    N = Kept;
    return Report;
}

bool LosesToThreats(TSearchBoard& B, int Move, int64_t VctBudget, int32_t ProofBudget,
                    double Deadline, int64_t& Nodes) {
    B.Make(Move / BoardSize, Move % BoardSize);
    TThreatBudget Check{std::max<int64_t>(VctBudget, 1), 0, Deadline};
    int32_t Win = -1;
    bool Lost = SolveVct(B, GuardDepth, Check, Win) == TThreatResult::Win;
    Nodes += Check.Used;
    // The proof search answers a position where the side to move faces no threat.
    if (!Lost && ProofBudget > 0 && ClassifyNode(B.Mover()) == TNodeKind::Quiet) {
        Lists.VisitedLists[1]->Clear();
        Settings.PNNodeLimits[1] = ProofBudget;
        Lost = ProbeFullLists(B.Board(), uint8_t(B.Mover()), 1);
        Nodes += Prover ? Prover->NodeCount : 0;
        Lists.VisitedLists[1]->Clear();
    }
    B.Unmake();
    return Lost;
}

} // namespace zivor
