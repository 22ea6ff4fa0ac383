#pragma once
// Text conversion for showing the engine's texts on a terminal: the engine writes Windows-1250
// (the log line and its remarks), terminals expect UTF-8.

#include <string>
#include <string_view>

namespace zivor {

// The Windows-1250 text Text as UTF-8: bytes below 0x80 stay as they are, every other byte
// becomes its character of the code page, and the five bytes the code page leaves undefined
// (0x81, 0x83, 0x88, 0x90, 0x98) become '?', so the result is always printable text.
std::string Cp1250ToUtf8(std::string_view Text);

} // namespace zivor
