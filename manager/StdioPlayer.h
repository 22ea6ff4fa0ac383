#pragma once
// An engine that speaks the line protocol on its standard input and output as a player: one
// process per game, told the position by BEGIN, TURN or BOARD, and judged on what it answers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "manager/Child.h"
#include "manager/Player.h"
#include "manager/WorkDir.h"

namespace zivor::manager {

// Prefix of a player argument that names a program of this protocol.
constexpr const char* StdioPrefix = "stdio:";

// How long an engine may take to answer START before it loses, at the least; a longer
// per-move time plus the grace raises it.
constexpr int64_t StartAnswerMillis = 5000;

// How long an engine may take to exit after END before its process group is killed.
constexpr int64_t EndWaitMillis = 200;

// The command that tells an engine, which last saw Known after its own move, to answer on
// Board with Side to move: "BEGIN" on an empty board, "TURN X,Y" when Board is Known plus the
// opponent's stone Last, and otherwise "BOARD", one "X,Y,C" line per stone (1 the engine's
// own, 2 the opponent's; the sides alternately, the opponent's last) and "DONE". Every line
// ends in CR LF.
std::string PositionCommand(const std::optional<TGameBoard>& Known, const TGameBoard& Board,
                            char Side, const std::optional<TSquare>& Last);

// Where in the conversation an engine's line arrives: the answer to START, where ERROR is a
// refusal, or the answer to a move request.
enum class TAnswerPhase { Start, Move };

// True when a line that starts with Word (in upper case) is no answer in Phase but the
// engine's status text, debugging output, complaint or hint, to be logged and skipped: MESSAGE
// and DEBUG always, ERROR, UNKNOWN and SUGGEST before a move.
bool IsSkippedLine(const std::string& Word, TAnswerPhase Phase);

// A player that starts Command (a program and its arguments) for each game in a working
// directory of its own (kept from game to game and given to the engine as its folder) and
// talks to it over a pipe.
class TStdioPlayer final : public TPlayer {
public:
    // The program, the first word, is made absolute here, since the engine runs in another
    // directory; the arguments are passed as they are.
    explicit TStdioPlayer(std::vector<std::string> Command);

    void NewGame() override;
    TPlayerMove Move(const TMoveRequest& Request) override;
    // Sends END and kills the engine's process group; returns how the engine ended.
    std::string EndGame() override;

    const std::string& Dir() const { return Work.Dir(); }
    bool Ready() const { return Work.Valid(); }
    void KeepDir() { Work.Keep(); }

private:
    // Starts the engine and sends START and the game's limits; on failure fills Reply.
    bool StartEngine(const TGame& Game, const TMoveLimits& Limits, TPlayerMove& Reply);
    // Reads the answer of Phase before Deadline: skipped lines (see IsSkippedLine, kept in
    // Reply.EngineLines; a MESSAGE line's text becomes Reply.Log), then one other line,
    // returned in Line. Returns TChildRead::Line when an answer came, the reason otherwise; a
    // stream of skipped lines does not extend the time.
    TChildRead ReadAnswer(TAnswerPhase Phase, TChildProcess::TClock::time_point Deadline,
                          std::string& Line, TPlayerMove& Reply);
    // Ends the engine at once after a failure and adds how it ended to Detail when asked.
    void Abort(TPlayerMove& Reply, bool Describe);

    std::vector<std::string> Command;
    TWorkDir Work;
    TChildProcess Child;
    // The board as the engine knows it: empty when just started, then as it was after its own
    // last move; none while that is uncertain (a command was sent, no legal answer came).
    std::optional<TGameBoard> Known;
    // The per-move time last sent as timeout_turn.
    int64_t SentMoveMillis = -1;
    // True once the engine was started in this game: it is not started a second time.
    bool StartedThisGame = false;
};

} // namespace zivor::manager
