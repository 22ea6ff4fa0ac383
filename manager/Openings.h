#pragma once
// Openings: the stones placed before a game, one given on the command line or many read from
// a file, and the order in which a match plays them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "manager/Rules.h"

namespace zivor::manager {

// The stones of one opening in order, placed alternately x and o, x first.
using TOpening = std::vector<TSquare>;

// Reads an opening of the game Game: squares as "X,Y" separated by blanks or ';', placed
// alternately x and o. Returns nothing, with Error set, if a square is unreadable, off the
// board or repeated, or if the stones already make five in a row by the game's rule.
std::optional<TOpening> ParseOpening(const std::string& Text, std::string& Error,
                                     const TGame& Game = {});

// Reads an openings file of the game Game: one opening a line in the form above; empty lines
// and lines starting with '#' are skipped. Returns nothing, with Error set ("line N: ..."), for
// a bad line or a file without any opening.
std::optional<std::vector<TOpening>> ParseOpeningsText(const std::string& Text, std::string& Error,
                                                       const TGame& Game = {});

// Reads and parses an openings file; Error also covers a file that cannot be read.
std::optional<std::vector<TOpening>> ReadOpeningsFile(const std::string& Path, std::string& Error,
                                                      const TGame& Game = {});

// Puts the openings in a random order drawn from Seed (the same seed, the same order).
void ShuffleOpenings(std::vector<TOpening>& Openings, uint64_t Seed);

// The opening of game Game (from 1) of a match: games 1 and 2 play the first, 3 and 4 the
// second, and so on, starting over after the last; no stones without openings.
TOpening OpeningOfGame(int Game, const std::vector<TOpening>& Openings);

} // namespace zivor::manager
