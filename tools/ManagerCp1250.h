#pragma once
// The manager's own conversion of Windows-1250 text (the engines' log files) to UTF-8.

#include <string>
#include <string_view>

namespace zivor::manager {

// Converts Windows-1250 bytes to UTF-8: ASCII stays as it is, every byte from 0x80 up becomes
// its character, and the five bytes the code page leaves undefined become '?'.
std::string ManagerCp1250ToUtf8(std::string_view Bytes);

} // namespace zivor::manager
