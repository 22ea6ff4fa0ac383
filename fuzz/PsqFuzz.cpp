// Fuzz target: the manager's reader of PSQ game records on the text of a record file (the
// input).
//
// Checks: a record read has its moves on the board, on distinct squares, x and o in turn,
// with no negative time; written back and read again it gives the same moves and keeps every
// name that is not empty; its replay can be drawn. A record refused has a reason "line N: …".

#include <set>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "manager/Record.h"

using namespace zivor::manager;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    std::string Error;
    std::optional<TGameRecord> Record = ParsePsq(Text, Error);
    if (!Record) {
        zivor::fuzz::Require(Error.compare(0, 5, "line ") == 0, "a refusal without its line");
        return 0;
    }
    std::set<std::pair<int, int>> Squares;
    for (size_t I = 0; I < Record->Moves.size(); ++I) {
        const TRecordMove& M = Record->Moves[I];
        const int Side = Record->Game.Side;
        zivor::fuzz::Require(M.Square.X >= 0 && M.Square.X < Side && M.Square.Y >= 0 &&
                                 M.Square.Y < Side,
                             "a move off the board");
        zivor::fuzz::Require(Squares.insert({M.Square.X, M.Square.Y}).second, "a repeated square");
        zivor::fuzz::Require(M.Side == (I % 2 == 0 ? 'x' : 'o'), "the sides do not alternate");
        zivor::fuzz::Require(M.Millis >= 0, "a negative move time");
    }
    std::string Again;
    std::optional<TGameRecord> Reread = ParsePsq(PsqText(*Record), Again);
    zivor::fuzz::Require(Reread.has_value(), "a record written back is refused: " + Again);
    zivor::fuzz::Require(Reread->Moves == Record->Moves, "a record written back has other moves");
    zivor::fuzz::Require(Reread->Game == Record->Game, "a record written back has another game");
    size_t Names = 0;
    for (size_t I = 0; I < 2 && I < Record->Names.size(); ++I) Names += !Record->Names[I].empty();
    zivor::fuzz::Require(Reread->Names.size() == Names, "a record written back lost a name");
    ReplayText(*Record);
    return 0;
}
