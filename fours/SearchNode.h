#pragma once
// The threat-sequence search: can a colour force a five by playing nothing but fours? A four
// leaves the defender one square, so the search plays the four, answers it on that square and
// looks for the next four near the last attacking stone.

#include <cstdint>
#include <memory>

#include "board/ZivorTypes.h"
#include "platform/List.h"

namespace zivor {

// The searcher for wins by consecutive fours, in three versions of one recursive step: on a
// full board with the cell codes kept current (recording the squares it tries and watching the
// clock), the same with a bound on the sequence length to find a shorter win, and on a bare
// mask record with every code taken from the threat detector. Every step works on its own copy
// of the position, taken from a stack of copies allocated once, at the first search.
class TSearchNode : public TObject {
public:
    TSearchNode();
    ~TSearchNode() override;

    // Forgets the last result and sets the list that receives the squares tried.
    void Reset(TList* AVisited);

    // Whether Side (a colour index) wins by fours starting from one of Moves (square objects),
    // tried in list order; the first winning move goes to MoveX, MoveY and the number of
    // attacking moves of its sequence to FoundDepth. Clears Visited first.
    bool FindFoursWin(const TBoard& Board, const TList& Moves, uint8_t Side);
    // Tries every move of Moves with the length-bounded search; MoveX, MoveY receive the last
    // move that won, BestDepth the shortest length found. Visited is left as it is.
    bool FindShortestFoursWin(const TBoard& Board, const TList& Moves, uint8_t Side);
    // As FindFoursWin, on a bare mask record.
    bool FindMaskFoursWin(const TLineMasks& Masks, const TList& Moves, uint8_t Side);

    // Whether the sequence that starts with Side's stone at (X, Y) wins, on a full board.
    bool FoursWinFrom(const TBoard& Board, int8_t X, int8_t Y, uint8_t Side);
    // The same, bounded by BestDepth; it records no squares, and once the time is over it
    // searches no level below the first.
    bool ShortestFoursWinFrom(const TBoard& Board, int8_t X, int8_t Y, uint8_t Side);
    // The same on a bare mask record.
    bool MaskFoursWinFrom(const TLineMasks& Masks, int8_t X, int8_t Y, uint8_t Side);

    // Recursion levels a search may reach: every level adds two stones to the position, so no
    // sequence on the board can go deeper.
    static constexpr int MaxLevels = BoardSize * BoardSize / 2 + 1;

    uint8_t MoveX = 111; // first move of the last win found; 111 = none
    uint8_t MoveY = 111;
    int32_t Depth = 0;         // attacking moves on the current path of the bounded search
    int32_t BestDepth = 10000; // shortest winning sequence seen by the bounded search
    int32_t FoundDepth = 0;    // length of the sequence the last successful FindFoursWin found
    TList* Visited = nullptr;  // the caller's list of squares tried as attacking moves

private:
    // The recursive steps, at recursion level Level (0 for a first move): on a full board,
    // plain (Bounded false: recording squares, watching the clock) or bounded by BestDepth,
    // and on bare masks.
    template <bool Bounded> bool BoardStep(const TBoard& Board, int X, int Y, int A, int Level);
    bool MaskStep(const TLineMasks& Masks, int X, int Y, int A, int Level);

    // Appends the square object of (X, Y) to Visited unless it is there already.
    void Record(int X, int Y);
    // The code of colour K at (X, Y) of Masks where it is Floor or more, 0 below: the search
    // only tells apart fours, open fours and fives.
    uint8_t MaskCode(const TLineMasks& Masks, int X, int Y, int K, uint8_t Floor);
    // The board copy and the mask copy of a recursion level, allocated at first use.
    TBoard& BoardCopy(int Level);
    TLineMasks& MaskCopy(int Level);

    // What a level's board copy holds. Most steps end without going deeper, and until then a
    // step reads and writes only the cells on the lines of its two stones; so a step copies
    // just those and the record's tail, and the rest of the grid only when it goes deeper.
    struct TLevelCopy {
        bool Framed = false;   // it holds a whole record: later copies take only the position
        bool Complete = false; // every cell of the grid is the step's position, not only those
                               // on the lines of (X, Y) and (RX, RY)
        int8_t X = -1, Y = -1, RX = -1, RY = -1; // the step's stones; −1 for none yet
    };
    // Makes the board copy of Level the position Board for the step at (X, Y): the record's
    // tail and the cells on the lines of (X, Y).
    TBoard& StartCopy(const TBoard& Board, int Level, int X, int Y);
    // Adds to the copy of Level the cells on the lines of the reply square (RX, RY).
    void AddReplyCells(const TBoard& Board, int Level, int RX, int RY);
    // Fills in the rest of the copy of Level from Board, before the step goes deeper.
    void CompleteCopy(const TBoard& Board, int Level);

    // One position copy per recursion level; untouched until a search reaches the level.
    std::unique_ptr<TBoard[]> Boards;
    // The state of each level's copy.
    TLevelCopy Copies[MaxLevels];
    std::unique_ptr<TLineMasks[]> Masks;
};

// The run's one threat-sequence searcher, created and freed by the turn driver.
extern std::unique_ptr<TSearchNode> SearchNode;

} // namespace zivor
