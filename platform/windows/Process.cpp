// The Windows half of the process layer: the id, and standard input and output in binary mode
// with the CR LF line ends Windows managers expect.

#include "platform/Process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <climits>
#include <cstdio>
#include <string>

namespace zivor {

unsigned long ProcessId() {
    return GetCurrentProcessId();
}

void PrepareStandardStreams() {
    // Text mode would turn CR LF into LF on the way in and stop at a Ctrl+Z byte; the line
    // splitter takes every line end itself, and the writer below adds the CRs.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

long ReadStandardInput(char* Buffer, size_t Size) {
    unsigned Part = static_cast<unsigned>(Size < INT_MAX ? Size : INT_MAX);
    return _read(_fileno(stdin), Buffer, Part);
}

bool WriteStandardOutput(std::string_view Text) {
    std::string Out;
    Out.reserve(Text.size() + 8);
    for (size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == '\n' && (I == 0 || Text[I - 1] != '\r')) Out.push_back('\r');
        Out.push_back(Text[I]);
    }
    return std::fwrite(Out.data(), 1, Out.size(), stdout) == Out.size() && std::fflush(stdout) == 0;
}

} // namespace zivor
