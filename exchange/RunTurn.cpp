/*
 * Plays one turn over the exchange files: read the position and budget, let PlayMove choose, write
 * the result. Without a readable board, or without a move, nothing is written.
 */
#include "exchange/RunTurn.h"

#include "exchange/Exchange.h"
#include "platform/Clock.h"
#include "runwide/EnginePaths.h"
#include "runwide/Settings.h"
#include "turn/TurnDriver.h"

namespace zivor {

void RunTurn(const std::string& BookBase, TSearchKind Search, int32_t HashMiB) {
    TMoveRequest Request;
    Request.Search = Search;
    Request.HashMiB = HashMiB;
    Request.StartTime = NowDays(); // reading the files counts against the budget
    // Must precede PlayMove, which resets the run state: the side may be taken from Sides.
    if (!ReadPositionFiles(Request.Position)) return;
    Request.Budget = ReadTimeOutsFile();
    Request.BookBase = BookBase;
    Request.LearningFolder = EngineFolder(Request.BookBase);
    TMoveAnswer Answer = PlayMove(Request);
    if (Answer.Moved) WriteAnswer(Answer.X, Answer.Y, Answer.Status);
}

void RunTurn() {
    RunTurn(ProgramBaseName());
}

} // namespace zivor
