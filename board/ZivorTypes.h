#pragma once
// Shared types of the board and the searches: coordinates, side codes and colour indices, the
// four line directions, the cell record, the line masks and the board record, and the square
// objects that every list refers to. The record layouts are fixed to the byte because boards
// are copied whole and some readers address their fields by position.

#include <cstddef>
#include <cstdint>

#include "board/GameRules.h"
#include "platform/List.h"

namespace zivor {

// Squares per side of the board record: the largest board played. A smaller board of the game
// leaves the record's squares beyond it as off-board cells.
constexpr int BoardSize = LargestBoardSide;
// Off-board cells kept on each side of the grid, so a walk of four steps never leaves it.
constexpr int GridPadding = 5;
// Cells per side of the padded grid.
constexpr int GridSize = BoardSize + 2 * GridPadding;

// Side codes stored in a cell's content byte.
constexpr uint8_t SideNone = 0;
constexpr uint8_t SideX = 1;
constexpr uint8_t SideO = 2;
constexpr uint8_t SideOffBoard = 3;

// Side code → side code of its opponent.
constexpr uint8_t OpponentOf[4] = {0, 2, 1, 3};

// The four line directions as (X, Y) steps: 0 = (0, +1), 1 = (+1, 0), 2 = (+1, +1), 3 = (−1, +1).
constexpr int DirDX[4] = {0, 1, 1, -1};
constexpr int DirDY[4] = {1, 0, 1, 1};

// Bit of line position K (−5 … 26) in a line word: 1 shl (K + 5).
constexpr uint32_t CellBit(int K) {
    return uint32_t{1} << (K + 5);
}

// Whether (X, Y) is a square of the game's board (GameRules' width and height), which lies in
// the record's 20 × 20 squares.
inline bool OnBoard(int X, int Y) {
    return unsigned(X) < unsigned(GameRules.Width) && unsigned(Y) < unsigned(GameRules.Height);
}

// One square of the padded grid: its stone, its evaluation values and its line codes. The move
// lists hold verbatim copies of cells, so this is also the layout of a move entry.
struct TCell {
    int8_t X;              // the square's X (board squares only)
    int8_t Y;              // the square's Y (board squares only)
    uint8_t Content;       // side code; 3 off the board
    uint8_t RenjuMark;     // renju only: RenjuForbidden, RenjuFarReach; 0 in any other game
    int32_t Value[2];      // evaluation value per colour index; −10000 on a stone
    int32_t Sum[2];        // weight sum per colour index; −10000 on a stone
    uint8_t Best[2];       // best line code per colour index; 0 on a stone
    uint8_t Reserved1[2];  // always 0
    uint8_t Reserved2[16]; // read by no one
    uint32_t DirCodes;     // byte d: colour-0 code in the low nibble, colour-1 in the high one
    uint32_t Reserved3;    // always 0
};

static_assert(sizeof(TCell) == 48);
static_assert(offsetof(TCell, X) == 0 && offsetof(TCell, Y) == 1);
static_assert(offsetof(TCell, Content) == 2 && offsetof(TCell, RenjuMark) == 3);

// Bits of a cell's renju mark: a black stone on the square is a forbidden move; and whether it
// is depends on squares off its lines (it makes two threes, each real only if a square that
// makes it a straight four is not forbidden itself).
constexpr uint8_t RenjuForbidden = 1;
constexpr uint8_t RenjuFarReach = 2;
static_assert(offsetof(TCell, Value) == 4 && offsetof(TCell, Sum) == 12);
static_assert(offsetof(TCell, Best) == 20 && offsetof(TCell, DirCodes) == 40);

// Colour words of the straight lines of one colour: ByX[X] holds the stones of the column X
// (bit Y + 5), ByY[Y] those of the row Y (bit X + 5).
struct TStraightWords {
    uint32_t ByX[BoardSize];
    uint32_t ByY[BoardSize];
};

// Colour words of the diagonals of one colour: Diag[X − Y + 19] and AntiDiag[X + Y], with the
// square of line position Y at bit Y + 5.
struct TDiagonalWords {
    uint32_t Diag[2 * BoardSize - 1];
    uint32_t AntiDiag[2 * BoardSize - 1];
};

// One 32-bit word per line of the board and colour, plus the off-board words of every line:
// the pattern lookups read the nine squares around a square with one shift of these words.
struct TLineMasks {
    TStraightWords Straight[2];  // words 0–79: ByX[0], ByY[0], ByX[1], ByY[1]
    TDiagonalWords Diagonal[2];  // words 80–235: Diag[0], AntiDiag[0], Diag[1], AntiDiag[1]
    uint32_t EdgeByX[BoardSize]; // words 236–255
    uint32_t EdgeByY[BoardSize]; // words 256–275
    uint32_t EdgeDiag[2 * BoardSize - 1];     // words 276–314
    uint32_t EdgeAntiDiag[2 * BoardSize - 1]; // words 315–353

