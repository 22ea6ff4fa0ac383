#pragma once
// The run-wide square lists: the objects of all 400 squares, the eight candidate lists and the
// per-ply square lists of the searches. The turn driver creates and frees them; everything
// else only reads and edits their contents.

#include <memory>

#include "board/Candidates.h"
#include "board/ZivorTypes.h"

namespace zivor {

// Per-ply lists of visited and refuted squares (plies 0 … 17).
constexpr int VisitedListCount = 18;
// Per-ply reply lists 0 … 14, and the two scratch lists 15 and 16 of the quiet-move scan.
constexpr int ReplyListCount = 17;

// The run-wide lists. Every list refers to the square objects owned by AllSquares.
struct TRunLists {
    std::unique_ptr<TList> ScratchList;                 // scratch list of the alpha-beta search
    std::unique_ptr<TCandidateList> ThreeSquares[2];    // squares of best code 5 or 6, per colour
    std::unique_ptr<TCandidateList> FourSquares[2];     // best code 7
    std::unique_ptr<TCandidateList> OpenFourSquares[2]; // best code 8
    std::unique_ptr<TCandidateList> FiveSquares[2];     // best code 9
    std::unique_ptr<TXYList> AllSquares;                // owns one TXY per square, index X·20 + Y
    std::unique_ptr<TList> VisitedLists[VisitedListCount];
    std::unique_ptr<TList> RefutedLists[VisitedListCount];
    std::unique_ptr<TList> ReplyLists[ReplyListCount];
};

// The run's lists.
extern TRunLists Lists;

// The shared object of square (X, Y); the square must be on the board and the lists created.
inline TXY* SquareObject(int X, int Y) {
    return Lists.AllSquares->SquareAt(X, Y);
}

// Whether a stone of colour index Colour on Square would make a four or an open three: the
// defences the searches keep because they are threats of their own.
inline bool IsThreatSquare(int Colour, const TXY* Square) {
    return Lists.ThreeSquares[Colour]->Contains(Square) ||
           Lists.FourSquares[Colour]->Contains(Square);
}

} // namespace zivor
