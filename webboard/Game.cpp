#include "webboard/Game.h"

namespace zivor::webboard {

TBoardGame::TBoardGame(std::string Id, char Side, const TEngineSettings& Engine, int64_t NowMillis)
    : GameId(std::move(Id)), Rules(Engine.Game), EngineSide(Side), MoveSeconds(Engine.MoveSeconds),
      GameMillis(int64_t{Engine.GameSeconds} * 1000), Search(Engine.Search), Runner(Engine),
      LastMoveAt(NowMillis), Used(NowMillis) {}

void TBoardGame::Touch(int64_t NowMillis) {
    Used = NowMillis;
    // Grows with each change, so two views with different versions can be told apart; MarkUsed
    // leaves it alone because a look changes nothing.
    ++Version;
}

void TBoardGame::Place(const TBoardMove& Move) {
    char Side = SideToMove();
    Moves.push_back(Move);
    Moves.back().Side = Side;
    Cells[Move.Y][Move.X] = Side;
    TLine Line = WinningLine(Rules, Cells, Move.X, Move.Y);
    if (Line.Length > 0)
        Result = TBoardResult{Side, Line, TGameEnd::Five};
    else if (ForbiddenStone(Rules, Cells, Move.X, Move.Y))
        Result = TBoardResult{'o', {}, TGameEnd::Forbidden};
    else if (Moves.size() == static_cast<size_t>(Rules.Side * Rules.Side))
        Result = TBoardResult{std::nullopt, {}, TGameEnd::Full};
}

int64_t TBoardGame::ClockLeft(char Side, int64_t NowMillis) const {
    int64_t Spent = 0;
    for (const TBoardMove& M : Moves)
        if (M.Side == Side) Spent += M.ClockMillis;
    // The turn under way counts up to now, or up to the resignation or time-out that ended it.
    if (Side == SideToMove() && (!Result || StoppedAt >= 0))
        Spent += (Result ? StoppedAt : NowMillis) - LastMoveAt;
    return GameMillis - Spent;
}

bool TBoardGame::SettleClock(int64_t NowMillis) {
    // A thinking engine is held to its clock by its runner, which reports the overrun.
    if (GameMillis <= 0 || Result || IsThinking || ClockLeft(SideToMove(), NowMillis) > 0)
        return false;
    Result = TBoardResult{SideToMove() == 'x' ? 'o' : 'x', {}, TGameEnd::Time};
    StoppedAt = NowMillis;
    return true;
}

void TBoardGame::Replay() {
    std::vector<TBoardMove> Played;
    Played.swap(Moves);
    Cells = EmptyCells();
    Result.reset();
    StoppedAt = -1;
    for (const TBoardMove& M : Played) Place(M);
}

TRefusal TBoardGame::Play(int X, int Y, int64_t NowMillis) {
    std::lock_guard<std::mutex> Guard(Lock);
    if (IsThinking) return TRefusal::EngineThinking;
    if (SettleClock(NowMillis)) Touch(NowMillis);
    if (Result) return TRefusal::GameOver;
    // The engine's stone is the engine's to play: a click must not play it for it.
    if (SideToMove() == EngineSide) return TRefusal::EnginesTurn;
    if (!OnBoard(Rules, X, Y)) return TRefusal::OffBoard;
    if (Cells[Y][X] != Empty) return TRefusal::Occupied;
    const int64_t Took = NowMillis - LastMoveAt;
    Place({X, Y, SideToMove(), Took, false, "", "", Took});
    LastMoveAt = NowMillis;
    EngineError.clear();
    Touch(NowMillis);
    return TRefusal::None;
}

bool TBoardGame::EngineToMove() const {
    std::lock_guard<std::mutex> Guard(Lock);
    return !IsThinking && !Result && SideToMove() == EngineSide;
}

TRefusal TBoardGame::BeginEngineMove(TEngineTurn& Turn, int64_t NowMillis, bool TakeSide) {
    std::lock_guard<std::mutex> Guard(Lock);
    if (IsThinking) return TRefusal::EngineThinking;
    if (SettleClock(NowMillis)) Touch(NowMillis);
    if (Result) return TRefusal::GameOver;
    SideBefore = EngineSide;
    ErrorBefore = EngineError;
    if (TakeSide) EngineSide = SideToMove();
    IsThinking = true;
    EngineError.clear();
    Turn.Cells = Cells;
    Turn.Side = SideToMove();
    Turn.LeftMillis.reset();
    if (GameMillis > 0) Turn.LeftMillis = ClockLeft(Turn.Side, NowMillis);
    ++Version;
    return TRefusal::None;
}

void TBoardGame::EndEngineMove(const TEngineMove& Move, int64_t NowMillis) {
    std::lock_guard<std::mutex> Guard(Lock);
    IsThinking = false;
    const int64_t Took = NowMillis - LastMoveAt;
    if (Result) {
        // The person resigned while the engine thought: its answer no longer counts.
    } else if (Move.OutOfTime ||
               (GameMillis > 0 && !Move.Played && ClockLeft(SideToMove(), NowMillis) <= 0)) {
        Result = TBoardResult{SideToMove() == 'x' ? 'o' : 'x', {}, TGameEnd::Time};
        StoppedAt = NowMillis;
    } else if (Move.Played && OnBoard(Rules, Move.X, Move.Y) && Cells[Move.Y][Move.X] == Empty) {
        // The runner judged the square legal on the position it was given, which nothing
        // could change while the engine was thinking; the check only keeps the board sound.
        // The runner held the engine to its clock, so the turn's few milliseconds of
        // overhead beyond the engine's own time never make it overrun.
        int64_t Clock = Took;
        if (GameMillis > 0)
            Clock = std::min(Took, std::max<int64_t>(0, ClockLeft(SideToMove(), LastMoveAt)));
        Place({Move.X, Move.Y, SideToMove(), Move.Millis, true, Move.Log, Move.Status, Clock});
        LastMoveAt = NowMillis;
    } else {
        EngineError = Move.Error.empty() ? "engine: no move" : Move.Error;
        if (!Move.Log.empty()) EngineError += " [log: " + Move.Log + "]";
    }
    Touch(NowMillis);
}

void TBoardGame::CancelEngineMove() {
    std::lock_guard<std::mutex> Guard(Lock);
    IsThinking = false;
    EngineSide = SideBefore;
    EngineError = ErrorBefore;
    ++Version;
}

TRefusal TBoardGame::TakeBack(int64_t NowMillis) {
    std::lock_guard<std::mutex> Guard(Lock);
    if (IsThinking) return TRefusal::EngineThinking;
    // Back to the person's turn before their last move: drop the engine's moves at the end,
    // then one of the person's. With none of the person's, nothing changes: the engine would
    // only play its stones again.
    size_t Keep = Moves.size();
    while (Keep > 0 && Moves[Keep - 1].Side == EngineSide) --Keep;
    if (Keep == 0) return TRefusal::NothingToTakeBack;
    // With the engine as 'o' and moves x o x o, Keep goes from 4 to 3 and two moves remain, so 'x'
    // is to move again.
    Moves.resize(Keep - 1);
    Replay();
    LastMoveAt = NowMillis;
    EngineError.clear();
    Touch(NowMillis);
    return TRefusal::None;
}

TRefusal TBoardGame::Load(const std::vector<TPsqMove>& Record, int64_t NowMillis) {
    std::lock_guard<std::mutex> Guard(Lock);
    if (IsThinking) return TRefusal::EngineThinking;
    Moves.clear();
    for (size_t I = 0; I < Record.size(); ++I)
        Moves.push_back({Record[I].X, Record[I].Y, I % 2 == 0 ? 'x' : 'o', Record[I].Millis, false,
                         "", "", Record[I].Millis});
    Replay();
    LastMoveAt = NowMillis;
    EngineError.clear();
    Touch(NowMillis);
    return TRefusal::None;
}

std::vector<TPsqMove> TBoardGame::Record() const {
    std::lock_guard<std::mutex> Guard(Lock);
    std::vector<TPsqMove> Record;
    for (const TBoardMove& M : Moves) Record.push_back({M.X, M.Y, M.Millis});
    return Record;
}

TRefusal TBoardGame::Resign(int64_t NowMillis) {
    std::lock_guard<std::mutex> Guard(Lock);
    if (SettleClock(NowMillis)) Touch(NowMillis);
    if (Result) return TRefusal::GameOver;
    // The person's side: the one the engine does not play, or the side to move when it plays
    // neither.
    char Loser = EngineSide == 'x' ? 'o' : EngineSide == 'o' ? 'x' : SideToMove();
    Result = TBoardResult{Loser == 'x' ? 'o' : 'x', {}, TGameEnd::Resigned};
    StoppedAt = NowMillis;
    Touch(NowMillis);
    return TRefusal::None;
}

TGameView TBoardGame::View() const {
    std::lock_guard<std::mutex> Guard(Lock);
    TGameView View;
    View.Id = GameId;
    View.Game = Rules;
    View.EngineSide = EngineSide;
    View.MoveSeconds = MoveSeconds;
    View.Search = Search;
    View.Moves = Moves;
    View.ToMove = SideToMove();
    View.Thinking = IsThinking;
    View.Result = Result;
    View.EngineError = EngineError;
    View.Version = Version;
    View.GameSeconds = static_cast<int>(GameMillis / 1000);
    if (GameMillis > 0) {
        // As of the latest moment the game was seen, which every request sets first.
        TClockView Clock;
        Clock.LeftX = std::max<int64_t>(0, ClockLeft('x', Used));
        Clock.LeftO = std::max<int64_t>(0, ClockLeft('o', Used));
        Clock.Running = Result ? '-' : SideToMove();
        View.Clock = Clock;
    }
    return View;
}

void TBoardGame::MarkUsed(int64_t NowMillis) {
    std::lock_guard<std::mutex> Guard(Lock);
    Used = NowMillis;
    if (SettleClock(NowMillis)) ++Version;
}

int64_t TBoardGame::LastUsed() const {
    std::lock_guard<std::mutex> Guard(Lock);
    return Used;
}

bool TBoardGame::Thinking() const {
    std::lock_guard<std::mutex> Guard(Lock);
    return IsThinking;
}

} // namespace zivor::webboard
