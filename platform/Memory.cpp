#include "platform/Memory.h"

#include <fstream>
#include <iterator>
#include <string>

namespace zivor {

std::optional<int64_t> ParseResidentPeak(std::string_view StatusText) {
    constexpr std::string_view Key = "VmHWM:";
    size_t At = 0;
    while (At < StatusText.size()) {
        size_t End = StatusText.find('\n', At);
        if (End == std::string_view::npos) End = StatusText.size();
        std::string_view Line = StatusText.substr(At, End - At);
        At = End + 1;
        if (Line.substr(0, Key.size()) != Key) continue;
        Line.remove_prefix(Key.size());
        while (!Line.empty() && (Line.front() == ' ' || Line.front() == '\t'))
            Line.remove_prefix(1);
        int64_t KiB = 0;
        size_t Digits = 0;
        for (; Digits < Line.size() && Line[Digits] >= '0' && Line[Digits] <= '9'; ++Digits) {
            if (Digits >= 15) return std::nullopt; // beyond any real memory
            KiB = KiB * 10 + (Line[Digits] - '0');
        }
        if (Digits == 0 || Line.substr(Digits).find("kB") == std::string_view::npos)
            return std::nullopt;
        return KiB * 1024;
    }
    return std::nullopt;
}

std::optional<int64_t> ResidentPeakBytes() {
#if defined(__linux__)
    std::ifstream Status("/proc/self/status");
    if (!Status) return std::nullopt;
    std::string Text((std::istreambuf_iterator<char>(Status)), std::istreambuf_iterator<char>());
    return ParseResidentPeak(Text);
#else
    return std::nullopt;
#endif
}

} // namespace zivor
