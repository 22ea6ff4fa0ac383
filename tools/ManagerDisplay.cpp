/*
 * Builds the text the manager shows: squares, the board picture, log lines and quoted engine
 * output. The board picture is framed above and below by the same column header. Log lines are cut
 * and cleaned as raw bytes and only then converted to UTF-8, while Printable keeps nothing but
 * ASCII. The functions share no state and return new strings.
 */
#include "tools/ManagerDisplay.h"

#include <iconv.h>

#include <cstdio>

namespace zivor::manager {

namespace {

// The column numbers, each above the middle of its three-character cell.
std::string ColumnHeader() {
    // Four spaces match the width of the "%3d " row label, so the units digit of each column
    // stands over its stone.
    std::string Line = "    ";
    char Label[8];
    for (int X = 0; X < BoardSide; ++X) {
        std::snprintf(Label, sizeof Label, "%2d ", X);
        Line += Label;
    }
    while (!Line.empty() && Line.back() == ' ') Line.pop_back();
    return Line + "\n";
}

// Converts Windows-1250 bytes to UTF-8; bytes that cannot be converted become '?'.
std::string Cp1250ToUtf8(const std::string& Bytes) {
    std::string Out;
    iconv_t Converter = iconv_open("UTF-8", "CP1250");
    if (Converter == reinterpret_cast<iconv_t>(-1)) {
        // Without the conversion tables only plain ASCII survives.
        for (unsigned char C : Bytes) Out += C < 0x80 ? static_cast<char>(C) : '?';
        return Out;
    }
    char Buffer[8];
    // Converting byte by byte confines a failure to one '?'. This works because every Windows-1250
    // character is a single byte; 0x8A, for example, becomes the two bytes C5 A0.
    for (char C : Bytes) {
        char* In = &C;
        size_t InLeft = 1;
        char* Dest = Buffer;
        size_t DestLeft = sizeof Buffer;
        if (iconv(Converter, &In, &InLeft, &Dest, &DestLeft) == static_cast<size_t>(-1))
            Out += '?';
        else
            Out.append(Buffer, static_cast<size_t>(Dest - Buffer));
    }
    iconv_close(Converter);
    return Out;
}

} // namespace

std::string SquareText(const TSquare& Square) {
    return std::to_string(Square.X) + "," + std::to_string(Square.Y);
}

std::string BoardPicture(const TGameBoard& Board, const std::optional<TSquare>& Last) {
    std::string Picture = ColumnHeader();
    char Label[8];
    for (int Y = 0; Y < BoardSide; ++Y) {
        std::snprintf(Label, sizeof Label, "%3d ", Y);
        Picture += Label;
        for (int X = 0; X < BoardSide; ++X) {
            // The last move is bracketed in place of the spaces around it, so the cell stays three
            // characters wide.
            bool IsLast = Last && Last->X == X && Last->Y == Y;
            Picture += IsLast ? '[' : ' ';
            Picture += Board.At(X, Y);
            Picture += IsLast ? ']' : ' ';
        }
        std::snprintf(Label, sizeof Label, " %d\n", Y);
        Picture += Label;
    }
    return Picture + ColumnHeader();
}

std::string LogLineForDisplay(const std::string& Cp1250, size_t MaxBytes) {
    // The limit counts source bytes. Cutting before the conversion can't split a UTF-8 character,
    // but the result may be longer than MaxBytes.
    std::string Line = Cp1250.substr(0, MaxBytes);
    Line = Line.substr(0, Line.find_first_of("\r\n"));
    // Control characters could move the cursor or recolour the terminal.
    for (char& C : Line)
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7f) C = '?';
    return Cp1250ToUtf8(Line);
}

std::string Printable(const std::string& Text, size_t MaxBytes) {
    std::string Out;
    for (size_t I = 0; I < Text.size() && I < MaxBytes; ++I) {
        unsigned char C = static_cast<unsigned char>(Text[I]);
        Out += C >= 0x20 && C < 0x7f ? static_cast<char>(C) : '?';
    }
    // The dots come on top of the limit: "abcdef" with MaxBytes 4 gives "abcd...".
    if (Text.size() > MaxBytes) Out += "...";
    return Out;
}

} // namespace zivor::manager
