// The root threat guard of the full-time search: each root move checked against the
// opponent's win by threats that follows it, and the lost moves dropped while another remains.

#include <algorithm>

#include "board/RuleCodes.h"
#include "board/RunLists.h"
#include "fullsearch/ThreatSpace.h"
#include "platform/Clock.h"
#include "proof/PNProof.h"
#include "proof/ProofEntry.h"
#include "runwide/Settings.h"

namespace zivor {

namespace {

// Whether the proof search proves a win by threats for the side to move on B, which faces no
// threat, within Budget nodes; Nodes receives what it spent.
bool ProofWins(const TSearchBoard& B, int32_t Budget, int64_t& Nodes) {
    if (Budget <= 0 || ClassifyNode(B.Mover()) != TNodeKind::Quiet) return false;
    Lists.VisitedLists[1]->Clear();
    Settings.PNNodeLimits[1] = Budget;
    const bool Won = ProbeFullLists(B.Board(), uint8_t(B.Mover()), 1);
    Nodes += Prover ? Prover->NodeCount : 0;
    Lists.VisitedLists[1]->Clear();
    return Won;
}

} // namespace

TGuardReport GuardRootMoves(TSearchBoard& B, TScoredMove* Moves, int& N, int64_t Budget,
                            int32_t ProofBudget, double Deadline, const std::atomic<bool>* Stop) {
    TGuardReport Report;
    if (N <= 1 || Budget <= 0) return Report;
    // The opponent's win after a pass: without one no stone of ours can lose to threats.
    {
        TThreatBudget Pass{std::max<int64_t>(Budget / 4, 1), 0, Deadline, Stop};
        int32_t Move = -1;
        B.MakeNull();
        TThreatResult R = SolveVct(B, GuardDepth, Pass, Move, RootQuietMoves);
        if (R != TThreatResult::Win && ProofWins(B, ProofBudget, Report.Nodes))
            R = TThreatResult::Win;
        B.Unmake();
        Report.Nodes += Pass.Used;
        Budget -= Pass.Used;
        // Under renju a black stone can forbid black's own defence, so black's moves are
        // checked whatever the pass showed.
        if (R == TThreatResult::Loss && !RenjuBlack(B.Mover())) return Report;
        Report.PassThreat = R == TThreatResult::Win;
    }
    // Each move in turn, best first, with an even share of what is left; a share a move does
    // not use passes on to the next.
    bool Lost[BoardSize * BoardSize] = {};
    int LostCount = 0;
    for (int I = 0; I < N && Budget > 0; ++I) {
        if ((Deadline > 0 && NowDays() > Deadline) ||
            (Stop && Stop->load(std::memory_order_relaxed)))
            break;
        const int64_t Share = std::max<int64_t>(Budget / (N - I), 1);
        int64_t Used = 0;
        Lost[I] = LosesToThreats(B, Moves[I].Square, Share, ProofBudget, Deadline, Used, Stop);
        LostCount += Lost[I];
        Report.Nodes += Used;
        Budget -= std::min(Used, Share);
        ++Report.Checked;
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
                    double Deadline, int64_t& Nodes, const std::atomic<bool>* Stop) {
    B.Make(Move / BoardSize, Move % BoardSize);
    TThreatBudget Check{std::max<int64_t>(VctBudget, 1), 0, Deadline, Stop};
    int32_t Win = -1;
    bool Lost = SolveVct(B, GuardDepth, Check, Win, RootQuietMoves) == TThreatResult::Win;
    Nodes += Check.Used;
    if (!Lost) Lost = ProofWins(B, ProofBudget, Nodes);
    B.Unmake();
    return Lost;
}

} // namespace zivor
