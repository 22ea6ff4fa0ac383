// The book records: the three orderings, normalisation, the eight symmetry maps and their
// inverses, cloning, reading records from untrusted bytes, and the search under all
// symmetries.

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "book/Opennings.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

using TStones = std::vector<std::pair<int, int>>;

// An opening with the given stones appended in the given order, nothing normalised.
std::unique_ptr<TOpenning> MakeOpening(const TStones& First, const TStones& Second, int ReplyX,
                                       int ReplyY) {
    // The reply and the stones keep their board coordinates here, and width, height and origin are
    // not set. A test that needs a frame must call Normalize or fill in the extents itself.
    auto Op = std::make_unique<TOpenning>();
    for (auto [X, Y] : First) Op->FirstMoves.Add(new TOCoord(int8_t(X), int8_t(Y)));
    for (auto [X, Y] : Second) Op->SecondMoves.Add(new TOCoord(int8_t(X), int8_t(Y)));
    Op->ReplyX = int8_t(ReplyX);
    Op->ReplyY = int8_t(ReplyY);
    // Set from the two list sizes, because the comparisons put the position with more stones
    // first.
    Op->MoveCount = int8_t(First.size() + Second.size());
    return Op;
}

// The stones of a list as (X, Y) pairs, in list order.
TStones Stones(const TOPlayerMoves& List) {
    TStones Out;
    for (int32_t I = 0; I < List.Count(); ++I) Out.emplace_back(List.Coord(I)->X, List.Coord(I)->Y);
    return Out;
}

// An object in the form list items take.
void* Item(TObject* Object) {
    // Passing through TObject* matters: the derived pointer is converted to its base first, and
    // that address becomes the void*. Going straight from the derived type could give a different
    // address if the base did not sit at its start.
    return Object;
}

// The opening of the normalisation example: own stones (9, 9) and (9, 10), an opponent's
// stone at (10, 9), reply (10, 10).
std::unique_ptr<TOpenning> ExampleOpening() {
    // The three stones form an L with one arm of each colour, so no rotation or mirror maps the
    // position onto itself. A search can therefore match it under one symmetry alone.
    return MakeOpening({{9, 9}, {9, 10}}, {{10, 9}}, 10, 10);
}

// Every field that an opening compares or maps. The origin is not among them: every
// normalisation of a frame already at its origin makes it 0.
void ExpectSameOpening(const TOpenning& A, const TOpenning& B) {
    // The stones are compared in list order, so a list left unsorted after a map fails here even
    // when it holds the right stones.
    EXPECT_EQ(Stones(A.FirstMoves), Stones(B.FirstMoves));
    EXPECT_EQ(Stones(A.SecondMoves), Stones(B.SecondMoves));
    EXPECT_EQ(A.Width, B.Width);
    EXPECT_EQ(A.Height, B.Height);
    EXPECT_EQ(A.MoveCount, B.MoveCount);
    EXPECT_EQ(A.ReplyX, B.ReplyX);
    EXPECT_EQ(A.ReplyY, B.ReplyY);
}

// (8, 12) has the highest Y of the three and still comes last, since Y counts only between stones
// of equal X.
TEST(OpenningsTest, CoordsRunFromTheHighestXDownThenTheHighestY) {
    TOPlayerMoves List;
    for (auto [X, Y] : TStones{{8, 12}, {9, 8}, {9, 9}})
        List.AddSorted(new TOCoord(int8_t(X), int8_t(Y)));
    EXPECT_EQ(Stones(List), (TStones{{9, 9}, {9, 8}, {8, 12}}));
    TOCoord A(9, 9), B(9, 8), C(8, 12);
    EXPECT_LT(CompareCoords(Item(&A), Item(&B)), 0);
    EXPECT_LT(CompareCoords(Item(&B), Item(&C)), 0);
    EXPECT_GT(CompareCoords(Item(&C), Item(&A)), 0);
    EXPECT_EQ(CompareCoords(Item(&A), Item(&A)), 0);
    // The list does not free its stones, so the ones made with new above are deleted by hand. A, B
    // and C live on the stack and never enter the list.
    for (int32_t I = 0; I < List.Count(); ++I) delete List.Coord(I);
}

