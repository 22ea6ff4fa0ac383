#pragma once
// What pbrain-zivor says while the full-time search thinks, for the analysis GUIs: the REALTIME
// lines about the root moves, a MESSAGE per completed iteration, the ranked lines of YXNBEST
// and the INFO detail lines a web analysis GUI reads.

#include <cstdint>
#include <functional>
#include <string>

#include "fullsearch/FullSearch.h"

namespace zivor {

// Bits of INFO show_detail.
constexpr int64_t DetailRealtime = 1; // REALTIME lines and a MESSAGE per iteration
constexpr int64_t DetailInfo = 2;     // the INFO detail lines of every completed iteration

// The REALTIME lines and the MESSAGE per iteration begin only after this long, so that a
// quick answer says nothing more than it always did.
constexpr double QuietStartMs = 200;

// A score as the analysis GUIs read it: a whole number, or a win or loss as "+M21" / "-M21".
std::string GuiScoreText(int32_t Score);

// The chance of winning that a score stands for, 0 to 1: a logistic curve over the search's
// scores (300 points are about three to one), and 1 or 0 for a win or loss seen.
double WinRate(int32_t Score);

// The observer of one move's full-time search that turns its progress into protocol lines,
// each handed to Say without its line end:
//   with DetailRealtime, once QuietStartMs have passed: "MESSAGE REALTIME REFRESH" as an
//   iteration begins, "MESSAGE REALTIME POS x,y" and "... DONE x,y" around each root move,
//   "... LOST x,y" for a root move the search found lost, "... BEST x,y" when the best move
//   changes, and per completed iteration the status text of its first line;
//   with RankedLines > 0 (YXNBEST) per completed iteration and line k (from 1)
//   "MESSAGE (k) score | depth-seldepth | line";
//   with DetailInfo per completed iteration and line the block "INFO PV k" (from 0), NUMPV,
//   DEPTH, SELDEPTH, NODES, TOTALNODES, TOTALTIME, SPEED, EVAL, WINRATE, BESTLINE, "INFO PV
//   DONE". The selective depth given is the longer of the depth and the line.
class TBrainReport final : public IFullObserver {
public:
    // A report on the search of a move that began at StartTime (days), saying its lines through
    // Say, for the show_detail bits Detail and RankedLines ranked lines (0: none asked).
    TBrainReport(std::function<void(const std::string&)> Say, int64_t Detail, int32_t RankedLines,
                 double StartTime);

    void OnIterationStart(int32_t Depth) override;
    void OnRootMove(int32_t Move) override;
    void OnRootMoveDone(int32_t Move, int32_t Score, bool Best) override;
    void OnIteration(const TFullIteration& Iteration) override;

private:
    // Whether the REALTIME lines are due: asked for, and the quiet start is over.
    bool Realtime();

    std::function<void(const std::string&)> Say;
    int64_t Detail;
    int32_t RankedLines;
    double StartTime;
    bool Awake = false;   // the quiet start is over
    int32_t Entered = -1; // the root move whose POS was said and whose DONE is due
    int32_t Best = -1;    // the move of the last BEST
};

} // namespace zivor
