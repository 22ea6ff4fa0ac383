// The reading of the resident peak that every system shares; each system's half of the
// platform layer measures the peak itself.

#include "platform/Memory.h"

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

} // namespace zivor