TEST(OpenningsTest, PositionsIgnoreTheReplyAndEntriesDoNot) {
    auto A = MakeOpening({{6, 6}, {5, 5}}, {{6, 5}}, 7, 7);
    auto B = MakeOpening({{6, 6}, {5, 5}}, {{6, 5}}, 7, 8);
    EXPECT_EQ(ComparePositions(Item(A.get()), Item(B.get())), 0);
    EXPECT_GT(CompareEntries(Item(A.get()), Item(B.get())), 0); // (7, 8) sorts first
    EXPECT_LT(CompareEntries(Item(B.get()), Item(A.get())), 0);

    // More stones sort first; then the first stone that differs decides.
    auto More = MakeOpening({{6, 6}, {5, 5}}, {{6, 5}, {4, 4}}, 7, 7);
    // Four stones against three: the count decides before any coordinate is looked at.
    EXPECT_LT(ComparePositions(Item(More.get()), Item(A.get())), 0);
    auto Higher = MakeOpening({{6, 6}, {5, 6}}, {{6, 5}}, 7, 7);
    // The first own stones are equal, then (5, 6) against (5, 5) decides: the higher Y sorts
    // first, hence a negative result.
    EXPECT_LT(ComparePositions(Item(Higher.get()), Item(A.get())), 0);
    auto OtherSecond = MakeOpening({{6, 6}, {5, 5}}, {{6, 4}}, 7, 7);
    EXPECT_GT(ComparePositions(Item(OtherSecond.get()), Item(A.get())), 0);

    // Stones past the shorter of two lists are not compared.
    auto Split = MakeOpening({{6, 6}}, {{6, 5}, {3, 3}}, 7, 7);
    // Both hold three stones, split 1 + 2 against 2 + 1, so the counts tie. Then (6, 6) meets (6,
    // 6) and (6, 5) meets (6, 5), and the remaining (3, 3) and (5, 5) have no partner, so the
    // result is 0.
    EXPECT_EQ(ComparePositions(Item(Split.get()), Item(A.get())), 0);
}

TEST(OpenningsTest, NormalizeFramesTheExampleAndGetOffsetsPredictsItsOrigin) {
    auto Op = ExampleOpening();
    int8_t OffX = 0, OffY = 0;
    // The origin lies five squares before the lowest stone on each axis: 9 − 5 = 4. GetOffsets
    // must leave the opening as it is, because Normalize below still has to do the whole shift.
    Op->GetOffsets(OffX, OffY);
    EXPECT_EQ(OffX, 4);
    EXPECT_EQ(OffY, 4);
    // Cleared so that the 3 expected below can only come from Normalize counting the stones again.
    Op->MoveCount = 0;
    Op->Normalize();
    EXPECT_EQ(Op->OriginX, 4);
    EXPECT_EQ(Op->OriginY, 4);
    // The box runs from five squares before the lowest stone to five after the highest: 10 + 5 − 4
    // = 11.
    EXPECT_EQ(Op->Width, 11);
    EXPECT_EQ(Op->Height, 11);
    EXPECT_EQ(Op->MoveCount, 3);
    // The shift by (4, 4) makes (9, 9) into (5, 5) and (9, 10) into (5, 6). They were added in the
    // opposite order, so this also shows that Normalize sorts.
    EXPECT_EQ(Stones(Op->FirstMoves), (TStones{{5, 6}, {5, 5}}));
    EXPECT_EQ(Stones(Op->SecondMoves), (TStones{{6, 5}}));
    EXPECT_EQ(Op->ReplyX, 6);
    EXPECT_EQ(Op->ReplyY, 6);

    // Near the edges the box is cut at the board.
    auto Corner = MakeOpening({{0, 1}}, {{18, 19}}, 2, 2);
    Corner->Normalize();
    // For X the stones span 0 to 18: 0 − 5 is raised to 0 and 18 + 5 is lowered to 19, so the
    // width is 19 − 0.
    EXPECT_EQ(Corner->OriginX, 0);
    EXPECT_EQ(Corner->OriginY, 0);
    EXPECT_EQ(Corner->Width, 19);
    EXPECT_EQ(Corner->Height, 19);
}

