#include "book/Opennings.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Files.h"

namespace zivor {

namespace {

// Stores a computed coordinate in a signed-byte field; out-of-range values wrap, as the record
// fields do, which only ever happens for coordinates that lie far off the board anyway.
int8_t ToByte(int Value) {
    return static_cast<int8_t>(Value);
}

// Frees every stone of a list and empties it.
void FreeStones(TOPlayerMoves& List) {
    for (int32_t I = 0; I < List.Count(); ++I) delete List.Coord(I);
    List.Clear();
}

// Re-sorts a list whose elements were changed in place.
void ForceResort(tList_F& List) {
    List.SetSorted(false);
    List.SetSorted(true);
}

// Little-endian 32-bit word at Data[Pos].
uint32_t ReadWord(const uint8_t* Data, size_t Pos) {
    return static_cast<uint32_t>(Data[Pos]) | static_cast<uint32_t>(Data[Pos + 1]) << 8 |
           static_cast<uint32_t>(Data[Pos + 2]) << 16 | static_cast<uint32_t>(Data[Pos + 3]) << 24;
}

} // namespace

TOPlayerMoves::TOPlayerMoves() {
    SetSortCompare(CompareCoords);
}

TOpenning::TOpenning() = default;

TOpenning::~TOpenning() {
    FreeStones(FirstMoves);
    FreeStones(SecondMoves);
}

TOpenning* TOpenning::Clone() const {
    auto* Copy = new TOpenning();
    Copy->OriginX = OriginX;
    Copy->OriginY = OriginY;
    Copy->Width = Width;
    Copy->Height = Height;
    Copy->MoveCount = MoveCount;
    Copy->ReplyX = ReplyX;
    Copy->ReplyY = ReplyY;
    Copy->PlusCount = PlusCount;
    Copy->MinusCount = MinusCount;
    // Plain appends keep the source's list order, whatever it is.
    for (int32_t I = 0; I < FirstMoves.Count(); ++I)
        Copy->FirstMoves.Add(new TOCoord(FirstMoves.Coord(I)->X, FirstMoves.Coord(I)->Y));
    for (int32_t I = 0; I < SecondMoves.Count(); ++I)
        Copy->SecondMoves.Add(new TOCoord(SecondMoves.Coord(I)->X, SecondMoves.Coord(I)->Y));
    return Copy;
}

void TOpenning::GetOffsets(int8_t& OffX, int8_t& OffY) const {
    int MinX = 127, MinY = 127;
    for (const TOPlayerMoves* List : {&FirstMoves, &SecondMoves})
        for (int32_t I = 0; I < List->Count(); ++I) {
            MinX = std::min<int>(MinX, List->Coord(I)->X);
            MinY = std::min<int>(MinY, List->Coord(I)->Y);
        }
    OffX = ToByte(std::max(MinX - 5, 0));
    OffY = ToByte(std::max(MinY - 5, 0));
}

void TOpenning::Normalize() {
    int MinX = 19, MinY = 19, MaxX = 0, MaxY = 0;
    for (TOPlayerMoves* List : {&FirstMoves, &SecondMoves}) {
        for (int32_t I = 0; I < List->Count(); ++I) {
            const TOCoord* C = List->Coord(I);
            MinX = std::min<int>(MinX, C->X);
            MinY = std::min<int>(MinY, C->Y);
            MaxX = std::max<int>(MaxX, C->X);
            MaxY = std::max<int>(MaxY, C->Y);
        }
        ForceResort(*List);
    }
    OriginX = ToByte(std::max(MinX - 5, 0));
    OriginY = ToByte(std::max(MinY - 5, 0));
    Width = ToByte(std::min(MaxX + 5, 19) - OriginX);
    Height = ToByte(std::min(MaxY + 5, 19) - OriginY);
    for (TOPlayerMoves* List : {&FirstMoves, &SecondMoves})
        for (int32_t I = 0; I < List->Count(); ++I) {
            TOCoord* C = List->Coord(I);
            C->X = ToByte(C->X - OriginX);
            C->Y = ToByte(C->Y - OriginY);
        }
    ReplyX = ToByte(ReplyX - OriginX);
    ReplyY = ToByte(ReplyY - OriginY);
    MoveCount = ToByte(FirstMoves.Count() + SecondMoves.Count());
}

void TOpenning::MapThrough(int T, bool Inverse) {
    if (T < 1 || T > SymmetryCount) return;
    TSymmetryMap Map = Inverse ? InverseMaps[T] : ForwardMaps[T];
    // Every point is mapped with the extents the box had before the first one moved.
    const int W = Width, H = Height;
    auto Apply = [&](int8_t& X, int8_t& Y) {
        TFramePoint P = Map(TFramePoint{X, Y, W, H});
        X = ToByte(P.X);
        Y = ToByte(P.Y);
    };
    for (TOPlayerMoves* List : {&FirstMoves, &SecondMoves}) {
        for (int32_t I = 0; I < List->Count(); ++I) Apply(List->Coord(I)->X, List->Coord(I)->Y);
        ForceResort(*List);
    }
    Apply(ReplyX, ReplyY);
    Normalize();
}

void TOpenning::Transform(int T) {
    MapThrough(T, false);
}

void TOpenning::Untransform(int T) {
    MapThrough(T, true);
}

int32_t CompareCoords(void* A, void* B) {
    const TOCoord* CA = ItemAs<TOCoord>(A);
    const TOCoord* CB = ItemAs<TOCoord>(B);
    int32_t R = CB->X - CA->X;
    if (R == 0) R = CB->Y - CA->Y;
    return R;
}

int32_t ComparePositions(void* A, void* B) {
    const TOpenning* OA = ItemAs<TOpenning>(A);
    const TOpenning* OB = ItemAs<TOpenning>(B);
    int32_t R = OB->MoveCount - OA->MoveCount;
    if (R != 0) return R;
    // Only the common length of two lists is compared; stones beyond it do not count.
    for (auto Part : {&TOpenning::FirstMoves, &TOpenning::SecondMoves}) {
        const TOPlayerMoves& LA = OA->*Part;
        const TOPlayerMoves& LB = OB->*Part;
        int32_t M = std::min(LA.Count(), LB.Count());
        for (int32_t I = 0; I < M; ++I) {
            R = CompareCoords(LA.Get(I), LB.Get(I));
            if (R != 0) return R;
        }
    }
    return 0;
}

int32_t CompareEntries(void* A, void* B) {
    int32_t R = ComparePositions(A, B);
    if (R != 0) return R;
    const TOpenning* OA = ItemAs<TOpenning>(A);
    const TOpenning* OB = ItemAs<TOpenning>(B);
    R = OB->ReplyX - OA->ReplyX;
    if (R == 0) R = OB->ReplyY - OA->ReplyY;
    return R;
}

bool ReadBookRecord(const uint8_t* Data, size_t Size, size_t& Pos, TOpenning& Op,
                    int32_t& RawFirstCount, int32_t& RawSecondCount) {
    // Every length is checked against the bytes left before anything is read or created, so
    // a record never reads past the data and never allocates more stones than it holds.
    size_t At = Pos;
    auto Left = [&] { return Size - At; };
    if (At > Size || Left() < 17) return false;
    Op.Width = static_cast<int8_t>(Data[At]);
    Op.Height = static_cast<int8_t>(Data[At + 1]);
    Op.MoveCount = static_cast<int8_t>(Data[At + 2]);
    Op.ReplyX = static_cast<int8_t>(Data[At + 3]);
    Op.ReplyY = static_cast<int8_t>(Data[At + 4]);
    Op.PlusCount = ReadWord(Data, At + 5);
    Op.MinusCount = ReadWord(Data, At + 9);
    At += 13;
    int32_t* Raw[2] = {&RawFirstCount, &RawSecondCount};
    TOPlayerMoves* Lists[2] = {&Op.FirstMoves, &Op.SecondMoves};
    for (int Part = 0; Part < 2; ++Part) {
        if (Left() < 4) return false;
        *Raw[Part] = static_cast<int32_t>(ReadWord(Data, At));
        At += 4;
        // Only the low byte counts, as a signed number; a negative count reads no stones.
        int Stones = std::max<int>(static_cast<int8_t>(*Raw[Part] & 0xFF), 0);
        if (Left() < 2 * static_cast<size_t>(Stones)) return false;
        for (int I = 0; I < Stones; ++I, At += 2)
            Lists[Part]->Add(
                new TOCoord(static_cast<int8_t>(Data[At]), static_cast<int8_t>(Data[At + 1])));
    }
    Pos = At;
    return true;
}

TOpenning_Book::TOpenning_Book() {
    SetSortCompare(CompareEntries);
}

TOpenning_Book::~TOpenning_Book() {
    for (int32_t I = 0; I < Count(); ++I) delete Entry(I);
    Clear();
}

bool TOpenning_Book::LoadFromFile() {
    auto Data = ReadFilePrefix(Name, MaxBookBytes);
    if (!Data) return false;
    return LoadFromBytes(Data->data(), Data->size());
}

bool TOpenning_Book::LoadFromBytes(const uint8_t* Data, size_t Size) {
    Size = std::min(Size, MaxBookBytes);
    if (Data == nullptr || Size < 4) return false;
    int32_t N = static_cast<int32_t>(ReadWord(Data, 0));
    size_t Pos = 4;
    // However large N claims to be, every record takes at least MinBookRecordBytes, so the
    // bytes present bound the openings created; a negative N reads none.
    for (int32_t I = 0; I < N && Size - Pos >= MinBookRecordBytes; ++I) {
        auto Op = std::make_unique<TOpenning>();
        int32_t RawFirst = 0, RawSecond = 0;
        // A record the data does not hold completely is dropped: its stored MoveCount would
        // disagree with the stones it got and could match positions it does not describe.
        if (!ReadBookRecord(Data, Size, Pos, *Op, RawFirst, RawSecond)) break;
        Add(Op.release());
    }
    ForceResort(*this);
    return true;
}

bool TOpenning_Book::Search(TList& Results, const TOpenning& Query) {
    SetSorted(false);
    SetSortCompare(ComparePositions);
    SetSorted(true);
    bool Found = false;
    for (int T = 1; T <= SymmetryCount; ++T) {
        std::unique_ptr<TOpenning> Copy(Query.Clone());
        int8_t OffX = 0, OffY = 0;
        Query.GetOffsets(OffX, OffY);
        Copy->Normalize();
        Copy->Transform(T);
        ForceResort(Copy->FirstMoves);
        ForceResort(Copy->SecondMoves);
        int32_t Index = -1;
        if (!Find(Copy.get(), Index)) continue;
        // Entries equal to the copy stand together in the sorted book, so the run around the
        // one found holds every match of this symmetry; taking the run at once gives the same
        // matches as finding and removing them one by one, in linear rather than quadratic time.
        void* Key = static_cast<TObject*>(Copy.get());
        int32_t First = Index, Last = Index;
        while (First > 0 && SearchCompare()(Get(First - 1), Key) == 0) --First;
        while (Last + 1 < Count() && SearchCompare()(Get(Last + 1), Key) == 0) ++Last;
        for (int32_t I = First; I <= Last; ++I) {
            TOpenning* Match = Entry(I);
            Found = true;
            Match->Untransform(T);
            auto* Result = new TOResObj();
            Result->X = Match->ReplyX;
            Result->Y = Match->ReplyY;
            Result->PlusCount = Match->PlusCount;
            Result->MinusCount = Match->MinusCount;
            // Near an edge the two maps need not cancel; later symmetries compare against the
            // entry as it is now.
            Match->Transform(T);
            Result->X = ToByte(Result->X + OffX);
            Result->Y = ToByte(Result->Y + OffY);
            Results.Add(static_cast<TObject*>(Result));
        }
        ForceResort(*this);
    }
    return Found;
}

} // namespace zivor
