#include "staircase/MoveList.h"

#include <algorithm>
#include <cstring>

namespace zivor {

namespace {

// The ordering key of an entry for colour index K.
inline int32_t KeyOf(const TCell& Cell, int K) {
    return Cell.Value[K];
}

// The colour whose value orders the lists: the side to move at the current ply.
inline int CurrentKeyColour() {
    return Plies.MoverIndex & 1;
}

// The quicksort on positions L … R, descending by key: the middle entry's copy is the pivot,
// the two scans swap whole records, and both halves are sorted recursively. The pivot copy
// always stops each scan inside L … R, so the recursion depth is bounded by the 20 entries.
void QuickSort(TMoveList& List, int L, int R, int K) {
    const TCell Pivot = List[(L + R) / 2];
    const int32_t PivotKey = KeyOf(Pivot, K);
    int I = L, J = R;
    do {
        while (KeyOf(List[I], K) > PivotKey) ++I;
        while (KeyOf(List[J], K) < PivotKey) --J;
        if (I <= J) {
            std::swap(List[I], List[J]);
            ++I;
            --J;
        }
    } while (I <= J);
    if (L < J) QuickSort(List, L, J, K);
    if (I < R) QuickSort(List, I, R, K);
}

// Puts Cell at position Q (1 … 20): positions Q … 19 move down one place, the last is lost.
void InsertAt(TMoveList& List, int Q, const TCell& Cell) {
    std::memmove(&List[Q], &List[Q - 1], sizeof(TCell) * (MoveListLength - Q));
    List[Q - 1] = Cell;
}

// The move list of Board for colour K, built into List.
void Build(const TBoard& Board, int K, TMoveList& List) {
    // 64-bit bounds so that no margin, however odd, can overflow the window arithmetic.
    const int64_t M = Board.CandidateMargin;
    const int64_t X0 = std::max<int64_t>(0, int64_t(Board.MinX) - M);
    const int64_t X1 = std::min<int64_t>(BoardSize - 1, int64_t(Board.MaxX) + M);
    const int64_t Y0 = std::max<int64_t>(0, int64_t(Board.MinY) - M);
    const int64_t Y1 = std::min<int64_t>(BoardSize - 1, int64_t(Board.MaxY) + M);
    int N = 0;
    for (int64_t X = X0; X <= X1; ++X)
        for (int64_t Y = Y0; Y <= Y1; ++Y) {
            const TCell& Cell = Board.Cell(int(X), int(Y));
            if (KeyOf(Cell, K) <= 0) continue; // stones carry −10000
            if (N < MoveListLength) {
                List[N++] = Cell;
                if (N == MoveListLength) SortMoveList(List);
            } else {
                InsertIntoMoveList(Cell, List);
            }
        }
    if (N < MoveListLength) {
        // Only the key marks an empty entry; the rest of the record keeps what it held.
        for (int I = N; I < MoveListLength; ++I) List[I].Value[K] = EmptyMoveKey;
        SortMoveList(List);
    }
}

} // namespace

void SortMoveList(TMoveList& List) {
    QuickSort(List, 0, MoveListLength - 1, CurrentKeyColour());
}

void InsertIntoMoveList(const TCell& Cell, TMoveList& List) {
    const int K = CurrentKeyColour();
    const int32_t V = KeyOf(Cell, K);
    auto KeyAt = [&](int Q) { return KeyOf(List[Q - 1], K); }; // positions 1 … 20
    if (KeyAt(MoveListLength) >= V) return;

    int Lo = 1, Hi = MoveListLength, Mid = 1;
    bool Equal = false;
    do {
        Mid = (Lo + Hi) / 2;
        if (V == KeyAt(Mid)) {
            Equal = true;
            break;
        }
        if (V < KeyAt(Mid))
            Lo = Mid + 1;
        else
            Hi = Mid - 1;
    } while (Hi >= Lo);

    int Q = Mid;
    if (Equal) {
        InsertAt(List, Q, Cell);
        return;
    }
    if (Q == MoveListLength) {
        List[MoveListLength - 1] = Cell;
        return;
    }
    while (Q > 1 && KeyAt(Q) < V) --Q;
    while (Q < MoveListLength && KeyAt(Q) > V) ++Q;
    InsertAt(List, Q, Cell);
}

void BuildMoveList(int32_t P) {
    if (P < 1 || P > MaxSearchPly) return;
    Build(Plies.PlyBoards[P], CurrentKeyColour(), Plies.PlyMoves[P]);
}

} // namespace zivor