TEST(OpenningsTest, TransformEightTransposesTheExampleAndResortsItsLists) {
    auto Op = ExampleOpening();
    Op->Normalize();
    Op->Transform(8);
    EXPECT_EQ(Stones(Op->FirstMoves), (TStones{{6, 5}, {5, 5}}));
    EXPECT_EQ(Stones(Op->SecondMoves), (TStones{{5, 6}}));
    EXPECT_EQ(Op->Width, 11);
    EXPECT_EQ(Op->Height, 11);
    EXPECT_EQ(Op->ReplyX, 6);
    EXPECT_EQ(Op->ReplyY, 6);
}

// Each forward map's formula, checked in a box whose extents differ so that a mixed-up W and
// H shows.
TEST(OpenningsTest, ForwardAndInverseMapsFollowTheirFormulas) {
    // The values 2 and 3 and their mirrors 9 − 2 = 7 and 13 − 3 = 10 all differ, so no two of the
    // eight formulas give the same point.
    const int X = 2, Y = 3, W = 9, H = 13;
    struct TCase {
        int T;
        int FX, FY;
        bool Exchanged;
    } Cases[] = {{1, X, Y, false},        {2, W - X, Y, false},     {3, H - Y, X, true},
                 {4, H - Y, W - X, true}, {5, W - X, H - Y, false}, {6, X, H - Y, false},
                 {7, Y, W - X, true},     {8, Y, X, true}};
    for (const TCase& C : Cases) {
        TFramePoint P = ForwardMaps[C.T](TFramePoint{X, Y, W, H});
        EXPECT_EQ(P.X, C.FX) << C.T;
        EXPECT_EQ(P.Y, C.FY) << C.T;
        EXPECT_EQ(P.W, C.Exchanged ? H : W) << C.T;
        EXPECT_EQ(P.H, C.Exchanged ? W : H) << C.T;
        // The inverse gets the extents already exchanged. Map 3 takes (2, 3) to (10, 2) in a box
        // of 13 by 9, so the old H needed to recover Y = 13 − 10 = 3 is now in W.
        TFramePoint Back = InverseMaps[C.T](P);
        EXPECT_EQ(Back.X, X) << C.T;
        EXPECT_EQ(Back.Y, Y) << C.T;
        EXPECT_EQ(Back.W, W) << C.T;
        EXPECT_EQ(Back.H, H) << C.T;
    }
}

TEST(OpenningsTest, UntransformUndoesTransformAwayFromTheEdges) {
    for (int T = 1; T <= SymmetryCount; ++T) {
        // These stones span 7 to 12 and 7 to 11, so the full margin of five fits on each side and
        // the box is 15 by 14. A mirror then keeps the margins, and normalising again changes
        // nothing. The unequal extents also reveal an exchange that is not undone.
        auto Op = MakeOpening({{9, 9}, {9, 10}, {12, 7}}, {{10, 9}, {7, 11}}, 11, 8);
        Op->Normalize();
        // Clone returns a new object that the caller must free, so the pointer goes straight into
        // a unique_ptr.
        std::unique_ptr<TOpenning> Before(Op->Clone());
        Op->Transform(T);
        Op->Untransform(T);
        SCOPED_TRACE(T);
        ExpectSameOpening(*Op, *Before);
    }
    auto Op = ExampleOpening();
    Op->Normalize();
    std::unique_ptr<TOpenning> Before(Op->Clone());
    Op->Transform(3);
    // Map 3 sends (X, Y) to (11 − Y, X): (5, 6) becomes (5, 5) and (5, 5) becomes (6, 5). That
    // reverses the sorted order, so the list must be sorted again after the map.
    EXPECT_EQ(Stones(Op->FirstMoves), (TStones{{6, 5}, {5, 5}}));
    EXPECT_EQ(Stones(Op->SecondMoves), (TStones{{6, 6}}));
    Op->Untransform(3);
    ExpectSameOpening(*Op, *Before);
}

