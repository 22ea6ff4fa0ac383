// Conversions between UTF-8 and UTF-16 through the system's converters.

#include "platform/windows/Wide.h"

#include <windows.h>

namespace zivor {

namespace {

// Text in the code page as UTF-16; false if the converter rejects it.
bool WidenFrom(UINT CodePage, DWORD Flags, const std::string& Text, std::wstring& Wide) {
    int Size = static_cast<int>(Text.size());
    int Length = MultiByteToWideChar(CodePage, Flags, Text.data(), Size, nullptr, 0);
    if (Length <= 0) return false;
    Wide.resize(static_cast<size_t>(Length));
    return MultiByteToWideChar(CodePage, Flags, Text.data(), Size, Wide.data(), Length) == Length;
}

} // namespace

std::wstring native::Widen(const std::string& Text) {
    std::wstring Wide;
    if (Text.empty()) return Wide;
    if (WidenFrom(CP_UTF8, MB_ERR_INVALID_CHARS, Text, Wide)) return Wide;
    if (WidenFrom(CP_ACP, 0, Text, Wide)) return Wide;
    return std::wstring(Text.begin(), Text.end());
}

std::string native::Narrow(const std::wstring& Text) {
    if (Text.empty()) return {};
    int Size = static_cast<int>(Text.size());
    int Length = WideCharToMultiByte(CP_UTF8, 0, Text.data(), Size, nullptr, 0, nullptr, nullptr);
    if (Length <= 0) return {};
    std::string Out(static_cast<size_t>(Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), Size, Out.data(), Length, nullptr, nullptr);
    return Out;
}

} // namespace zivor
