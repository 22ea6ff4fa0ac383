// The threat searches of the full-time search on its search board: wins by consecutive fours,
// and wins by fours and open threes with every defence of a three answered.

#include <algorithm>
#include <array>

#include "board/RuleCodes.h"
#include "board/RunLists.h"
#include "fullsearch/FullSearch.h"

namespace zivor {

namespace {

// Squares of one candidate list, copied out: making moves reorders the lists.
struct TSquares {
    std::array<int16_t, BoardSize * BoardSize> Items;
    int Count = 0;
    void Add(int X, int Y) {
        const int16_t S = int16_t(X * BoardSize + Y);
        for (int I = 0; I < Count; ++I)
            if (Items[size_t(I)] == S) return;
        Items[size_t(Count++)] = S;
    }
    void AddAll(const TCandidateList& List) {
        for (int32_t I = 0; I < List.Count(); ++I) Add(List.At(I)->X, List.At(I)->Y);
    }
};

// Whether colour C may play the empty square (X, Y): renju's black not on a forbidden square.
bool Playable(const TSearchBoard& B, int C, int X, int Y) {
    return !RenjuBlack(C) || MayPlay(B.Board(), C, X, Y);
}

// The first square of List that colour C may play, or null.
const TXY* FirstPlayable(const TSearchBoard& B, const TCandidateList& List, int C) {
    for (int32_t I = 0; I < List.Count(); ++I)
        if (Playable(B, C, List.At(I)->X, List.At(I)->Y)) return List.At(I);
    return nullptr;
}

// Removes from Moves the squares that colour C may not play.
void KeepPlayable(const TSearchBoard& B, TSquares& Moves, int C) {
    if (!RenjuBlack(C)) return;
    int Kept = 0;
    for (int I = 0; I < Moves.Count; ++I) {
        const int16_t M = Moves.Items[size_t(I)];
        if (MayPlay(B.Board(), C, M / BoardSize, M % BoardSize)) Moves.Items[size_t(Kept++)] = M;
    }
    Moves.Count = Kept;
}

int32_t Fives(int C) {
    return Lists.FiveSquares[C]->Count();
}

const TXY* FirstFive(int C) {
    return Lists.FiveSquares[C]->At(0);
}

// Orders attacking moves: those on a line near the attacker's last stone first, then by the
// attacker's potential at the square.
void OrderAttacks(const TSearchBoard& B, TSquares& Moves, int A) {
    int LastX = -100, LastY = -100;
    if (B.Ply() >= 2) {
        LastX = B.MoveAt(B.Ply() - 2) / BoardSize;
        LastY = B.MoveAt(B.Ply() - 2) % BoardSize;
    }
    std::array<int32_t, BoardSize * BoardSize> Key;
    for (int I = 0; I < Moves.Count; ++I) {
        const int X = Moves.Items[size_t(I)] / BoardSize, Y = Moves.Items[size_t(I)] % BoardSize;
        const int DX = std::abs(X - LastX), DY = std::abs(Y - LastY);
        const bool OnLine = DX < 5 && DY < 5 && (DX == 0 || DY == 0 || DX == DY);
        Key[size_t(I)] = CellPotential(B.Cell(X, Y), A) + (OnLine ? 10000 : 0);
    }
    // Insertion sort: the lists are short.
    for (int I = 1; I < Moves.Count; ++I) {
        const int16_t M = Moves.Items[size_t(I)];
        const int32_t K = Key[size_t(I)];
        int J = I - 1;
        while (J >= 0 && Key[size_t(J)] < K) {
            Moves.Items[size_t(J + 1)] = Moves.Items[size_t(J)];
            Key[size_t(J + 1)] = Key[size_t(J)];
            --J;
        }
        Moves.Items[size_t(J + 1)] = M;
        Key[size_t(J + 1)] = K;
    }
}

// One attacking level of the search by fours: the attacker is to move.
bool VcfStep(TSearchBoard& B, int Left, TThreatBudget& Budget, int32_t* First) {
    const int A = B.Mover(), D = 1 - A;
    if (Fives(A) > 0) {
        if (First) *First = FirstFive(A)->X * BoardSize + FirstFive(A)->Y;
        return true;
    }
    if (Fives(D) >= 2) return false;
    TSquares Moves;
    if (Fives(D) == 1) {
        // The defender's four must be blocked, and only a block that is a four goes on.
        const TXY* F = FirstFive(D);
        if (B.Cell(F->X, F->Y).Best[A] < 7 || !Playable(B, A, F->X, F->Y)) return false;
        Moves.Add(F->X, F->Y);
    } else {
        if (const TXY* F = FirstPlayable(B, *Lists.OpenFourSquares[A], A)) {
            if (First) *First = F->X * BoardSize + F->Y;
            return true;
        }
        Moves.AddAll(*Lists.FourSquares[A]);
        KeepPlayable(B, Moves, A);
    }
    if (Left <= 0 || Moves.Count == 0) return false;
    OrderAttacks(B, Moves, A);
    for (int I = 0; I < Moves.Count; ++I) {
        if (Budget.Spent()) return false;
        const int M = Moves.Items[size_t(I)];
        B.Make(M / BoardSize, M % BoardSize);
        bool Won = false;
        if (Fives(A) >= 2) {
            Won = true; // two five-squares: one block cannot stop both
        } else if (Fives(A) == 1 && Fives(D) == 0) {
            const TXY* F = FirstFive(A);
            if (!Playable(B, D, F->X, F->Y)) {
                Won = true; // renju's black may not block there
            } else {
                B.Make(F->X, F->Y);
                Won = VcfStep(B, Left - 1, Budget, nullptr);
                B.Unmake();
            }
        }
        B.Unmake();
        if (Won) {
            if (First) *First = M;
            return true;
        }
    }
    return false;
}

bool VctOr(TSearchBoard& B, int Left, TThreatBudget& Budget, int32_t* First);

// The defender's level of the search by threats: every answer must fail.
bool VctAnd(TSearchBoard& B, int Left, TThreatBudget& Budget) {
    const int D = B.Mover(), A = 1 - D;
    if (Fives(D) > 0) return false;
    if (Fives(A) >= 2) return true;
    TSquares Moves;
    if (Fives(A) == 1) {
        const TXY* F = FirstFive(A);
        Moves.Add(F->X, F->Y);
    } else if (Lists.OpenFourSquares[A]->Count() > 0) {
        // The three is stopped only on squares where the attacker would make a four or more;
        // the defender may also answer with a four or an open four of his own.
        Moves.AddAll(*Lists.OpenFourSquares[A]);
        Moves.AddAll(*Lists.FourSquares[A]);
        Moves.AddAll(*Lists.OpenFourSquares[D]);
        Moves.AddAll(*Lists.FourSquares[D]);
    } else {
        return false; // no threat stands: the defender is free
    }
    // Renju's black has no answer on a forbidden square; with none left the threat wins.
    KeepPlayable(B, Moves, D);
    for (int I = 0; I < Moves.Count; ++I) {
        if (Budget.Spent()) return false;
        const int M = Moves.Items[size_t(I)];
        B.Make(M / BoardSize, M % BoardSize);
        const bool Won = VctOr(B, Left, Budget, nullptr);
        B.Unmake();
        if (!Won) return false;
    }
    return true;
}

// The attacker's level of the search by threats.
bool VctOr(TSearchBoard& B, int Left, TThreatBudget& Budget, int32_t* First) {
    const int A = B.Mover(), D = 1 - A;
    if (Fives(A) > 0) {
        if (First) *First = FirstFive(A)->X * BoardSize + FirstFive(A)->Y;
        return true;
    }
    if (Fives(D) >= 2) return false;
    TSquares Moves;
    if (Fives(D) == 1) {
        const TXY* F = FirstFive(D);
        if (B.Cell(F->X, F->Y).Best[A] < 5 || !Playable(B, A, F->X, F->Y)) return false;
        Moves.Add(F->X, F->Y);
    } else {
        if (const TXY* F = FirstPlayable(B, *Lists.OpenFourSquares[A], A)) {
            if (First) *First = F->X * BoardSize + F->Y;
            return true;
        }
        Moves.AddAll(*Lists.FourSquares[A]);
        // Against an open three of the defender a three of the attacker comes too late.
        if (Lists.OpenFourSquares[D]->Count() == 0) Moves.AddAll(*Lists.ThreeSquares[A]);
        KeepPlayable(B, Moves, A);
    }
    if (Left <= 0 || Moves.Count == 0) return false;
    OrderAttacks(B, Moves, A);
    for (int I = 0; I < Moves.Count; ++I) {
        if (Budget.Spent()) return false;
        const int M = Moves.Items[size_t(I)];
        B.Make(M / BoardSize, M % BoardSize);
        const bool Won = VctAnd(B, Left - 1, Budget);
        B.Unmake();
        if (Won) {
            if (First) *First = M;
            return true;
        }
    }
    return false;
}

} // namespace

bool FindVcf(TSearchBoard& B, int MaxDepth, TThreatBudget& Budget, int32_t& Move) {
    return VcfStep(B, MaxDepth, Budget, &Move);
}

bool FindVct(TSearchBoard& B, int MaxDepth, TThreatBudget& Budget, int32_t& Move) {
    return VctOr(B, MaxDepth, Budget, &Move);
}

} // namespace zivor
