#pragma once
// The move list of a search ply: the 20 empty squares with the highest ordering value for the
// side to move, kept as verbatim cell copies sorted best first.

#include <cstdint>

#include "board/ZivorTypes.h"
#include "staircase/PlyState.h"

namespace zivor {

// Key of an empty entry of a move list; only this key is written into such an entry.
constexpr int32_t EmptyMoveKey = -20000000;

// Builds the move list of ply P (1 … 15) from the ply's board for the colour MoverIndex: the
// squares of the bounding box widened by the board's candidate margin and clipped to the board
// are scanned column by column; the first 20 with a positive value are sorted once, every
// later one is inserted, and a list left short is padded with empty entries. Plies outside
// 1 … 15 have no list and are ignored.
void BuildMoveList(int32_t P);

// Sorts the 20 entries of List by Value[MoverIndex], descending, with the engine's quicksort,
// whose handling of equal keys fixes the order the searches see.
void SortMoveList(TMoveList& List);

// Puts Cell into the full, sorted List if its Value[MoverIndex] beats the last entry's: the
// place is found by bisection, the later entries move down one place and the last one drops
// out. An equal key met by the bisection puts Cell before that entry.
void InsertIntoMoveList(const TCell& Cell, TMoveList& List);

} // namespace zivor
