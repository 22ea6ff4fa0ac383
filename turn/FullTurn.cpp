// One move of the full-time search: the decisions that need no search, the win by fours, the
// opening book and the proof search at the root, then the deepening search, and the status
// text that reports it.

#include "turn/FullTurn.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/Evaluation.h"
#include "board/RuleCodes.h"
#include "board/RunLists.h"
#include "book/BookLookup.h"
#include "fours/SearchNode.h"
#include "platform/Clock.h"
#include "proof/PNProof.h"
#include "proof/ProofEntry.h"
#include "runwide/Settings.h"
#include "runwide/ZivorConst.h"
#include "staircase/PlyState.h"

namespace zivor {

namespace {

// Proof nodes the root's proof search may use per millisecond of the target time.
constexpr int64_t ProofNodesPerMs = 40;

// The first empty square in scan order that the engine may play, or failing that the first
// empty one (renju's black may have nothing else left); false on a full board.
bool FirstEmpty(const TBoard& Board, int8_t& X, int8_t& Y) {
    X = Y = -1;
    for (int SX = 0; SX < BoardSize; ++SX)
        for (int SY = 0; SY < BoardSize; ++SY)
            if (Board.Cell(SX, SY).Content == SideNone) {
                if (X < 0) {
                    X = int8_t(SX);
                    Y = int8_t(SY);
                }
                if (!IsForbidden(Board.Masks, SX, SY) || !RenjuBlack(0)) {
                    X = int8_t(SX);
                    Y = int8_t(SY);
                    return true;
                }
            }
    return X >= 0;
}

// Whether the engine may play (X, Y) of Board: an empty board square, not forbidden to it.
bool Playable(const TBoard& Board, int X, int Y) {
    return OnBoard(X, Y) && Board.Cell(X, Y).Content == SideNone &&
           (!RenjuBlack(0) || !IsForbidden(Board.Masks, X, Y));
}

// The win by consecutive fours of the engine, its first move and the length of its sequence:
// on the 20 × 20 freestyle board the board search, which also finds the shortest sequence;
// under any other game the search on the masks alone, whose codes follow the rule everywhere.
bool FoursWin(const TBoard& Work, int8_t& X, int8_t& Y, int32_t& Length) {
    if (GameRules == TGameRules{}) {
        if (!SearchNode->FindFoursWin(Work, *Lists.FourSquares[0], 0)) return false;
        X = int8_t(SearchNode->MoveX);
        Y = int8_t(SearchNode->MoveY);
        Length = SearchNode->FoundDepth;
        if (SearchNode->FindShortestFoursWin(Work, *Lists.FourSquares[0], 0)) {
            X = int8_t(SearchNode->MoveX);
            Y = int8_t(SearchNode->MoveY);
            Length = SearchNode->BestDepth;
        }
        return true;
    }
    if (!SearchNode->FindMaskFoursWin(Work.Masks, *Lists.FourSquares[0], 0)) return false;
    X = int8_t(SearchNode->MoveX);
    Y = int8_t(SearchNode->MoveY);
    Length = SearchNode->FoundDepth;
    return true;
}

// The empty square with the highest Value[0] (the first in scan order among equals).
bool BestValued(const TBoard& Board, int8_t& X, int8_t& Y) {
    int32_t Best = 0;
    bool Found = false;
    for (int SX = 0; SX < BoardSize; ++SX)
        for (int SY = 0; SY < BoardSize; ++SY) {
            const TCell& C = Board.Cell(SX, SY);
            if (C.Content != SideNone || (Found && C.Value[0] <= Best)) continue;
            Best = C.Value[0];
            X = int8_t(SX);
            Y = int8_t(SY);
            Found = true;
        }
    return Found;
}

// The opening book's move for Work, if it knows the position.
bool BookMove(const TBoard& Work, int8_t& X, int8_t& Y) {
    static TBoard Copy;
    std::memcpy(&Copy, &Work, sizeof Copy);
    int8_t EX = -1, EY = -1;
    if (!BestValued(Copy, EX, EY)) return false;
    const TCell E = Copy.Cell(EX, EY);
    PrepareBookValues(E, Copy);
    if (!BookLookup(Copy, E.Value[0])) return false;
    return BestValued(Copy, X, Y);
}

// Tells the observer of Control, if any, of a move decided before the deepening search: one
// line of depth 1 with Score.
void ReportDecision(const TThinkControl& Control, int8_t X, int8_t Y, int32_t Score) {
    if (!Control.Observer) return;
    TFullIteration Iteration;
    Iteration.Depth = 1;
    Iteration.Lines.push_back(
        {X * BoardSize + Y, Score, std::to_string(X) + "," + std::to_string(Y), 0});
    Iteration.Milliseconds = ElapsedMilliseconds();
    Control.Observer->OnIteration(Iteration);
}

} // namespace

std::string FullScoreText(int32_t Score) {
    char Text[32];
    if (Score >= FullWinBound)
        std::snprintf(Text, sizeof Text, "+M%d", FullWinScore - Score);
    else if (Score <= -FullWinBound)
        std::snprintf(Text, sizeof Text, "-M%d", FullWinScore + Score);
    else
        std::snprintf(Text, sizeof Text, "%+d", Score);
    return Text;
}

std::string FullStatusText(const TFullResult& Result) {
    const int64_t Nps = Result.Milliseconds > 0 ? Result.Nodes * 1000 / Result.Milliseconds : 0;
    char Text[96];
    std::snprintf(Text, sizeof Text, "depth %d score %s nodes %lld nps %lldk", Result.Depth,
                  FullScoreText(Result.Score).c_str(), static_cast<long long>(Result.Nodes),
                  static_cast<long long>(Nps / 1000));
    std::string Status = Text;
    if (Result.ThreatWin) Status += " threats";
    if (Result.GuardChecked > 0)
        Status += " guard " + std::to_string(Result.GuardDropped) + "/" +
                  std::to_string(Result.GuardChecked);
    if (!Result.Pv.empty()) Status += " pv " + Result.Pv;
    return Status;
}

bool FullThink(int8_t& X, int8_t& Y, const TBoard& Board, const TClockLimits& Limits,
               int32_t HashMiB, int64_t NodeLimit, const TThinkControl& Control) {
    static TBoard Work; // the private copy, off the stack
    std::memcpy(&Work, &Board, sizeof Work);
    X = Y = -1;
    if (Turn.StoneCount == 0) {
        X = int8_t((GameRules.Width - 1) / 2);
        Y = int8_t((GameRules.Height - 1) / 2);
        Turn.ChatMessage = "depth 0 opening in the centre";
        return true;
    }
    Plies.Ply = 0;
    EvaluateBoard(Work);
    Work.CandidateMargin = 4;
    const TTimePlan Plan = PlanTime(Limits);
    // The searches of the board layer watch the run's time limit: before the deepening search
    // a share of the target, so the proofs leave it its time; with a node limit none that
    // could matter.
    Settings.TimeLimit = NodeLimit > 0 ? 1.0 : double(Plan.TargetMs) * 0.3 / MillisecondsPerDay;
    TimeControl.TimeOver = false;

    const bool OpponentFour = Lists.FiveSquares[1]->Count() > 0;
    if (Lists.FiveSquares[0]->Count() > 0) {
        const TXY* F = Lists.FiveSquares[0]->At(0);
        X = int8_t(F->X);
        Y = int8_t(F->Y);
        Turn.ChatMessage = "depth 1 score +M1 five";
        ReportDecision(Control, X, Y, FullWinScore - 1);
        return true;
    }
    if (!OpponentFour) {
        SearchNode->Reset(Lists.VisitedLists[2].get());
        int32_t Length = 0;
        if (FoursWin(Work, X, Y, Length)) {
            Turn.ChatMessage = "WIN fours seq " + std::to_string(Length) + " ";
            ReportDecision(Control, X, Y, FullWinScore - 21); // as the root's threat wins
            return true;
        }
    }
    // The book holds positions of the 20 × 20 freestyle game.
    if (!OpponentFour && Turn.StoneCount <= 25 && GameRules == TGameRules{} &&
        BookMove(Work, X, Y)) {
        Turn.ChatMessage = "book " + std::to_string(X) + "," + std::to_string(Y);
        return true;
    }
    if (!OpponentFour && Lists.OpenFourSquares[1]->Count() == 0) {
        const int64_t Budget =
            NodeLimit > 0 ? std::min<int64_t>(NodeLimit / 10, 111011)
                          : std::clamp<int64_t>(Plan.TargetMs * ProofNodesPerMs, 500, 111011);
        Settings.PNNodeLimits[0] = int32_t(Budget);
        int8_t PX = -1, PY = -1;
        if (ProvePN1(Work, PX, PY) && Playable(Work, PX, PY)) {
            X = PX;
            Y = PY;
            char Text[64];
            std::snprintf(Text, sizeof Text, "WIN PN1 %d/%d ", Prover->NodeCount,
                          Prover->SlotCount);
            Turn.ChatMessage = Text;
            ReportDecision(Control, X, Y, FullWinScore - 21);
            return true;
        }
    }

    Settings.TimeLimit = NodeLimit > 0 ? 1.0 : double(Plan.HardMs) / MillisecondsPerDay;
    TimeControl.TimeOver = false;
    TFullLimits Search;
    Search.Time = Plan;
    Search.NodeLimit = NodeLimit;
    Search.StartTime = TimeControl.StartTime;
    Search.ClearTable = NodeLimit > 0;
    Search.Stop = Control.Stop;
    Search.Observer = Control.Observer;
    Search.Lines = std::max(Control.Lines, 1);
    Search.MaxNodes = Control.MaxNodes;
    if (Control.MaxDepth > 0) Search.MaxDepth = std::min(Search.MaxDepth, Control.MaxDepth);
    const TFullResult Result = RunFullSearch(Work, Search, HashMiB);
    if (Result.Move >= 0) {
        X = int8_t(Result.Move / BoardSize);
        Y = int8_t(Result.Move % BoardSize);
    }
    Turn.ChatMessage = FullStatusText(Result);
    if (!Playable(Work, X, Y)) return FirstEmpty(Work, X, Y);
    return true;
}

} // namespace zivor
