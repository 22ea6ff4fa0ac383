#include "manager/Rules.h"

#include <cstring>

namespace zivor::manager {

namespace {

// The four line directions as (X, Y) steps: column, row and the two diagonals.
constexpr int StepX[4] = {0, 1, 1, -1};
constexpr int StepY[4] = {1, 0, 1, 1};

// Largest magnitude kept while reading a coordinate; anything beyond is off the board anyway,
// and the cap keeps a long run of digits from overflowing.
constexpr int CoordinateCap = 1000000;

// Reads an optionally signed decimal integer from Text at Pos; false if no digit is there.
bool ReadInteger(const std::string& Text, size_t& Pos, int& Value) {
    bool Negative = Pos < Text.size() && Text[Pos] == '-';
    if (Negative) ++Pos;
    size_t Start = Pos;
    long Magnitude = 0;
    while (Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '9') {
        Magnitude = Magnitude * 10 + (Text[Pos] - '0');
        if (Magnitude > CoordinateCap) Magnitude = CoordinateCap;
        ++Pos;
    }
    if (Pos == Start) return false;
    Value = static_cast<int>(Negative ? -Magnitude : Magnitude);
    return true;
}

// The first line of a file's content, without its line end or trailing blanks.
std::string FirstLine(const std::string& Content) {
    std::string Line = Content.substr(0, Content.find('\n'));
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ' || Line.back() == '\t'))
        Line.pop_back();
    return Line;
}

} // namespace

bool OnBoard(int X, int Y) {
    return X >= 0 && X < BoardSide && Y >= 0 && Y < BoardSide;
}

TGameBoard::TGameBoard() {
    std::memset(Cells, EmptySquare, sizeof Cells);
}

void TGameBoard::Place(int X, int Y, char Side) {
    Cells[Y][X] = Side;
    ++Stones;
}

TRun TGameBoard::LongestRun(int X, int Y) const {
    TRun Best;
    char Side = At(X, Y);
    if (Side == EmptySquare) return Best;
    for (int D = 0; D < 4; ++D) {
        // Walk back to the first stone of the line, then forward to its last one.
        int FX = X, FY = Y;
        while (OnBoard(FX - StepX[D], FY - StepY[D]) && At(FX - StepX[D], FY - StepY[D]) == Side) {
            FX -= StepX[D];
            FY -= StepY[D];
        }
        int TX = X, TY = Y;
        while (OnBoard(TX + StepX[D], TY + StepY[D]) && At(TX + StepX[D], TY + StepY[D]) == Side) {
            TX += StepX[D];
            TY += StepY[D];
        }
        int Length = 1 + (StepX[D] != 0 ? (TX - FX) / StepX[D] : TY - FY);
        if (Length > Best.Length) Best = {Length, {FX, FY}, {TX, TY}};
    }
    return Best;
}

std::string TGameBoard::ExchangeText() const {
    std::string Text;
    Text.reserve(BoardSide * (BoardSide + 2));
    for (int Y = 0; Y < BoardSide; ++Y) {
        Text.append(Cells[Y], BoardSide);
        Text += "\r\n";
    }
    return Text;
}

bool MakesFive(const TGameBoard& Board, int X, int Y) {
    return Board.LongestRun(X, Y).Length >= 5;
}

bool ParseMoveLine(const std::string& Line, TSquare& Square) {
    size_t Pos = 0;
    TSquare Read;
    if (!ReadInteger(Line, Pos, Read.X)) return false;
    if (Pos >= Line.size() || Line[Pos] != ',') return false;
    ++Pos;
    if (!ReadInteger(Line, Pos, Read.Y) || Pos != Line.size()) return false;
    Square = Read;
    return true;
}

TAnswer JudgeAnswer(const std::optional<std::string>& After, const std::string& Written,
                    const TGameBoard& Board) {
    if (!After || *After == Written) return TAnswer{}; // untouched or removed: no answer
    return JudgeMoveLine(FirstLine(*After), Board);
}

TAnswer JudgeMoveLine(const std::string& Line, const TGameBoard& Board) {
    TAnswer Answer;
    Answer.Line = Line;
    if (Answer.Line.empty()) return Answer;
    if (!ParseMoveLine(Answer.Line, Answer.Square)) {
        Answer.Verdict = TAnswerVerdict::Unparsable;
        return Answer;
    }
    if (!OnBoard(Answer.Square.X, Answer.Square.Y))
        Answer.Verdict = TAnswerVerdict::OffBoard;
    else if (Board.At(Answer.Square.X, Answer.Square.Y) != EmptySquare)
        Answer.Verdict = TAnswerVerdict::Occupied;
    else
        Answer.Verdict = TAnswerVerdict::Legal;
    return Answer;
}

} // namespace zivor::manager
