#pragma once
// The engine's settings file "zivor.conf" in the folder of its books: the way it chooses its
// moves and the size of its transposition table. Every line that cannot be used is reported and
// ignored, so a damaged file never stops the engine from playing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runwide/Turn.h"

namespace zivor {

// Name of the settings file inside the folder of the books.
inline constexpr const char* ConfigFileName = "zivor.conf";
// Largest settings file read; a longer one is reported and ignored as a whole.
constexpr size_t MaxConfigBytes = 64 * 1024;
// Range of the "hash" setting, in MiB.
constexpr int32_t MinHashMiB = 1;
constexpr int32_t MaxHashMiB = 4096;
// Most problems kept for one source; the rest are counted in one closing line.
constexpr size_t MaxConfigProblems = 8;

// What the settings choose for the moves of a run.
struct TEngineConfig {
    TSearchKind Search = TSearchKind::Staircase;
    int32_t HashMiB = DefaultHashMiB;
    bool operator==(const TEngineConfig&) const = default;
};

// The settings and the reports of what was ignored on the way: one line each of printable
// characters in UTF-8 (a folder's non-ASCII letters as they are, any other byte as '?'), fit to
// be shown on standard error or in a protocol line.
struct TConfigResult {
    TEngineConfig Config;
    std::vector<std::string> Problems;
};

// Reads a search name, "staircase" or "full" in any case; false for anything else.
bool ParseSearchKind(std::string_view Text, TSearchKind& Kind);
// Reads a table size: a decimal number of MiB within MinHashMiB..MaxHashMiB; false otherwise.
bool ParseHashMiB(std::string_view Text, int32_t& MiB);

// Applies the text of a settings file to Result: "key = value" lines, '#' starting a comment,
// blanks around keys and values, LF or CR LF line ends. Source names the file in the reports.
void ApplyConfigText(std::string_view Text, const std::string& Source, TConfigResult& Result);

// Applies the settings file of Folder to Result. A missing file changes nothing; one that
// cannot be read or is longer than MaxConfigBytes is reported and ignored.
void ApplyConfigFile(const std::string& Folder, TConfigResult& Result);

} // namespace zivor