TEST(OpenningsTest, NearAnEdgeAMirrorGrowsTheBox) {
    auto Op = MakeOpening({{2, 9}}, {{8, 9}}, 5, 9);
    Op->Normalize();
    // The left margin is cut at the board: the stones at X 2 and 8 give an origin of 0 and a width
    // of 8 + 5 = 13.
    EXPECT_EQ(Op->Width, 13);
    Op->Transform(2);
    // The mirror gives 13 − 2 = 11 and 13 − 8 = 5. The lowest X now has its full margin of five,
    // and the box ends at 11 + 5 = 16. The frame no longer matches the original one, which is why
    // the round-trip test keeps away from the edges.
    EXPECT_EQ(Stones(Op->FirstMoves), (TStones{{11, 5}}));
    EXPECT_EQ(Stones(Op->SecondMoves), (TStones{{5, 5}}));
    EXPECT_EQ(Op->Width, 16);
}

TEST(OpenningsTest, TransformIgnoresNumbersOutsideOneToEight) {
    auto Op = ExampleOpening();
    std::unique_ptr<TOpenning> Before(Op->Clone());
    // 0 and 9 are the nearest numbers outside the range. The opening is not normalised beforehand,
    // so an ignored call that still normalised would show as (9, 9) turning into (5, 5).
    Op->Transform(0);
    Op->Untransform(9);
    ExpectSameOpening(*Op, *Before);
}

TEST(OpenningsTest, CloneCopiesEveryFieldAndStoneInListOrder) {
    // Sorting while copying would put (9, 9) first, and the comparison in list order would notice.
    auto Op = MakeOpening({{3, 3}, {9, 9}}, {{4, 4}}, 1, 2); // deliberately unsorted
    Op->OriginX = 2;
    Op->OriginY = 3;
    Op->Width = 7;
    Op->Height = 8;
    Op->PlusCount = 11;
    Op->MinusCount = 12;
    std::unique_ptr<TOpenning> Copy(Op->Clone());
    ExpectSameOpening(*Copy, *Op);
    // ExpectSameOpening leaves out the origin and the two counters, so they are checked here.
    // Their values differ, so swapped fields show.
    EXPECT_EQ(Copy->OriginX, 2);
    EXPECT_EQ(Copy->OriginY, 3);
    EXPECT_EQ(Copy->PlusCount, 11u);
    EXPECT_EQ(Copy->MinusCount, 12u);
    // The copy must own stones of its own: with shared ones, the change to X below would reach the
    // original.
    EXPECT_NE(Copy->FirstMoves.Coord(0), Op->FirstMoves.Coord(0));
    Copy->FirstMoves.Coord(0)->X = 0;
    EXPECT_EQ(Op->FirstMoves.Coord(0)->X, 3);
}

// Byte form of a record, written field by field.
struct TRecordBytes {
    std::string Bytes;
    TRecordBytes& Byte(int V) {
        // Keeps the low eight bits, so negative values can be written too: −3 is stored as 0xFD.
        Bytes.push_back(char(V));
        return *this;
    }
    TRecordBytes& Word(uint32_t V) {
        // The lowest byte goes first, so the bytes do not depend on the machine that runs the
        // test.
        for (int S = 0; S < 32; S += 8) Bytes.push_back(char((V >> S) & 0xFF));
        return *this;
    }
    // Five single bytes and two words: 13 bytes before the first stone list.
    TRecordBytes& Header(int W, int H, int Moves, int RX, int RY, uint32_t Plus, uint32_t Minus) {
        return Byte(W).Byte(H).Byte(Moves).Byte(RX).Byte(RY).Word(Plus).Word(Minus);
    }
    // Count is separate from S so that a test can announce more stones than it writes.
    TRecordBytes& List(uint32_t Count, const TStones& S) {
        Word(Count);
        for (auto [X, Y] : S) Byte(X).Byte(Y);
        return *this;
    }
};

// The four bytes of an opening count.
std::string Count(int32_t N) {
    return TRecordBytes().Word(uint32_t(N)).Bytes;
}

