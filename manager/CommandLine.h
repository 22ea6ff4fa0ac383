#pragma once
// The command line of an engine given as one text (after "stdio:"), split into the program
// and its arguments with a shell's quoting, but without a shell: nothing is expanded, and
// the program is run directly.

#include <optional>
#include <string>
#include <vector>

namespace zivor::manager {

// Splits Text into words as a shell splits a simple command: blanks (space, tab, line end)
// separate words; '...' keeps everything inside as it is; "..." too, except that \" \\ \$ and
// \` stand for the character after the backslash; outside quotes a backslash keeps the next
// character as it is. Since no shell runs, a character that would make a shell do more than
// run one program with these words (| & ; < > ( ) $ ` * ? anywhere, ~ or # at the start of a
// word) is refused unless quoted. Returns nothing with Error set for such a character, an
// unterminated quote, a backslash at the end, or no word at all.
std::optional<std::vector<std::string>> SplitCommandLine(const std::string& Text,
                                                         std::string& Error);

} // namespace zivor::manager
