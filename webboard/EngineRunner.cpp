#include "webboard/EngineRunner.h"

#include <signal.h>

#include <string_view>

#include "manager/FilePlayer.h"
#include "manager/Process.h"
#include "manager/Rules.h"

namespace zivor::webboard {

namespace {

// The position as the manager's rules and runner take it.
manager::TGameBoard ManagerBoard(const TCells& Cells) {
    manager::TGameBoard Board;
    for (int Y = 0; Y < BoardSize; ++Y)
        for (int X = 0; X < BoardSize; ++X)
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
    auto Number = [&] {
        size_t From = At;
        while (At < Log.size() && Log[At] >= '0' && Log[At] <= '9') ++At;
        return At > From;
    };
    auto Literal = [&](std::string_view Text) {
        if (Log.compare(At, Text.size(), Text) != 0) return false;
        At += Text.size();
        return true;
    };
    Blanks();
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

bool OnBoard(int X, int Y) {
    return manager::OnBoard(X, Y);
}

TLine LongestLine(const TCells& Cells, int X, int Y) {
    manager::TRun Run = ManagerBoard(Cells).LongestRun(X, Y);
    return {Run.Length, Run.From.X, Run.From.Y, Run.To.X, Run.To.Y};
}

TEngineRunner::TEngineRunner(const TEngineSettings& Settings)
    : Player(std::make_unique<manager::TEnginePlayer>(
          Settings.Program,
          std::vector<std::string>{"--search", SearchKindName(Settings.Search)})) {
    Limits.MoveMillis = int64_t{Settings.MoveSeconds} * 1000;
    Limits.GraceMillis = Settings.GraceMillis;
}

TEngineRunner::~TEngineRunner() = default;

TEngineMove TEngineRunner::Move(const TCells& Cells, char Side, std::optional<int64_t> LeftMillis) {
    TEngineMove Result;
    if (!Player->Ready()) {
        Result.Error = "engine: its working folder could not be made";
        return Result;
    }
    const manager::TGameBoard Board = ManagerBoard(Cells);
    manager::TMoveLimits Turn = Limits;
    Turn.MatchLeftMillis = LeftMillis;
    manager::TPlayerMove Move = Player->Move({Board, Side, std::nullopt, Turn});
    Result.Millis = Move.Millis;
    Result.Log = Move.Log;
    Result.Status = LogStatusText(Move.Log);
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
    manager::InstallInterruptHandler();
    // A browser that closes its connection early must not stop the server.
    signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() {
    return manager::InterruptRequested();
}

} // namespace zivor::webboard
