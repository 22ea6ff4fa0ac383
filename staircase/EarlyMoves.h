#pragma once
// The first moves of a game, which are not searched: the answer to the opponent's first stone,
// the engine's second move after opening in the centre, and the two learning files that
// remember which kind of first answer lost the last game.

#include <cstdint>
#include <string>

#include "board/ZivorTypes.h"

namespace zivor {

// State of the neighbour draws of the first answer.
struct TNeighbourDraws {
    bool TowardsCentre = false; // a draw found the first stone far from the centre
    int32_t NeighbourTries = 0; // decreased by every draw
};

// The run's neighbour-draw state.
extern TNeighbourDraws NeighbourDraws;

// Path of the learning file with the distance of the engine's last first answer.
std::string ReplyDistancePath();
// Path of the learning file with the distance to avoid in the next first answer.
std::string AvoidDistancePath();

// The answer with one stone on the board: (9, 9) against an opening at the edge, otherwise a
// neighbour of that stone whose kind (orthogonal or diagonal) avoids the one that lost last.
// Sets the status text.
void FirstReply(int8_t& X, int8_t& Y);

// Draws a square next to the first stone, in the fixed order of random draws.
void RandomNeighbour(int32_t& X, int32_t& Y);

// Whether (X, Y) is one of the fixed second-move shapes for an opponent's stone at (XO, YO)
// diagonal to the centre.
bool SecondMoveDiagonalFits(int32_t X, int32_t Y, int32_t XO, int32_t YO);
// The same for an opponent's stone orthogonally next to the centre.
bool SecondMoveOrthogonalFits(int32_t X, int32_t Y, int32_t XO, int32_t YO);

// The engine's move with two stones on the board, when both lie in the centre block: a random
// fixed shape or a random square near the centre. False when the rules do not apply (or no
// empty square fits them), so the search decides.
bool SecondMove(const TBoard& Board, int8_t& X, int8_t& Y);

// Writes the distance of this first answer into the reply file.
void SaveReplyDistance(int32_t D);
// The distance to avoid in the first answer: the avoid file's value, or 1 or 2 at random when
// it holds 0 or is missing.
int32_t LoadAvoidDistance();
// After a lost game in which the opponent began: copies the last first answer's distance,
// clamped to 0 … 2, into the avoid file.
void RememberLostDistance();

} // namespace zivor