    uint32_t* ByX(int Ci) { return Straight[Ci].ByX; }
    uint32_t* ByY(int Ci) { return Straight[Ci].ByY; }
    uint32_t* Diag(int Ci) { return Diagonal[Ci].Diag; }
    uint32_t* AntiDiag(int Ci) { return Diagonal[Ci].AntiDiag; }
    const uint32_t* ByX(int Ci) const { return Straight[Ci].ByX; }
    const uint32_t* ByY(int Ci) const { return Straight[Ci].ByY; }
    const uint32_t* Diag(int Ci) const { return Diagonal[Ci].Diag; }
    const uint32_t* AntiDiag(int Ci) const { return Diagonal[Ci].AntiDiag; }
};

// Words in a mask record.
constexpr int LineMaskWords = 354;

static_assert(sizeof(TLineMasks) == 1416);
static_assert(offsetof(TLineMasks, Straight[1]) == 4 * 40);
static_assert(offsetof(TLineMasks, Diagonal[0]) == 4 * 80);
static_assert(offsetof(TLineMasks, Diagonal[1]) == 4 * 158);
static_assert(offsetof(TLineMasks, EdgeByX) == 4 * 236);
static_assert(offsetof(TLineMasks, EdgeByY) == 4 * 256);
static_assert(offsetof(TLineMasks, EdgeDiag) == 4 * 276);
static_assert(offsetof(TLineMasks, EdgeAntiDiag) == 4 * 315);

// The position record: the padded grid of cells, the line masks, the bounding box of the
// stones and the candidate margin. Copied whole by every search ply.
struct TBoard {
    TCell Grid[GridSize][GridSize]; // cell of (X, Y) at Grid[X + 5][Y + 5]
    TLineMasks Masks;
    int32_t MinX;
    int32_t MinY;
    int32_t MaxX;
    int32_t MaxY;
    int32_t CandidateMargin; // how far past the bounding box candidates are collected
    int32_t Reserved;        // always 0

    // The cell of (X, Y); X and Y may lie anywhere in −5 … 24.
    TCell& Cell(int X, int Y) { return Grid[X + GridPadding][Y + GridPadding]; }
    const TCell& Cell(int X, int Y) const { return Grid[X + GridPadding][Y + GridPadding]; }
};

static_assert(sizeof(TBoard) == 44640);
static_assert(offsetof(TBoard, Masks) == 43200);
static_assert(offsetof(TBoard, MinX) == 44616 && offsetof(TBoard, MinY) == 44620);
static_assert(offsetof(TBoard, MaxX) == 44624 && offsetof(TBoard, MaxY) == 44628);
static_assert(offsetof(TBoard, CandidateMargin) == 44632);

// A square as an object. The turn driver creates one per board square; every list refers to
// these shared objects, so the identity of a TXY is the identity of its square.
class TXY : public TObject {
public:
    TXY(int32_t AX, int32_t AY) : X(AX), Y(AY) {}
    const int32_t X;
    const int32_t Y;
};

// A list of square objects. In the run-wide list of all squares the object of (X, Y) stands at
// index X·20 + Y.
class TXYList : public TList {
public:
    // The square at list position Index.
    TXY* At(int32_t Index) const { return static_cast<TXY*>(Get(Index)); }
    // The element at index X·20 + Y (meaningful for the list of all squares).
    TXY* SquareAt(int X, int Y) const { return At(X * BoardSize + Y); }
};

} // namespace zivor
