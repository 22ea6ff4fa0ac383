// The transposition table of the full-time search.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fullsearch/FullSearch.h"

namespace zivor {

TTransTable::~TTransTable() {
    std::free(Table);
}

void TTransTable::Resize(int32_t MiB) {
    MiB = std::clamp(MiB, 1, 1 << 16);
    // The same size keeps what earlier searches stored: ageing lets it give way.
    if (Table && MiB == SizeMiB) return;
    std::free(Table);
    Buckets = (size_t(MiB) << 20) / sizeof(TBucket);
    // calloc hands out zero pages that the system only backs once they are written.
    Table = static_cast<TBucket*>(std::calloc(Buckets, sizeof(TBucket)));
    if (!Table) {
        // Too large for this machine: fall back to the smallest table rather than none.
        Buckets = 1024;
        Table = static_cast<TBucket*>(std::calloc(Buckets, sizeof(TBucket)));
        MiB = 0;
    }
    SizeMiB = MiB;
    Generation = 0;
}

void TTransTable::Clear() {
    if (Table) std::memset(static_cast<void*>(Table), 0, Buckets * sizeof(TBucket));
    Generation = 0;
}

void TTransTable::Release() {
    std::free(Table);
    Table = nullptr;
    Buckets = 0;
    SizeMiB = 0;
    Generation = 0;
}

TProbe TTransTable::Probe(uint64_t Key) const {
    TProbe Result;
    if (!Table) return Result;
    const TBucket& B = Table[Key % Buckets];
    for (const TTableEntry& E : B.Entry) {
        if (E.Key != Key || (E.BoundAndAge & 3) == 0) continue;
        Result.Hit = true;
        Result.Score = E.Score;
        Result.Depth = E.Depth;
        Result.Bound = TBound(E.BoundAndAge & 3);
        Result.Move = E.Move;
        return Result;
    }
    return Result;
}

void TTransTable::Store(uint64_t Key, int32_t Score, int32_t Depth, TBound Bound, int32_t Move) {
    if (!Table) return;
    TBucket& B = Table[Key % Buckets];
    TTableEntry* Slot = nullptr;
    for (TTableEntry& E : B.Entry)
        if (E.Key == Key && (E.BoundAndAge & 3) != 0) {
            Slot = &E;
            break;
        }
    if (Slot) {
        // A shallower result of the same search does not push out a deeper exact one.
        const bool SameAge = (Slot->BoundAndAge >> 2) == Generation;
        if (SameAge && Slot->Depth > Depth && Bound != TBound::Exact) return;
        if (Move < 0) Move = Slot->Move;
    } else {
        // The entry worth least: empty, else the shallowest once every generation it is behind
        // counts as four plies less.
        int32_t Worst = 1 << 30;
        for (TTableEntry& E : B.Entry) {
            int32_t Worth;
            if ((E.BoundAndAge & 3) == 0) {
                Worth = -1000;
            } else {
                const int32_t Behind = (Generation - (E.BoundAndAge >> 2)) & 63;
                Worth = E.Depth - 4 * Behind;
            }
            if (Worth < Worst) {
                Worst = Worth;
                Slot = &E;
            }
        }
    }
    Slot->Key = Key;
    Slot->Score = int16_t(std::clamp(Score, -32000, 32000));
    Slot->Move = int16_t(Move);
    Slot->Depth = int8_t(std::clamp(Depth, -100, 100));
    Slot->BoundAndAge = uint8_t(uint8_t(Bound) | (Generation << 2));
}

int32_t TTransTable::PerMilleUsed() const {
    if (!Table) return 0;
    int32_t Used = 0, Seen = 0;
    for (size_t I = 0; I < Buckets && Seen < 1000; ++I)
        for (const TTableEntry& E : Table[I].Entry) {
            Used += (E.BoundAndAge & 3) != 0 && (E.BoundAndAge >> 2) == Generation;
            ++Seen;
        }
    return Seen ? Used * 1000 / Seen : 0;
}

int32_t ScoreToTable(int32_t Score, int32_t Ply) {
    if (Score >= FullWinBound) return Score + Ply;
    if (Score <= -FullWinBound) return Score - Ply;
    return Score;
}

int32_t ScoreFromTable(int32_t Score, int32_t Ply) {
    if (Score >= FullWinBound) return Score - Ply;
    if (Score <= -FullWinBound) return Score + Ply;
    return Score;
}

} // namespace zivor
