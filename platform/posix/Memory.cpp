// The POSIX half of the memory layer: Linux tells the resident peak in /proc/self/status.

#include <fstream>
#include <iterator>
#include <string>

#include "platform/Memory.h"

namespace zivor {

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
