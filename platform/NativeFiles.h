#pragma once
// The one file call of the portable readers that differs between operating systems; each
// system's half of the platform layer (platform/posix/, platform/windows/) defines it. Paths
// are UTF-8.

#include <cstdio>
#include <string>

namespace zivor::native {

// Opens Path for reading in binary mode; nullptr if it cannot be opened or is no regular
// file (a folder, a FIFO, a device), which is never waited on.
std::FILE* OpenForReading(const std::string& Path);

} // namespace zivor::native
