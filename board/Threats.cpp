#include "board/Threats.h"

#include "board/Patterns.h"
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

} // namespace

void FindThreat(uint8_t Side, int16_t X, int16_t Y, const TLineMasks& Masks, uint8_t (&Codes)[2],
                bool& Double, TList* Replies) {
    Codes[0] = Codes[1] = 0;
    if (!OnBoard(X, Y)) return;
    if (((Masks.ByX(0)[X] | Masks.ByX(1)[X]) & CellBit(Y)) != 0) return;

    TLineWords Lines[4];
    uint8_t Best[2] = {0, 0}, Second[2] = {0, 0};
    int BestDir[2] = {-1, -1}, SecondDir[2] = {-1, -1};
    for (int D = 0; D < 4; ++D) {
        Lines[D] = LineWordsAt(Masks, D, X, Y);
        uint8_t Code[2];
        LookupLineCodes(D, Lines[D].Pos, Lines[D].Colour[0], Lines[D].Colour[1], Lines[D].Edge,
                        Code[0], Code[1]);
        for (int K = 0; K < 2; ++K) {
            // A tie goes to the later direction, and the former best becomes the second.
            if (Code[K] >= Best[K]) {
                Second[K] = Best[K];
                SecondDir[K] = BestDir[K];
                Best[K] = Code[K];
                BestDir[K] = D;
            } else if (Code[K] >= Second[K]) {
                Second[K] = Code[K];
                SecondDir[K] = D;
            }
        }
    }
    Codes[0] = Best[0];
    Codes[1] = Best[1];

    const int S = Side == 0 ? 0 : 1;
    bool IsDouble = false;
    if (Best[S] >= CodeOpenThree) {
        IsDouble = Second[S] >= CodeOpenThree;
        if (Replies) {
            auto ReplyWord = [&](int D) {
                const TLineWords& L = Lines[D];
                return LookupReplyWord(D, L.Pos, L.Colour[S], L.Colour[1 - S], L.Edge);
            };
            const int32_t W1 = ReplyWord(BestDir[S]);
            const int32_t W2 = Double && IsDouble ? ReplyWord(SecondDir[S]) : 0;
            if (W1 != 0) {
                AppendReplies(W1, BestDir[S], X, Y, *Replies);
                if (W2 != 0) AppendReplies(W2, SecondDir[S], X, Y, *Replies);
            }
        }
    }
    Double = IsDouble;
}

} // namespace zivor
