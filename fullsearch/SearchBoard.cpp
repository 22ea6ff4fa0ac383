// The full-time search's position: moves made in place on the board record with its
// incremental cell values, the key and the evaluation totals kept beside it, and the undo
// records that take moves back.

#include <algorithm>
#include <cstring>

#include "board/Board.h"
#include "board/Candidates.h"
#include "board/Evaluation.h"
#include "board/RunLists.h"
#include "fullsearch/FullSearch.h"

namespace zivor {

namespace {

// Grid index of (X, Y), padding included.
inline int GridIndex(int X, int Y) {
    return (X + GridPadding) * GridSize + (Y + GridPadding);
}

// The board cell at a grid index.
inline TCell& CellAt(TBoard& Board, int Index) {
    return (&Board.Grid[0][0])[Index];
}

// Adds (Sign 1) or takes off (Sign −1) the weights of an empty cell's code sets to the totals
// of both colours in both roles.
inline void AddCellWeights(const TCell& Cell, int32_t Sign, int32_t (&Pot)[2][2]) {
    if (Cell.Content != SideNone) return;
    const TCodeWeights& W0 = CellWeights(Cell, 0);
    const TCodeWeights& W1 = CellWeights(Cell, 1);
    Pot[0][RoleMover] += Sign * W0.Mover;
    Pot[0][RoleOther] += Sign * W0.Other;
    Pot[1][RoleMover] += Sign * W1.Mover;
    Pot[1][RoleOther] += Sign * W1.Other;
}

// Sets or clears the line bits of a stone of colour Ci at (X, Y).
void FlipStoneBits(int Ci, int X, int Y, TLineMasks& M) {
    M.ByX(Ci)[X] ^= CellBit(Y);
    M.ByY(Ci)[Y] ^= CellBit(X);
    M.Diag(Ci)[X - Y + 19] ^= CellBit(Y);
    M.AntiDiag(Ci)[X + Y] ^= CellBit(Y);
}

} // namespace

int32_t CellPotential(const TCell& Cell, int Colour) {
    return Cell.Content == SideNone ? CellWeights(Cell, Colour).Mover : 0;
}

void TSearchBoard::Start(const TBoard& Board, int Mover) {
    std::memcpy(Work, &Board, sizeof(TBoard));
    SideToMove = Mover;
    Depth = 0;
    StoneCount = 0;
    std::memset(Pot, 0, sizeof Pot);
    std::memset(NearCount, 0, sizeof NearCount);
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            const TCell& C = Work->Cell(X, Y);
            if (C.Content == SideX || C.Content == SideO) {
                ++StoneCount;
                for (int DX = -2; DX <= 2; ++DX)
                    for (int DY = -2; DY <= 2; ++DY)
                        if (OnBoard(X + DX, Y + DY)) ++NearCount[X + DX][Y + DY];
            } else {
                AddCellWeights(C, 1, Pot);
            }
        }
    CurrentKey = ComputeKey(*Work, Mover);
}

int32_t TSearchBoard::Evaluate() const {
    const int S = SideToMove, O = 1 - S;
    const int32_t Value = Pot[S][RoleMover] - Pot[O][RoleOther] + EvalBias;
    return std::clamp(Value, -EvalLimit, EvalLimit);
}

void TSearchBoard::Make(int X, int Y) {
    TUndoRecord& U = Undo[Depth];
    const int Ci = SideToMove;
    U.X = int8_t(X);
    U.Y = int8_t(Y);
    U.Colour = uint8_t(Ci);
    U.Box[0] = Work->MinX;
    U.Box[1] = Work->MinY;
    U.Box[2] = Work->MaxX;
    U.Box[3] = Work->MaxY;
    U.Key = CurrentKey;
    std::memcpy(U.Potential, Pot, sizeof Pot);

    // Saves the cell at grid index I in the undo record and takes its potential off the totals.
    int N = 0;
    auto SaveCell = [&](int I) -> TCell& {
        TCell& C = CellAt(*Work, I);
        U.Index[N] = int16_t(I);
        U.Saved[N++] = C;
        AddCellWeights(C, -1, Pot);
        return C;
    };
    // The square itself: saved, its potential gone, then the stone.
    {
        TCell& C = SaveCell(GridIndex(X, Y));
        const TCodePair Before = CodePairOf(C.Best);
        PlaceStone(Sides.SideOfColour[Ci], int8_t(X), int8_t(Y), *Work);
        UpdateCandidates(X, Y, Before, TCodePair{{0, 0}});
    }
    // The empty squares of its four lines, each re-evaluated in the line's direction.
    for (int D = 0; D < 4; ++D)
        for (int Sense = -1; Sense <= 1; Sense += 2)
            for (int K = 1; K <= 4; ++K) {
                const int QX = X + Sense * K * DirDX[D], QY = Y + Sense * K * DirDY[D];
                if (!OnBoard(QX, QY)) break;
                const int I = GridIndex(QX, QY);
                if (CellAt(*Work, I).Content != SideNone) continue;
                TCell& C = SaveCell(I);
                EvaluateSquare(int16_t(D), int16_t(QX), int16_t(QY), *Work, true);
                AddCellWeights(C, 1, Pot);
            }
    U.Count = uint8_t(N);

    for (int DX = -2; DX <= 2; ++DX)
        for (int DY = -2; DY <= 2; ++DY)
            if (OnBoard(X + DX, Y + DY)) ++NearCount[X + DX][Y + DY];
    CurrentKey ^= Zobrist().Stone[Sides.SideOfColour[Ci]][X][Y] ^ Zobrist().SideToMove;
    History[Depth] = int16_t(X * BoardSize + Y);
    ++StoneCount;
    ++Depth;
    SideToMove = 1 - Ci;
}

void TSearchBoard::Unmake() {
    --Depth;
    const TUndoRecord& U = Undo[Depth];
    const int X = U.X, Y = U.Y;
    // Cells back in reverse order, each change reported to the candidate lists.
    for (int N = U.Count - 1; N >= 0; --N) {
        TCell& C = CellAt(*Work, U.Index[N]);
        const TCell& Old = U.Saved[N];
        const TCodePair Now = N == 0 ? TCodePair{{0, 0}} : CodePairOf(C.Best);
        const TCodePair Then = CodePairOf(Old.Best);
        C = Old;
        if (Now.Code[0] != Then.Code[0] || Now.Code[1] != Then.Code[1])
            UpdateCandidates(Old.X, Old.Y, Now, Then);
    }
    FlipStoneBits(U.Colour, X, Y, Work->Masks);
    Work->MinX = U.Box[0];
    Work->MinY = U.Box[1];
    Work->MaxX = U.Box[2];
    Work->MaxY = U.Box[3];
    CurrentKey = U.Key;
    std::memcpy(Pot, U.Potential, sizeof Pot);
    for (int DX = -2; DX <= 2; ++DX)
        for (int DY = -2; DY <= 2; ++DY)
            if (OnBoard(X + DX, Y + DY)) --NearCount[X + DX][Y + DY];
    --StoneCount;
    SideToMove = U.Colour;
}

} // namespace zivor
