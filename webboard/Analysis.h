#pragma once
// The engine's analysis for the board: one brain-protocol engine (pbrain-zivor) per analysing
// game, given the position without a move to make (YXBOARD) and asked for its best lines with
// no time limit (YXNBEST), its reports read as they come and kept for the page to fetch. It
// stops (YXSTOP) on request, at a time limit, when nobody has looked for a while, when its
// game is gone and when the server stops; its process is then ended.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "manager/Rules.h"

namespace zivor::webboard {

// A square as (X, Y), X the column and Y the row, both from 0.
using TSquareXY = std::pair<int, int>;

// One ranked line of the engine's analysis: its rank (1 the best), its score from the side to
// move's view (MatePlies, when not 0, is a forced result the search sees: positive a win for
// the side to move in that many plies, negative a loss), the depth and selective depth it was
// searched to, and its moves from the side to move on.
struct TAnalysisLine {
    int Rank = 1;
    int Score = 0;
    int MatePlies = 0;
    int Depth = 0;
    int SelDepth = 0;
    std::vector<TSquareXY> Moves;
};

// What the engine has said about one position: the deepest search depth it reported, its
// node count, speed (nodes a second) and thinking time as it last gave them (0 when it did
// not), the ranked lines, its answer once it stopped, and the last line it sent about the
// search, as sent.
struct TAnalysisReport {
    int Depth = 0;
    int64_t Nodes = 0;
    int64_t Speed = 0;
    int64_t EngineMillis = 0;
    std::vector<TAnalysisLine> Lines;
    std::optional<TSquareXY> Best;
    std::string Said;
};

// What a line from the engine was.
enum class TBrainLine {
    Report,    // it told something about the search, now in the report
    Move,      // its answer: the best move, now in the report
    Ok,        // OK, the answer to START
    Unknown,   // UNKNOWN: it does not know a command
    Complaint, // ERROR: it complains about a command or a setting
    Other,     // anything else, passed over
};

// Reads the engine's lines into a report of one position. It takes the ranked lines
// "MESSAGE (k) score | depth[-seldepth] | X,Y X,Y ...", k from 1, the detail lines from
// "INFO PV k" (k from 0) to "INFO PV DONE" (DEPTH, SELDEPTH, EVAL, BESTLINE, TOTALNODES,
// TOTALTIME, SPEED), the search
// line of the full search "MESSAGE depth D score S nodes N nps Kk ... pv X,Y ..." (the best
// line when no ranked line came) and the answer "X,Y". Scores are whole numbers or forced
// results written "+M21" or "-M4".
class TBrainReader {
public:
    // What kind of line Line (without its line end) was; a report or an answer updates the
    // report.
    TBrainLine Read(const std::string& Line);
    const TAnalysisReport& Report() const { return Current; }

private:
    // Puts a ranked line in its place, by rank.
    void Keep(const TAnalysisLine& Line);

    TAnalysisReport Current;
    // The detail lines of one ranked line, gathered until "INFO PV DONE".
    std::optional<TAnalysisLine> Detail;
    // True once a ranked line came, which the full search's summary line then leaves alone.
    bool SawRanked = false;
};

// What to analyse: the game (its board and rule, which the engine is told as it starts), its
// first moves up to the position (in the order played, x first), how many best lines to ask
// for, and how long to think (0: until stopped); a hint is a short analysis of one line.
struct TAnalysisRequest {
    manager::TGame Game;
    std::vector<TSquareXY> Moves;
    int Lines = 3;
    int64_t LimitMillis = 0;
    bool Hint = false;
};

// The bounds of the analyses: how many engines run at once, the longest an analysis runs, how
// long it runs with nobody fetching it, how long the engine may take to answer START and to
// answer a stop, and the time of a hint.
struct TAnalysisLimits {
    size_t MaxEngines = 8;
    int64_t MaxMillis = 30 * 60 * 1000;
    int64_t UnwatchedMillis = 30 * 1000;
    int64_t StartAnswerMillis = 5000;
    int64_t StopAnswerMillis = 2000;
    int64_t HintMillis = 2000;
};

// Why an analysis ended.
enum class TAnalysisEnd {
    None,       // it has not
    Stopped,    // it was asked to stop
    Answered,   // the engine answered by itself, or a hint's time was up
    TimeLimit,  // it ran for the longest time an analysis may
    Unwatched,  // nobody fetched it for too long
    GameGone,   // its game was dropped
    ServerStop, // the server stops
    Failed,     // the engine could not be started, ended, or refused a command (Error says)
};

// A copy of a game's analysis for the page: which request it answers (the server numbers them
// from 1, in the order they come), whether the engine still thinks (or has been asked to stop),
// whether it is a hint, the position (the number of the game's moves that lead to it, and the side
// to move), how long it has been thinking, the report, why it ended and the error.
struct TAnalysisView {
    int64_t Request = 0;
    bool Running = false;
    bool Stopping = false;
    bool Hint = false;
    int MoveCount = 0;
    char ToMove = 'x';
    int64_t Millis = 0;
    TAnalysisReport Report;
    TAnalysisEnd End = TAnalysisEnd::None;
    std::string Error;
};

// How a request to analyse went.
enum class TAnalysisStart { Started, Busy };

class TAnalysisSession;

// The analyses of the board's games: at most one engine per game and Limits.MaxEngines in
// all. A game's engine serves its requests one after another (a new position is sent to the
// engine already thinking). The destructor stops every engine and waits for it.
class TAnalyses {
public:
    // Brain is the engine program; Now gives milliseconds on a monotonic clock.
    TAnalyses(std::string Brain, const TAnalysisLimits& Limits, std::function<int64_t()> Now);
    ~TAnalyses();
    TAnalyses(const TAnalyses&) = delete;
    TAnalyses& operator=(const TAnalyses&) = delete;

    // Analyses Request for the game Id, whose end (Owner expiring) ends the analysis; Busy
    // when every engine is in use by other games. View gets the analysis as it starts.
    TAnalysisStart Start(const std::string& Id, std::weak_ptr<const void> Owner,
                         const TAnalysisRequest& Request, TAnalysisView& View);
    // Asks the game's analysis to stop; its view (empty, request 0, when there is none). The
    // engine's answer follows within the stop time.
    TAnalysisView Stop(const std::string& Id);
    // The game's analysis, which counts as looked at; request 0 when there is none.
    TAnalysisView Find(const std::string& Id);
    // The number of engines running.
    size_t Running();
    const TAnalysisLimits& Limits() const { return Bounds; }

private:
    // Joins the sessions whose threads have ended and forgets those of games that are gone;
    // the caller holds Lock.
    void Reap();

    std::string Brain;
    TAnalysisLimits Bounds;
    std::function<int64_t()> Now;
    std::mutex Lock;
    // The latest session of every game that has one.
    std::map<std::string, std::shared_ptr<TAnalysisSession>> ByGame;
    // Every session whose thread has not been joined yet.
    std::list<std::shared_ptr<TAnalysisSession>> Live;
    // The number of the latest request, of any game.
    int64_t Requests = 0;
};

} // namespace zivor::webboard
