#pragma once
// The pattern tables and their lookups. Every shape of five-in-a-row that the engine knows is
// held in two constant tables indexed by the nine squares around a square of one line: the
// line code (what a stone there makes in that line) and the reply-square word (where a threat
// of that line is completed or stopped). The tables are generated when the engine is built;
// at run time they are only read.

#include <cstdint>

#include "board/ZivorTypes.h"

namespace zivor {

// Entries of each pattern table: a 9-bit window of own stones times a 9-bit window of blockers.
constexpr int PatternTableSize = 262144;

// Line code of every window pair: 0 dead … 9 five (only entries with index bit 13 are read).
extern const uint8_t LineCodeTable[PatternTableSize];
// Reply-square word of every window pair: base in bits 0–2, then three 3-bit reply fields.
extern const int32_t ReplyWordTable[PatternTableSize];

// Entries of each compact pattern table: the state of the centre (an own stone, or blocked)
// times the eight other squares of the window as base-3 digits (empty, own stone, blocker).
// Every window pair has its entry here too, with the same value; a search reads these, as
// 13 KB and 52 KB stay in the nearest caches where the 256 KB and 1 MB tables do not.
constexpr int CompactTableSize = 2 * 6561;

// Line code of every window pair, by compact index.
extern const uint8_t CompactLineCodeTable[CompactTableSize];
// Reply-square word of every window pair, by compact index.
extern const int32_t CompactReplyWordTable[CompactTableSize];
// The best line code of each own window (centre free) over every blocker window, as the compact
// table gives it: a line whose own window is below a code there never reaches it.
extern const uint8_t OwnWindowBestCode[512];

// Entries of each exact-five table: the compact entries once for each of the four states of the
// two squares just beyond the window (an own stone there or not). Under the exact-five rule
// five in a row win only when no own stone adjoins them, so those two squares count too.
constexpr int ExactTableSize = 4 * CompactTableSize;

// Line code of every window under the exact-five rule, by exact index: a stone that makes six
// or more in a row makes nothing (code 0), and a line whose only completions make six is no
// four or three.
extern const uint8_t ExactLineCodeTable[ExactTableSize];
// Reply-square word of every window under the exact-five rule, by exact index.
extern const int32_t ExactReplyWordTable[ExactTableSize];
// Flags of every window under the exact-five rule, by exact index, for renju's forbidden moves.
extern const uint8_t ExactLineFlags[ExactTableSize];
// The stone on the centre makes six or more in a row.
constexpr uint8_t LineFlagOverline = 1;
// The line holds two fours through the centre: two squares that each make five with it, other
// than the two ends of one open four.
constexpr uint8_t LineFlagTwoFours = 2;

// Line codes, from nothing to a five in a row.
constexpr uint8_t CodeDead = 0;
constexpr uint8_t CodeOne = 1;
constexpr uint8_t CodeClosedTwo = 2;
constexpr uint8_t CodeOpenTwo = 3;
constexpr uint8_t CodeClosedThree = 4;
constexpr uint8_t CodeOpenThree = 5;
constexpr uint8_t CodeStraightThree = 6;
constexpr uint8_t CodeFour = 7;
constexpr uint8_t CodeOpenFour = 8;
constexpr uint8_t CodeFive = 9;

// The 9-bit window of a line word centred on line position Pos: bit j stands for line
// position Pos − 4 + j, so bit 4 is the square itself.
inline uint32_t Window(uint32_t Word, int Pos) {
    return (Word >> (Pos + 1)) & 0x1FF;
}

// The table index of a window pair: the own window with the centre counted as a stone, and
// the blocker window.
inline uint32_t PatternIndex(uint32_t OwnWindow, uint32_t BlockerWindow) {
    return ((OwnWindow | 16) << 9) | BlockerWindow;
}

// The base-3 value of the eight squares of a window other than its centre: square j (j < 4)
// is digit j, square j (j > 4) digit j − 1, a set bit counting 1.
inline constexpr struct TTernaryDigits {
    uint16_t Of[512];
} TernaryDigits = [] {
    TTernaryDigits T{};
    for (int Window = 0; Window < 512; ++Window) {
        int Value = 0, Weight = 1;
        for (int J = 0; J < 9; ++J) {
            if (J == 4) continue;
            if ((Window >> J) & 1) Value += Weight;
            Weight *= 3;
        }
        T.Of[Window] = static_cast<uint16_t>(Value);
    }
    return T;
}();

// The compact table index of a window pair. A square that is both an own stone and a blocker
// counts as blocked, as the tables were classified; so the entry is that of PatternIndex.
inline uint32_t CompactIndex(uint32_t OwnWindow, uint32_t BlockerWindow) {
    const uint32_t Own = OwnWindow & ~BlockerWindow;
    return ((BlockerWindow >> 4) & 1) * 6561 + TernaryDigits.Of[Own] +
           2 * TernaryDigits.Of[BlockerWindow];
}

// CompactIndex for the windows of an empty board square of a consistent position: no square
// is both a stone and a blocker and the centre is free, so the two terms that settle those
// cases are left out. Every index it forms lies in the table even where that does not hold.
inline uint32_t EmptySquareIndex(uint32_t OwnWindow, uint32_t BlockerWindow) {
    return TernaryDigits.Of[OwnWindow] + 2 * TernaryDigits.Of[BlockerWindow];
}

// The 11-bit window of a line word centred on line position Pos: bit j stands for line position
// Pos − 5 + j, so bit 5 is the square itself and bits 1 … 9 are its 9-bit window.
inline uint32_t WideWindow(uint32_t Word, int Pos) {
    return (Word >> Pos) & 0x7FF;
}

// The exact index of an empty square's windows: the own 11-bit window (the centre free) and the
// 9-bit blocker window. Only the own stones of the two outer squares count there.
inline uint32_t ExactSquareIndex(uint32_t OwnWide, uint32_t BlockerWindow) {
    const uint32_t Outer = (OwnWide & 1) | ((OwnWide >> 9) & 2);
    return Outer * CompactTableSize + EmptySquareIndex((OwnWide >> 1) & 0x1FF, BlockerWindow);
}

// Both colours' line codes of a square at position Pos of a line: each code tells what a
// stone of that colour on the square would make. Dir is not needed to find the codes.
inline void LookupLineCodes(int Dir, int Pos, uint32_t OwnWord, uint32_t OtherWord,
                            uint32_t EdgeWord, uint8_t& OwnCode, uint8_t& OtherCode) {
    (void)Dir;
    const uint32_t A = Window(OwnWord, Pos);
    const uint32_t O = Window(OtherWord, Pos);
    const uint32_t E = Window(EdgeWord, Pos);
    // The evaluation's lookups stay with the full table: one index from two shifts, where the
    // compact index costs two more reads, and the evaluation's searches keep it in the cache.
    OwnCode = LineCodeTable[PatternIndex(A, O | E)];
    OtherCode = LineCodeTable[PatternIndex(O, A | E)];
}

// Replaces byte Dir of Codes by code0 + 16 × code1, the two line codes of the square in
// direction Dir with colour 0 as the own colour; the other three bytes stay as they were.
inline void StoreDirCodes(int Dir, int Pos, uint32_t Colour0Word, uint32_t Colour1Word,
                          uint32_t EdgeWord, uint32_t& Codes) {
    uint8_t Code0, Code1;
    LookupLineCodes(Dir, Pos, Colour0Word, Colour1Word, EdgeWord, Code0, Code1);
    const int Shift = 8 * Dir;
    Codes = (Codes & ~(uint32_t{0xFF} << Shift)) | (uint32_t(Code0 | (Code1 << 4)) << Shift);
}

// The reply-square word of the own colour's window at position Pos of a line.
inline int32_t LookupReplyWord(int Dir, int Pos, uint32_t OwnWord, uint32_t OtherWord,
                               uint32_t EdgeWord) {
    (void)Dir;
    return CompactReplyWordTable[CompactIndex(Window(OwnWord, Pos),
                                              Window(OtherWord, Pos) | Window(EdgeWord, Pos))];
}

// The three words of one line through a board square, and the square's position along it.
struct TLineWords {
    uint32_t Colour[2];
    uint32_t Edge;
    int Pos;
};

// How each direction finds its line in the mask record: the line number is
// X × LineOfX + Y × LineOfY + LineBias, the colour-ci word lies at ColourBase + ci × ColourStride
// + line, the edge word at EdgeBase + line, and the position is X or Y as PosOfX says.
struct TLineLayout {
    int LineOfX, LineOfY, LineBias;
    int ColourBase, ColourStride, EdgeBase;
    int PosOfX;
};

// Layout of the four directions in the 354-word mask record.
inline constexpr TLineLayout LineLayouts[4] = {
    {1, 0, 0, 0, 40, 236, 0},               // ByX[ci][X], EdgeByX[X], position Y
    {0, 1, 0, 20, 40, 256, 1},              // ByY[ci][Y], EdgeByY[Y], position X
    {1, -1, BoardSize - 1, 80, 78, 276, 0}, // Diag[ci][X − Y + 19], EdgeDiag, position Y
    {1, 1, 0, 119, 78, 315, 0},             // AntiDiag[ci][X + Y], EdgeAntiDiag, position Y
};

// The three words of the line of direction Dir through board square (X, Y) and the square's
// position along that line, read without branching.
inline TLineWords LineWordsAt(const TLineMasks& Masks, int Dir, int X, int Y) {
    const TLineLayout& L = LineLayouts[Dir];
    // The record is 354 consecutive words; the layout tables address it by word number.
    const uint32_t* Words = reinterpret_cast<const uint32_t*>(&Masks);
    const int Line = X * L.LineOfX + Y * L.LineOfY + L.LineBias;
    TLineWords Result;
    Result.Colour[0] = Words[L.ColourBase + Line];
    Result.Colour[1] = Words[L.ColourBase + L.ColourStride + Line];
    Result.Edge = Words[L.EdgeBase + Line];
    Result.Pos = Y + (X - Y) * L.PosOfX;
    return Result;
}

} // namespace zivor