// The example position as stored: normalised, side to move first.
std::string ExampleRecord(int ReplyX = 6, int ReplyY = 6, uint32_t Plus = 3, uint32_t Minus = 1) {
    // The record takes 13 + 4 + 4 + 4 + 2 = 27 bytes; the cuts in the loader test are measured
    // against this layout.
    return TRecordBytes()
        .Header(11, 11, 3, ReplyX, ReplyY, Plus, Minus)
        .List(2, {{5, 6}, {5, 5}})
        .List(1, {{6, 5}})
        .Bytes;
}

// Loads a book from the bytes of a string.
bool Load(TOpenning_Book& Book, const std::string& Bytes) {
    return Book.LoadFromBytes(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
}

TEST(OpenningsTest, LoaderReadsRecordsAsStoredAndSortsTheBook) {
    TOpenning_Book Book;
    // The largest 32-bit value shows that the counter is read as unsigned and in full.
    std::string Bytes = Count(2) + ExampleRecord(6, 6, 3, 1) + ExampleRecord(7, 5, 0xFFFFFFFF, 9);
    ASSERT_TRUE(Load(Book, Bytes));
    ASSERT_EQ(Book.Count(), 2);
    const TOpenning* First = Book.Entry(0); // reply (7, 5) sorts first
    EXPECT_EQ(First->ReplyX, 7);
    EXPECT_EQ(First->ReplyY, 5);
    EXPECT_EQ(First->PlusCount, 0xFFFFFFFFu);
    EXPECT_EQ(First->MinusCount, 9u);
    EXPECT_EQ(First->Width, 11);
    EXPECT_EQ(First->MoveCount, 3);
    // The record has no field for the origin, so a loaded entry has 0 there.
    EXPECT_EQ(First->OriginX, 0);
    EXPECT_EQ(Stones(First->FirstMoves), (TStones{{5, 6}, {5, 5}}));
    EXPECT_EQ(Stones(First->SecondMoves), (TStones{{6, 5}}));

    // Lists are taken as they stand, even out of order.
    TOpenning_Book Unsorted;
    ASSERT_TRUE(Load(Unsorted, Count(1) + TRecordBytes()
                                              .Header(11, 11, 2, 6, 6, 0, 0)
                                              .List(2, {{5, 5}, {5, 6}})
                                              .List(0, {})
                                              .Bytes));
    EXPECT_EQ(Stones(Unsorted.Entry(0)->FirstMoves), (TStones{{5, 5}, {5, 6}}));
}

// Untrusted bytes: what loads, and that a truncated record is dropped whole.
TEST(OpenningsTest, LoaderTakesOnlyWholeRecordsFromHostileBytes) {
    // With 27 bytes in the record, a cut at 10 falls inside the header, one at 23 leaves two bytes
    // of the second stone count, and one at 26 loses the Y of the last stone.
    const std::string Good = ExampleRecord();
    struct TCase {
        const char* Name;
        std::string Bytes;
        bool Result;
        int32_t Entries;
    } Cases[] = {
        {"empty file", "", false, 0},
        {"three bytes", std::string("\x01\x00\x00", 3), false, 0},
        {"count only", Count(1), true, 0},
        {"negative count", Count(-1) + Good, true, 0},
        {"smallest count", Count(INT32_MIN) + Good, true, 0},
        {"huge count", Count(INT32_MAX) + Good, true, 1},
        {"count larger than the data", Count(5) + Good + Good, true, 2},
        {"cut in the header", Count(2) + Good + Good.substr(0, 10), true, 1},
        {"cut in the first stones",
         Count(2) + Good +
             TRecordBytes()
                 .Header(11, 11, 10, 0, 0, 0, 0)
                 .List(10, {{5, 5}, {5, 6}, {6, 5}, {6, 6}})
                 .Bytes,
         true, 1},
        {"cut in the second count", Count(2) + Good + Good.substr(0, 23), true, 1},
        {"cut in the second stones", Count(2) + Good + Good.substr(0, Good.size() - 1), true, 1},
        {"stone count without stones",
         Count(1) + TRecordBytes().Header(11, 11, 127, 0, 0, 0, 0).List(127, {}).Bytes +
             std::string(30, '\0'),
         true, 0},
        {"negative low byte reads no stones",
         Count(1) + TRecordBytes().Header(0, 0, 0, 0, 0, 0, 0).Word(0x7FFFFFFF).List(0, {}).Bytes,
         true, 1},
        {"count field with high bytes set",
         Count(1) + TRecordBytes()
                        .Header(0, 0, 1, 0, 0, 0, 0)
                        .Word(0x12345601)
                        .Byte(5)
                        .Byte(5)
                        .List(0, {})
                        .Bytes,
         true, 1},
        {"stones off the board",
         Count(1) + TRecordBytes()
                        .Header(-3, 120, 2, -128, 127, 1, 1)
                        .List(1, {{-100, 120}})
                        .List(1, {{127, -128}})
                        .Bytes,
         true, 1},
        {"trailing junk", Count(1) + Good + "junk", true, 1},
    };
    // The result tells only whether the four bytes of the opening count were there. A cut or
    // missing record still gives true, with the whole records before it kept.
    for (const TCase& C : Cases) {
        TOpenning_Book Book;
        EXPECT_EQ(Load(Book, C.Bytes), C.Result) << C.Name;
        EXPECT_EQ(Book.Count(), C.Entries) << C.Name;
    }
    // Only the low byte of a stone count is used: 0x12345601 means one stone. Its X and Y differ
    // here, so their order is checked as well.
    TOpenning_Book Book;
    ASSERT_TRUE(Load(Book, Count(1) + TRecordBytes()
                                          .Header(0, 0, 1, 0, 0, 0, 0)
                                          .Word(0x12345601)
                                          .Byte(5)
                                          .Byte(7)
                                          .List(0, {})
                                          .Bytes));
    EXPECT_EQ(Stones(Book.Entry(0)->FirstMoves), (TStones{{5, 7}}));
}

TEST(OpenningsTest, LoaderReadsNoMoreThanTheBookLimit) {
    // The largest count keeps the announced number from ending the reading before the size limit
    // does.
    std::string Bytes = Count(INT32_MAX);
    const std::string Empty =
        TRecordBytes().Header(0, 0, 0, 0, 0, 0, 0).List(0, {}).List(0, {}).Bytes;
    // 13 header bytes and two empty lists of four bytes each make 21, the smallest whole record.
    ASSERT_EQ(Empty.size(), MinBookRecordBytes);
    while (Bytes.size() < MaxBookBytes + 1000) Bytes += Empty;
    TOpenning_Book Book;
    ASSERT_TRUE(Load(Book, Bytes));
    // The opening count takes four bytes of the limit, and a record that crosses it is dropped.
    // The records are identical, so this also shows that duplicates are kept.
    EXPECT_EQ(size_t(Book.Count()), (MaxBookBytes - 4) / MinBookRecordBytes);
}

TEST(OpenningsTest, RandomBytesNeverBreakTheLoaderOrTheSearch) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 Gen(20240611);
    auto Query = MakeOpening({{9, 9}, {10, 10}}, {{9, 10}, {10, 9}}, -1, -1);
    for (int Round = 0; Round < 3000; ++Round) {
        std::string Bytes(Gen() % 400, '\0');
        for (char& B : Bytes) B = char(Gen());
        // Half of the rounds get a plausible count, so that records are actually read.
        if (Round % 2 == 0 && Bytes.size() >= 4) {
            std::string N = Count(int32_t(Gen() % 20));
            Bytes.replace(0, 4, N);
        }
        TOpenning_Book Book;
        bool Loaded = Load(Book, Bytes);
        // Four bytes are enough for success, whatever they hold.
        EXPECT_EQ(Loaded, Bytes.size() >= 4);
        // The stored count must not produce more entries than the bytes can hold: 399 bytes have
        // room for at most 19 records of 21.
        EXPECT_LE(size_t(Book.Count()), Bytes.size() / MinBookRecordBytes);
        TList Results;
        // The entries may hold coordinates far off the board, and the search still has to map and
        // compare them.
        Book.Search(Results, *Query);
        for (int32_t I = 0; I < Results.Count(); ++I) delete ItemAs<TOResObj>(Results.Get(I));
    }
}

