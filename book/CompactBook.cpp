#include "book/CompactBook.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/Files.h"

namespace zivor {

namespace {

// Stores a computed coordinate in a signed-byte field, wrapping as the record fields do.
int8_t ToByte(int Value) {
    return static_cast<int8_t>(Value);
}

// Little-endian 32-bit word at Data[Pos].
uint32_t ReadWord(const uint8_t* Data, size_t Pos) {
    return static_cast<uint32_t>(Data[Pos]) | static_cast<uint32_t>(Data[Pos + 1]) << 8 |
           static_cast<uint32_t>(Data[Pos + 2]) << 16 | static_cast<uint32_t>(Data[Pos + 3]) << 24;
}

// CompareCoords on flat stones: descending by X, then by Y.
int32_t CompareStones(const TBookStone& A, const TBookStone& B) {
    int32_t R = B.X - A.X;
    if (R == 0) R = B.Y - A.Y;
    return R;
}

// Puts Count stones into CompareCoords order. Stones that compare equal are equal, so every
// sort gives the one order the lists of TOpenning are re-sorted into.
void SortStones(TBookStone* Stones, int Count) {
    std::sort(Stones, Stones + Count,
              [](const TBookStone& A, const TBookStone& B) { return CompareStones(A, B) < 0; });
}

// TOpenning::Normalize on a flat record.
void Normalize(TBookRecord& R) {
    int MinX = 19, MinY = 19, MaxX = 0, MaxY = 0;
    const int Count = R.FirstCount + R.SecondCount;
    for (int I = 0; I < Count; ++I) {
        MinX = std::min<int>(MinX, R.Stones[I].X);
        MinY = std::min<int>(MinY, R.Stones[I].Y);
        MaxX = std::max<int>(MaxX, R.Stones[I].X);
        MaxY = std::max<int>(MaxY, R.Stones[I].Y);
    }
    SortStones(R.First(), R.FirstCount);
    SortStones(R.Second(), R.SecondCount);
    R.OriginX = ToByte(std::max(MinX - 5, 0));
    R.OriginY = ToByte(std::max(MinY - 5, 0));
    R.Width = ToByte(std::min(MaxX + 5, 19) - R.OriginX);
    R.Height = ToByte(std::min(MaxY + 5, 19) - R.OriginY);
    for (int I = 0; I < Count; ++I) {
        R.Stones[I].X = ToByte(R.Stones[I].X - R.OriginX);
        R.Stones[I].Y = ToByte(R.Stones[I].Y - R.OriginY);
    }
    R.ReplyX = ToByte(R.ReplyX - R.OriginX);
    R.ReplyY = ToByte(R.ReplyY - R.OriginY);
    R.MoveCount = ToByte(Count);
}

// TOpenning::Transform (Inverse false) or Untransform (true) on a flat record.
void MapThrough(TBookRecord& R, int T, bool Inverse) {
    if (T < 1 || T > SymmetryCount) return;
    TSymmetryMap Map = Inverse ? InverseMaps[T] : ForwardMaps[T];
    const int W = R.Width, H = R.Height;
    auto Apply = [&](int8_t& X, int8_t& Y) {
        TFramePoint P = Map(TFramePoint{X, Y, W, H});
        X = ToByte(P.X);
        Y = ToByte(P.Y);
    };
    for (int I = 0; I < R.FirstCount + R.SecondCount; ++I) Apply(R.Stones[I].X, R.Stones[I].Y);
    Apply(R.ReplyX, R.ReplyY);
    // Normalize re-sorts both lists, as the re-sort after the map and the one in Normalize do.
    Normalize(R);
}

// Whether two records with the same stone count hold the same stones. A record without stones
// may have no stone array at all, which memcmp must never be given.
bool SameStones(const TBookRecord& A, const TBookRecord& B) {
    const size_t Count = size_t(A.FirstCount + A.SecondCount);
    return Count == 0 || std::memcmp(A.Stones, B.Stones, sizeof(TBookStone) * Count) == 0;
}

// Whether two records with the same stone count hold the same fields and stones.
bool SameRecord(const TBookRecord& A, const TBookRecord& B) {
    return A.OriginX == B.OriginX && A.OriginY == B.OriginY && A.Width == B.Width &&
           A.Height == B.Height && A.MoveCount == B.MoveCount && A.ReplyX == B.ReplyX &&
           A.ReplyY == B.ReplyY && A.PlusCount == B.PlusCount && A.MinusCount == B.MinusCount &&
           SameStones(A, B);
}

// Most stones a record of the file format holds per player.
constexpr size_t MaxStonesPerSide = 127;

} // namespace

int32_t CompareRecordPositions(void* A, void* B) {
    const auto* RA = static_cast<const TBookRecord*>(A);
    const auto* RB = static_cast<const TBookRecord*>(B);
    int32_t R = RB->MoveCount - RA->MoveCount;
    if (R != 0) return R;
    // Only the common length of two lists is compared; stones beyond it do not count.
    const int FirstCommon = std::min(RA->FirstCount, RB->FirstCount);
    for (int I = 0; I < FirstCommon; ++I) {
        R = CompareStones(RA->First()[I], RB->First()[I]);
        if (R != 0) return R;
    }
    const int SecondCommon = std::min(RA->SecondCount, RB->SecondCount);
    for (int I = 0; I < SecondCommon; ++I) {
        R = CompareStones(RA->Second()[I], RB->Second()[I]);
        if (R != 0) return R;
    }
    return 0;
}

int32_t CompareRecordEntries(void* A, void* B) {
    int32_t R = CompareRecordPositions(A, B);
    if (R != 0) return R;
    const auto* RA = static_cast<const TBookRecord*>(A);
    const auto* RB = static_cast<const TBookRecord*>(B);
    R = RB->ReplyX - RA->ReplyX;
    if (R == 0) R = RB->ReplyY - RA->ReplyY;
    return R;
}

bool TCompactBook::LoadFromFile(const std::string& Name) {
    auto Data = ReadFilePrefix(Name, MaxBookBytes);
    if (!Data) return false;
    return LoadFromBytes(Data->data(), Data->size());
}

bool TCompactBook::LoadFromBytes(const uint8_t* Data, size_t Size) {
    Size = std::min(Size, MaxBookBytes);
    if (Data == nullptr || Size < 4) return false;
    const int32_t N = static_cast<int32_t>(ReadWord(Data, 0));
    // Every record takes at least MinBookRecordBytes and every stone two bytes, so the bytes
    // present bound both arrays; they are sized once and never move.
    Records.clear();
    Stones.clear();
    Records.reserve(std::min<size_t>(N > 0 ? size_t(N) : 0, Size / MinBookRecordBytes));
    Stones.reserve(Size / 2);
    std::vector<size_t> FirstStone;
    FirstStone.reserve(Records.capacity());
    size_t Pos = 4;
    // The reading of ReadBookRecord, record for record: a record the data does not hold
    // completely is dropped and ends the reading.
    for (int32_t I = 0; I < N && Size - Pos >= MinBookRecordBytes; ++I) {
        size_t At = Pos;
        if (Size - At < 17) break;
        TBookRecord R;
        R.Width = static_cast<int8_t>(Data[At]);
        R.Height = static_cast<int8_t>(Data[At + 1]);
        R.MoveCount = static_cast<int8_t>(Data[At + 2]);
        R.ReplyX = static_cast<int8_t>(Data[At + 3]);
        R.ReplyY = static_cast<int8_t>(Data[At + 4]);
        R.PlusCount = ReadWord(Data, At + 5);
        R.MinusCount = ReadWord(Data, At + 9);
        At += 13;
        const size_t StonesBefore = Stones.size();
        bool Whole = true;
        uint8_t* Counts[2] = {&R.FirstCount, &R.SecondCount};
        for (int Part = 0; Part < 2 && Whole; ++Part) {
            if (Size - At < 4) {
                Whole = false;
                break;
            }
            const uint32_t Raw = ReadWord(Data, At);
            At += 4;
            // Only the low byte counts, as a signed number; a negative count reads no stones.
            const int Count = std::max<int>(static_cast<int8_t>(Raw & 0xFF), 0);
            if (Size - At < 2 * static_cast<size_t>(Count)) {
                Whole = false;
                break;
            }
            for (int S = 0; S < Count; ++S, At += 2)
                Stones.push_back(
                    TBookStone{static_cast<int8_t>(Data[At]), static_cast<int8_t>(Data[At + 1])});
            *Counts[Part] = static_cast<uint8_t>(Count);
        }
        if (!Whole) {
            Stones.resize(StonesBefore);
            break;
        }
        FirstStone.push_back(StonesBefore);
        Records.push_back(R);
        Pos = At;
    }
    Order.Clear();
    Order.SetCapacity(static_cast<int32_t>(Records.size()));
    for (size_t I = 0; I < Records.size(); ++I) {
        Records[I].Stones = Stones.data() + FirstStone[I];
        Order.Add(&Records[I]);
    }
    InOrderUnder = nullptr;
    SortUnlessInOrder(CompareRecordEntries);
    return true;
}

void TCompactBook::SortUnlessInOrder(TListSortCompare Compare) {
    // Unchanged since a pass found it in this order, the book would pass again. An order by
    // entries is an order by positions too: adjacent entries that do not sort after each other
    // have positions that do not either.
    if (InOrderUnder == Compare ||
        (InOrderUnder == CompareRecordEntries && Compare == CompareRecordPositions))
        return;
    for (int32_t I = 1; I < Order.Count(); ++I)
        if (Compare(Order.Get(I - 1), Order.Get(I)) > 0) {
            Order.Sort(Compare);
            InOrderUnder = nullptr;
            return;
        }
    InOrderUnder = Compare;
}

bool TCompactBook::Find(void* Key, TListSortCompare Compare, int32_t& Index) const {
    Index = -1;
    if (Order.Count() < 1) return false;
    int32_t Lo = 0;
    int32_t Hi = Order.Count() - 1;
    for (;;) {
        // Hi never drops below Lo − 1, so Mid always names an element of the list.
        const int32_t Mid = (Lo + Hi) / 2;
        const int32_t R = Compare(Order.Get(Mid), Key);
        if (R == 0) {
            Index = Mid;
            return true;
        }
        const bool Last = Hi <= Lo;
        if (R < 0) {
            if (Last) {
                Index = Mid;
                return false;
            }
            Lo = Mid + 1;
        } else {
            if (Last) {
                Index = Mid - 1;
                return false;
            }
            Hi = Mid - 1;
        }
    }
}

bool TCompactBook::Search(std::vector<TBookMatch>& Matches, const TOpenning& Query) {
    // A list longer than a record can hold matches nothing the lookup would accept.
    if (size_t(Query.FirstMoves.Count()) > MaxStonesPerSide ||
        size_t(Query.SecondMoves.Count()) > MaxStonesPerSide)
        return false;
    SortUnlessInOrder(CompareRecordPositions);
    bool Found = false;
    std::vector<TBookStone> KeyStones, Saved;
    for (int T = 1; T <= SymmetryCount; ++T) {
        // The query's image under T, made by the opening code itself, in flat form.
        std::unique_ptr<TOpenning> Copy(Query.Clone());
        int8_t OffX = 0, OffY = 0;
        Query.GetOffsets(OffX, OffY);
        Copy->Normalize();
        Copy->Transform(T);
        TBookRecord Key;
        Key.MoveCount = Copy->MoveCount;
        Key.FirstCount = static_cast<uint8_t>(Copy->FirstMoves.Count());
        Key.SecondCount = static_cast<uint8_t>(Copy->SecondMoves.Count());
        KeyStones.clear();
        for (const TOPlayerMoves* List : {&Copy->FirstMoves, &Copy->SecondMoves})
            for (int32_t I = 0; I < List->Count(); ++I)
                KeyStones.push_back(TBookStone{List->Coord(I)->X, List->Coord(I)->Y});
        SortStones(KeyStones.data(), Key.FirstCount);
        SortStones(KeyStones.data() + Key.FirstCount, Key.SecondCount);
        Key.Stones = KeyStones.data();

        int32_t Index = -1;
        if (!Find(&Key, CompareRecordPositions, Index)) continue;
        // Records equal to the key stand together around the one found.
        int32_t First = Index, Last = Index;
        while (First > 0 && CompareRecordPositions(Order.Get(First - 1), &Key) == 0) --First;
        while (Last + 1 < Order.Count() && CompareRecordPositions(Order.Get(Last + 1), &Key) == 0)
            ++Last;
        for (int32_t I = First; I <= Last; ++I) {
            auto& Match = *static_cast<TBookRecord*>(Order.Get(I));
            Found = true;
            const TBookRecord Before = Match;
            Saved.assign(Match.Stones, Match.Stones + Match.FirstCount + Match.SecondCount);
            MapThrough(Match, T, true);
            TBookMatch Result;
            Result.X = Match.ReplyX;
            Result.Y = Match.ReplyY;
            Result.PlusCount = Match.PlusCount;
            Result.MinusCount = Match.MinusCount;
            // Near an edge the two maps need not cancel; later symmetries compare against the
            // record as it is now, and the book is re-sorted if it changed.
            MapThrough(Match, T, false);
            TBookRecord Original = Before;
            Original.Stones = Saved.data();
            if (!SameRecord(Match, Original)) InOrderUnder = nullptr;
            Result.X = ToByte(Result.X + OffX);
            Result.Y = ToByte(Result.Y + OffY);
            Matches.push_back(Result);
        }
        SortUnlessInOrder(CompareRecordPositions);
    }
    return Found;
}

} // namespace zivor
