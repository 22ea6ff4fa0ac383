#pragma once
// The opening-book records: stones, stone lists, positions in their normalised frame, lookup
// results and the book itself; the orderings that compare them, and the eight symmetries of
// the board that map a position within its frame.

#include <cstddef>
#include <cstdint>
#include <string>

#include "book/List_F.h"

namespace zivor {

// One stone of a book position.
class TOCoord : public TObject {
public:
    TOCoord() = default;
    TOCoord(int8_t AX, int8_t AY) : X(AX), Y(AY) {}
    int8_t X = 0;
    int8_t Y = 0;
};

// The stones of one player, kept in CompareCoords order (descending by X, then by Y). The list
// refers to its stones; the opening that holds it frees them.
class TOPlayerMoves : public tList_F {
public:
    TOPlayerMoves();
    // The stone at Index.
    TOCoord* Coord(int32_t Index) const { return ItemAs<TOCoord>(Get(Index)); }
};

// One book position in its frame: the stones of the player to move and of the other player,
// the recommended reply and the two counters that weigh it. The frame is a box 0 … Width by
// 0 … Height placed at (OriginX, OriginY) on the board. An opening owns both lists and every
// stone in them.
class TOpenning : public TObject {
public:
    // An empty position: empty lists, reply (−1, −1), counters 0, frame 0.
    TOpenning();
    TOpenning(const TOpenning&) = delete;
    TOpenning& operator=(const TOpenning&) = delete;
    // Frees every stone of both lists.
    ~TOpenning() override;

    // A new opening with the same frame, counts, reply and counters, and copies of all stones
    // in the same list order.
    TOpenning* Clone() const;
    // The origin Normalize would choose: the smallest X and Y over both lists less 5, at
    // least 0.
    void GetOffsets(int8_t& OffX, int8_t& OffY) const;
    // Moves the position into its frame: a box with a margin of up to 5 squares around the
    // stones, cut at the board's edges, whose origin is subtracted from every stone and from
    // the reply. Re-sorts both lists and recounts MoveCount.
    void Normalize();
    // Maps every stone and the reply through forward symmetry T (1 … 8) within the current
    // box, then normalises. Any other T leaves the opening as it is.
    void Transform(int T);
    // The same with inverse symmetry T, which undoes Transform(T) for positions whose stones
    // keep 5 squares from every edge.
    void Untransform(int T);

    int8_t OriginX = 0;
    int8_t OriginY = 0;
    int8_t Width = 0;
    int8_t Height = 0;
    int8_t MoveCount = 0;
    TOPlayerMoves FirstMoves;  // stones of the player to move
    TOPlayerMoves SecondMoves; // stones of the other player
    int8_t ReplyX = -1;
    int8_t ReplyY = -1;
    uint32_t PlusCount = 0;  // raises the reply's value in the lookup
    uint32_t MinusCount = 0; // lowers it

private:
    // Maps every stone and the reply through symmetry T (1 … 8), or through its inverse.
    void MapThrough(int T, bool Inverse);
};

// One lookup result: a reply square in board coordinates and the counters of its opening.
class TOResObj : public TObject {
public:
    int8_t X = 0;
    int8_t Y = 0;
    uint32_t PlusCount = 0;
    uint32_t MinusCount = 0;
};

// Largest part of a book file the engine reads; a longer file reads as if it ended there. It
// holds some 480 000 records of six stones, 230 000 of 25.
constexpr size_t MaxBookBytes = size_t{16} << 20;
// Fewest bytes one record can take: the fixed fields and the two stone counts.
constexpr size_t MinBookRecordBytes = 21;

// Reads one opening record that starts at byte Pos of the Size bytes at Data into Op, which
// must be fresh, and advances Pos past it. The stone counts are taken, as the engine takes
// them, from the low byte of their 32-bit fields as a signed number (a negative one reads no
// stones); RawFirstCount and RawSecondCount receive the full fields. Returns false, with Pos
// unchanged and Op partly filled, when the data ends inside the record.
bool ReadBookRecord(const uint8_t* Data, size_t Size, size_t& Pos, TOpenning& Op,
                    int32_t& RawFirstCount, int32_t& RawSecondCount);

// The opening book: a list of openings, which it owns, kept in CompareEntries order, and the
// name of the file it was read from.
class TOpenning_Book : public tList_F {
public:
    TOpenning_Book();
    // Frees every opening.
    ~TOpenning_Book() override;

