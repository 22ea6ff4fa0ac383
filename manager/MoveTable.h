#pragma once
// The move table: a tab-separated line for every move and every game of a match, for scripts
// that check long matches (legal answers, times against the budget, memory, status texts).
//
// A move line: "move", game, move number, side, player (1 or 2 as on the command line), square
// "X,Y" (0-based; "-" for a failed move), milliseconds taken, milliseconds allowed, peak
// resident KiB (-1: unknown), "ok" or the failure's name, the status text, and the lines a
// stdio engine sent before its answer that were skipped, joined by " | ".
// A game line after its moves: "game", game, end ("five", "full", "failure" or "abandoned"),
// winner and loser (1 or 2; 0 for none), moves played after the opening, how player 1's and
// player 2's engine process ended after the game ("-" for none, e.g. one started per move),
// and the result text.
// Tabs and line ends inside texts are written as blanks.

#include <string>

#include "manager/Match.h"

namespace zivor::manager {

// The move table lines of game Game (from 1), each ending in "\n".
std::string MoveTableText(int Game, const TGameResult& Result);

} // namespace zivor::manager
