#include "manager/Record.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "manager/Display.h"

namespace zivor::manager {

namespace {

// Largest time a move line may give; anything longer is no real move time.
constexpr int64_t MillisCap = 1000000000000LL;

// Skips blanks in Text from Pos.
void SkipBlanks(const std::string& Text, size_t& Pos) {
    while (Pos < Text.size() && (Text[Pos] == ' ' || Text[Pos] == '\t')) ++Pos;
}

// Reads an optionally signed decimal number at Pos (after blanks), capped at MillisCap in
// magnitude; false if no digit is there.
bool ReadNumber(const std::string& Text, size_t& Pos, int64_t& Value) {
    SkipBlanks(Text, Pos);
    bool Negative = Pos < Text.size() && Text[Pos] == '-';
    if (Negative) ++Pos;
    size_t Start = Pos;
    int64_t Magnitude = 0;
    while (Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '9') {
        Magnitude = std::min(Magnitude * 10 + (Text[Pos] - '0'), MillisCap);
        ++Pos;
    }
    if (Pos == Start) return false;
    Value = Negative ? -Magnitude : Magnitude;
    return true;
}

// Reads a move line: two or three numbers separated by commas, blanks around them. False for
// any other line (a footer line).
bool ReadMoveLine(const std::string& Line, int64_t& X, int64_t& Y, int64_t& Millis) {
    size_t Pos = 0;
    Millis = 0;
    if (!ReadNumber(Line, Pos, X)) return false;
    SkipBlanks(Line, Pos);
    if (Pos >= Line.size() || Line[Pos] != ',') return false;
    ++Pos;
    if (!ReadNumber(Line, Pos, Y)) return false;
    SkipBlanks(Line, Pos);
    if (Pos < Line.size() && Line[Pos] == ',') {
        ++Pos;
        if (!ReadNumber(Line, Pos, Millis)) return false;
        SkipBlanks(Line, Pos);
    }
    return Pos == Line.size();
}

// The board side a header names, "Piskvorky NxN" and anything after it with N from 15 to 20;
// 0 for any other line.
int BoardHeaderSide(const std::string& Line) {
    for (int Side = SmallestSide; Side <= BoardSide; ++Side) {
        const std::string Expected =
            "Piskvorky " + std::to_string(Side) + "x" + std::to_string(Side);
        if (Line.compare(0, Expected.size(), Expected) == 0 &&
            (Line.size() == Expected.size() || Line[Expected.size()] == ',' ||
             Line[Expected.size()] == ' '))
            return Side;
    }
    return 0;
}

// The lines of Text without their CR LF, LF or CR ends.
std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> Lines;
    std::string Line;
    for (size_t I = 0; I < Text.size(); ++I) {
        char C = Text[I];
        if (C == '\r' || C == '\n') {
            Lines.push_back(Line);
            Line.clear();
            if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
        } else {
            Line += C;
        }
    }
    if (!Line.empty()) Lines.push_back(Line);
    return Lines;
}

} // namespace

std::string PsqHeader(const TGame& Game) {
    const std::string Side = std::to_string(Game.Side);
    return "Piskvorky " + Side + "x" + Side + ", 11:11, 0";
}

std::string PsqText(const TGameRecord& Record) {
    std::string Text = PsqHeader(Record.Game) + "\r\n";
    for (const TRecordMove& M : Record.Moves)
        Text += std::to_string(M.Square.X + 1) + "," + std::to_string(M.Square.Y + 1) + "," +
                std::to_string(M.Millis) + "\r\n";
    for (size_t I = 0; I < 2; ++I) {
        std::string Name = I < Record.Names.size() ? Record.Names[I] : "";
        // A line end inside a name would cut the footer.
        for (char& C : Name)
            if (C == '\r' || C == '\n') C = '?';
        // A name that reads as a move line or as the footer's end would be read as one.
        int64_t X = 0, Y = 0, Millis = 0;
        if (Name == "-1" || ReadMoveLine(Name, X, Y, Millis)) Name = "?" + Name;
        Text += Name + "\r\n";
    }
    return Text + "-1\r\n" + std::to_string(static_cast<int>(Record.Game.Rule)) + "\r\n";
}

