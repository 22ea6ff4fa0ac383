// The deepening search: iterative deepening over a principal-variation search with aspiration
// windows, the table, killers and history, threat-aware moves, extensions for forced replies,
// late-move reductions and the threat searches at the nodes.

#include <algorithm>
#include <cstring>

#include "board/RunLists.h"
#include "fullsearch/FullSearch.h"
#include "fullsearch/ThreatSpace.h"
#include "platform/Clock.h"
#include "proof/PNProof.h"
#include "proof/ProofEntry.h"
#include "runwide/Settings.h"

namespace zivor {

namespace {

// Nodes per millisecond no search reaches (it makes about 500): the bound that ends a search
// whose clock does not move.
constexpr int64_t MaxNodesPerMs = 4000;

// The largest budget of one proof search: its pools hold a little more.
constexpr int64_t MaxProofNodes = 111011;

// Entries of the cache of failed threat proofs.
constexpr size_t ProofCacheSize = 1 << 14;
// Plies from the root at which the side to move's threat proof runs: the opponent's replies.
constexpr int ProofPlies = 1;

// Most moves a node keeps (a board has 400 squares).
constexpr int MaxMoves = BoardSize * BoardSize;
// Moves a quiet node searches at most, by remaining depth: the rest are the quiet squares that
// the ordering puts last.
constexpr int QuietWidth(int Depth) {
    return Depth >= 4 ? 20 : Depth >= 2 ? 16 : 12;
}

// Late-move reductions by remaining depth and move number: about 1 + log(depth) · log(number)
// / 1.75.
struct TReductions {
    int8_t Plies[64][64];
};
constexpr TReductions MakeReductions() {
    TReductions T{};
    // Natural logarithms of 1 … 63 to three places, so the table is built at compile time.
    constexpr double Ln[64] = {
        0,     0,     0.693, 1.099, 1.386, 1.609, 1.792, 1.946, 2.079, 2.197, 2.303, 2.398, 2.485,
        2.565, 2.639, 2.708, 2.773, 2.833, 2.890, 2.944, 2.996, 3.045, 3.091, 3.135, 3.178, 3.219,
        3.258, 3.296, 3.332, 3.367, 3.401, 3.434, 3.466, 3.497, 3.526, 3.555, 3.584, 3.611, 3.638,
        3.664, 3.689, 3.714, 3.738, 3.761, 3.784, 3.807, 3.829, 3.850, 3.871, 3.892, 3.912, 3.932,
        3.951, 3.970, 3.989, 4.007, 4.025, 4.043, 4.060, 4.078, 4.094, 4.111, 4.127, 4.143};
    for (int D = 1; D < 64; ++D)
        for (int I = 1; I < 64; ++I) T.Plies[D][I] = int8_t(1.0 + Ln[D] * Ln[I] / 1.75);
    return T;
}
constexpr TReductions Reductions = MakeReductions();

// Margins of the evaluation below which a quiet move near the horizon cannot lift the score to
// alpha, and above which a quiet node near the horizon stands as it is, per remaining ply.
constexpr int32_t FutilityMargin = 90;
constexpr int32_t StandMargin = 80;
// Moves a node near the horizon searches before its quiet moves are pruned, by depth.
constexpr int LateMoveCount[5] = {0, 6, 9, 13, 18};

// The state of one search: the board, the limits, the counters and the ordering tables.
struct TSearchRun {
    TSearchBoard* B = nullptr;
    TTransTable* Table = nullptr;
    TFullLimits Limits;
    int64_t Nodes = 0;
    int64_t NextCheck = 0;
    bool Abort = false;
    // Per ply: the opponent of the side to move there has no win by fours even if it moved
    // next, so after any move of the side to move it has none either.
    bool NoVcfAfter[FullMaxPly + 2] = {};
    int16_t Killers[FullMaxPly + 2][2];
    int32_t History[2][BoardSize * BoardSize];
    int16_t Pv[FullMaxPly + 2][FullMaxPly + 2];
    int PvLength[FullMaxPly + 2];
    int64_t VcfBudget = 60;
    int32_t ProofBudget = 0; // proof nodes of the opponent's threat proof at ply 1; 0: none
    // Positions whose proof at this budget failed, so later iterations do not repeat it.
    uint64_t Disproved[ProofCacheSize];
    // The observer's ranked lines: the root moves of the last reported iteration, best first,
    // and whether the lines after the first are being searched (their moves are no best).
    std::vector<int32_t> RankedMoves;
    bool RankingOthers = false;

