// The flat book of the lookup against the opening list it replaces: on random books (equal
// records, the same position with several replies, positions at the board's edges, records
// that are not normalised, unsorted files) both load the records into the same order and
// report the same matches in the same order for the same queries.

#include <random>
#include <string>
#include <vector>

#include "board/ZivorTypes.h"
#include "book/BookFile.h"
#include "book/CompactBook.h"
#include "book/Opennings.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

// A random position of Stones stones in board coordinates, within Lo … Hi on both axes.
TBookPosition RandomPosition(std::mt19937& Gen, int Stones, int Lo, int Hi) {
    bool Taken[BoardSize][BoardSize] = {};
    auto Square = [&]() {
        for (;;) {
            TBookSquare S{Lo + int(Gen() % uint32_t(Hi - Lo + 1)),
                          Lo + int(Gen() % uint32_t(Hi - Lo + 1))};
            if (!Taken[S.X][S.Y]) {
                Taken[S.X][S.Y] = true;
                return S;
            }
        }
    };
    TBookPosition P;
    for (int I = 0; I < Stones; ++I) (I % 2 == 0 ? P.Other : P.ToMove).push_back(Square());
    P.Reply = Square();
    P.PlusCount = Gen() % 30;
    P.MinusCount = Gen() % 4;
    return P;
}

// The position seen through one of the eight symmetries of the whole board.
TBookPosition BoardImage(const TBookPosition& P, int Symmetry) {
    auto Map = [&](TBookSquare S) {
        int X = S.X, Y = S.Y;
        if (Symmetry & 1) X = BoardSize - 1 - X;
        if (Symmetry & 2) Y = BoardSize - 1 - Y;
        if (Symmetry & 4) std::swap(X, Y);
        return TBookSquare{X, Y};
    };
    TBookPosition Image = P;
    for (auto* List : {&Image.ToMove, &Image.Other})
        for (TBookSquare& S : *List) S = Map(S);
    Image.Reply = Map(P.Reply);
    return Image;
}

// A query in board coordinates, built as the lookup builds it.
void QueryOf(const TBookPosition& P, TOpenning& Query) {
    for (TBookSquare S : P.ToMove)
        Query.FirstMoves.Add(new TOCoord(static_cast<int8_t>(S.X), static_cast<int8_t>(S.Y)));
    for (TBookSquare S : P.Other)
        Query.SecondMoves.Add(new TOCoord(static_cast<int8_t>(S.X), static_cast<int8_t>(S.Y)));
    Query.MoveCount = static_cast<int8_t>(P.ToMove.size() + P.Other.size());
}

// A random book: normalised entries near the centre and at the edges, copies of entries,
// the same position with other replies, and records straight from random bytes.
std::string RandomBook(std::mt19937& Gen, int Entries, std::vector<TBookPosition>& Positions) {
    TOpenning_Book Book;
    for (int I = 0; I < Entries; ++I) {
        const int Kind = int(Gen() % 10);
        if (Kind < 2 && Book.Count() > 0) {
            // A copy of an earlier entry, or its position with another reply and counters.
            TOpenning* Copy = Book.Entry(int32_t(Gen() % uint32_t(Book.Count())))->Clone();
            if (Kind == 1) {
                Copy->ReplyX = static_cast<int8_t>(Gen() % 20);
                Copy->PlusCount = Gen() % 50;
            }
            Book.Add(Copy);
            continue;
        }
        const int Stones = 1 + int(Gen() % 7);
        const bool AtEdge = Kind == 2 || Kind == 3;
        TBookPosition P =
            AtEdge ? RandomPosition(Gen, Stones, 0, 8) : RandomPosition(Gen, Stones, 6, 12);
        Positions.push_back(P);
        auto Entry = MakeBookEntry(P);
        if (Kind == 4) {
            // Not normalised: a frame and a stone count of its own.
            Entry->Width = static_cast<int8_t>(Gen() % 25);
            Entry->MoveCount = static_cast<int8_t>(Entry->MoveCount + int(Gen() % 3) - 1);
        }
        Book.Add(Entry.release());
    }
    // Half the books are sorted, as the book tool writes them; the others are read unsorted.
    if (Gen() % 2 == 0) {
        Book.SetSorted(false);
        Book.SetSorted(true);
    }
    return EncodeBook(Book);
}

// One match as compared: reply square and counters.
struct TMatch {
    int X, Y;
    uint32_t Plus, Minus;
    bool operator==(const TMatch&) const = default;
};

// Prints a match in a failure message.
std::ostream& operator<<(std::ostream& Out, const TMatch& M) {
    return Out << M.X << "," << M.Y << " " << M.Plus << "/" << M.Minus;
}

