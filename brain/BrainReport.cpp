/*
 * Turns the progress of a full-time search into protocol lines, each passed to Say. The search
 * calls the observer methods as it goes: an iteration starts, root moves are entered and done, and
 * the iteration completes with its lines. Entered pairs each DONE with a POS that was really said,
 * and Best suppresses a repeated BEST within an iteration. The REALTIME lines and the closing
 * status message wait for Realtime(), while the INFO blocks and ranked lines do not.
 */
#include "turn/FullTurn.h"
#include "brain/BrainReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Clock.h"

namespace zivor {

namespace {

// A square index as "x,y".
std::string SquareText(int32_t Move) {
    // A square index is x * BoardSize + y, so the quotient is x and the remainder y.
    return std::to_string(Move / BoardSize) + "," + std::to_string(Move % BoardSize);
}

// The selective depth reported for a line: the longer of the iteration's depth and the line.
int32_t SelectiveDepth(int32_t Depth, const std::string& Pv) {
    // Moves are separated by single spaces, so three moves hold two spaces; an empty line needs
    // its own case or it would count as one move. With Depth 2 and three moves the result is 3.
    const int32_t Moves = Pv.empty() ? 0 : int32_t(std::count(Pv.begin(), Pv.end(), ' ')) + 1;
    return std::max(Depth, Moves);
}

} // namespace

std::string GuiScoreText(int32_t Score) {
    if (Score >= FullWinBound || Score <= -FullWinBound) return FullScoreText(Score);
    return std::to_string(Score);
}

double WinRate(int32_t Score) {
    if (Score >= FullWinBound) return 1;
    if (Score <= -FullWinBound) return 0;
    // Equals 1 / (1 + 3^(-Score / 300)): 0 gives 0.5, 300 gives 0.75 and -300 gives 0.25.
    return 1 / (1 + std::exp(-double(Score) * std::log(3.0) / 300));
}

TBrainReport::TBrainReport(std::function<void(const std::string&)> Say, int64_t Detail,
                           int32_t RankedLines, double StartTime)
    : Say(std::move(Say)), Detail(Detail), RankedLines(RankedLines), StartTime(StartTime) {}

bool TBrainReport::Realtime() {
    if ((Detail & DetailRealtime) == 0) return false;
    // Clock values are in days, hence the conversion. Once true, Awake stays true and the clock is
    // not read again.
    if (!Awake) Awake = (NowDays() - StartTime) * MillisecondsPerDay >= QuietStartMs;
    return Awake;
}

void TBrainReport::OnIterationStart(int32_t) {
    // Forgotten even during the quiet start, so each iteration names its best move afresh, also
    // when it is the same as before.
    Best = -1;
    if (Realtime()) Say("MESSAGE REALTIME REFRESH");
}

void TBrainReport::OnRootMove(int32_t Move) {
    // Reset before the check, so a move entered while quiet leaves nothing that a later DONE could
    // match.
    Entered = -1;
    if (!Realtime()) return;
    Entered = Move;
    Say("MESSAGE REALTIME POS " + SquareText(Move));
}

void TBrainReport::OnRootMoveDone(int32_t Move, int32_t Score, bool IsBest) {
    // A move entered before the quiet start ended is not reported at all.
    if (Move != Entered) return;
    Entered = -1;
    Say("MESSAGE REALTIME DONE " + SquareText(Move));
    if (Score <= -FullWinBound) Say("MESSAGE REALTIME LOST " + SquareText(Move));
    if (IsBest && Move != Best) {
        Best = Move;
        Say("MESSAGE REALTIME BEST " + SquareText(Move));
    }
}

void TBrainReport::OnIteration(const TFullIteration& Iteration) {
    // At least 1, since SPEED divides by it: 500 nodes in 0 ms are reported as 500000 per second,
    // while TOTALTIME still says 0.
    const int64_t Ms = std::max<int64_t>(Iteration.Milliseconds, 1);
    for (size_t K = 0; K < Iteration.Lines.size(); ++K) {
        const TFullLine& Line = Iteration.Lines[K];
        const int32_t SelDepth = SelectiveDepth(Iteration.Depth, Line.Pv);
        if (Detail & DetailInfo) {
            char WinRateText[32];
            std::snprintf(WinRateText, sizeof WinRateText, "%.6g", WinRate(Line.Score));
            Say("INFO PV " + std::to_string(K));
            Say("INFO NUMPV " + std::to_string(Iteration.Lines.size()));
            Say("INFO DEPTH " + std::to_string(Iteration.Depth));
            Say("INFO SELDEPTH " + std::to_string(SelDepth));
            Say("INFO NODES " + std::to_string(Line.Nodes));
            Say("INFO TOTALNODES " + std::to_string(Iteration.Nodes));
            Say("INFO TOTALTIME " + std::to_string(Iteration.Milliseconds));
            Say("INFO SPEED " + std::to_string(Iteration.Nodes * 1000 / Ms));
            Say("INFO EVAL " + GuiScoreText(Line.Score));
            Say(std::string("INFO WINRATE ") + WinRateText);
            Say("INFO BESTLINE " + Line.Pv);
            Say("INFO PV DONE");
        }
        // RankedLines must not be negative, as the cast would make it huge. K counts from 0, the
        // printed rank from 1.
        if (K < size_t(RankedLines))
            Say("MESSAGE (" + std::to_string(K + 1) + ") " + GuiScoreText(Line.Score) + " | " +
                std::to_string(Iteration.Depth) + "-" + std::to_string(SelDepth) + " | " + Line.Pv);
    }
    // The empty check protects the Lines[0] reads below.
    if (Iteration.Lines.empty() || !Realtime()) return;
    TFullResult First;
    First.Move = Iteration.Lines[0].Move;
    First.Score = Iteration.Lines[0].Score;
    First.Depth = Iteration.Depth;
    // The node count of the whole iteration, not the first line's own.
    First.Nodes = Iteration.Nodes;
    First.Milliseconds = Iteration.Milliseconds;
    First.Pv = Iteration.Lines[0].Pv;
    Say("MESSAGE " + FullStatusText(First));
}

} // namespace zivor