    // Whether the search must stop: the node limit, or (without one) the hard time limit.
    bool CheckStop() {
        if (Abort) return true;
        if (Limits.NodeLimit > 0) {
            Abort = Nodes >= Limits.NodeLimit;
            return Abort;
        }
        if (Nodes < NextCheck) return false;
        NextCheck = Nodes + 256;
        // A clock that stands still (or a machine far faster than any seen) still ends the
        // search: no real search reaches this many nodes in its time.
        if (Nodes >= Limits.Time.HardMs * MaxNodesPerMs) {
            Abort = true;
            return true;
        }
        // A listening front end's stop, and a GUI's node bound.
        if ((Limits.Stop && Limits.Stop->load(std::memory_order_relaxed)) ||
            (Limits.MaxNodes > 0 && Nodes >= Limits.MaxNodes)) {
            Abort = true;
            return true;
        }
        const double Ms = (NowDays() - Limits.StartTime) * MillisecondsPerDay;
        Abort = Ms >= double(Limits.Time.HardMs);
        return Abort;
    }
};

int32_t WinIn(int32_t Ply) {
    return FullWinScore - Ply;
}

int32_t Search(TSearchRun& R, int Depth, int32_t Alpha, int32_t Beta, bool PvNode);

// Searches the moves of one node. Shared by the root and the interior: the root passes its own
// ordered list.
int32_t SearchMoves(TSearchRun& R, TScoredMove* Moves, int N, int Depth, int32_t Alpha,
                    int32_t Beta, bool PvNode, TNodeKind Kind, int32_t* BestMoveOut,
                    int32_t Static = FullNoScore, bool Complete = true, bool Prune = true) {
    TSearchBoard& B = *R.B;
    const int Ply = B.Ply();
    const int S = B.Mover(), O = 1 - S;
    const int32_t AlphaIn = Alpha;
    int32_t Best = -FullWinScore;
    int32_t BestMove = -1;
    const bool Forced = Kind == TNodeKind::BlockFour || (Kind == TNodeKind::DefendThree && N <= 2);
    // Near the horizon of a quiet node whose evaluation lies far below alpha, only the moves
    // that make or stop a three can still matter.
    const bool Futile = !PvNode && Kind == TNodeKind::Quiet && Static != FullNoScore &&
                        Depth <= 3 && std::abs(Alpha) < FullWinBound &&
                        Static + FutilityMargin * Depth <= Alpha;
    IFullObserver* const Watcher = Ply == 0 ? R.Limits.Observer : nullptr;
    R.PvLength[Ply] = 0;
    for (int I = 0; I < N; ++I) {
        const int M = Moves[I].Square;
        const TCell& C = B.Cell(M / BoardSize, M % BoardSize);
        // A threat of two threes or more, the table's move, and a killer or well-tried move
        // that the policy also rates well (their bonuses lift it past the double three's rank)
        // are searched at full depth.
        const bool Tactical = Moves[I].Score >= RankDoubleThree || Kind != TNodeKind::Quiet;
        // A threat of its own, or the stop of one of the opponent's.
        const bool Sharp = C.Best[S] >= 5 || C.Best[O] >= 5;
        if (Prune && !Tactical && !Sharp && I > 0 && Best > -FullWinBound) {
            if (Futile || (!PvNode && Depth < 5 && I >= LateMoveCount[std::max(Depth, 1)])) {
                Complete = false;
                continue;
            }
        }
        int NewDepth = Depth - 1 + (Forced ? 1 : 0);
        int Reduction = 0;
        if (!Tactical && I >= 2 && Depth >= 2) {
            Reduction = Reductions.Plies[std::min(Depth, 63)][std::min(I, 63)];
            if (PvNode) --Reduction;
            if (Sharp) --Reduction;
            // A square that touches no line of either colour's shapes goes further down.
            else if (C.Best[S] < 3 && C.Best[O] < 3)
                ++Reduction;
            Reduction = std::clamp(Reduction, 0, NewDepth - 1);
        }
        if (Watcher) Watcher->OnRootMove(M);
        B.Make(M / BoardSize, M % BoardSize);
        R.Table->Prefetch(B.Key());
        ++R.Nodes;
        int32_t Score;
        if (I == 0) {
            Score = -Search(R, NewDepth, -Beta, -Alpha, PvNode);
        } else {
            Score = -Search(R, NewDepth - Reduction, -Alpha - 1, -Alpha, false);
            if (Score > Alpha && Reduction > 0)
                Score = -Search(R, NewDepth, -Alpha - 1, -Alpha, false);
            if (Score > Alpha && Score < Beta && PvNode)
                Score = -Search(R, NewDepth, -Beta, -Alpha, true);
        }
        B.Unmake();
        if (R.Abort) return 0;
        if (Watcher) Watcher->OnRootMoveDone(M, Score, Score > Alpha && !R.RankingOthers);
        if (Score > Best) {
            Best = Score;
            BestMove = M;
            if (Score > Alpha) {
                Alpha = Score;
                // The child's line follows this move.
                R.Pv[Ply][0] = int16_t(M);
                const int L = std::min(R.PvLength[Ply + 1], FullMaxPly - 1);
                std::memcpy(&R.Pv[Ply][1], &R.Pv[Ply + 1][0], sizeof(int16_t) * size_t(L));
                R.PvLength[Ply] = L + 1;
                if (BestMoveOut) *BestMoveOut = M;
                if (Score >= Beta) {
                    if (!Tactical) {
                        if (R.Killers[Ply][0] != M) {
                            R.Killers[Ply][1] = R.Killers[Ply][0];
                            R.Killers[Ply][0] = int16_t(M);
                        }
                        R.History[S][M] = std::min(R.History[S][M] + Depth * Depth, 1 << 20);
                    }
                    break;
                }
            }
        }
    }
    // A loss among some of the moves only is no proof: it stands as a position just short of
    // lost, so no line through it ends the deepening as a forced result.
    if (!Complete && Best <= -FullWinBound) Best = -FullWinBound + 1;
    const TBound Bound = Best >= Beta     ? TBound::Lower
                         : Best > AlphaIn ? TBound::Exact
                                          : TBound::Upper;
    R.Table->Store(B.Key(), ScoreToTable(Best, Ply), Depth, Bound, BestMove);
    return Best;
}

int32_t Search(TSearchRun& R, int Depth, int32_t Alpha, int32_t Beta, bool PvNode) {
    TSearchBoard& B = *R.B;
    const int Ply = B.Ply();
    R.PvLength[Ply] = 0;
    if (R.CheckStop()) return 0;
    const int S = B.Mover();
    const TNodeKind Kind = ClassifyNode(S);
    switch (Kind) {
    case TNodeKind::WinNow:
        return WinIn(Ply + 1);
    case TNodeKind::LostNow:
        return -WinIn(Ply + 2);
    case TNodeKind::WinOpenFour:
        return WinIn(Ply + 3);
    default:
        break;
    }
    if (B.Stones() >= BoardSize * BoardSize) return 0;
    // Mate-distance bounds: no line from here can do better than winning at once.
    Alpha = std::max(Alpha, -WinIn(Ply + 2));
    Beta = std::min(Beta, WinIn(Ply + 1));
    if (Alpha >= Beta) return Alpha;
    if (Ply >= FullMaxPly - 4) return B.Evaluate();

    int32_t TableMove = -1;
    const TProbe P = R.Table->Probe(B.Key());
    if (P.Hit) {
        TableMove = P.Move;
        const int32_t TS = ScoreFromTable(P.Score, Ply);
        if (!PvNode && P.Depth >= Depth) {
            if (P.Bound == TBound::Exact) return TS;
            if (P.Bound == TBound::Lower && TS >= Beta) return TS;
            if (P.Bound == TBound::Upper && TS <= Alpha) return TS;
        }
    }

    // A win by fours of the side to move, while the opponent has no threat pending.
    R.NoVcfAfter[Ply] = false;
    if (Kind == TNodeKind::Quiet && !R.NoVcfAfter[Ply - 1]) {
        TThreatBudget Budget{Depth <= 0 ? R.VcfBudget : R.VcfBudget * 2, 0};
        const bool Won = FindNodeVcf(B, S, 12, Budget, nullptr) == TThreatResult::Win;
        R.Nodes += Budget.Used;
        if (Won) {
            R.Table->Store(B.Key(), ScoreToTable(WinIn(Ply + 20), Ply), 100, TBound::Lower, -1);
            return WinIn(Ply + 20);
        }
    }

    // A win by threes and fours near the root, for either side: the proof search, whose
    // proofs hold against every defence. A failed proof is remembered for later iterations.
    if (Kind == TNodeKind::Quiet && Ply >= 1 && Ply <= ProofPlies && Depth >= 1 &&
        R.ProofBudget > 0) {
        uint64_t& Cached = R.Disproved[B.Key() % ProofCacheSize];
        if (Cached != B.Key()) {
            Settings.PNNodeLimits[Ply] = R.ProofBudget;
            const bool Won = ProbeFullLists(B.Board(), uint8_t(S), Ply);
            R.Nodes += Prover ? Prover->NodeCount : 0;
            if (Won) {
                R.Table->Store(B.Key(), ScoreToTable(WinIn(Ply + 30), Ply), 100, TBound::Lower, -1);
                return WinIn(Ply + 30);
            }
            Cached = B.Key();
        }
    }

    // Would the opponent win by fours were it to move? Then only the squares of that line and
    // the mover's own fours are answers, and the node is not quiet.
    TMaskLine Line;
    if (Kind == TNodeKind::Quiet) {
        TThreatBudget Budget{R.VcfBudget, 0};
        const TThreatResult Threat = FindNodeVcf(B, 1 - S, 12, Budget, &Line);
        if (Threat != TThreatResult::Win) Line.Count = 0;
        R.NoVcfAfter[Ply] = Threat == TThreatResult::Loss;
        R.Nodes += Budget.Used;
    }
    const bool Defend = Line.Count > 0;

    if (Depth <= 0) {
        // A quiet position stands as evaluated; a threat against the side to move is answered
        // first, for a few plies.
        if ((Kind == TNodeKind::Quiet && !Defend) || Ply >= FullMaxPly - 8) return B.Evaluate();
        if ((Kind == TNodeKind::DefendThree || Defend) && Depth < -4) return B.Evaluate();
    }

    // A quiet node near the horizon whose evaluation stands far above beta keeps it.
    const int32_t Static = B.Evaluate();
    if (!PvNode && Kind == TNodeKind::Quiet && !Defend && Depth <= 4 &&
        std::abs(Beta) < FullWinBound && Static - StandMargin * Depth >= Beta)
        return Static;
    // A pass that still holds beta, searched shallower: the opponent, moving twice, has no win
    // by fours, so a move of the mover's can only do better.
    if (!PvNode && Kind == TNodeKind::Quiet && !Defend && Depth >= 3 && Static >= Beta &&
        std::abs(Beta) < FullWinBound && !B.IsNull(Ply - 1)) {
        B.MakeNull();
        ++R.Nodes;
        const int32_t Score = -Search(R, Depth - 3 - Depth / 4, -Beta, -Beta + 1, false);
        B.Unmake();
        if (R.Abort) return 0;
        if (Score >= Beta) return Score >= FullWinBound ? Beta : Score;
    }

    TScoredMove Moves[MaxMoves];
    int N = Defend ? GenerateVcfDefences(B, Line.Squares, Line.Count, Moves)
                   : GenerateMoves(B, Kind, Moves);
    // No move: against a proved line of fours the loss, against a four (renju's black, whose
    // block would be forbidden) the five, against a three the open four; a quiet node without a
    // move is a full board.
    if (N == 0)
        return Defend                           ? -FullWinBound + 1
               : Kind == TNodeKind::BlockFour   ? -WinIn(Ply + 2)
               : Kind == TNodeKind::DefendThree ? -WinIn(Ply + 4)
                                                : 0;
    for (int I = 0; I < N; ++I) {
        const int M = Moves[I].Square;
        if (M == TableMove)
            Moves[I].Score = 1 << 30;
        else if (M == R.Killers[Ply][0])
            Moves[I].Score += 40000;
        else if (M == R.Killers[Ply][1])
            Moves[I].Score += 30000;
        Moves[I].Score += std::min(R.History[S][M] / 8, 20000);
    }
    SortMoves(Moves, N);
    // The moves searched are all there are where a four or an open three must be answered; the
    // answers to a win by fours and the best of the quiet moves are a choice.
    bool Complete = !Defend;
    if (Kind == TNodeKind::Quiet && !Defend && N > QuietWidth(Depth)) {
        N = QuietWidth(Depth);
        Complete = false;
    }
    const int32_t Score =
        SearchMoves(R, Moves, N, Depth, Alpha, Beta, PvNode, Defend ? TNodeKind::DefendThree : Kind,
                    nullptr, Static, Complete);
    // Every move searched lost, but a choice of moves was searched: before the node counts as
    // lost, every quiet move gets its turn, none pruned.
    if (R.Abort || Score != -FullWinBound + 1 || Depth < 1) return Score;
    N = GenerateMoves(B, TNodeKind::Quiet, Moves);
    SortMoves(Moves, N);
    return SearchMoves(R, Moves, N, Depth, Alpha, Beta, PvNode, TNodeKind::Quiet, nullptr,
                       FullNoScore, true, false);
}

// The principal variation of the last completed iteration as text.
std::string PvText(const int16_t* Pv, int Length) {
    std::string Text;
    for (int I = 0; I < Length && I < 12; ++I) {
        if (!Text.empty()) Text += ' ';
        Text += std::to_string(Pv[I] / BoardSize) + "," + std::to_string(Pv[I] % BoardSize);
    }
    return Text;
}

// Milliseconds since the turn of Limits started.
int64_t TurnMilliseconds(const TFullLimits& Limits) {
    return int64_t((NowDays() - Limits.StartTime) * MillisecondsPerDay + 0.5);
}

// Tells the observer of Limits, if any, of an answer found without iterating: one line of
// depth 1.
void ReportAnswer(const TFullLimits& Limits, const TFullResult& Result) {
    if (!Limits.Observer) return;
    TFullIteration Iteration;
    Iteration.Depth = 1;
    Iteration.Lines.push_back({Result.Move, Result.Score, Result.Pv, Result.Nodes});
    Iteration.Nodes = Result.Nodes;
    Iteration.Milliseconds = TurnMilliseconds(Limits);
    Limits.Observer->OnIteration(Iteration);
}

// Completes an iteration whose best line First took FirstNodes for the observer: each further
// line, up to the number asked for, is the best of the root moves not yet ranked, searched with
// a full window (the previous iteration's move of that rank first); then the observer hears of
// the iteration. False when the search was stopped meanwhile: the iteration is not reported.
bool ReportIteration(TSearchRun& R, const TScoredMove* Moves, int N, int Depth, TNodeKind Kind,
                     const TFullResult& First, int64_t FirstNodes) {
    TFullIteration Iteration;
    Iteration.Depth = Depth;
    Iteration.Lines.push_back({First.Move, First.Score, First.Pv, FirstNodes});
    const size_t Wanted = size_t(std::clamp(R.Limits.Lines, 1, N));
    R.RankingOthers = true;
    while (Iteration.Lines.size() < Wanted) {
        TScoredMove Rest[MaxMoves];
        int M = 0;
        for (int I = 0; I < N; ++I)
            if (std::none_of(Iteration.Lines.begin(), Iteration.Lines.end(),
                             [&](const TFullLine& L) { return L.Move == Moves[I].Square; }))
                Rest[M++] = Moves[I];
        const size_t Rank = Iteration.Lines.size();
        for (int I = 0; I < M && Rank < R.RankedMoves.size(); ++I)
            if (Rest[I].Square == R.RankedMoves[Rank]) std::rotate(Rest, Rest + I, Rest + I + 1);
        const int64_t Before = R.Nodes;
        int32_t Move = Rest[0].Square;
        const int32_t Score =
            SearchMoves(R, Rest, M, Depth, -FullWinScore, FullWinScore, true, Kind, &Move);
        if (R.Abort) break;
        Iteration.Lines.push_back({Move, Score, PvText(R.Pv[0], R.PvLength[0]), R.Nodes - Before});
    }
    R.RankingOthers = false;
    if (R.Abort) return false;
    R.RankedMoves.clear();
    for (const TFullLine& L : Iteration.Lines) R.RankedMoves.push_back(L.Move);
    Iteration.Nodes = R.Nodes;
    Iteration.Milliseconds = TurnMilliseconds(R.Limits);
    R.Limits.Observer->OnIteration(Iteration);
    return true;
}

} // namespace

TFullSearchState& FullSearchState() {
    static TFullSearchState State;
    return State;
}

TFullResult RunFullSearch(const TBoard& Board, const TFullLimits& Limits, int32_t HashMiB) {
    TFullSearchState& State = FullSearchState();
    State.Table.Resize(HashMiB);
    if (Limits.ClearTable) State.Table.Clear();
    State.Table.NewSearch();
    if (Limits.ClearTable) ClearThreatTable();
    TSearchBoard& B = State.Board;
    B.Start(Board, 0);

    static TSearchRun R; // large tables: kept off the stack
    R = TSearchRun{};
    std::memset(R.Killers, 0xFF, sizeof R.Killers);
    R.B = &B;
    R.Table = &State.Table;
    R.Limits = Limits;
    // The deepening stops short of the hard limit: the last check of the chosen move runs in
    // the time left.
    R.Limits.Time.HardMs = std::max<int64_t>(Limits.Time.HardMs * 4 / 5, 1);
    const double Start = NowDays();

    TFullResult& Result = State.Last;
    Result = TFullResult{};
    const TNodeKind Kind = ClassifyNode(0);
    TScoredMove Moves[MaxMoves];
    int N = Kind == TNodeKind::WinNow || Kind == TNodeKind::WinOpenFour
                ? 0
                : GenerateMoves(B, Kind == TNodeKind::LostNow ? TNodeKind::BlockFour : Kind, Moves);
    if (Kind == TNodeKind::WinNow || Kind == TNodeKind::WinOpenFour) {
        const TXY* F = Kind == TNodeKind::WinNow ? Lists.FiveSquares[0]->At(0)
                                                 : Lists.OpenFourSquares[0]->At(0);
        Result.Move = F->X * BoardSize + F->Y;
        Result.Score = WinIn(Kind == TNodeKind::WinNow ? 1 : 3);
        Result.ThreatWin = true;
        Result.Pv =
            std::to_string(Result.Move / BoardSize) + "," + std::to_string(Result.Move % BoardSize);
        ReportAnswer(Limits, Result);
        return Result;
    }
    if (N == 0) return Result;
    SortMoves(Moves, N);
    Result.Move = Moves[0].Square;
    if (N == 1) {
        Result.Depth = 1;
        Result.Pv =
            std::to_string(Result.Move / BoardSize) + "," + std::to_string(Result.Move % BoardSize);
        ReportAnswer(Limits, Result);
        return Result;
    }
    // The root keeps a wider list than the interior.
    if (Kind == TNodeKind::Quiet) N = std::min(N, 32);

    // The root's own win by fours, then by threes and fours, with budgets that grow with time.
    {
        const int64_t Scale = Limits.NodeLimit > 0
                                  ? Limits.NodeLimit / 50
                                  : std::max<int64_t>(Limits.Time.TargetMs, 1) * 40;
        // Without a node limit the threat searches also stop at a share of the target time.
        const double Deadline =
            Limits.NodeLimit > 0
                ? 0
                : Limits.StartTime + double(Limits.Time.TargetMs) * 0.3 / MillisecondsPerDay;
        TThreatBudget Vcf{std::clamp<int64_t>(Scale, 2000, 200000), 0, Deadline, Limits.Stop};
        int32_t Move = -1;
        bool Won = Kind == TNodeKind::Quiet && FindVcf(B, 30, Vcf, Move);
        R.Nodes += Vcf.Used;
        if (!Won && Kind == TNodeKind::Quiet) {
            TThreatBudget Vct{std::clamp<int64_t>(Scale, 2000, 400000), 0, Deadline, Limits.Stop};
            Won = FindVct(B, 10, Vct, Move);
            R.Nodes += Vct.Used;
        }
        if (Won && Move >= 0) {
            Result.Move = Move;
            Result.Score = WinIn(21);
            Result.ThreatWin = true;
            Result.Nodes = R.Nodes;
            Result.Pv = std::to_string(Move / BoardSize) + "," + std::to_string(Move % BoardSize);
            ReportAnswer(Limits, Result);
            return Result;
        }
    }
    // The root threat guard: moves after which the opponent wins by threats are dropped. It
    // takes a modest share of the time; the chosen move gets a larger check at the end.
    const bool NodeLimited = Limits.NodeLimit > 0;
    for (int P = 0; P <= ProofPlies + 1; ++P) Lists.VisitedLists[P]->Clear();
    {
        const int Before = N;
        const int64_t Budget = NodeLimited
                                   ? Limits.NodeLimit / 8
                                   : std::clamp<int64_t>(Limits.Time.TargetMs * 60, 5000, 600000);
        const int32_t ProofBudget = int32_t(std::clamp<int64_t>(
            NodeLimited ? Limits.NodeLimit / 40 : Limits.Time.TargetMs * 20, 200, MaxProofNodes));
        const double Deadline = NodeLimited ? 0
                                            : Limits.StartTime + double(Limits.Time.TargetMs) *
                                                                     0.2 / MillisecondsPerDay;
        const TGuardReport Guard =
            GuardRootMoves(B, Moves, N, Budget, ProofBudget, Deadline, Limits.Stop);
        R.Nodes += Guard.Nodes;
        Result.Move = Moves[0].Square;
        Result.GuardChecked = Guard.Checked;
        Result.GuardDropped = Guard.Dropped;
        // Moves the guard had no time for are asked in the tree, by the proof search.
        if (Guard.PassThreat && Guard.Checked < Before) R.ProofBudget = ProofBudget;
    }
    // The win by fours at every quiet node stays small: its nodes are taken from the depth,
    // and the deep wins are left to the root's threat searches.
    R.VcfBudget = NodeLimited ? 60 : std::clamp<int64_t>(Limits.Time.TargetMs / 40, 15, 100);

    int32_t Previous = 0;
    int32_t BestMove = Moves[0].Square;
    int Changes = 0;
    for (int Depth = 1; Depth <= Limits.MaxDepth; ++Depth) {
        if (Limits.Observer) Limits.Observer->OnIterationStart(Depth);
        const int64_t IterationNodes = R.Nodes;
        // About a fifth of a unit of log-odds (EvalScale) either side of the last score.
        int32_t Delta = 40;
        int32_t Alpha = Depth >= 4 ? Previous - Delta : -FullWinScore;
        int32_t Beta = Depth >= 4 ? Previous + Delta : FullWinScore;
        int32_t Score = 0;
        int32_t IterationMove = -1;
        while (true) {
            // The best move so far goes first.
            for (int I = 0; I < N; ++I)
                if (Moves[I].Square == BestMove) std::rotate(Moves, Moves + I, Moves + I + 1);
            IterationMove = -1;
            Score = SearchMoves(R, Moves, N, Depth, Alpha, Beta, true, Kind, &IterationMove);
            if (R.Abort) break;
            if (Score <= Alpha) {
                Alpha = std::max(-FullWinScore, Alpha - Delta * 4);
                Delta *= 4;
            } else if (Score >= Beta) {
                Beta = std::min(FullWinScore, Beta + Delta * 4);
                Delta *= 4;
                if (IterationMove >= 0) BestMove = IterationMove;
            } else {
                break;
            }
            if (Delta > 4000) {
                Alpha = -FullWinScore;
                Beta = FullWinScore;
            }
        }
        if (R.Abort) {
            // A move that the cut iteration searched to the end and found better than every
            // move before it replaces the last completed iteration's choice.
            if (IterationMove >= 0) Result.Move = IterationMove;
            break;
        }
        if (IterationMove >= 0 && IterationMove != BestMove) ++Changes;
        if (IterationMove >= 0) BestMove = IterationMove;
        const int32_t Drop = Previous - Score;
        Previous = Score;
        Result.Move = BestMove;
        Result.Score = Score;
        Result.Depth = Depth;
        Result.Pv = PvText(R.Pv[0], R.PvLength[0]);
        if (Limits.Observer &&
            !ReportIteration(R, Moves, N, Depth, Kind, Result, R.Nodes - IterationNodes))
            break;
        if (std::abs(Score) >= FullWinBound) break; // a forced result: deeper adds nothing
        if (Limits.NodeLimit > 0) continue;
        // Time: stop when the next iteration would likely overrun the target, given more time
        // when the move keeps changing or the score falls.
        const double Ms = (NowDays() - Limits.StartTime) * MillisecondsPerDay;
        double Target = double(Limits.Time.TargetMs);
        if (Changes > 0 && Depth >= 5) Target *= 1.0 + 0.25 * std::min(Changes, 4);
        if (Drop > 30 && Depth >= 5) Target *= 1.4;
        Target = std::min(Target, double(Limits.Time.HardMs) * 0.8);
        if (Ms > Target * 0.7) break;
        Changes = Changes > 0 ? Changes - 1 : 0;
    }
    // The chosen move checked once more against the opponent's win by threats, with the
    // budget the deepening left; a lost move gives way to the next root move that holds.
    if (N > 1 && std::abs(Result.Score) < FullWinBound &&
        (Kind == TNodeKind::Quiet || Kind == TNodeKind::DefendThree)) {
        const int64_t VctBudget = NodeLimited
                                      ? Limits.NodeLimit / 10
                                      : std::min<int64_t>(Limits.Time.TargetMs * 60, 2000000);
        const int32_t ProofBudget = int32_t(std::clamp<int64_t>(
            NodeLimited ? Limits.NodeLimit / 5 : Limits.Time.TargetMs * 160, 500, MaxProofNodes));
        const double Deadline =
            NodeLimited ? 0
                        : Limits.StartTime + double(Limits.Time.HardMs) * 0.9 / MillisecondsPerDay;
        for (int I = 0; I < N; ++I)
            if (Moves[I].Square == Result.Move) std::rotate(Moves, Moves + I, Moves + I + 1);
        for (int I = 0; I < N; ++I) {
            if (Deadline > 0 && NowDays() > Deadline) break;
            if (Limits.Stop && Limits.Stop->load(std::memory_order_relaxed)) break;
            if (!LosesToThreats(B, Moves[I].Square, VctBudget, ProofBudget, Deadline, R.Nodes,
                                Limits.Stop)) {
                if (Result.Move != Moves[I].Square) {
                    Result.Move = Moves[I].Square;
                    Result.Pv = std::to_string(Result.Move / BoardSize) + "," +
                                std::to_string(Result.Move % BoardSize);
                }
                break;
            }
            ++Result.GuardDropped;
            ++Result.GuardChecked;
        }
    }
    Result.Nodes = R.Nodes;
    Result.Milliseconds = int64_t((NowDays() - Start) * MillisecondsPerDay + 0.5);
    return Result;
}

} // namespace zivor
