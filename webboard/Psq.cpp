#include "webboard/Psq.h"

#include "manager/Record.h"

namespace zivor::board {

std::string WritePsq(const std::vector<TPsqMove>& Moves, const std::string& XName,
                     const std::string& OName) {
    manager::TGameRecord Record;
    for (const TPsqMove& M : Moves)
        Record.Moves.push_back({{M.X, M.Y}, Record.Moves.size() % 2 == 0 ? 'x' : 'o', M.Millis});
    Record.Names = {XName, OName};
    return manager::PsqText(Record);
}

std::optional<std::vector<TPsqMove>> ReadPsq(const std::string& Text, std::string& Error) {
    std::optional<manager::TGameRecord> Record = manager::ParsePsq(Text, Error);
    if (!Record) {
        Error = "not a PSQ record: " + Error;
        return std::nullopt;
    }
    std::vector<TPsqMove> Moves;
    for (const manager::TRecordMove& M : Record->Moves)
        Moves.push_back({M.Square.X, M.Square.Y, M.Millis});
    return Moves;
}

} // namespace zivor::board
