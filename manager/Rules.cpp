#include "manager/Rules.h"

#include <cstring>
#include <vector>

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

// How deep the checks of a renju three nest: below this a straight-four square counts as not
// forbidden, so the three is real.
constexpr int MaxThreeDepth = 6;

// The length of the line of Side's stones through (X, Y) in direction D, the square itself
// counted as one of them whatever it holds.
int RunThrough(const TGameBoard& Board, int X, int Y, int D, char Side) {
    int Length = 1;
    for (int Sign : {1, -1}) {
        int QX = X + Sign * StepX[D], QY = Y + Sign * StepY[D];
        while (Board.OnBoard(QX, QY) && Board.At(QX, QY) == Side) {
            ++Length;
            QX += Sign * StepX[D];
            QY += Sign * StepY[D];
        }
    }
    return Length;
}

// Whether the square K steps from (X, Y) along D is on the board and empty.
bool EmptyAt(const TGameBoard& Board, int X, int Y, int D, int K) {
    const int QX = X + K * StepX[D], QY = Y + K * StepY[D];
    return Board.OnBoard(QX, QY) && Board.At(QX, QY) == EmptySquare;
}

// Whether the square K steps from (X, Y) along D holds a stone of x.
bool XAt(const TGameBoard& Board, int X, int Y, int D, int K) {
    const int QX = X + K * StepX[D], QY = Y + K * StepY[D];
    return Board.OnBoard(QX, QY) && Board.At(QX, QY) == 'x';
}

// Whether x's stones through (X, Y) along D are a straight four: exactly four in a row with an
// empty square at each end, each of which makes exactly five.
bool StraightFour(const TGameBoard& Board, int X, int Y, int D) {
    if (RunThrough(Board, X, Y, D, 'x') != 4) return false;
    int Low = 0, High = 0; // the run's ends, in steps from (X, Y)
    while (XAt(Board, X, Y, D, Low - 1)) --Low;
    while (XAt(Board, X, Y, D, High + 1)) ++High;
    return EmptyAt(Board, X, Y, D, Low - 1) && EmptyAt(Board, X, Y, D, High + 1) &&
           !XAt(Board, X, Y, D, Low - 2) && !XAt(Board, X, Y, D, High + 2);
}

// Whether x's stone on (X, Y) of Board is forbidden, the threes' checks nested Depth deep. The
// board is only borrowed: stones tried on it are taken off again.
bool ForbiddenAt(TGameBoard& Board, int X, int Y, int Depth) {
    if (Depth > MaxThreeDepth) return false;
    for (int D = 0; D < 4; ++D)
        if (RunThrough(Board, X, Y, D, 'x') == 5) return false;
    for (int D = 0; D < 4; ++D)
        if (RunThrough(Board, X, Y, D, 'x') > 5) return true;
    int Fours = 0, Threes = 0;
    for (int D = 0; D < 4; ++D) {
        // The squares on the line that would make exactly five with the stone.
        std::vector<int> Fives;
        for (int K = -4; K <= 4; ++K) {
            if (K == 0 || !EmptyAt(Board, X, Y, D, K)) continue;
            const int QX = X + K * StepX[D], QY = Y + K * StepY[D];
            Board.Place(QX, QY, 'x');
            if (RunThrough(Board, X, Y, D, 'x') == 5) Fives.push_back(K);
            Board.Remove(QX, QY);
        }
        if (!Fives.empty()) {
            // The two ends of one straight four are one four; any other squares are as many.
            Fours += StraightFour(Board, X, Y, D) ? 1 : static_cast<int>(Fives.size());
            continue;
        }
        for (int K = -4; K <= 4; ++K) {
            if (K == 0 || !EmptyAt(Board, X, Y, D, K)) continue;
            const int QX = X + K * StepX[D], QY = Y + K * StepY[D];
            Board.Place(QX, QY, 'x');
            const bool Real =
                StraightFour(Board, X, Y, D) && !ForbiddenAt(Board, QX, QY, Depth + 1);
            Board.Remove(QX, QY);
            if (Real) {
                ++Threes;
                break;
            }
        }
    }
    return Fours >= 2 || Threes >= 2;
}

// The first line of a file's content, without its line end or trailing blanks.
std::string FirstLine(const std::string& Content) {
    std::string Line = Content.substr(0, Content.find('\n'));
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ' || Line.back() == '\t'))
        Line.pop_back();
    return Line;
}

} // namespace

const char* RuleName(TRule Rule) {
    switch (Rule) {
    case TRule::Standard:
        return "standard";
    case TRule::Renju:
        return "renju";
    default:
        return "freestyle";
    }
}

std::optional<TRule> RuleOfNumber(long long Number) {
    for (TRule Rule : {TRule::Freestyle, TRule::Standard, TRule::Renju})
        if (Number == static_cast<long long>(Rule)) return Rule;
    return std::nullopt;
}

TGameBoard::TGameBoard(TGame AGame) : Rules(AGame) {
    std::memset(Cells, EmptySquare, sizeof Cells);
}

void TGameBoard::Place(int X, int Y, char Side) {
    Cells[Y][X] = Side;
    ++Stones;
}

void TGameBoard::Remove(int X, int Y) {
    Cells[Y][X] = EmptySquare;
    --Stones;
}

TRun TGameBoard::RunIn(int X, int Y, int D) const {
    const char Side = At(X, Y);
    if (Side == EmptySquare) return TRun{};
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
    const int Length = 1 + (StepX[D] != 0 ? (TX - FX) / StepX[D] : TY - FY);
    return TRun{Length, {FX, FY}, {TX, TY}};
}

TRun TGameBoard::LongestRun(int X, int Y) const {
    TRun Best;
    for (int D = 0; D < 4; ++D) {
        const TRun Run = RunIn(X, Y, D);
        if (Run.Length > Best.Length) Best = Run;
    }
    return Best;
}

std::string TGameBoard::ExchangeText() const {
    std::string Text;
    Text.reserve(static_cast<size_t>(Side() * (Side() + 2)));
    for (int Y = 0; Y < Side(); ++Y) {
        Text.append(Cells[Y], static_cast<size_t>(Side()));
        Text += "\r\n";
    }
    return Text;
}

TRun WinningRun(const TGameBoard& Board, int X, int Y) {
    const char Side = Board.At(X, Y);
    const TRule Rule = Board.Game().Rule;
    const bool Exactly = Rule == TRule::Standard || (Rule == TRule::Renju && Side == 'x');
    for (int D = 0; D < 4; ++D) {
        const TRun Run = Board.RunIn(X, Y, D);
        if (Exactly ? Run.Length == 5 : Run.Length >= 5) return Run;
    }
    return TRun{};
}

bool MakesFive(const TGameBoard& Board, int X, int Y) {
    return WinningRun(Board, X, Y).Length > 0;
}

bool ForbiddenMove(const TGameBoard& Board, int X, int Y) {
    if (Board.Game().Rule != TRule::Renju || Board.At(X, Y) != 'x') return false;
    TGameBoard Scratch = Board;
    return ForbiddenAt(Scratch, X, Y, 0);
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
    if (!Board.OnBoard(Answer.Square.X, Answer.Square.Y))
        Answer.Verdict = TAnswerVerdict::OffBoard;
    else if (Board.At(Answer.Square.X, Answer.Square.Y) != EmptySquare)
        Answer.Verdict = TAnswerVerdict::Occupied;
    else
        Answer.Verdict = TAnswerVerdict::Legal;
    return Answer;
}

} // namespace zivor::manager
