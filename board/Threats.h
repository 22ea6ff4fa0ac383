#pragma once
// The threat detector: what a stone on one empty square would make, for both colours, read
// from the line masks of a position alone, with the squares that complete or stop the
// strongest threat of one chosen colour.

#include <algorithm>
#include <cstdint>

#include "board/Patterns.h"
#include "board/RuleCodes.h"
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

// The pieces of CodeFrom, below.
namespace code_from {

// The line of direction Dir through (X, Y): its number in the layout and the square's position
// along it.
struct TLineAt {
    int Line, Pos;
};

template <int Dir> inline TLineAt LineAt(int X, int Y) {
    const TLineLayout& L = LineLayouts[Dir];
    return TLineAt{X * L.LineOfX + Y * L.LineOfY + L.LineBias, Y + (X - Y) * L.PosOfX};
}

// The window of colour K's stones in direction Dir.
template <int Dir, int K> inline uint32_t OwnWindow(const uint32_t* Words, TLineAt L) {
    const TLineLayout& Layout = LineLayouts[Dir];
    return Window(Words[Layout.ColourBase + K * Layout.ColourStride + L.Line], L.Pos);
}

// The colour-K code in direction Dir, whose own window is Own.
template <int Dir, int K> inline uint8_t LineCode(const uint32_t* Words, TLineAt L, uint32_t Own) {
    const TLineLayout& Layout = LineLayouts[Dir];
    const uint32_t Other = Words[Layout.ColourBase + (1 - K) * Layout.ColourStride + L.Line];
    const uint32_t Blockers = Window(Other, L.Pos) | Window(Words[Layout.EdgeBase + L.Line], L.Pos);
    return CompactLineCodeTable[EmptySquareIndex(Own, Blockers)];
}

// The colour-K code in direction Dir where its own stones can reach Floor, and 0 where they
// cannot: CodeFrom's read of a single line, for callers that compare positions line by line.
// Freestyle codes only: under another rule a square's code is not a matter of one line.
template <int Dir, int K>
inline uint8_t LineCodeAbove(const uint32_t* Words, TLineAt L, uint8_t Floor) {
    const uint32_t Own = OwnWindow<Dir, K>(Words, L);
    return OwnWindowBestCode[Own] < Floor ? 0 : LineCode<Dir, K>(Words, L, Own);
}

// CodeFrom for a colour known at compile time. Most squares asked about fall short in every
// line: their own stones alone tell (the best code any blockers leave those stones), read for
// the four lines without a branch, and only the lines that can reach Floor are looked up.
// Inlined as CodeFrom is: the compiler kept the colour-1 copy out of line in the searches that
// ask with a colour known only at run time, and paid a call for every square they examine.
template <int K>
[[gnu::always_inline]] inline uint8_t CodeFromFor(int X, int Y, const TLineMasks& Masks,
                                                  uint8_t Floor) {
    const uint32_t* Words = reinterpret_cast<const uint32_t*>(&Masks);
    const TLineAt L0 = LineAt<0>(X, Y), L1 = LineAt<1>(X, Y), L2 = LineAt<2>(X, Y),
                  L3 = LineAt<3>(X, Y);
    const uint32_t O0 = OwnWindow<0, K>(Words, L0), O1 = OwnWindow<1, K>(Words, L1),
                   O2 = OwnWindow<2, K>(Words, L2), O3 = OwnWindow<3, K>(Words, L3);
    const bool E0 = OwnWindowBestCode[O0] >= Floor, E1 = OwnWindowBestCode[O1] >= Floor,
               E2 = OwnWindowBestCode[O2] >= Floor, E3 = OwnWindowBestCode[O3] >= Floor;
    if (!(E0 | E1 | E2 | E3)) return 0;
    uint8_t Best = 0;
    if (E0) Best = std::max(Best, LineCode<0, K>(Words, L0, O0));
    if (E1) Best = std::max(Best, LineCode<1, K>(Words, L1, O1));
    if (E2) Best = std::max(Best, LineCode<2, K>(Words, L2, O2));
    if (E3) Best = std::max(Best, LineCode<3, K>(Words, L3, O3));
    return Best >= Floor ? Best : 0;
}

} // namespace code_from

// The best line code of colour index Colour (0 or 1) at (X, Y) of Masks, as FindThreat gives it
// in Codes[Colour], where that code is Floor or more, and 0 where it is below Floor (so also for
// a square off the board or occupied). For the searches that only tell apart the strong codes:
// a line whose own stones cannot reach Floor, whatever blocks them, is not looked up at all.
// The searches ask this some millions of times per move and turn most squares away after
// four table reads, so it is inlined into every caller (the compiler would keep it out of the
// larger ones): the callers' constant colour and floor fold in, no call is paid for, and the
// pairs of calls on one square share the reads of its lines.
[[gnu::always_inline]] inline uint8_t CodeFrom(int Colour, int16_t X, int16_t Y,
                                               const TLineMasks& Masks, uint8_t Floor) {
    if (Floor > CodeFive || !OnBoard(X, Y)) return 0;
    if (!FreestyleRule()) [[unlikely]]
        return RuleBestCode(Masks, X, Y, Colour == 0 ? 0 : 1, Floor);
    if (((Masks.ByX(0)[X] | Masks.ByX(1)[X]) & CellBit(Y)) != 0) return 0;
    return Colour == 0 ? code_from::CodeFromFor<0>(X, Y, Masks, Floor)
                       : code_from::CodeFromFor<1>(X, Y, Masks, Floor);
}

} // namespace zivor
