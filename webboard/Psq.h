#pragma once
// The web board's game records: the manager's PSQ records (what zivor-manager --save writes),
// seen as the board's list of moves.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "manager/Rules.h"

namespace zivor::webboard {

// One move of a record: the square (from 0, as on the board) and the time it took.
struct TPsqMove {
    int X = 0;
    int Y = 0;
    int64_t Millis = 0;
};

// The record of a game of Game whose moves alternate x, o, x, ... from the first.
std::string WritePsq(const std::vector<TPsqMove>& Moves, const std::string& XName,
                     const std::string& OName, const manager::TGame& Game = {});

// Reads a record, with or without its footer, of the game Game. Returns nothing, with Error
// set, when the text is no PSQ record of that game: a wrong header (another board, or none),
// another rule in the footer, a move off the board or on a taken square, a move after five in a
// row or a forbidden move, or a line among the moves that reads as no move (one that starts as
// a move, or one that a move follows before the footer's "-1"). The error names the line.
std::optional<std::vector<TPsqMove>> ReadPsq(const std::string& Text, std::string& Error,
                                             const manager::TGame& Game = {});

} // namespace zivor::webboard