    // The opening at Index.
    TOpenning* Entry(int32_t Index) const { return ItemAs<TOpenning>(Get(Index)); }

    // Reads the book file Name and appends its openings, then re-sorts. False when the file
    // does not exist or its opening count cannot be read.
    bool LoadFromFile();
    // Appends the openings held in the first Size bytes of Data, at most MaxBookBytes of them,
    // and re-sorts; the byte form of LoadFromFile. Only whole records are taken: reading stops at
    // the first record the data does not hold completely. False when not even the opening count is
    // present.
    bool LoadFromBytes(const uint8_t* Data, size_t Size);
    // Finds every opening equal to Query (in board coordinates) under any of the eight
    // symmetries and appends one TOResObj per match to Results, with the reply mapped back into
    // board coordinates; the caller frees the results. Leaves the book ordered by
    // ComparePositions. True when anything matched.
    bool Search(TList& Results, const TOpenning& Query);

    std::string Name; // the book file
};

// Orders stones descending by X, then by Y: B.X − A.X, then B.Y − A.Y.
int32_t CompareCoords(void* A, void* B);
// Orders positions by MoveCount (descending), then stone by stone over the common length of
// the two FirstMoves lists, then of the two SecondMoves lists; the reply is not compared.
int32_t ComparePositions(void* A, void* B);
// ComparePositions, then the reply: B.ReplyX − A.ReplyX, then B.ReplyY − A.ReplyY.
int32_t CompareEntries(void* A, void* B);

// A point and the extents of the box it lies in.
struct TFramePoint {
    int X;
    int Y;
    int W;
    int H;
};

// One symmetry of the box: the image of a point, with the box's extents exchanged where the
// map exchanges the axes.
using TSymmetryMap = TFramePoint (*)(TFramePoint P);

// The four primitives the eight symmetries are built from, and the identity.
constexpr TFramePoint IdentityMap(TFramePoint P) {
    return P;
}
// Mirror: X becomes W − X.
constexpr TFramePoint MirrorMap(TFramePoint P) {
    return {P.W - P.X, P.Y, P.W, P.H};
}
// Half turn: (W − X, H − Y).
constexpr TFramePoint HalfTurnMap(TFramePoint P) {
    return {P.W - P.X, P.H - P.Y, P.W, P.H};
}
// Quarter turn A: (H − Y, X), the box's axes exchanged.
constexpr TFramePoint QuarterTurnA(TFramePoint P) {
    return {P.H - P.Y, P.X, P.H, P.W};
}
// Quarter turn B: (Y, W − X), the box's axes exchanged.
constexpr TFramePoint QuarterTurnB(TFramePoint P) {
    return {P.Y, P.W - P.X, P.H, P.W};
}
// First one map, then the other, the second working in the box the first one left.
template <TSymmetryMap First, TSymmetryMap Then> constexpr TFramePoint ThenMap(TFramePoint P) {
    return Then(First(P));
}

// Number of symmetry maps; they are numbered 1 … SymmetryCount.
constexpr int SymmetryCount = 8;

// The symmetry maps used by Transform; entry 0 is the identity and unused. Constant tables,
// complete before any code runs, so the program has nothing to install at start.
inline constexpr TSymmetryMap ForwardMaps[SymmetryCount + 1] = {
    IdentityMap,
    IdentityMap,
    MirrorMap,
    QuarterTurnA,
    ThenMap<MirrorMap, QuarterTurnA>,
    HalfTurnMap,
    ThenMap<MirrorMap, HalfTurnMap>,
    QuarterTurnB,
    ThenMap<MirrorMap, QuarterTurnB>,
};
// The maps used by Untransform: InverseMaps[T] undoes ForwardMaps[T] when applied with the
// extents of the mapped box.
inline constexpr TSymmetryMap InverseMaps[SymmetryCount + 1] = {
    IdentityMap,
    IdentityMap,
    MirrorMap,
    QuarterTurnB,
    ThenMap<QuarterTurnB, MirrorMap>,
    HalfTurnMap,
    ThenMap<HalfTurnMap, MirrorMap>,
    QuarterTurnA,
    ThenMap<QuarterTurnA, MirrorMap>,
};

} // namespace zivor
