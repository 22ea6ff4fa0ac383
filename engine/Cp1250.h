#pragma once
// Converting the engine's Windows-1250 status texts into UTF-8 for front ends that speak UTF-8.

#include <string>
#include <string_view>

namespace zivor {

// The UTF-8 form of Windows-1250 bytes. Bytes below 0x80 are copied; the five bytes the code
// page leaves unassigned become U+FFFD.
std::string Cp1250ToUtf8(std::string_view Text);

} // namespace zivor
