// The win by fours that the full-time search asks at its nodes, on a copy of the line masks
// alone: a four, the one block, the next four on the lines of the last one, every code read
// from the threat detector, so a step costs a few dozen table reads and no evaluation.

#include <algorithm>
#include <cstring>

#include "board/Board.h"
#include "board/Neighbourhood.h"
#include "board/Patterns.h"
#include "board/RuleCodes.h"
#include "board/RunLists.h"
#include "board/Threats.h"
#include "fullsearch/ThreatSpace.h"

namespace zivor {

namespace {

// Key word of the node search's entries, kept apart from those of the board's own searches.
constexpr uint64_t MaskVcfTag = 0x2545F4914F6CDD1DULL;

// One search: the masks it plays on, the two colours, the position's key and the budget.
struct TMaskVcf {
    TLineMasks M;
    int A = 0, D = 1;
    uint64_t Key = 0;
    TThreatBudget* Budget = nullptr;
    TMaskLine* Line = nullptr;
};

// Places or removes a stone of colour index Ci at (X, Y), keeping the key.
void Flip(TMaskVcf& S, int Ci, int X, int Y) {
    FlipStoneBits(Ci, X, Y, S.M);
    S.Key ^= Zobrist().Stone[Sides.SideOfColour[Ci]][X][Y];
}

// Whether the board square (X, Y) holds no stone.
bool Empty(const TLineMasks& M, int X, int Y) {
    return ((M.ByX(0)[X] | M.ByX(1)[X]) & CellBit(Y)) == 0;
}

// The code of colour C's line of direction Dir through the empty board square (X, Y), 0 where
// it cannot reach Floor. Under another rule than freestyle the line is read in the rule's own
// table, and a square forbidden to renju's black holds no code of black's but a five.
template <int Dir, int K>
uint8_t LineCodeOf(const TLineMasks& M, const uint32_t* Words, int X, int Y, uint8_t Floor) {
    const code_from::TLineAt L = code_from::LineAt<Dir>(X, Y);
    if (FreestyleRule()) [[likely]]
        return code_from::LineCodeAbove<Dir, K>(Words, L, Floor);
    const uint8_t Code = RuleLine(M, Dir, X, Y, K).Code;
    if (Code < Floor) return 0;
    if (Code != CodeFive && RenjuBlack(K) && IsForbidden(M, X, Y)) return 0;
    return Code;
}

// Calls Visit(QX, QY) for the empty board squares up to four steps from (X, Y) along the line
// of direction Dir, with that line's colour-C code there (0 where it cannot reach Floor), in
// the order of ScanLineNeighbours; stops when Visit returns true, and then returns true.
template <int Dir, typename TVisit>
bool ScanLine(const TLineMasks& M, int C, int X, int Y, uint8_t Floor, TVisit&& Visit) {
    const uint32_t* Words = reinterpret_cast<const uint32_t*>(&M);
    for (int I = 1; I <= 4; ++I)
        for (int Sense = 1; Sense >= -1; Sense -= 2) {
            const int QX = X + Sense * I * DirDX[Dir], QY = Y + Sense * I * DirDY[Dir];
            if (!OnBoard(QX, QY) || !Empty(M, QX, QY)) continue;
            const uint8_t Code = C == 0 ? LineCodeOf<Dir, 0>(M, Words, QX, QY, Floor)
                                        : LineCodeOf<Dir, 1>(M, Words, QX, QY, Floor);
            if (Visit(QX, QY, Code)) return true;
        }
    return false;
}

// ScanLine over the lines through (X, Y) whose bits are set in Dirs. A stone just placed at
// (X, Y) changes the codes of the squares around it only in the line that joins them, so that
// line's code alone tells what the stone made there.
template <typename TVisit>
bool ScanLines(const TLineMasks& M, int C, int X, int Y, uint8_t Floor, unsigned Dirs,
               TVisit&& Visit) {
    return ((Dirs & 1) && ScanLine<0>(M, C, X, Y, Floor, Visit)) ||
           ((Dirs & 2) && ScanLine<1>(M, C, X, Y, Floor, Visit)) ||
           ((Dirs & 4) && ScanLine<2>(M, C, X, Y, Floor, Visit)) ||
           ((Dirs & 8) && ScanLine<3>(M, C, X, Y, Floor, Visit));
}

// The line codes of colour C at the empty square (X, Y) in the four directions, where they can
// reach a closed three (0 where they cannot).
template <int Dir> uint8_t DirCode(const TLineMasks& M, int C, int X, int Y) {
    const uint32_t* Words = reinterpret_cast<const uint32_t*>(&M);
    return C == 0 ? LineCodeOf<Dir, 0>(M, Words, X, Y, CodeClosedThree)
                  : LineCodeOf<Dir, 1>(M, Words, X, Y, CodeClosedThree);
}

// The directions (bits 0 … 3) in which a stone of colour C at the empty square (X, Y) makes a
// code from Low to High.
unsigned DirsMaking(const TLineMasks& M, int C, int X, int Y, uint8_t Low, uint8_t High) {
    const uint8_t Codes[4] = {DirCode<0>(M, C, X, Y), DirCode<1>(M, C, X, Y),
                              DirCode<2>(M, C, X, Y), DirCode<3>(M, C, X, Y)};
    unsigned Dirs = 0;
    for (int D = 0; D < 4; ++D)
        if (Codes[D] >= Low && Codes[D] <= High) Dirs |= 1u << D;
    return Dirs;
}

// The five-squares of colour C that its stone at (X, Y) made in the lines of Dirs: how many (at
// most two are counted) and the last one found.
int FivesAround(const TMaskVcf& S, int C, int X, int Y, unsigned Dirs, int& Five) {
    int Count = 0;
    ScanLines(S.M, C, X, Y, CodeFive, Dirs, [&](int QX, int QY, uint8_t Code) {
        if (Code != CodeFive) return false;
        Five = QX * BoardSize + QY;
        return ++Count >= 2;
    });
    return Count;
}

// The table key of a node: the position, and the attacker's last stone, whose lines its next
// fours come from (−1 at the start, where every four is tried).
uint64_t NodeKey(const TMaskVcf& S, int Last) {
    const uint64_t* Spare = &Zobrist().Stone[0][0][0]; // side code 0 keys no stone
    const uint64_t From = Last >= 0    ? Spare[Last] << 1 | Spare[Last] >> 63
                          : Last == -1 ? 0
                                       : 0x3C6EF372FE94F82BULL; // a block: its one move
    return S.Key ^ MaskVcfTag ^ From;
}

TThreatResult Attack(TMaskVcf& S, int Last, const int16_t* Moves, int Count, int Left);

// The attacker's four at (X, Y) with Left further fours allowed: the defender's block, its
// counter-four answered by the attacker's block where that is a four too, and the next fours.
TThreatResult Four(TMaskVcf& S, int X, int Y, int Left) {
    if (S.Budget->Spent()) return TThreatResult::Unknown;
    // What the stone makes in each line, read before it is placed: the lines of its fours hold
    // its five-squares, those of its threes its open fours, those of a closed three or more
    // its next fours.
    const unsigned FourDirs = DirsMaking(S.M, S.A, X, Y, CodeFour, CodeFive);
    const unsigned ThreeDirs = DirsMaking(S.M, S.A, X, Y, CodeOpenThree, CodeStraightThree);
    const unsigned ShapeDirs = DirsMaking(S.M, S.A, X, Y, CodeClosedThree, CodeFive);
    Flip(S, S.A, X, Y);
    TThreatResult Result = TThreatResult::Loss;
    int F = -1;
    const int Fives = FivesAround(S, S.A, X, Y, FourDirs, F);
    if (Fives >= 2) {
        Result = TThreatResult::Win;
    } else if (Fives == 1) {
        const int FX = F / BoardSize, FY = F % BoardSize;
        // A block that makes five ends it, one renju forbids black wins; otherwise the
        // defender's stone goes there.
        const bool BlockFives = CodeFrom(S.D, int16_t(FX), int16_t(FY), S.M, CodeFive) == CodeFive;
        if (!BlockFives && RenjuBlack(S.D) && IsForbidden(S.M, FX, FY)) {
            Result = TThreatResult::Win;
            if (S.Line) S.Line->Add(F);
        } else if (!BlockFives) {
            const unsigned CounterDirs = DirsMaking(S.M, S.D, FX, FY, CodeFour, CodeFive);
            Flip(S, S.D, FX, FY);
            int K = -1;
            const int Counter = FivesAround(S, S.D, FX, FY, CounterDirs, K);
            if (Counter == 1) {
                // The defender's block is a four: the attacker must block it, and only a block
                // that is a four itself goes on.
                const uint8_t Code =
                    CodeFrom(S.A, int16_t(K / BoardSize), int16_t(K % BoardSize), S.M, CodeFour);
                if (Code == CodeOpenFour) {
                    Result = TThreatResult::Win;
                } else if (Code == CodeFour && Left > 0) {
                    const int16_t Next = int16_t(K);
                    Result = Attack(S, -2 - K, &Next, 1, Left);
                }
            } else if (Counter == 0) {
                const bool OpenFour =
                    ScanLines(S.M, S.A, X, Y, CodeOpenFour, ThreeDirs,
                              [](int, int, uint8_t Code) { return Code == CodeOpenFour; });
                if (OpenFour) {
                    Result = TThreatResult::Win;
                } else if (Left > 0) {
                    int16_t Next[32];
                    int N = 0;
                    ScanLines(S.M, S.A, X, Y, CodeFour, ShapeDirs,
                              [&](int QX, int QY, uint8_t Code) {
                                  if (Code >= CodeFour) Next[N++] = int16_t(QX * BoardSize + QY);
                                  return false;
                              });
                    Result = Attack(S, X * BoardSize + Y, Next, N, Left);
                }
            }
            if (Result == TThreatResult::Win && S.Line) S.Line->Add(F);
            Flip(S, S.D, FX, FY);
        }
    }
    Flip(S, S.A, X, Y);
    if (Result == TThreatResult::Win && S.Line) S.Line->Add(X * BoardSize + Y);
    return Result;
}

// The attacker's turn: the fours of Moves in order, Left of them allowed on this line. Last
// names where they come from, for the table: the last four's square, −1 at the start, −2 − K
// for the block at K.
TThreatResult Attack(TMaskVcf& S, int Last, const int16_t* Moves, int Count, int Left) {
    const uint64_t Key = NodeKey(S, Last);
    if (const TThreatEntry* E = NodeThreats().Lookup(Key)) {
        if (E->Result > 0 && !S.Line) return TThreatResult::Win;
        if (E->Result < 0 && E->Depth >= Left) return TThreatResult::Loss;
    }
    TThreatResult Result = TThreatResult::Loss;
    for (int I = 0; I < Count; ++I) {
        const TThreatResult R = Four(S, Moves[I] / BoardSize, Moves[I] % BoardSize, Left - 1);
        if (R == TThreatResult::Win) {
            NodeThreats().Remember(Key, R, Left, Moves[I]);
            return R;
        }
        if (R == TThreatResult::Unknown) Result = R;
    }
    if (Result == TThreatResult::Loss) NodeThreats().Remember(Key, Result, Left, -1);
    return Result;
}

} // namespace

void TMaskLine::Add(int Square) {
    if (Count < int(sizeof Squares / sizeof Squares[0])) Squares[Count++] = int16_t(Square);
}

TThreatResult FindNodeVcf(const TSearchBoard& B, int Attacker, int MaxDepth, TThreatBudget& Budget,
                          TMaskLine* Line) {
    const TCandidateList& Fours = *Lists.FourSquares[Attacker];
    if (Fours.Count() == 0) return TThreatResult::Loss;
    static TMaskVcf S; // the masks: off the stack
    std::memcpy(&S.M, &B.Board().Masks, sizeof S.M);
    S.A = Attacker;
    S.D = 1 - Attacker;
    S.Key = B.Key() ^ (B.Mover() == Attacker ? 0 : Zobrist().SideToMove);
    S.Budget = &Budget;
    S.Line = Line;
    if (Line) Line->Count = 0;
    int16_t Moves[BoardSize * BoardSize];
    int N = 0;
    for (int32_t I = 0; I < Fours.Count(); ++I)
        Moves[N++] = int16_t(Fours.At(I)->X * BoardSize + Fours.At(I)->Y);
    return Attack(S, -1, Moves, N, MaxDepth);
}

} // namespace zivor
