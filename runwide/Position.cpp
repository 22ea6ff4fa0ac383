/*
 * Rebuilds the shared side and turn state and the given board from a front end's position,
 * replacing what an earlier turn left there.
 */
#include "runwide/Position.h"

#include "board/Board.h"
#include "runwide/Turn.h"

namespace zivor {

void SetUpPosition(const TPosition& Position, TBoard& Board) {
    ResetBoard(Board);
    Sides.MySide = Position.MySide;
    SetupColourTables();
    Turn.StoneCount = 0;
    Turn.FirstStone = {};
    Turn.EarlyOpponentStone = {};
    // Reading order fixes which stones count as the first and the early opponent stone.
    for (int Y = 0; Y < BoardSize; ++Y)
        for (int X = 0; X < BoardSize; ++X) {
            uint8_t Side = Position.Stones[X][Y];
            // Squares with any other code count as empty.
            if (Side != SideX && Side != SideO) continue;
            ++Turn.StoneCount;
            // The count already includes this stone, so the test covers stones 1 and 2; if both
            // are the opponent's, the second overwrites the first.
            if (Turn.StoneCount < 3 && Sides.MySide != Side) Turn.EarlyOpponentStone = {X, Y};
            PlaceStone(Side, static_cast<int8_t>(X), static_cast<int8_t>(Y), Board);
            if (Turn.StoneCount == 1) Turn.FirstStone = {X, Y};
        }
}

} // namespace zivor
