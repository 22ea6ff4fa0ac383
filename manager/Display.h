#pragma once
// Text the manager shows on the terminal: the board picture and cleaned-up engine output.

#include <cstddef>
#include <optional>
#include <string>

#include "manager/Rules.h"

namespace zivor::manager {

// The board with column numbers (X) above and below and row numbers (Y) on both sides; the
// stone of the last move, if any, is framed as [x].
std::string BoardPicture(const TGameBoard& Board, const std::optional<TSquare>& Last);

// The first line of an engine's log file (Windows-1250 bytes) as UTF-8 for the terminal, with
// control characters replaced and at most MaxBytes bytes of the file considered.
std::string LogLineForDisplay(const std::string& Cp1250, size_t MaxBytes = 300);

// A status text an engine sent as UTF-8, made safe for the terminal: invalid sequences and
// control characters become '?', and it is cut at a character boundary to at most MaxBytes
// bytes, with "..." appended when longer.
std::string StatusTextForDisplay(const std::string& Utf8, size_t MaxBytes = 300);

// Text from an untrusted source made safe to print: printable ASCII kept, every other byte
// shown as '?', cut to MaxBytes with "..." appended when longer.
std::string Printable(const std::string& Text, size_t MaxBytes = 40);

// "X,Y" for a square.
std::string SquareText(const TSquare& Square);

} // namespace zivor::manager
