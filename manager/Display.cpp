/*
 * Builds the text shown on the terminal: the board picture, squares as "X,Y", and engine output
 * cleaned for display. The picture stands on a fixed grid, a four-character row label and then
 * three characters a square, so header and rows must keep the same widths. Engine bytes below 0x20
 * and 0x7f become '?'; a Windows-1250 line is cleaned first and then converted, while UTF-8 text
 * is checked sequence by sequence.
 */
#include "manager/Display.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/Cp1250.h"

namespace zivor::manager {

namespace {

// The column numbers of a board of Side columns, each above the middle of its three-character
// cell.
std::string ColumnHeader(int Side) {
    std::string Line = "    ";
    char Label[16];
    for (int X = 0; X < Side; ++X) {
        // A two-digit number has its last digit above the stone: 12 gives "12 ", with the 2 in the
        // middle of the cell.
        std::snprintf(Label, sizeof Label, "%2d ", X);
        Line += Label;
    }
    while (!Line.empty() && Line.back() == ' ') Line.pop_back();
    return Line + "\n";
}

// Length of the UTF-8 sequence that starts at Text[Pos], or 0 if no valid one starts there
// (overlong forms, surrogates and values past U+10FFFF are invalid).
size_t Utf8SequenceLength(const std::string& Text, size_t Pos) {
    unsigned char Lead = static_cast<unsigned char>(Text[Pos]);
    if (Lead < 0x80) return 1;
    // Leads 0x80 to 0xC1 give 0: they are continuation bytes or could start only an overlong form.
    size_t Length = Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : Lead >= 0xC2 ? 2 : 0;
    if (Length == 0 || Lead > 0xF4 || Pos + Length > Text.size()) return 0;
    // The shift leaves the payload bits of the lead: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    // The bytes C4 8D give 4, then 4 * 64 + 13 = 0x10D.
    uint32_t Code = Lead & (0x7F >> Length);
    for (size_t K = 1; K < Length; ++K) {
        unsigned char Next = static_cast<unsigned char>(Text[Pos + K]);
        if ((Next & 0xC0) != 0x80) return 0;
        Code = (Code << 6) | (Next & 0x3F);
    }
    static const uint32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (Code < Smallest[Length] || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return 0;
    return Length;
}

} // namespace

std::string SquareText(const TSquare& Square) {
    return std::to_string(Square.X) + "," + std::to_string(Square.Y);
}

std::string BoardPicture(const TGameBoard& Board, const std::optional<TSquare>& Last) {
    std::string Picture = ColumnHeader(Board.Side());
    char Label[16];
    for (int Y = 0; Y < Board.Side(); ++Y) {
        std::snprintf(Label, sizeof Label, "%3d ", Y);
        Picture += Label;
        for (int X = 0; X < Board.Side(); ++X) {
            bool IsLast = Last && Last->X == X && Last->Y == Y;
            Picture += IsLast ? '[' : ' ';
            Picture += Board.At(X, Y);
            Picture += IsLast ? ']' : ' ';
        }
        std::snprintf(Label, sizeof Label, " %d\n", Y);
        Picture += Label;
    }
    return Picture + ColumnHeader(Board.Side());
}

std::string LogLineForDisplay(const std::string& Cp1250, size_t MaxBytes) {
    std::string Line = Cp1250.substr(0, MaxBytes);
    // Without a line end find_first_of returns npos, and the whole cut text stays.
    Line = Line.substr(0, Line.find_first_of("\r\n"));
    // Control characters could move the cursor or recolour the terminal.
    for (char& C : Line)
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7f) C = '?';
    // Converted last, so the result can take more than MaxBytes bytes.
    return Cp1250ToUtf8(Line);
}

std::string StatusTextForDisplay(const std::string& Utf8, size_t MaxBytes) {
    std::string Out;
    size_t Pos = 0;
    while (Pos < Utf8.size()) {
        size_t Length = Utf8SequenceLength(Utf8, Pos);
        // A bad byte counts as one, for its '?'. The dots come on top of MaxBytes: with 299 of 300
        // bytes used, a two-byte character is left out and the result has 302.
        if (Out.size() + std::max<size_t>(Length, 1) > MaxBytes) {
            Out += "...";
            break;
        }
        unsigned char C = static_cast<unsigned char>(Utf8[Pos]);
        if (Length == 0 || C < 0x20 || C == 0x7f) {
            Out += '?';
            // Only one byte is skipped, so reading resumes at the next possible lead.
            Pos += 1;
        } else {
            Out.append(Utf8, Pos, Length);
            Pos += Length;
        }
    }
    return Out;
}

std::string Printable(const std::string& Text, size_t MaxBytes) {
    std::string Out;
    for (size_t I = 0; I < Text.size() && I < MaxBytes; ++I) {
        unsigned char C = static_cast<unsigned char>(Text[I]);
        Out += C >= 0x20 && C < 0x7f ? static_cast<char>(C) : '?';
    }
    if (Text.size() > MaxBytes) Out += "...";
    return Out;
}

} // namespace zivor::manager
