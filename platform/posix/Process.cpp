// The POSIX half of the process layer: the id, and standard input and output over plain reads
// and writes.

#include "platform/Process.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace zivor {

unsigned long ProcessId() {
    return static_cast<unsigned long>(getpid());
}

void PrepareStandardStreams() {
    // A manager that closes the pipe ends the game; the failed write ends the loop instead.
    std::signal(SIGPIPE, SIG_IGN);
}

long ReadStandardInput(char* Buffer, size_t Size) {
    for (;;) {
        ssize_t Got = read(STDIN_FILENO, Buffer, Size);
        if (Got < 0 && errno == EINTR) continue;
        return static_cast<long>(Got);
    }
}

bool WriteStandardOutput(std::string_view Text) {
    return std::fwrite(Text.data(), 1, Text.size(), stdout) == Text.size() &&
           std::fflush(stdout) == 0;
}

} // namespace zivor
