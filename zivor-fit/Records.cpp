// Saved games as positions: a PSQ record read by the manager's reader and judged by its rules,
// then written as one line per position with the result for the side to move.

#include <ostream>

#include "manager/Record.h"
#include "manager/Rules.h"
#include "zivor-fit/FitProgram.h"

namespace zivor::fit {

bool ReadPlayedGame(const std::string& Path, TPlayedGame& Game, std::string& Error) {
    const std::optional<manager::TGameRecord> Record = manager::ReadPsqFile(Path, Error);
    if (!Record) return false;
    Game = TPlayedGame{};
    manager::TGameBoard Board;
    bool Five = false;
    for (size_t I = 0; I < Record->Moves.size(); ++I) {
        const manager::TRecordMove& M = Record->Moves[I];
        if (M.Side != (I % 2 == 0 ? 'x' : 'o')) {
            Error = "move " + std::to_string(I + 1) + " is not of the side to move";
            return false;
        }
        Board.Place(M.Square.X, M.Square.Y, M.Side);
        Game.Moves.push_back(M.Square.X * BoardSize + M.Square.Y);
        Five = manager::MakesFive(Board, M.Square.X, M.Square.Y);
    }
    if (Five)
        Game.Outcome = Game.Moves.size() % 2 == 1 ? TGameOutcome::XWon : TGameOutcome::OWon;
    else if (Board.Full())
        Game.Outcome = TGameOutcome::Draw;
    return true;
}

void WritePositionLines(const TPlayedGame& Game, std::ostream& Out) {
    if (Game.Outcome == TGameOutcome::Unfinished) return;
    std::string Moves;
    for (size_t Count = 1; Count < Game.Moves.size(); ++Count) {
        const int S = Game.Moves[Count - 1];
        if (!Moves.empty()) Moves += ' ';
        Moves += std::to_string(S / BoardSize) + "," + std::to_string(S % BoardSize);
        // After Count stones x is to move when Count is even.
        const bool XToMove = Count % 2 == 0;
        const char* Result = Game.Outcome == TGameOutcome::Draw                ? "0.5"
                             : (Game.Outcome == TGameOutcome::XWon) == XToMove ? "1"
                                                                               : "0";
        Out << Result << ' ' << Moves << '\n';
    }
}

} // namespace zivor::fit
