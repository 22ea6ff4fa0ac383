#pragma once
// The memory the running process has really used: the peak of its resident set, as the
// operating system counts it. Reserved address space that was never touched does not count.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zivor {

// The largest resident set of the running process so far, in bytes; nothing where the system
// does not tell.
std::optional<int64_t> ResidentPeakBytes();

// Reads the resident peak out of the text of a process status file ("VmHWM:  1234 kB"); nothing
// when the text holds no such line.
std::optional<int64_t> ParseResidentPeak(std::string_view StatusText);

} // namespace zivor