std::optional<TGameRecord> ParsePsq(const std::string& Text, std::string& Error) {
    // Editors on Windows start a UTF-8 file with a byte-order mark.
    const std::string Mark = "\xEF\xBB\xBF";
    std::vector<std::string> Lines =
        SplitLines(Text.compare(0, Mark.size(), Mark) == 0 ? Text.substr(Mark.size()) : Text);
    const int Side = Lines.empty() ? 0 : BoardHeaderSide(Lines[0]);
    if (Side == 0) {
        Error = Lines.empty() ? "line 1: the file is empty"
                              : "line 1: not a record of a game on a 15x15 to 20x20 board (\"" +
                                    Printable(Lines[0]) + "\")";
        return std::nullopt;
    }
    TGameRecord Record;
    Record.Game.Side = Side;
    // The move lines first; whether they follow the rule is told once the footer names it.
    size_t I = 1;
    for (; I < Lines.size(); ++I) {
        int64_t X = 0, Y = 0, Millis = 0;
        if (!ReadMoveLine(Lines[I], X, Y, Millis)) break;
        std::string Where = "line " + std::to_string(I + 1) + ": ";
        if (X < 1 || X > Side || Y < 1 || Y > Side) {
            Error = Where + "square " + std::to_string(X) + "," + std::to_string(Y) +
                    " is off the board (the record counts from 1 to " + std::to_string(Side) + ")";
            return std::nullopt;
        }
        if (Millis < 0) {
            Error = Where + "a negative move time";
            return std::nullopt;
        }
        const char Mover = Record.Moves.size() % 2 == 0 ? 'x' : 'o';
        Record.Moves.push_back({{static_cast<int>(X - 1), static_cast<int>(Y - 1)}, Mover, Millis});
    }
    // The footer: names up to the "-1" line, then the rule line; a record may end without them.
    std::vector<std::string> Footer;
    for (; I < Lines.size(); ++I) {
        if (Lines[I] == "-1") {
            Record.Names = Footer;
            int64_t Number = 0;
            size_t Pos = 0;
            if (I + 1 < Lines.size() && ReadNumber(Lines[I + 1], Pos, Number) &&
                Pos == Lines[I + 1].size())
                Record.Game.Rule = RuleOfNumber(Number).value_or(TRule::Freestyle);
            break;
        }
        if (!Lines[I].empty()) Footer.push_back(Lines[I]);
    }
    TGameBoard Board(Record.Game);
    const char* Decided = nullptr;
    for (size_t M = 0; M < Record.Moves.size(); ++M) {
        const TSquare S = Record.Moves[M].Square;
        const std::string Where = "line " + std::to_string(M + 2) + ": ";
        if (Board.At(S.X, S.Y) != EmptySquare) {
            Error = Where + "square " + std::to_string(S.X + 1) + "," + std::to_string(S.Y + 1) +
                    " is taken already";
            return std::nullopt;
        }
        if (Decided) {
            Error = Where + "a move after " + Decided;
            return std::nullopt;
        }
        Board.Place(S.X, S.Y, Record.Moves[M].Side);
        if (MakesFive(Board, S.X, S.Y))
            Decided = "five in a row";
        else if (ForbiddenMove(Board, S.X, S.Y))
            Decided = "a forbidden move";
    }
    return Record;
}

std::optional<TGameRecord> ReadPsqFile(const std::string& Path, std::string& Error) {
    std::ifstream In(Path, std::ios::binary);
    if (!In) {
        Error = "cannot be read";
        return std::nullopt;
    }
    std::string Text(PsqFileLimit + 1, '\0');
    In.read(Text.data(), static_cast<std::streamsize>(Text.size()));
    if (In.bad()) {
        Error = "cannot be read";
        return std::nullopt;
    }
    Text.resize(static_cast<size_t>(In.gcount()));
    if (Text.size() > PsqFileLimit) {
        Error = "larger than " + std::to_string(PsqFileLimit) + " bytes: not a game record";
        return std::nullopt;
    }
    return ParsePsq(Text, Error);
}

bool WritePsqFile(const std::string& Path, const TGameRecord& Record, std::string& Error) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << PsqText(Record);
    Out.close();
    if (Out) return true;
    Error = "cannot write " + Path;
    return false;
}

std::string ReplayText(const TGameRecord& Record) {
    std::ostringstream Out;
    auto Name = [&](size_t I) {
        return I < Record.Names.size() ? Printable(Record.Names[I], 200) : std::string("?");
    };
    Out << "x = " << Name(0) << ", o = " << Name(1) << ", " << Record.Moves.size()
        << (Record.Moves.size() == 1 ? " move\n" : " moves\n");
    TGameBoard Board(Record.Game);
    for (size_t I = 0; I < Record.Moves.size(); ++I) {
        const TRecordMove& M = Record.Moves[I];
        Board.Place(M.Square.X, M.Square.Y, M.Side);
        char Line[64];
        std::snprintf(Line, sizeof Line, "%4zu. %c %-5s %6lld ms\n", I + 1, M.Side,
                      SquareText(M.Square).c_str(), static_cast<long long>(M.Millis));
        Out << Line << BoardPicture(Board, M.Square);
    }
    if (!Record.Moves.empty()) {
        const TRecordMove& Last = Record.Moves.back();
        if (MakesFive(Board, Last.Square.X, Last.Square.Y)) {
            TRun Run = WinningRun(Board, Last.Square.X, Last.Square.Y);
            Out << Last.Side << " wins: " << Run.Length << " in a row from " << SquareText(Run.From)
                << " to " << SquareText(Run.To) << "\n";
            return Out.str();
        }
        if (ForbiddenMove(Board, Last.Square.X, Last.Square.Y)) {
            Out << "o wins: x played a forbidden move at " << SquareText(Last.Square) << "\n";
            return Out.str();
        }
    }
    Out << (Board.Full() ? "draw: the board is full\n"
                         : "no five in a row: the game ended otherwise (or the record is cut)\n");
    return Out.str();
}

} // namespace zivor::manager