// Adds an opening to the book as it stands and re-sorts the book.
void AddEntry(TOpenning_Book& Book, std::unique_ptr<TOpenning> Op) {
    // Release passes the opening to the book, so the caller must not use or free it afterwards.
    Book.Add(Op.release());
    // Turned off first so that turning it on again is a real change and sorts the book with the
    // new entry.
    Book.SetSorted(false);
    Book.SetSorted(true);
}

// Searches the book for Query and returns copies of the results, freeing the originals.
std::vector<TOResObj> RunSearch(TOpenning_Book& Book, const TOpenning& Query) {
    TList Results;
    Book.Search(Results, Query);
    std::vector<TOResObj> Out;
    for (int32_t I = 0; I < Results.Count(); ++I) {
        TOResObj* R = ItemAs<TOResObj>(Results.Get(I));
        // Copied by value before the delete, so the returned vector needs no freeing.
        Out.push_back(*R);
        delete R;
    }
    return Out;
}

TEST(OpenningsTest, SearchFindsTheTransposedEntryInTheEighthPassAndTransposesItsReply) {
    // The example normalised and transposed, with the reply (7, 5) in that frame.
    TOpenning_Book Book;
    AddEntry(Book, MakeOpening({{6, 5}, {5, 5}}, {{5, 6}}, 7, 5));
    // MakeOpening sets no extents, so the 11 by 11 box that Normalize gives this position is
    // filled in by hand.
    Book.Entry(0)->Width = 11;
    Book.Entry(0)->Height = 11;
    Book.Entry(0)->PlusCount = 4;
    Book.Entry(0)->MinusCount = 2;
    auto Query = ExampleOpening();
    std::vector<TOResObj> Results = RunSearch(Book, *Query);
    ASSERT_EQ(Results.size(), 1u);
    // Transposed back to (5, 7) in the query's frame, whose origin is (4, 4).
    EXPECT_EQ(Results[0].X, 9);
    // The stored reply (7, 5) becomes (5, 7) when transposed back, and adding the origin gives (5
    // + 4, 7 + 4) = (9, 11).
    EXPECT_EQ(Results[0].Y, 11);
    EXPECT_EQ(Results[0].PlusCount, 4u);
    EXPECT_EQ(Results[0].MinusCount, 2u);
    EXPECT_EQ(Book.Count(), 1); // the entry is back in the book
    // The book stays ordered by position alone, where entries that differ only in their reply
    // count as equal.
    EXPECT_EQ(Book.SortCompare(), ComparePositions);
}

