#pragma once
// The turn of the exchange-file engine: the position and the budget read from the exchange
// files, the move chosen through the turn path, the answer written back.

#include <cstdint>
#include <string>

#include "runwide/Turn.h"

namespace zivor {

// Runs one turn of the exchange-file front end: reads the position, chooses a move through
// PlayMove with the search Search and a table of HashMiB, and writes the answer. The books and
// learning files are those of BookBase.
void RunTurn(const std::string& BookBase, TSearchKind Search = TSearchKind::Staircase,
             int32_t HashMiB = DefaultHashMiB);
// RunTurn with the books and learning files of the running program.
void RunTurn();

} // namespace zivor
