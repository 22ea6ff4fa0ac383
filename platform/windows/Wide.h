#pragma once
// Conversions between the engine's UTF-8 strings and the UTF-16 of the Windows wide-character
// calls.

#include <string>

namespace zivor::native {

// Text as UTF-16. Text that is not valid UTF-8 is read in the system's ANSI code page, which is
// what a Windows manager passes when it does not speak UTF-8.
std::wstring Widen(const std::string& Text);

// UTF-16 text as UTF-8.
std::string Narrow(const std::wstring& Text);

} // namespace zivor::native
