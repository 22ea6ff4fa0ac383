#include "board/RuleCodes.h"

#include <algorithm>

#include "board/Patterns.h"

namespace zivor {

namespace {

// How deep the checks of a three nest: a three is real when one of its straight-four squares is
// not forbidden, which is a check of that square with the three's stone placed, and so on.
// Below this depth a square counts as not forbidden, which keeps the three real: black then
// rather leaves a square alone than plays a forbidden one.
constexpr int MaxThreeDepth = 6;

// Whether a stone of either colour stands on the board square (X, Y).
inline bool Occupied(const TLineMasks& Masks, int X, int Y) {
    return ((Masks.ByX(0)[X] | Masks.ByX(1)[X]) & CellBit(Y)) != 0;
}

// The line L for colour index Ci: in the exact-five table with its flags, or in the freestyle
// table.
inline TRuleLine ReadLine(const TLineWords& L, int Ci, bool Exact) {
    const uint32_t Blockers = Window(L.Colour[1 - Ci], L.Pos) | Window(L.Edge, L.Pos);
    if (!Exact)
        return TRuleLine{
            CompactLineCodeTable[EmptySquareIndex(Window(L.Colour[Ci], L.Pos), Blockers)], 0};
    const uint32_t Index = ExactSquareIndex(WideWindow(L.Colour[Ci], L.Pos), Blockers);
    return TRuleLine{ExactLineCodeTable[Index], ExactLineFlags[Index]};
}

// Black's four lines through an empty square, read in the exact-five table.
void ReadBlackLines(const TLineMasks& Masks, int X, int Y, TRuleLine (&Lines)[4]) {
    const int B = Sides.ColourIndex[SideX];
    for (int D = 0; D < 4; ++D) Lines[D] = ReadLine(LineWordsAt(Masks, D, X, Y), B, true);
}

bool ForbiddenFrom(const TLineMasks& Masks, int X, int Y, const TRuleLine (&Lines)[4], int Depth);

// What black's four lines through a square make: a five, an overline, the number of fours (a
// line of two fours counting twice) and of threes.
struct TBlackTally {
    bool Five = false, Overline = false;
    int Fours = 0, Threes = 0;
};

// Whether a line code is one of the two kinds of open three.
inline bool IsThree(uint8_t Code) {
    return Code == CodeOpenThree || Code == CodeStraightThree;
}

// The tally of black's four lines Lines through one square.
TBlackTally Tally(const TRuleLine (&Lines)[4]) {
    TBlackTally T;
    for (const TRuleLine& L : Lines) {
        T.Five |= L.Code == CodeFive;
        T.Overline |= (L.Flags & LineFlagOverline) != 0;
        if (L.Code == CodeFour || L.Code == CodeOpenFour)
            T.Fours += (L.Flags & LineFlagTwoFours) ? 2 : 1;
        T.Threes += IsThree(L.Code);
    }
    return T;
}

// Whether black's lines Lines leave the verdict on the square to its threes' straight-four
// squares: two threes or more, and no five, overline or two fours that settle it at once.
bool FarReach(const TRuleLine (&Lines)[4]) {
    const TBlackTally T = Tally(Lines);
    return !T.Five && !T.Overline && T.Fours < 2 && T.Threes >= 2;
}

// Whether black's stone on (X, Y) is forbidden, read from scratch, at nesting depth Depth.
bool ForbiddenAt(const TLineMasks& Masks, int X, int Y, int Depth) {
    if (Depth > MaxThreeDepth) return false;
    TRuleLine Lines[4];
    ReadBlackLines(Masks, X, Y, Lines);
    return ForbiddenFrom(Masks, X, Y, Lines, Depth);
}

// Whether the three in direction Dir that black's stone on (X, Y) of After (the stone placed)
// makes is real: some empty square of its line turns it into a straight four through (X, Y)
// and is not forbidden itself.
bool RealThree(const TLineMasks& After, int X, int Y, int Dir, int Depth) {
    const int B = Sides.ColourIndex[SideX];
    const TLineWords L = LineWordsAt(After, Dir, X, Y);
    const uint32_t Own = WideWindow(L.Colour[B], L.Pos);
    const uint32_t Blockers = Window(L.Colour[1 - B], L.Pos) | Window(L.Edge, L.Pos);
    for (int T = -4; T <= 4; ++T) {
        if (T == 0) continue;
        const int EX = X + T * DirDX[Dir], EY = Y + T * DirDY[Dir];
        if (!OnBoard(EX, EY) || Occupied(After, EX, EY)) continue;
        // The line through (X, Y) with a stone on the square as well.
        const uint32_t With = Own | (uint32_t{1} << (5 + T));
        if (ExactLineCodeTable[ExactSquareIndex(With, Blockers)] != CodeOpenFour) continue;
        if (!ForbiddenAt(After, EX, EY, Depth + 1)) return true;
    }
    return false;
}

// Whether black's stone on (X, Y), whose lines read Lines, is forbidden at nesting depth Depth.
bool ForbiddenFrom(const TLineMasks& Masks, int X, int Y, const TRuleLine (&Lines)[4], int Depth) {
    const TBlackTally T = Tally(Lines);
    // A five wins, whatever else the stone makes.
    if (T.Five) return false;
    if (T.Overline || T.Fours >= 2) return true;
    if (T.Threes < 2) return false;
    TLineMasks After = Masks;
    PlaceStoneOnMasks(SideX, int8_t(X), int8_t(Y), After);
    int Real = 0;
    for (int D = 0; D < 4 && Real < 2; ++D)
        if (IsThree(Lines[D].Code)) Real += RealThree(After, X, Y, D, Depth) ? 1 : 0;
    return Real >= 2;
}

} // namespace

TRuleLine RuleLine(const TLineMasks& Masks, int Dir, int X, int Y, int Ci) {
    return ReadLine(LineWordsAt(Masks, Dir, X, Y), Ci, ExactFiveFor(Ci));
}

int32_t RuleReplyWord(const TLineMasks& Masks, int Dir, int X, int Y, int Ci) {
    const TLineWords L = LineWordsAt(Masks, Dir, X, Y);
    const uint32_t Blockers = Window(L.Colour[1 - Ci], L.Pos) | Window(L.Edge, L.Pos);
    if (!ExactFiveFor(Ci))
        return CompactReplyWordTable[EmptySquareIndex(Window(L.Colour[Ci], L.Pos), Blockers)];
    return ExactReplyWordTable[ExactSquareIndex(WideWindow(L.Colour[Ci], L.Pos), Blockers)];
}

bool IsForbidden(const TLineMasks& Masks, int X, int Y) {
    if (GameRules.Rule != TRule::Renju || !OnBoard(X, Y) || Occupied(Masks, X, Y)) return false;
    return ForbiddenAt(Masks, X, Y, 0);
}

uint32_t RuleDirCodes(const TLineMasks& Masks, int X, int Y, uint8_t& Mark) {
    Mark = 0;
    const bool Exact[2] = {ExactFiveFor(0), ExactFiveFor(1)};
    TRuleLine Lines[2][4];
    for (int D = 0; D < 4; ++D) {
        const TLineWords L = LineWordsAt(Masks, D, X, Y);
        for (int Ci = 0; Ci < 2; ++Ci) Lines[Ci][D] = ReadLine(L, Ci, Exact[Ci]);
    }
    if (GameRules.Rule == TRule::Renju) {
        const int B = Sides.ColourIndex[SideX];
        if (FarReach(Lines[B])) Mark |= RenjuFarReach;
        if (ForbiddenFrom(Masks, X, Y, Lines[B], 0)) {
            Mark |= RenjuForbidden;
            for (TRuleLine& L : Lines[B]) L.Code = 0;
        }
    }
    uint32_t Codes = 0;
    for (int D = 0; D < 4; ++D)
        Codes |= uint32_t(Lines[0][D].Code | (Lines[1][D].Code << 4)) << (8 * D);
    return Codes;
}

uint8_t RuleBestCode(const TLineMasks& Masks, int X, int Y, int Ci, uint8_t Floor) {
    if (!OnBoard(X, Y) || Occupied(Masks, X, Y)) return 0;
    const bool Exact = ExactFiveFor(Ci);
    TRuleLine Lines[4];
    uint8_t Best = 0;
    for (int D = 0; D < 4; ++D) {
        Lines[D] = ReadLine(LineWordsAt(Masks, D, X, Y), Ci, Exact);
        Best = std::max(Best, Lines[D].Code);
    }
    if (Best < Floor || Best == 0) return 0;
    if (Best != CodeFive && RenjuBlack(Ci) && ForbiddenFrom(Masks, X, Y, Lines, 0)) return 0;
    return Best;
}

} // namespace zivor
