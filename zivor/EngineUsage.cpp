/*
 * Holds the fixed texts that zivor's main hands to AnswerCommandLine, which answers from them
 * before any settings are loaded or a move is played; nothing here runs or changes during a turn.
 */
#include "zivor/EngineUsage.h"

namespace zivor {

namespace {

// The usage text of zivor; the folder of the books, learning files and settings follows it.
constexpr const char* EngineUsageText =
    R"(zivor: a five-in-a-row engine for a 20 x 20 board, freestyle rules.

Usage: zivor [--search staircase|full] [--hash MIB]
                        play one move in the working directory
       zivor --help     show this text
       zivor --version  show the version

A game manager starts the engine once per move in a working directory that holds
Tah.dat (the side to play: x or o) and Plocha.dat (the board: 20 lines of 20
characters), and optionally TimeOuts.dat (line 1: seconds for this move; line 2: a
time in milliseconds of which a fifth may be used). The engine writes its move as
X,Y into Tah.dat and one line of commentary into msg.dat, then exits.

  --search KIND  how the move is chosen: staircase (fixed depths and node budgets set
                 by the time budget; the default) or full (deepens while time lasts)
  --hash MIB     transposition table of the full search, 1 to 4096 MiB (default 128)

Both override the settings file zivor.conf in the folder below ("search = full",
"hash = 256", '#' comments); a bad value is reported on standard error and ignored.
Other arguments are ignored.
)";

} // namespace

// The values follow the order of TProgramUsage's fields: name, usage text, what the folder holds.
// A const object at namespace scope is private to its source file by default; the extern
// declaration in the included header is what lets main link to this one.
const TProgramUsage EngineUsage = {"zivor", EngineUsageText,
                                   "Opening books, learning files and zivor.conf"};

} // namespace zivor
