#pragma once
// The line codes of a game played under another rule than freestyle: which table each colour's
// lines are read in (five or more, or exactly five), and renju's forbidden moves for black,
// which take every code from black on such a square. The freestyle game never comes here; its
// codes are read as they always were.

#include <cstdint>

#include "board/Board.h"
#include "board/ZivorTypes.h"

namespace zivor {

// Whether the game's rule is freestyle, whose codes the fast readers of the other modules give.
inline bool FreestyleRule() {
    return GameRules.Rule == TRule::Freestyle;
}

// Whether colour index Ci wins only by exactly five: both colours under the standard rule,
// black under renju.
inline bool ExactFiveFor(int Ci) {
    return GameRules.Rule == TRule::Standard ||
           (GameRules.Rule == TRule::Renju && Sides.SideOfColour[Ci] == SideX);
}

// Whether colour index Ci is renju's black, whose double threes, double fours and overlines
// are forbidden.
inline bool RenjuBlack(int Ci) {
    return GameRules.Rule == TRule::Renju && Sides.SideOfColour[Ci] == SideX;
}

// How far from a new stone the codes of the squares on its lines can change: four squares when
// every five or more wins, five when an own stone just beyond a five turns it into six.
inline int LineReach() {
    return GameRules.Rule == TRule::Freestyle ? 4 : 5;
}

// One line through an empty square for one colour under the game's rule: its code and, when
// read in the exact-five table, its flags (LineFlagOverline, LineFlagTwoFours).
struct TRuleLine {
    uint8_t Code = 0;
    uint8_t Flags = 0;
};

// The line of direction Dir (0 … 3) through the empty board square (X, Y) for colour index Ci.
TRuleLine RuleLine(const TLineMasks& Masks, int Dir, int X, int Y, int Ci);

// The reply-square word of colour index Ci's line of direction Dir through the empty board
// square (X, Y), in the table of Ci's rule (the layout of ReplyWordTable).
int32_t RuleReplyWord(const TLineMasks& Masks, int Dir, int X, int Y, int Ci);

// Whether a black stone on the empty board square (X, Y) of Masks is forbidden under renju: it
// makes no five, and it makes an overline, two fours, or two threes each of which can still
// become a straight four on a square that is not forbidden itself. False for any other square.
bool IsForbidden(const TLineMasks& Masks, int X, int Y);

// Both colours' line codes at the empty board square (X, Y) under the game's rule, as a cell's
// DirCodes holds them (byte d: colour 0 in the low nibble, colour 1 in the high one). On a
// square forbidden to renju's black, black's codes are 0. Mark receives the square's renju mark
// (RenjuForbidden, RenjuFarReach; 0 under another rule).
uint32_t RuleDirCodes(const TLineMasks& Masks, int X, int Y, uint8_t& Mark);

// Whether colour index Ci may play the empty board square (X, Y) of the evaluated Board: always,
// but for renju's black on a square its cell marks forbidden. The mark is as current as the
// cell's evaluation.
inline bool MayPlay(const TBoard& Board, int Ci, int X, int Y) {
    return !RenjuBlack(Ci) || (Board.Cell(X, Y).RenjuMark & RenjuForbidden) == 0;
}

// The best line code of colour index Ci at (X, Y) under the game's rule, forbidden squares
// applied: 0 for a square off the board or occupied, and 0 where it is below Floor.
uint8_t RuleBestCode(const TLineMasks& Masks, int X, int Y, int Ci, uint8_t Floor);

} // namespace zivor
