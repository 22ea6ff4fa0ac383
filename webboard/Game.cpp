#include "webboard/Game.h"

namespace zivor::webboard {

TBoardGame::TBoardGame(std::string Id, char Side, const TEngineSettings& Engine, int64_t NowMillis)
    : GameId(std::move(Id)), EngineSide(Side), MoveSeconds(Engine.MoveSeconds),
      Search(Engine.Search), Runner(Engine), LastMoveAt(NowMillis), Used(NowMillis) {}

void TBoardGame::Touch(int64_t NowMillis) {
    Used = NowMillis;
    ++Version;
}

void TBoardGame::Place(const TBoardMove& Move) {
    char Side = SideToMove();
    Moves.push_back(Move);
    Moves.back().Side = Side;
    Cells[Move.Y][Move.X] = Side;
    TLine Line = LongestLine(Cells, Move.X, Move.Y);
    if (Line.Length >= 5)
        Result = TBoardResult{Side, Line};
    else if (Moves.size() == static_cast<size_t>(BoardSize * BoardSize))
        Result = TBoardResult{};
}

void TBoardGame::Replay() {
    std::vector<TBoardMove> Played;
    Played.swap(Moves);
    Cells = EmptyCells();
    Result.reset();
    for (const TBoardMove& M : Played) Place(M);
}

TRefusal TBoardGame::Play(int X, int Y, int64_t NowMillis) {
    std::lock_guard<std::mutex> Guard(Lock);
    if (IsThinking) return TRefusal::EngineThinking;
    if (Result) return TRefusal::GameOver;
    // The engine's stone is the engine's to play: a click must not play it for it.
    if (SideToMove() == EngineSide) return TRefusal::EnginesTurn;
    if (!OnBoard(X, Y)) return TRefusal::OffBoard;
    if (Cells[Y][X] != Empty) return TRefusal::Occupied;
    Place({X, Y, SideToMove(), NowMillis - LastMoveAt, false, "", ""});
    LastMoveAt = NowMillis;
    EngineError.clear();
    Touch(NowMillis);
    return TRefusal::None;
}

bool TBoardGame::EngineToMove() const {
    std::lock_guard<std::mutex> Guard(Lock);
    return !IsThinking && !Result && SideToMove() == EngineSide;
}

TRefusal TBoardGame::BeginEngineMove(TCells& Position, char& Side, bool TakeSide) {
    std::lock_guard<std::mutex> Guard(Lock);
    if (IsThinking) return TRefusal::EngineThinking;
    if (Result) return TRefusal::GameOver;
    SideBefore = EngineSide;
    ErrorBefore = EngineError;
    if (TakeSide) EngineSide = SideToMove();
    IsThinking = true;
    EngineError.clear();
    Position = Cells;
    Side = SideToMove();
    ++Version;
    return TRefusal::None;
}

void TBoardGame::EndEngineMove(const TEngineMove& Move, int64_t NowMillis) {
    std::lock_guard<std::mutex> Guard(Lock);
    IsThinking = false;
    // The runner judged the square legal on the position it was given, which nothing could
    // change while the engine was thinking; the check only keeps the board sound regardless.
    if (Move.Played && OnBoard(Move.X, Move.Y) && Cells[Move.Y][Move.X] == Empty && !Result) {
        Place({Move.X, Move.Y, SideToMove(), Move.Millis, true, Move.Log, Move.Status});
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
        Moves.push_back(
            {Record[I].X, Record[I].Y, I % 2 == 0 ? 'x' : 'o', Record[I].Millis, false, "", ""});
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

TGameView TBoardGame::View() const {
    std::lock_guard<std::mutex> Guard(Lock);
    return {GameId,       EngineSide, MoveSeconds, Search,      Moves,
            SideToMove(), IsThinking, Result,      EngineError, Version};
}

void TBoardGame::MarkUsed(int64_t NowMillis) {
    std::lock_guard<std::mutex> Guard(Lock);
    Used = NowMillis;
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
