#include "webboard/Psq.h"

#include "manager/Record.h"

namespace zivor::webboard {

namespace {

// The lines of Text without their CR LF, LF or CR ends, as the record reader splits them.
std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> List(1);
    for (size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == '\r' || Text[I] == '\n') {
            if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
            List.emplace_back();
        } else {
            List.back() += Text[I];
        }
    }
    if (List.back().empty()) List.pop_back();
    return List;
}

// True when the line begins as a move does, a number and a comma ("3,x" or "3, 4, 5, 6"), so
// it cannot be a player's name in the footer.
bool StartsAsMove(const std::string& Line) {
    size_t Pos = Line.find_first_not_of(" \t");
    if (Pos != std::string::npos && Line[Pos] == '-') ++Pos;
    size_t Digits = Pos == std::string::npos ? Pos : Line.find_first_not_of("0123456789", Pos);
    if (Digits == std::string::npos || Digits == Pos) return false;
    size_t Comma = Line.find_first_not_of(" \t", Digits);
    return Comma != std::string::npos && Line[Comma] == ',';
}

// The line as it can be quoted in a message: at most 40 characters, control characters as '?'.
std::string Quoted(const std::string& Line) {
    std::string Text = Line.substr(0, 40);
    for (char& C : Text)
        if (static_cast<unsigned char>(C) < ' ') C = '?';
    return "\"" + Text + (Line.size() > 40 ? "...\"" : "\"");
}

// The line the reader stopped reading moves at, when what follows shows it to be a move line
// it could not read: it starts as a move itself, or a move comes after it before the footer's
// end ("-1"). Empty when the rest is a footer of names.
std::string UnreadMove(const std::string& Text, size_t Moves) {
    std::vector<std::string> All = Lines(Text);
    size_t First = Moves + 1; // the line after the header and the moves
    for (size_t I = First; I < All.size(); ++I) {
        if (All[I].find_first_not_of(" \t") != std::string::npos &&
            All[I].substr(All[I].find_first_not_of(" \t")) == "-1")
            break;
        if (!StartsAsMove(All[I])) continue;
        std::string Where = "line " + std::to_string(First + 1) + ": ";
        std::string After = I == First ? "" : " (line " + std::to_string(I + 1) + " is a move)";
        if (All[First].empty()) return Where + "an empty line among the moves" + After;
        return Where + "cannot read " + Quoted(All[First]) + " as a move X,Y,milliseconds" + After;
    }
    return "";
}

} // namespace

std::string WritePsq(const std::vector<TPsqMove>& Moves, const std::string& XName,
                     const std::string& OName, const manager::TGame& Game) {
    manager::TGameRecord Record;
    Record.Game = Game;
    for (const TPsqMove& M : Moves)
        Record.Moves.push_back({{M.X, M.Y}, Record.Moves.size() % 2 == 0 ? 'x' : 'o', M.Millis});
    Record.Names = {XName, OName};
    return manager::PsqText(Record);
}

std::optional<std::vector<TPsqMove>> ReadPsq(const std::string& Text, std::string& Error,
                                             const manager::TGame& Game) {
    std::optional<manager::TGameRecord> Record = manager::ParsePsq(Text, Error);
    if (Record) Error = UnreadMove(Text, Record->Moves.size());
    if (Record && Error.empty() && !(Record->Game == Game)) {
        const std::string Side = std::to_string(Record->Game.Side);
        Error = "the record is of a " + Side + "x" + Side + " " +
                manager::RuleName(Record->Game.Rule) + " game, not of this one";
    }
    if (!Record || !Error.empty()) {
        Error = "not a PSQ record: " + Error;
        return std::nullopt;
    }
    std::vector<TPsqMove> Moves;
    for (const manager::TRecordMove& M : Record->Moves)
        Moves.push_back({M.Square.X, M.Square.Y, M.Millis});
    return Moves;
}

} // namespace zivor::webboard
