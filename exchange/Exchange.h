#pragma once
// The exchange files shared with the game manager: the engine's side and the board in, the
// move and the log line out, and the time budget of "TimeOuts.dat".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "board/ZivorTypes.h"
#include "runwide/Position.h"
#include "runwide/Settings.h"

namespace zivor {

// The side code named by the first byte of "Tah.dat", or −1 when the byte names none.
int SideFromMoveFileByte(int FirstByte);

// Reads the engine's side from "Tah.dat" and the stones from "Plocha.dat" into Position. A
// "Tah.dat" naming no side leaves the side of the run's tables, or takes the side to move when
// it exists but names none. Returns true exactly when "Plocha.dat" could be opened.
bool ReadPositionFiles(TPosition& Position);

// Resets Board, reads the engine's side and the board, and records the stone count and the two
// early-stone squares. Returns true exactly when "Plocha.dat" could be opened.
bool ReadPosition(TBoard& Board);

// The log line for a move: "%3d.[%2d,%2d] %5d ms...%s" without the line end.
std::string FormatLogLine(int32_t StoneCount, int X, int Y, int64_t ElapsedMs,
                          const std::string& Message);

// Longest line of "TimeOuts.dat" read as a number; a longer line counts as no integer.
constexpr size_t MaxTimeOutsLineBytes = 4096;

// Reads "TimeOuts.dat": its budget, or nothing when the file is absent or cannot be read as a
// file.
std::optional<TTimeBudget> ReadTimeOutsFile();

// Parses one line of "TimeOuts.dat": a decimal integer with optional sign and surrounding
// blanks, or −1 when the line holds anything else or a value outside 32 bits.
int32_t ParseTimeOutsLine(const std::string& Line);

// Writes the move to "Tah.dat" and, when Message is not empty, the log line to "msg.dat".
void WriteAnswer(int8_t X, int8_t Y, const std::string& Message);

} // namespace zivor
