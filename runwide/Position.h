#pragma once
// A position as a front end hands it to the engine: the engine's side and the stone on every
// square, and setting up the run's board from it.

#include <cstdint>

#include "board/ZivorTypes.h"

namespace zivor {

// The engine's side and the side code on every square, as read from the exchange files or
// gathered from the commands of a game.
struct TPosition {
    uint8_t MySide = 0;                        // the engine's side code
    uint8_t Stones[BoardSize][BoardSize] = {}; // [X][Y]: side code of the stone, 0 = empty
};

// Resets Board, sets the side tables from Position.MySide and places every stone in reading
// order (row by row, each row from X = 0), recording the stone count and the two early stones
// of the turn.
void SetUpPosition(const TPosition& Position, TBoard& Board);

} // namespace zivor
