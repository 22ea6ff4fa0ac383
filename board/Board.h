#pragma once
// Setting up a position: the run's side tables, resetting a board record and placing stones on
// a board or on a bare mask record.

#include <cstdint>

#include "board/ZivorTypes.h"

namespace zivor {

// Plies the side table covers: 1 = the engine's root move … 15.
constexpr int MaxSidePly = 15;

// Who plays which colour in this run. Colour index 0 is the engine's own side, 1 the
// opponent's; every per-colour array is indexed through these tables.
struct TSides {
    uint8_t MySide = 0;                    // the engine's side code (0, 1 or 2)
    uint8_t OppSide = 0;                   // OpponentOf[MySide]
    uint8_t ColourIndex[4] = {0, 0, 0, 0}; // side code → colour index
    uint8_t SideOfColour[2] = {0, 0};      // colour index → side code
    uint8_t OppOfColour[2] = {0, 0};       // colour index → the other colour's side code
    uint8_t PlySide[MaxSidePly + 1] = {};  // ply → side code of the side moving there
};

// The run's side tables.
extern TSides Sides;

// Steps 1–3 of SetupSides: the opponent's side and the colour-index tables from MySide. The
// position reader runs them before placing any stone.
void SetupColourTables();

// Fixes the side tables of the run from MySide, including the side of every search ply. The
// search's own first ply is set up by the turn path (SetupRootPly).
void SetupSides();

// Puts a zero-filled board record into the empty-position state.
void ResetBoard(TBoard& Board);

// Copies the position of From into To, which must hold a position already (a reset board or
// a copy of one): the cells of the 20 × 20 squares, the line masks, the bounding box and the
// margin. The off-board frame of every such board is the same and never changes, so the copy
// leaves it out: less than half of the record is moved.
void CopyPosition(const TBoard& From, TBoard& To);

// Copies the cells of the 20 × 20 board squares of From into To, and nothing else.
void CopyGrid(const TBoard& From, TBoard& To);

// Takes back in To, a copy of From in which a stone was then placed on (X, Y) and the squares
// on its lines re-evaluated, what that did to the grid: the cells of (X, Y) and of the board
// squares up to four steps from it along the four lines are copied from From, a few dozen cells
// where CopyPosition moves four hundred. Nothing is copied for a square off the board.
void CopyMoveCells(const TBoard& From, TBoard& To, int X, int Y);

// Copies the part of the position record that follows the grid (the line masks, the bounding
// box and the margin) from From into To.
void CopyPositionTail(const TBoard& From, TBoard& To);

// Copies the stone words of From (both colours' straight and diagonal lines) into To and
// leaves To's off-board words as they are: for records that already hold the same ones.
void CopyStoneWords(const TLineMasks& From, TLineMasks& To);

// Whether two mask records hold the same off-board words.
bool SameEdgeWords(const TLineMasks& A, const TLineMasks& B);

// Places a stone of Side on (X, Y): cell values, content and line bits, and the bounding box.
// Squares off the board are ignored. Always returns true.
bool PlaceStone(uint8_t Side, int8_t X, int8_t Y, TBoard& Board);

// Places a stone of Side in a bare mask record if (X, Y) is a free board square; returns
// whether it did.
bool PlaceStoneOnMasks(uint8_t Side, int8_t X, int8_t Y, TLineMasks& Masks);

} // namespace zivor
