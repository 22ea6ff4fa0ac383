#pragma once
// The threat detector: what a stone on one empty square would make, for both colours, read
// from the line masks of a position alone, with the squares that complete or stop the
// strongest threat of one chosen colour.

#include <cstdint>

#include "board/ZivorTypes.h"

namespace zivor {

// Examines the empty square (X, Y) of the position Masks. Codes receive, per colour index, the
// best line code that a stone of that colour would make there over the four directions (0, 0
// for a square off the board or occupied). For the colour Side selects (0: colour index 0, any
// other value: colour index 1), Double is set to whether two different directions reach an open
// three or better; on entry it says whether the replies of the second threat are wanted too.
// When Replies is not null, the reply squares of that colour's strongest threat (and, if asked
// for and present, those of its second threat) are appended to it as shared square objects.
// For a square off the board or occupied, Double and Replies are left as they were.
void FindThreat(uint8_t Side, int16_t X, int16_t Y, const TLineMasks& Masks, uint8_t (&Codes)[2],
                bool& Double, TList* Replies);

// The fewest own stones, besides the square itself, that a line window needs for each line
// code: a five needs four more in a row, a four or an open four three, any three two, any two
// one.
inline constexpr int StonesForCode[10] = {0, 0, 1, 1, 2, 2, 2, 3, 3, 4};

// The best line code of colour index Colour (0 or 1) at (X, Y) of Masks, as FindThreat gives it
// in Codes[Colour], where that code is Floor or more, and 0 where it is below Floor (so also for
// a square off the board or occupied). For the searches that only tell apart the strong codes:
// a line whose own stones cannot reach Floor, whatever blocks them, is not looked up at all.
uint8_t CodeFrom(int Colour, int16_t X, int16_t Y, const TLineMasks& Masks, uint8_t Floor);

} // namespace zivor
