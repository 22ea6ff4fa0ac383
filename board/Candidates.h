#pragma once
// The candidate square lists: for each colour, the empty squares where a stone would make an
// open three, a four, an open four or a five, kept current as the best line codes of squares
// change, so the searches never have to scan the board for them.

#include <cstdint>

#include "board/ZivorTypes.h"

namespace zivor {

// A list of square objects that holds each square at most once, in the order the squares were
// added. A presence flag per board square answers membership without a scan; the mutators of
// the list base that would bypass the flags are hidden, so the list can only change through
// Append, Erase and Clear.
class TCandidateList : public TXYList {
public:
    TCandidateList() = default;

    // Whether Square is in the list.
    bool Contains(const TXY* Square) const { return Square && Present[FlagOf(Square)]; }
    // Whether the square (X, Y) is in the list; false for squares off the board.
    bool Contains(int X, int Y) const { return OnBoard(X, Y) && Present[X * BoardSize + Y]; }
    // Appends Square unless the list already holds it.
    void Append(TXY* Square);
    // Removes Square if the list holds it, closing the gap.
    void Erase(const TXY* Square);
    // Removes every square.
    void Clear() override;

    // Whether the presence flags agree with the list: every square held once and flagged, and
    // no flag without its square.
    bool Consistent() const;

    // Editing by position or by raw reference would leave the presence flags stale.
    int32_t Add(void*) = delete;
    void Insert(int32_t, void*) = delete;
    void Delete(int32_t) = delete;
    void Put(int32_t, void*) = delete;
    int32_t Remove(const void*) = delete;

private:
    // Flag index of a square object; objects off the board share no flag with board squares.
    static int FlagOf(const TXY* Square) {
        return OnBoard(Square->X, Square->Y) ? Square->X * BoardSize + Square->Y
                                             : BoardSize * BoardSize;
    }

    // One flag per board square, plus one that stays false for anything off the board.
    bool Present[BoardSize * BoardSize + 1] = {};
};

// The best line codes of one square: Code[0] for colour index 0, Code[1] for colour index 1.
struct TCodePair {
    uint8_t Code[2];
};

// The code pair held in a cell's two best-code bytes.
inline TCodePair CodePairOf(const uint8_t (&Best)[2]) {
    return TCodePair{{Best[0], Best[1]}};
}

// Appends the shared object of (X, Y) to List unless it is already there; squares off the board
// are ignored.
void AddCandidate(int32_t X, int32_t Y, TCandidateList& List);

// Removes the shared object of (X, Y) from List; squares off the board are ignored.
void RemoveCandidate(int32_t X, int32_t Y, TCandidateList& List);

// Reports a change of the best codes of (X, Y) from Before to After to all eight lists. A change
// between the two kinds of open three moves the square to the end of its threes list.
void UpdateCandidates(int32_t X, int32_t Y, TCodePair Before, TCodePair After);

// Like UpdateCandidates, but a change between the two kinds of open three leaves the square
// where it is.
void UpdateCandidatesKeepThrees(int32_t X, int32_t Y, TCodePair Before, TCodePair After);

// Reports a change of the best codes of (X, Y) to the four, open-four and five lists only.
void UpdateFourCandidates(int32_t X, int32_t Y, TCodePair Before, TCodePair After);

// Whether UpdateFourCandidates acts on a change from Before to After at all: some colour's code
// changes to or from a four, open four or five. Other changes leave every list as it is.
inline bool ChangesFourLists(TCodePair Before, TCodePair After) {
    for (int K = 0; K < 2; ++K)
        if (Before.Code[K] != After.Code[K] && (Before.Code[K] >= 7 || After.Code[K] >= 7))
            return true;
    return false;
}

// Reports the code changes between two positions of the square of a move at (X, Y) and of the
// squares up to four steps from it along the four directions (five under the exact-five rules).
// Only the best-code bytes of the two boards' cells are read.
void UpdateCandidatesAround(int32_t X, int32_t Y, const TBoard& FromGrid, const TBoard& ToGrid);

} // namespace zivor