TEST(CompactBookTest, LoadsRecordsInTheOrderOfTheOpeningList) {
    std::mt19937 Gen(11);
    for (int Round = 0; Round < 30; ++Round) {
        std::vector<TBookPosition> Positions;
        const std::string Bytes = RandomBook(Gen, 50 + Round * 20, Positions);
        const auto* Data = reinterpret_cast<const uint8_t*>(Bytes.data());
        TOpenning_Book Old;
        TCompactBook New;
        ASSERT_TRUE(Old.LoadFromBytes(Data, Bytes.size()));
        ASSERT_TRUE(New.LoadFromBytes(Data, Bytes.size()));
        ASSERT_EQ(New.Count(), Old.Count());
        for (int32_t I = 0; I < Old.Count(); ++I) {
            const TOpenning& O = *Old.Entry(I);
            const TBookRecord& R = New.Record(I);
            ASSERT_EQ(R.ReplyX, O.ReplyX) << Round << " " << I;
            ASSERT_EQ(R.ReplyY, O.ReplyY) << Round << " " << I;
            ASSERT_EQ(R.PlusCount, O.PlusCount) << Round << " " << I;
            ASSERT_EQ(R.MinusCount, O.MinusCount) << Round << " " << I;
            ASSERT_EQ(R.Width, O.Width) << Round << " " << I;
            ASSERT_EQ(int(R.FirstCount), O.FirstMoves.Count()) << Round << " " << I;
            for (int32_t S = 0; S < O.FirstMoves.Count(); ++S)
                ASSERT_EQ(R.First()[S].X, O.FirstMoves.Coord(S)->X) << Round << " " << I;
        }
    }
}

TEST(CompactBookTest, FindsTheSameMatchesInTheSameOrder) {
    std::mt19937 Gen(5);
    int Matched = 0;
    for (int Round = 0; Round < 60; ++Round) {
        std::vector<TBookPosition> Positions;
        const std::string Bytes = RandomBook(Gen, 40 + Round * 5, Positions);
        const auto* Data = reinterpret_cast<const uint8_t*>(Bytes.data());
        TOpenning_Book Old;
        TCompactBook New;
        Old.LoadFromBytes(Data, Bytes.size());
        New.LoadFromBytes(Data, Bytes.size());
        // Several lookups on one book: the searches change records near the edges, and the
        // later lookups see those changes.
        for (int Q = 0; Q < 6; ++Q) {
            TBookPosition P = Q == 5
                                  ? RandomPosition(Gen, 1 + int(Gen() % 7), 0, 19)
                                  : BoardImage(Positions[Gen() % Positions.size()], int(Gen() % 8));
            TOpenning Query;
            QueryOf(P, Query);
            TList OldResults;
            std::vector<TBookMatch> NewResults;
            const bool OldFound = Old.Search(OldResults, Query);
            const bool NewFound = New.Search(NewResults, Query);
            std::vector<TMatch> Want, Got;
            for (int32_t I = 0; I < OldResults.Count(); ++I) {
                const auto* R = ItemAs<TOResObj>(OldResults.Get(I));
                Want.push_back({R->X, R->Y, R->PlusCount, R->MinusCount});
                delete R;
            }
            for (const TBookMatch& R : NewResults)
                Got.push_back({R.X, R.Y, R.PlusCount, R.MinusCount});
            ASSERT_EQ(NewFound, OldFound) << Round << " " << Q;
            ASSERT_EQ(Got, Want) << Round << " " << Q;
            Matched += OldFound ? 1 : 0;
        }
    }
    // The queries come mostly from the books' own positions, so most of them match.
    EXPECT_GT(Matched, 150);
}

TEST(CompactBookTest, TruncatedAndHostileFilesReadAsTheOpeningListReadsThem) {
    std::mt19937 Gen(3);
    std::vector<TBookPosition> Positions;
    const std::string Whole = RandomBook(Gen, 60, Positions);
    for (size_t Cut : {size_t(0), size_t(3), size_t(4), size_t(25), Whole.size() / 2,
                       Whole.size() - 1, Whole.size()}) {
        std::string Bytes = Whole.substr(0, Cut);
        // A count that claims far more records than the bytes hold.
        if (Cut == Whole.size() - 1 && Bytes.size() >= 4) Bytes[3] = 0x7F;
        const auto* Data = reinterpret_cast<const uint8_t*>(Bytes.data());
        TOpenning_Book Old;
        TCompactBook New;
        EXPECT_EQ(New.LoadFromBytes(Data, Bytes.size()), Old.LoadFromBytes(Data, Bytes.size()));
        ASSERT_EQ(New.Count(), Old.Count()) << Cut;
        for (int32_t I = 0; I < Old.Count(); ++I)
            ASSERT_EQ(New.Record(I).PlusCount, Old.Entry(I)->PlusCount) << Cut << " " << I;
    }
    for (int Round = 0; Round < 200; ++Round) {
        std::string Bytes(4 + Gen() % 300, '\0');
        for (char& C : Bytes) C = static_cast<char>(Gen() % 8 == 0 ? Gen() : Gen() % 12);
        Bytes[0] = static_cast<char>(Gen() % 20);
        const auto* Data = reinterpret_cast<const uint8_t*>(Bytes.data());
        TOpenning_Book Old;
        TCompactBook New;
        Old.LoadFromBytes(Data, Bytes.size());
        New.LoadFromBytes(Data, Bytes.size());
        ASSERT_EQ(New.Count(), Old.Count()) << Round;
    }
}

} // namespace
} // namespace zivor
