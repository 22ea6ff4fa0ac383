#pragma once
// The running process: its id, and its standard input and output as the line protocol of
// pbrain-zivor uses them.

#include <cstddef>
#include <string_view>

namespace zivor {

// The operating system's id of this process.
unsigned long ProcessId();

// Sets up standard input and output for the line protocol: raw bytes both ways, and a
// manager that closes the pipe shows as a failed write rather than ending the process.
void PrepareStandardStreams();

// Reads what standard input has, up to Size bytes: the number read, 0 at the end of the input,
// negative on an error.
long ReadStandardInput(char* Buffer, size_t Size);

// Writes Text to standard output, every '\n' as the system's line end, and flushes it; false
// if the output is gone.
bool WriteStandardOutput(std::string_view Text);

} // namespace zivor
