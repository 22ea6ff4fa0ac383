// The POSIX half of the file layer: opening, the replacing write with the stop signals held
// back, the program's own path and folder creation.

#include "platform/Files.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>
#include <system_error>

#include "platform/NativeFiles.h"

namespace zivor {

std::FILE* native::OpenForReading(const std::string& Path) {
    // Opening a FIFO for reading waits for a writer, maybe for ever; without waiting it opens
    // at once and is refused with every other thing that is no regular file.
    int Fd = open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0) return nullptr;
    struct stat Info;
    int Flags = fcntl(Fd, F_GETFL);
    if (fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode) || Flags < 0 ||
        fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK) != 0) {
        close(Fd);
        return nullptr;
    }
    std::FILE* File = fdopen(Fd, "rb");
    if (!File) close(Fd);
    return File;
}

bool PathExists(const std::string& Path) {
    struct stat Info;
    return stat(Path.c_str(), &Info) == 0;
}

bool IsRegularFile(const std::string& Path) {
    struct stat Info;
    return stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
}

namespace {

// Signals that end the process by default and that a manager sends to stop an engine.
constexpr int StopSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// Holds back the stop signals while it lives, so a file being written is finished first; a
// signal that arrived meanwhile takes effect when the guard ends.
class TStopSignalsHeld {
public:
    TStopSignalsHeld() {
        sigset_t Held;
        sigemptyset(&Held);
        for (int Signal : StopSignals) sigaddset(&Held, Signal);
        pthread_sigmask(SIG_BLOCK, &Held, &Previous);
    }
    ~TStopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &Previous, nullptr); }
    TStopSignalsHeld(const TStopSignalsHeld&) = delete;
    TStopSignalsHeld& operator=(const TStopSignalsHeld&) = delete;

private:
    sigset_t Previous;
};

// Writes all of Bytes to the descriptor; false on any failure.
bool WriteAll(int Fd, const std::string& Bytes) {
    size_t Done = 0;
    while (Done < Bytes.size()) {
        ssize_t Wrote = write(Fd, Bytes.data() + Done, Bytes.size() - Done);
        if (Wrote < 0 && errno == EINTR) continue;
        if (Wrote <= 0) return false;
        Done += static_cast<size_t>(Wrote);
    }
    return true;
}

} // namespace

bool WriteWholeFile(const std::string& Path, const std::string& Bytes) {
    // The new contents go to a temporary file beside the target, which then replaces it in one
    // step: a reader, a concurrent engine or a kill at any moment sees the old file or the new
    // one, never a part.
    TStopSignalsHeld Held;
    std::string Temporary = Path + "." + std::to_string(getpid()) + ".tmp";
    const int Flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    int Fd = open(Temporary.c_str(), Flags, 0666);
    if (Fd < 0 && errno == EEXIST) {
        // Left by a killed earlier process that had this process's id: nobody writes it now.
        unlink(Temporary.c_str());
        Fd = open(Temporary.c_str(), Flags, 0666);
    }
    if (Fd < 0) return false;
    bool Ok = WriteAll(Fd, Bytes);
    Ok = (close(Fd) == 0) && Ok;
    Ok = Ok && std::rename(Temporary.c_str(), Path.c_str()) == 0;
    if (!Ok) unlink(Temporary.c_str());
    return Ok;
}

std::string ExecutablePath() {
    char Buffer[PATH_MAX + 1];
    ssize_t Length = readlink("/proc/self/exe", Buffer, PATH_MAX);
    if (Length <= 0) return {};
    return std::string(Buffer, static_cast<size_t>(Length));
}

bool CreateFolders(const std::string& Path) {
    std::error_code Failed;
    std::filesystem::create_directories(Path, Failed);
    return std::filesystem::is_directory(Path, Failed);
}

} // namespace zivor
