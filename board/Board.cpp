#include "board/Board.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zivor {

TSides Sides;

void SetupColourTables() {
    Sides.OppSide = OpponentOf[Sides.MySide];
    if (Sides.MySide == SideX) {
        Sides.ColourIndex[SideX] = 0;
        Sides.ColourIndex[SideO] = 1;
    } else if (Sides.MySide == SideO) {
        Sides.ColourIndex[SideO] = 0;
        Sides.ColourIndex[SideX] = 1;
    }
    // With no side of its own both sides share one colour index; the later assignment wins.
    Sides.SideOfColour[Sides.ColourIndex[SideO]] = SideO;
    Sides.SideOfColour[Sides.ColourIndex[SideX]] = SideX;
    Sides.OppOfColour[Sides.ColourIndex[SideO]] = SideX;
    Sides.OppOfColour[Sides.ColourIndex[SideX]] = SideO;
}

void SetupSides() {
    SetupColourTables();
    Sides.PlySide[1] = Sides.MySide;
    for (int P = 1; P < MaxSidePly; ++P) Sides.PlySide[P + 1] = OpponentOf[Sides.PlySide[P]];
}

namespace {

// The off-board word of the line whose position K is the square (X0 + K·DX, Y0 + K·DY): the
// bit of every position −5 … 24 whose square is not on the game's board. The positions beyond
// the record's 20 squares are always off; on a smaller board so are the squares past its edge.
uint32_t EdgeWordOf(int X0, int Y0, int DX, int DY) {
    uint32_t Word = 0;
    for (int K = -GridPadding; K < BoardSize + GridPadding; ++K)
        if (!OnBoard(X0 + K * DX, Y0 + K * DY)) Word |= CellBit(K);
    return Word;
}

} // namespace

void ResetBoard(TBoard& Board) {
    for (int X = -GridPadding; X < BoardSize + GridPadding; ++X)
        for (int Y = -GridPadding; Y < BoardSize + GridPadding; ++Y) {
            TCell& C = Board.Cell(X, Y);
            if (!OnBoard(X, Y)) {
                C.Content = SideOffBoard;
                continue;
            }
            C.Content = SideNone;
            C.RenjuMark = 0;
            C.Value[0] = C.Value[1] = 0;
            C.Sum[0] = C.Sum[1] = 0;
            C.Best[0] = C.Best[1] = 0;
            C.X = static_cast<int8_t>(X);
            C.Y = static_cast<int8_t>(Y);
        }

    TLineMasks& M = Board.Masks;
    for (int Ci = 0; Ci < 2; ++Ci) {
        M.Straight[Ci] = TStraightWords{};
        M.Diagonal[Ci] = TDiagonalWords{};
    }
    for (int I = 0; I < BoardSize; ++I) {
        M.EdgeByX[I] = EdgeWordOf(I, 0, 0, 1);
        M.EdgeByY[I] = EdgeWordOf(0, I, 1, 0);
    }
    for (int I = 0; I < 2 * BoardSize - 1; ++I) {
        M.EdgeDiag[I] = EdgeWordOf(I - (BoardSize - 1), 0, 1, 1);
        M.EdgeAntiDiag[I] = EdgeWordOf(I, 0, -1, 1);
    }

    Board.MinX = Board.MinY = 50;
    Board.MaxX = Board.MaxY = -50;
}

void CopyPosition(const TBoard& From, TBoard& To) {
    CopyGrid(From, To);
    CopyPositionTail(From, To);
}

void CopyGrid(const TBoard& From, TBoard& To) {
    // Each column of the grid holds its 20 board cells in one run between the frame's cells.
    for (int X = 0; X < BoardSize; ++X)
        std::memcpy(&To.Cell(X, 0), &From.Cell(X, 0), sizeof(TCell) * BoardSize);
}

void CopyMoveCells(const TBoard& From, TBoard& To, int X, int Y) {
    if (!OnBoard(X, Y)) return;
    // The square's column is one run of cells: its nine squares of direction 0 go in one copy.
    const int Y0 = std::max(0, Y - 4), Y1 = std::min(BoardSize - 1, Y + 4);
    std::memcpy(&To.Cell(X, Y0), &From.Cell(X, Y0), sizeof(TCell) * size_t(Y1 - Y0 + 1));
    for (int D = 1; D < 4; ++D)
        for (int I = -4; I <= 4; ++I) {
            const int QX = X + I * DirDX[D], QY = Y + I * DirDY[D];
            if (I != 0 && OnBoard(QX, QY)) To.Cell(QX, QY) = From.Cell(QX, QY);
        }
}

void CopyPositionTail(const TBoard& From, TBoard& To) {
    // Everything after the grid, from the masks on, is one run.
    constexpr size_t Tail = sizeof(TBoard) - offsetof(TBoard, Masks);
    std::memcpy(&To.Masks, &From.Masks, Tail);
}

void CopyStoneWords(const TLineMasks& From, TLineMasks& To) {
    // The stone words come first in the record, the off-board words after them.
    std::memcpy(&To, &From, offsetof(TLineMasks, EdgeByX));
}

bool SameEdgeWords(const TLineMasks& A, const TLineMasks& B) {
    const size_t Edges = offsetof(TLineMasks, EdgeByX);
    return std::memcmp(reinterpret_cast<const char*>(&A) + Edges,
                       reinterpret_cast<const char*>(&B) + Edges, sizeof(TLineMasks) - Edges) == 0;
}

namespace {

// Sets the four colour-Ci bits of (X, Y).
void SetStoneBits(int Ci, int X, int Y, TLineMasks& M) {
    M.ByX(Ci)[X] |= CellBit(Y);
    M.ByY(Ci)[Y] |= CellBit(X);
    M.Diag(Ci)[X - Y + 19] |= CellBit(Y);
    M.AntiDiag(Ci)[X + Y] |= CellBit(Y);
}

} // namespace

bool PlaceStone(uint8_t Side, int8_t X, int8_t Y, TBoard& Board) {
    if (!OnBoard(X, Y)) return true;
    TCell& C = Board.Cell(X, Y);
    C.Value[0] = C.Value[1] = -10000;
    C.Sum[0] = C.Sum[1] = -10000;
    C.Content = Side;
    C.RenjuMark = 0;
    C.Best[0] = C.Best[1] = 0;
    SetStoneBits(Sides.ColourIndex[Side & 3], X, Y, Board.Masks);
    Board.MinX = std::min<int32_t>(Board.MinX, X);
    Board.MaxX = std::max<int32_t>(Board.MaxX, X);
    Board.MinY = std::min<int32_t>(Board.MinY, Y);
    Board.MaxY = std::max<int32_t>(Board.MaxY, Y);
    return true;
}

bool PlaceStoneOnMasks(uint8_t Side, int8_t X, int8_t Y, TLineMasks& Masks) {
    if (!OnBoard(X, Y)) return false;
    for (int Ci = 0; Ci < 2; ++Ci) {
        if ((Masks.ByX(Ci)[X] & CellBit(Y)) || (Masks.ByY(Ci)[Y] & CellBit(X)) ||
            (Masks.Diag(Ci)[X - Y + 19] & CellBit(Y)) || (Masks.AntiDiag(Ci)[X + Y] & CellBit(Y)))
            return false;
    }
    SetStoneBits(Sides.ColourIndex[Side & 3], X, Y, Masks);
    return true;
}

} // namespace zivor