TEST(OpenningsTest, SearchReturnsEveryEntryOfThePositionAndNothingForOthers) {
    TOpenning_Book Book;
    for (auto [RX, RY] : TStones{{6, 6}, {4, 4}, {6, 4}}) {
        auto Op = ExampleOpening();
        // The replies are listed in the frame, so the origin 4 is added to get board squares, and
        // Normalize takes it off again. The reply (8, 8) lies outside the box around the stones,
        // yet the frame must stay at (4, 4) for the three entries to match as one position.
        Op->ReplyX = int8_t(RX + 4);
        Op->ReplyY = int8_t(RY + 4);
        Op->Normalize();
        AddEntry(Book, std::move(Op));
    }
    AddEntry(Book, MakeOpening({{7, 7}, {5, 5}}, {{6, 5}}, 6, 6)); // another position
    auto Query = ExampleOpening();
    std::vector<TOResObj> Results = RunSearch(Book, *Query);
    ASSERT_EQ(Results.size(), 3u);
    std::vector<std::pair<int, int>> Squares;
    for (const TOResObj& R : Results) Squares.emplace_back(R.X, R.Y);
    // Sorted because entries of one position compare equal, so the test does not rely on the order
    // in which they are found.
    std::sort(Squares.begin(), Squares.end());
    EXPECT_EQ(Squares, (TStones{{8, 8}, {10, 8}, {10, 10}}));
    // The three matches and the other position must all still be in the book after the search.
    EXPECT_EQ(Book.Count(), 4);

    auto Unknown = MakeOpening({{3, 3}}, {{4, 4}}, -1, -1);
    EXPECT_TRUE(RunSearch(Book, *Unknown).empty());
}

} // namespace
} // namespace zivor
