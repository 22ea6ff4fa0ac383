#include "board/Threats.h"

#include <algorithm>

#include "board/Patterns.h"
#include "board/RuleCodes.h"
#include "board/RunLists.h"

namespace zivor {

namespace {

// Appends the squares named by the reply fields of Word, in field order, for the line of
// direction Dir through (X, Y). A word of 0 names no square.
void AppendReplies(int32_t Word, int Dir, int X, int Y, TList& Replies) {
    const int Base = Word & 7;
    for (int Field = 0; Field < 3; ++Field) {
        const int G = (Word >> (3 + 3 * Field)) & 7;
        if (G == 7) continue;
        const int T = Base + G - 5;
        const int RX = X + T * DirDX[Dir], RY = Y + T * DirDY[Dir];
        // Reply fields always name empty board squares; the check only guards the index.
        if (OnBoard(RX, RY)) Replies.Add(SquareObject(RX, RY));
    }
}

// The line codes of both colours in direction Dir through the empty square (X, Y) into
// Code[0][Dir] and Code[1][Dir]. Dir is a constant here, so the line's words are found
// without the layout table at run time.
template <int Dir>
inline void CodesIn(const TLineMasks& Masks, int X, int Y, uint8_t (&Code)[2][4]) {
    const TLineWords L = LineWordsAt(Masks, Dir, X, Y);
    const uint32_t C0 = Window(L.Colour[0], L.Pos), C1 = Window(L.Colour[1], L.Pos);
    const uint32_t E = Window(L.Edge, L.Pos);
    Code[0][Dir] = CompactLineCodeTable[EmptySquareIndex(C0, C1 | E)];
    Code[1][Dir] = CompactLineCodeTable[EmptySquareIndex(C1, C0 | E)];
}

// The line codes of both colours in every direction through the empty square (X, Y) under a
// rule other than freestyle, black's all 0 on a square forbidden to it.
void RuleCodesIn(const TLineMasks& Masks, int X, int Y, uint8_t (&Code)[2][4]) {
    uint8_t Mark = 0;
    const uint32_t Codes = RuleDirCodes(Masks, X, Y, Mark);
    for (int D = 0; D < 4; ++D) {
        Code[0][D] = uint8_t((Codes >> (8 * D)) & 15);
        Code[1][D] = uint8_t((Codes >> (8 * D + 4)) & 15);
    }
}

// The directions of the strongest and the second strongest code of Code (one per direction),
// by the detector's tie rule: a tie goes to the later direction, and the former best becomes
// the second.
void RankDirections(const uint8_t (&Code)[4], int& BestDir, int& SecondDir) {
    uint8_t Best = 0, Second = 0;
    BestDir = SecondDir = -1;
    for (int D = 0; D < 4; ++D) {
        if (Code[D] >= Best) {
            Second = Best;
            SecondDir = BestDir;
            Best = Code[D];
            BestDir = D;
        } else if (Code[D] >= Second) {
            Second = Code[D];
            SecondDir = D;
        }
    }
}

} // namespace

void FindThreat(uint8_t Side, int16_t X, int16_t Y, const TLineMasks& Masks, uint8_t (&Codes)[2],
                bool& Double, TList* Replies) {
    Codes[0] = Codes[1] = 0;
    if (!OnBoard(X, Y)) return;
    if (((Masks.ByX(0)[X] | Masks.ByX(1)[X]) & CellBit(Y)) != 0) return;

    // The searches call this for nearly every square they look at, and most calls want the
    // codes alone: those come from the four lookups pairs straight away, and the ranking of
    // the directions is worked out only when reply squares are asked for.
    uint8_t Code[2][4];
    const bool Freestyle = FreestyleRule();
    if (Freestyle) [[likely]] {
        CodesIn<0>(Masks, X, Y, Code);
        CodesIn<1>(Masks, X, Y, Code);
        CodesIn<2>(Masks, X, Y, Code);
        CodesIn<3>(Masks, X, Y, Code);
    } else {
        RuleCodesIn(Masks, X, Y, Code);
    }
    for (int K = 0; K < 2; ++K)
        Codes[K] = std::max(std::max(Code[K][0], Code[K][1]), std::max(Code[K][2], Code[K][3]));

    const int S = Side == 0 ? 0 : 1;
    if (Codes[S] < CodeOpenThree) {
        Double = false;
        return;
    }
    // The second best code is an open three or better exactly when two directions reach one.
    const int Threats = (Code[S][0] >= CodeOpenThree) + (Code[S][1] >= CodeOpenThree) +
                        (Code[S][2] >= CodeOpenThree) + (Code[S][3] >= CodeOpenThree);
    const bool IsDouble = Threats >= 2;
    if (Replies) {
        int BestDir, SecondDir;
        RankDirections(Code[S], BestDir, SecondDir);
        auto ReplyWord = [&](int D) {
            if (!Freestyle) return RuleReplyWord(Masks, D, X, Y, S);
            const TLineWords L = LineWordsAt(Masks, D, X, Y);
            return LookupReplyWord(D, L.Pos, L.Colour[S], L.Colour[1 - S], L.Edge);
        };
        const int32_t W1 = ReplyWord(BestDir);
        const int32_t W2 = Double && IsDouble ? ReplyWord(SecondDir) : 0;
        if (W1 != 0) {
            AppendReplies(W1, BestDir, X, Y, *Replies);
            if (W2 != 0) AppendReplies(W2, SecondDir, X, Y, *Replies);
        }
    }
    Double = IsDouble;
}

} // namespace zivor
