/*
 * Turns the exchange files into a position and a time budget, and a chosen move back into files.
 * ReadPositionFiles fills a plain TPosition and changes no globals; ReadPosition builds on it to
 * set up a board and the run's side. Bad numbers in the budget file become −1 instead of stopping
 * the turn. WriteAnswer takes the stone count from Turn, so the turn's facts must be set before it
 * is called.
 */
#include "exchange/Exchange.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "board/Board.h"
#include "platform/Files.h"
#include "runwide/Position.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "runwide/ZivorConst.h"

namespace zivor {

int SideFromMoveFileByte(int FirstByte) {
    switch (FirstByte) {
    case '-':
        return SideNone;
    case 'x':
        return SideX;
    case 'o':
        return SideO;
    default:
        return -1;
    }
}

namespace {

// The side to move judged from the stones alone, for a "Tah.dat" that names no side: the side
// with fewer stones moves, and 'x' opens a game.
uint8_t SideToMove(const std::string (&Lines)[BoardSize], int LineCount) {
    // One 'x' and no 'o' gives 1 > 0, so 'o' moves; equal counts, as on an empty board, give 'x'.
    int Xs = 0, Os = 0;
    for (int Y = 0; Y < LineCount; ++Y)
        for (char C : Lines[Y]) {
            Xs += C == 'x';
            Os += C == 'o';
        }
    return Xs > Os ? SideO : SideX;
}

} // namespace

bool ReadPositionFiles(TPosition& Position) {
    Position = TPosition{};
    Position.MySide = Sides.MySide; // kept when "Tah.dat" names no side

    // The side is settled before the board is opened, because ReadPosition uses it even when this
    // function returns false.
    int FirstByte = ReadFirstByte(MoveFileName);
    bool MoveFileOpened = FirstByte != FileMissing;
    int NamedSide = SideFromMoveFileByte(FirstByte);
    if (NamedSide >= 0) Position.MySide = static_cast<uint8_t>(NamedSide);

    TTextReader Reader;
    if (!Reader.Open(BoardFileName)) return false;
    // Only the first 20 characters of a line are squares; an empty line ends the board.
    std::string Lines[BoardSize];
    int LineCount = 0;
    // The count is tested first, which keeps the index inside Lines; the empty line that ends the
    // board is read but not counted.
    while (LineCount < BoardSize && Reader.ReadLine(Lines[LineCount], BoardSize) &&
           !Lines[LineCount].empty())
        ++LineCount;
    Reader.Close();

    if (MoveFileOpened && NamedSide < 0) Position.MySide = SideToMove(Lines, LineCount);
    for (int Y = 0; Y < LineCount; ++Y) {
        const std::string& Line = Lines[Y];
        int Width = std::min(static_cast<int>(Line.size()), BoardSize);
        // Lines are rows but Stones is indexed by column first: the character at index 3 of line
        // index 5 lands in Stones[3][5].
        for (int X = 0; X < Width; ++X)
            Position.Stones[X][Y] = Line[X] == 'x' ? SideX : Line[X] == 'o' ? SideO : SideNone;
    }
    return true;
}

bool ReadPosition(TBoard& Board) {
    TPosition Position;
    bool Read = ReadPositionFiles(Position);
    if (Read) {
        SetUpPosition(Position, Board);
    } else {
        ResetBoard(Board);
        Sides.MySide = Position.MySide;
        SetupColourTables();
    }
    return Read;
}

std::string FormatLogLine(int32_t StoneCount, int X, int Y, int64_t ElapsedMs,
                          const std::string& Message) {
    // Holds the widest possible numbers; the message is appended outside it and so is never cut.
    // Stone count 5, move 9,10 and 120 ms give "  5.[ 9,10]   120 ms...".
    char Head[96];
    std::snprintf(Head, sizeof Head, "%3d.[%2d,%2d] %5" PRId64 " ms...", StoneCount, X, Y,
                  ElapsedMs);
    return Head + Message;
}

void WriteAnswer(int8_t X, int8_t Y, const std::string& Message) {
    char Move[32];
    std::snprintf(Move, sizeof Move, "%d,%d\r\n", X, Y);
    // The move goes out first, and if that fails no log line is written for it.
    if (!WriteWholeFile(MoveFileName, Move)) return;
    if (Message.empty()) return;
    WriteWholeFile(LogFileName,
                   FormatLogLine(Turn.StoneCount, X, Y, ElapsedMilliseconds(), Message) + "\r\n");
}

int32_t ParseTimeOutsLine(const std::string& Line) {
    size_t I = 0, N = Line.size();
    auto Blank = [](char C) { return C == ' ' || C == '\t'; };
    while (I < N && Blank(Line[I])) ++I;
    bool Negative = false;
    if (I < N && (Line[I] == '+' || Line[I] == '-')) Negative = Line[I++] == '-';
    size_t Digits = I;
    int64_t Value = 0;
    while (I < N && Line[I] >= '0' && Line[I] <= '9') {
        Value = Value * 10 + (Line[I++] - '0');
        // Checked at each digit so that a long number cannot overflow Value. 2147483648 passes
        // here because it is valid after a minus sign; the range test at the end rejects it when
        // positive.
        if (Value > 2147483648LL) return -1;
    }
    // Catches an empty line and a lone sign.
    if (I == Digits) return -1;
    while (I < N && Blank(Line[I])) ++I;
    if (I != N) return -1;
    if (Negative) Value = -Value;
    if (Value > 2147483647LL || Value < -2147483648LL) return -1;
    return static_cast<int32_t>(Value);
}

std::optional<TTimeBudget> ReadTimeOutsFile() {
    TTextReader Reader;
    if (!Reader.Open(TimeOutsFileName)) return std::nullopt;
    // Each line is parsed whole; a line beyond the bound holds no budget a manager would write.
    auto NextValue = [&Reader]() -> int32_t {
        std::string Line;
        if (!Reader.ReadLine(Line, MaxTimeOutsLineBytes + 1)) return -1;
        return Line.size() > MaxTimeOutsLineBytes ? -1 : ParseTimeOutsLine(Line);
    };
    int32_t T1 = NextValue();
    int32_t T2 = NextValue();
    // The first line becomes the second field, times 1000 in 64 bits: lines "5" and "300" give
    // {300, 5000}. A missing first line gives −1000.
    return TTimeBudget{T2, int64_t{T1} * 1000};
}

} // namespace zivor
