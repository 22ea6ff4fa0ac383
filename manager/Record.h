#pragma once
// Game records in the PSQ form gomoku managers and viewers open, and the replay of a record
// on the terminal.
//
// The form written: the header line "Piskvorky 20x20, 11:11, 0" (with the board's side: 15x15
// for the 15 x 15 board); one line "X,Y,ms" per move, x first, with 1-based coordinates (X the
// column, Y the row) and the move's time in milliseconds (0 for an opening stone); then the
// footer: the x player's name, the o player's name, "-1", and the rule line, the rule's number
// (0 freestyle, 1 standard, 4 renju). Lines end in CR LF.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "manager/Rules.h"

namespace zivor::manager {

// The header line of a record of the game Game.
std::string PsqHeader(const TGame& Game);

// Largest record file the reader accepts; a full board is about 6 KiB.
constexpr size_t PsqFileLimit = 1 << 20;

// One move of a record: the square (0-based, as everywhere in the manager), the side that
// played it and its time in milliseconds.
struct TRecordMove {
    TSquare Square;
    char Side = 'x';
    int64_t Millis = 0;
    bool operator==(const TRecordMove&) const = default;
};

// A game record: the game (its board and rule), the moves in order and the footer's player
// names (x first; empty when the record has no footer).
struct TGameRecord {
    TGame Game;
    std::vector<TRecordMove> Moves;
    std::vector<std::string> Names;
};

// The record as PSQ text, with the footer.
std::string PsqText(const TGameRecord& Record);

// Reads PSQ text, with or without a footer and a UTF-8 byte-order mark at its start: the
// header (a board of 15x15 to 20x20), then the move lines ("X,Y" or "X,Y,ms", 1-based, blanks
// allowed around the numbers), then anything: the names are the non-empty lines before a "-1"
// line of the footer, and the line after it, when it is 0, 1 or 4, names the rule (freestyle
// otherwise). Returns nothing with Error set ("line N: ...") when the header is missing or
// names another board, or a move lies off the board, repeats a square, has a negative time, or
// follows a five in a row (by the rule) or, under renju, a forbidden move.
std::optional<TGameRecord> ParsePsq(const std::string& Text, std::string& Error);

// Reads and parses a record file; Error also covers a file that cannot be read or is larger
// than PsqFileLimit.
std::optional<TGameRecord> ReadPsqFile(const std::string& Path, std::string& Error);

// Writes the record to Path; false with Error set when it cannot be written completely.
bool WritePsqFile(const std::string& Path, const TGameRecord& Record, std::string& Error);

// The replay of a record: who played, then every move with its number, side, square (0-based)
// and time followed by the board after it, and at the end how the record finishes.
std::string ReplayText(const TGameRecord& Record);

} // namespace zivor::manager
