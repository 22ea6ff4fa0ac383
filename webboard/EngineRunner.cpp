/*
 * Turns the web board's cells into the manager's boards to judge stones, and runs an engine for
 * one move through a manager player. The constructor picks the player once from the game's
 * settings; each call of Move then builds the board afresh, sets the turn's limits and turns the
 * player's answer into either a square or an error text. No position is kept between calls, so
 * callers pass the whole of it every time.
 */
#include "webboard/EngineRunner.h"

#include <signal.h>

#include <string_view>

#include "manager/FilePlayer.h"
#include "manager/Process.h"
#include "manager/Rules.h"
#include "manager/StdioPlayer.h"

namespace zivor::webboard {

namespace {

// The position of Game as the manager's rules and runner take it.
manager::TGameBoard ManagerBoard(const TGame& Game, const TCells& Cells) {
    manager::TGameBoard Board(Game);
    // Cells has the size of the largest board, so a smaller game reads only its first Side rows
    // and columns.
    for (int Y = 0; Y < Game.Side; ++Y)
        for (int X = 0; X < Game.Side; ++X)
            if (Cells[Y][X] != Empty) Board.Place(X, Y, Cells[Y][X]);
    return Board;
}

// The manager's wording of a failed move, as the page shows it.
std::string FailureText(const manager::TPlayerMove& Move) {
    std::string Text = std::string("engine: ") + manager::FailureName(Move.Failure);
    if (!Move.Detail.empty()) Text += " (" + Move.Detail + ")";
    return Text;
}

} // namespace

// The spelling comes from SearchKindName alone, but a new kind is found only once it is added to
// this list.
std::optional<TSearchKind> SearchByName(const std::string& Name) {
    for (TSearchKind Search : {TSearchKind::Staircase, TSearchKind::Full})
        if (Name == SearchKindName(Search)) return Search;
    return std::nullopt;
}

std::string LogStatusText(const std::string& Log) {
    // The head is "%3d.[%2d,%2d] %5d ms...": the stone count, the move, the time.
    size_t At = 0;
    auto Blanks = [&] {
        while (At < Log.size() && Log[At] == ' ') ++At;
    };
    // At least one digit is required, so an empty field makes the head fail.
    auto Number = [&] {
        size_t From = At;
        while (At < Log.size() && Log[At] >= '0' && Log[At] <= '9') ++At;
        return At > From;
    };
    // At moves only over characters that matched, so it never passes the end of Log, where compare
    // would throw; exactly at the end it merely finds no match.
    auto Literal = [&](std::string_view Text) {
        if (Log.compare(At, Text.size(), Text) != 0) return false;
        At += Text.size();
        return true;
    };
    Blanks();
    // Once Head is false, && skips the remaining parsers and the whole line is returned, so a
    // half-matched head cuts nothing off.
    bool Head = Number() && Literal(".[");
    Blanks();
    Head = Head && Number() && Literal(",");
    Blanks();
    Head = Head && Number() && Literal("]");
    Blanks();
    Head = Head && Number();
    Blanks();
    Head = Head && Literal("ms...");
    return Head ? Log.substr(At) : Log;
}

TCells EmptyCells() {
    TCells Cells;
    for (auto& Row : Cells) Row.fill(Empty);
    return Cells;
}

bool OnBoard(const TGame& Game, int X, int Y) {
    return manager::TGameBoard(Game).OnBoard(X, Y);
}

TLine WinningLine(const TGame& Game, const TCells& Cells, int X, int Y) {
    // The stone on (X, Y) must already be in Cells, since the board is built from them alone.
    manager::TRun Run = manager::WinningRun(ManagerBoard(Game, Cells), X, Y);
    return {Run.Length, Run.From.X, Run.From.Y, Run.To.X, Run.To.Y};
}

bool ForbiddenStone(const TGame& Game, const TCells& Cells, int X, int Y) {
    return manager::ForbiddenMove(ManagerBoard(Game, Cells), X, Y);
}

std::optional<manager::TRule> RuleByName(const std::string& Name) {
    for (manager::TRule Rule :
         {manager::TRule::Freestyle, manager::TRule::Standard, manager::TRule::Renju})
        if (Name == manager::RuleName(Rule)) return Rule;
    return std::nullopt;
}

TEngineRunner::TEngineRunner(const TEngineSettings& Settings) : Game(Settings.Game) {
    // With neither engine chosen, Player stays null and Move reports that as an error.
    if (Game == TGame{}) {
        auto Engine = std::make_unique<manager::TEnginePlayer>(
            Settings.Program,
            std::vector<std::string>{"--search", SearchKindName(Settings.Search)});
        Ready = Engine->Ready();
        Player = std::move(Engine);
    } else if (!Settings.BrainProgram.empty()) {
        auto Brain = std::make_unique<manager::TStdioPlayer>(
            std::vector<std::string>{Settings.BrainProgram});
        Ready = Brain->Ready();
        Player = std::move(Brain);
        PerMove = true;
    }
    // Widened before multiplying, so the product is not computed in int.
    Limits.MoveMillis = int64_t{Settings.MoveSeconds} * 1000;
    Limits.GraceMillis = Settings.GraceMillis;
}

TEngineRunner::~TEngineRunner() = default;

TEngineMove TEngineRunner::Move(const TCells& Cells, char Side, std::optional<int64_t> LeftMillis) {
    TEngineMove Result;
    // Tested before Ready, which is also false without a player and would give the wrong message.
    if (!Player) {
        Result.Error = "engine: no brain-protocol engine plays this board and rule";
        return Result;
    }
    if (!Ready) {
        Result.Error = "engine: its working folder could not be made";
        return Result;
    }
    const manager::TGameBoard Board = ManagerBoard(Game, Cells);
    // A copy, so this turn's clock does not linger in Limits for the next one.
    manager::TMoveLimits Turn = Limits;
    Turn.MatchLeftMillis = LeftMillis;
    // A brain runs for this move alone: no process is left waiting between the person's moves.
    if (PerMove) Player->NewGame();
    manager::TPlayerMove Move = Player->Move({Board, Side, std::nullopt, Turn});
    if (PerMove) Player->EndGame();
    // Filled in before the failure test, so a failed move still carries its time and log.
    Result.Millis = Move.Millis;
    Result.Log = Move.Log;
    Result.Status = LogStatusText(Move.Log);
    // With 5000 ms a move and 3000 ms left, a TimedOut counts as out of time; with 8000 ms left it
    // is only an engine error.
    if (Move.Failure != manager::TMoveFailure::None) {
        Result.Error = FailureText(Move);
        // Killed at its limit when that limit was the clock's, not the move's: out of time too.
        Result.OutOfTime = Move.Failure == manager::TMoveFailure::MatchTimeUsed ||
                           (Move.Failure == manager::TMoveFailure::TimedOut && LeftMillis &&
                            *LeftMillis < Turn.MoveMillis);
        return Result;
    }
    Result.Played = true;
    Result.X = Move.Square.X;
    Result.Y = Move.Square.Y;
    return Result;
}

void InstallStopSignals() {
    // This comes first so that ignoring SIGPIPE below replaces whatever handler it sets for that
    // signal.
    manager::InstallInterruptHandler();
    // A browser that closes its connection early must not stop the server.
    signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() {
    return manager::InterruptRequested();
}

} // namespace zivor::webboard
