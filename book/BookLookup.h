#pragma once
// The opening-book lookup of the move selection: reads the book file that matches the stone
// count, looks the position up under all eight symmetries and steers the values of the reply
// squares by the counters of the matching entries.

#include <cstdint>
#include <string>

#include "board/ZivorTypes.h"

namespace zivor {

// Value the lookup gives a reply square that the book strongly recommends.
constexpr int32_t BookFavouriteValue = 20000;

// The book file for a position with StoneCount stones: the folder BaseName names, "/", that
// folder's last component, ".ob" and 1 for an even count or 2 for an odd one. Backslashes in
// BaseName are read as separators and written as "/", as for the learning files.
std::string BookFileName(const std::string& BaseName, int32_t StoneCount);

// The parity digit of the book file for a position with StoneCount stones: 1 for an even
// count, 2 for an odd one.
int BookDigitForStones(int32_t StoneCount);

// The quotient PlusCount / MinusCount above which a reply gets the favourite value outright:
// StoneCount + 10 for an even count, StoneCount + 5 for an odd one.
int32_t BookThreshold(int32_t StoneCount);

// Looks the position of Board up in the book of the run (Settings.BaseName, Turn.StoneCount).
// Every empty square with a positive Value[0] is first blended with Bonus, book or no book;
// then each matching entry raises or scales Value[0] of its reply square unless that square is
// occupied. Returns whether any entry matched.
bool BookLookup(TBoard& Board, int32_t Bonus);

// Lowers the ordering values of Board before the book lookup, given the best root square E:
// when E stops an open three of the opponent, every square that neither makes nor stops a
// four loses all interest; otherwise squares of value 0 get a small value so the book can
// still raise them.
void PrepareBookValues(const TCell& E, TBoard& Board);

} // namespace zivor
