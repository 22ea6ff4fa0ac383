#pragma once
// The opening book as the engine's lookup holds it: every record in one flat array and every
// stone in another, instead of an object per record and per stone. A book of 100 000 records
// loads with three allocations; the lookup runs the same sorts, searches and symmetry maps as
// TOpenning_Book, on the same orderings, so it finds the same records in the same order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "book/Opennings.h"
#include "platform/List.h"

namespace zivor {

// One stone of a flat record.
struct TBookStone {
    int8_t X;
    int8_t Y;
};

// One book record in flat form: the fields of a TOpenning, with its stones as a range of the
// book's stone array, those of the player to move first.
struct TBookRecord {
    int8_t OriginX = 0;
    int8_t OriginY = 0;
    int8_t Width = 0;
    int8_t Height = 0;
    int8_t MoveCount = 0;
    int8_t ReplyX = -1;
    int8_t ReplyY = -1;
    uint8_t FirstCount = 0;  // stones of the player to move
    uint8_t SecondCount = 0; // stones of the other player
    uint32_t PlusCount = 0;
    uint32_t MinusCount = 0;
    TBookStone* Stones = nullptr; // FirstCount + SecondCount stones

    // The stones of the player to move and of the other player.
    TBookStone* First() const { return Stones; }
    TBookStone* Second() const { return Stones + FirstCount; }
};

// ComparePositions on flat records.
int32_t CompareRecordPositions(void* A, void* B);
// CompareEntries on flat records.
int32_t CompareRecordEntries(void* A, void* B);

// One match of a lookup: the reply in board coordinates and the counters of its record.
struct TBookMatch {
    int8_t X = 0;
    int8_t Y = 0;
    uint32_t PlusCount = 0;
    uint32_t MinusCount = 0;
};

// The book of one lookup. Order holds the records as TOpenning_Book holds its openings, kept
// by the same quicksort under the same orderings.
class TCompactBook {
public:
    // Reads the book file Name as TOpenning_Book::LoadFromFile does. False when the file does
    // not exist or its opening count cannot be read.
    bool LoadFromFile(const std::string& Name);
    // Takes the records of the first Size bytes of Data as TOpenning_Book::LoadFromBytes does.
    bool LoadFromBytes(const uint8_t* Data, size_t Size);
    // TOpenning_Book::Search: every record equal to Query under any of the eight symmetries,
    // appended to Matches in the order that search reports them. True when anything matched.
    bool Search(std::vector<TBookMatch>& Matches, const TOpenning& Query);

    // Records in book order.
    int32_t Count() const { return Order.Count(); }
    const TBookRecord& Record(int32_t Index) const {
        return *static_cast<const TBookRecord*>(Order.Get(Index));
    }

private:
    // tList_F::SortUnlessInOrder with Compare; a pass that finds the order intact is
    // remembered, so that the next check of an unchanged book can be skipped.
    void SortUnlessInOrder(TListSortCompare Compare);
    // tList_F::SearchFrom(Key, 0, Index) on the sorted book.
    bool Find(void* Key, TListSortCompare Compare, int32_t& Index) const;

    std::vector<TBookRecord> Records;
    std::vector<TBookStone> Stones;
    TList Order;
    // The order last found intact by a pass, or null when the book may have changed since.
    TListSortCompare InOrderUnder = nullptr;
};

} // namespace zivor
