// The full-time search's position: moves made in place on the board record with its
// incremental cell values, the key and the evaluation totals kept beside it, and the undo
// records that take moves back.

#include <algorithm>
#include <cstring>

#include "board/Board.h"
#include "board/Candidates.h"
#include "board/Evaluation.h"
#include "board/RuleCodes.h"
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

// Adds (Sign 1) or takes off (Sign −1) a cell's weights to the totals of both colours in both
// roles.
inline void AddWeights(const TCellWeights& W, int32_t Sign, int32_t (&Pot)[2][2]) {
    for (int C = 0; C < 2; ++C) {
        Pot[C][RoleMover] += Sign * W.Of[C].Mover;
        Pot[C][RoleOther] += Sign * W.Of[C].Other;
    }
}

} // namespace

void FlipStoneBits(int Ci, int X, int Y, TLineMasks& M) {
    M.ByX(Ci)[X] ^= CellBit(Y);
    M.ByY(Ci)[Y] ^= CellBit(X);
    M.Diag(Ci)[X - Y + BoardSize - 1] ^= CellBit(Y);
    M.AntiDiag(Ci)[X + Y] ^= CellBit(Y);
}

int32_t CellPotential(const TCell& Cell, int Colour) {
    return CellWeights(Cell, Colour).Mover;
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
            }
            TCellWeights& W = CellWeight[GridIndex(X, Y)];
            W = CellWeightsOf(C);
            AddWeights(W, 1, Pot);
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

    // Saves the cell at grid index I and its weights in the undo record.
    int N = 0;
    auto SaveCell = [&](int I) -> TCell& {
        TCell& C = CellAt(*Work, I);
        U.Index[N] = int16_t(I);
        U.SavedWeights[N] = CellWeight[I];
        U.Saved[N++] = C;
        return C;
    };
    // The square itself: saved, its weights gone, then the stone.
    {
        const int I = GridIndex(X, Y);
        TCell& C = SaveCell(I);
        AddWeights(CellWeight[I], -1, Pot);
        CellWeight[I] = TCellWeights{};
        const TCodePair Before = CodePairOf(C.Best);
        PlaceStone(Sides.SideOfColour[Ci], int8_t(X), int8_t(Y), *Work);
        UpdateCandidates(X, Y, Before, TCodePair{{0, 0}});
    }
    // The empty squares of its four lines, each re-evaluated in the line's direction.
    const int Reach = LineReach();
    for (int D = 0; D < 4; ++D)
        for (int Sense = -1; Sense <= 1; Sense += 2)
            for (int K = 1; K <= Reach; ++K) {
                const int QX = X + Sense * K * DirDX[D], QY = Y + Sense * K * DirDY[D];
                if (!OnBoard(QX, QY)) break;
                const int I = GridIndex(QX, QY);
                if (CellAt(*Work, I).Content != SideNone) continue;
                TCell& C = SaveCell(I);
                const uint32_t Codes = C.DirCodes;
                EvaluateSquare(int16_t(D), int16_t(QX), int16_t(QY), *Work, true);
                if (C.DirCodes == Codes) continue; // the same codes: the same weights
                Reweigh(I, C);
            }
    if (GameRules.Rule == TRule::Renju) RecheckFarSquares(X, Y, Reach, N, SaveCell);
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

void TSearchBoard::Reweigh(int I, const TCell& Cell) {
    AddWeights(CellWeight[I], -1, Pot);
    CellWeight[I] = CellWeightsOf(Cell);
    AddWeights(CellWeight[I], 1, Pot);
}

template <typename TSave>
void TSearchBoard::RecheckFarSquares(int X, int Y, int Reach, int& N, TSave& SaveCell) {
    // Only squares near stones make threes; those within reach on the new stone's lines were
    // evaluated afresh already.
    const int X0 = std::max(0, Work->MinX - 4), X1 = std::min(GameRules.Width - 1, Work->MaxX + 4);
    const int Y0 = std::max(0, Work->MinY - 4), Y1 = std::min(GameRules.Height - 1, Work->MaxY + 4);
    for (int QX = X0; QX <= X1; ++QX)
        for (int QY = Y0; QY <= Y1; ++QY) {
            const TCell& C = Work->Cell(QX, QY);
            if (C.Content != SideNone || (C.RenjuMark & RenjuFarReach) == 0) continue;
            const int DX = std::abs(QX - X), DY = std::abs(QY - Y);
            if (DX <= Reach && DY <= Reach && (DX == 0 || DY == 0 || DX == DY)) continue;
            const bool Forbidden = IsForbidden(Work->Masks, QX, QY);
            if (Forbidden == ((C.RenjuMark & RenjuForbidden) != 0)) continue;
            // The undo record has room for a few such squares; no position seen had more.
            if (N >= ChangedCells) return;
            const int I = GridIndex(QX, QY);
            TCell& Saved = SaveCell(I);
            EvaluateSquare(-1, int16_t(QX), int16_t(QY), *Work, true);
            Reweigh(I, Saved);
        }
}

void TSearchBoard::MakeNull() {
    TUndoRecord& U = Undo[Depth];
    U.X = -1;
    U.Colour = uint8_t(SideToMove);
    U.Count = 0;
    CurrentKey ^= Zobrist().SideToMove;
    History[Depth] = -1;
    ++Depth;
    SideToMove = 1 - SideToMove;
}

void TSearchBoard::Unmake() {
    --Depth;
    const TUndoRecord& U = Undo[Depth];
    const int X = U.X, Y = U.Y;
    if (X < 0) {
        CurrentKey ^= Zobrist().SideToMove;
        SideToMove = U.Colour;
        return;
    }
    // Cells back in reverse order, each change reported to the candidate lists.
    for (int N = U.Count - 1; N >= 0; --N) {
        TCell& C = CellAt(*Work, U.Index[N]);
        const TCell& Old = U.Saved[N];
        const TCodePair Now = N == 0 ? TCodePair{{0, 0}} : CodePairOf(C.Best);
        const TCodePair Then = CodePairOf(Old.Best);
        C = Old;
        CellWeight[U.Index[N]] = U.SavedWeights[N];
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
