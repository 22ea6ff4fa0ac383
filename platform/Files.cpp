#include "platform/Files.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>

namespace zivor {

bool FileExists(const std::string& Path) {
    std::FILE* F = std::fopen(Path.c_str(), "rb");
    if (!F) return false;
    std::fclose(F);
    return true;
}

bool PathExists(const std::string& Path) {
    struct stat Info;
    return stat(Path.c_str(), &Info) == 0;
}

bool TTextReader::Open(const std::string& Path) {
    Close();
    File = std::fopen(Path.c_str(), "rb");
    Scanned = 0;
    Pending = -2;
    if (!File) return false;
    // A directory opens but cannot be read: the first read tells it from an empty file.
    if (PeekByte() == EOF && std::ferror(File)) {
        Close();
        return false;
    }
    return true;
}

void TTextReader::Close() {
    if (File) std::fclose(File);
    File = nullptr;
}

int TTextReader::NextByte() {
    if (Pending != -2) {
        int B = Pending;
        Pending = -2;
        return B;
    }
    if (!File || Scanned >= ScanLimit) return EOF;
    int B = getc_unlocked(File);
    if (B != EOF) ++Scanned;
    return B;
}

int TTextReader::PeekByte() {
    if (Pending == -2) Pending = NextByte();
    return Pending;
}

bool TTextReader::Eof() {
    return PeekByte() == EOF;
}

bool TTextReader::ReadLine(std::string& Line, size_t KeepBytes) {
    Line.clear();
    if (Eof()) return false;
    for (;;) {
        int B = NextByte();
        if (B == EOF || B == '\n') break;
        if (B == '\r' && PeekByte() == '\n') {
            NextByte();
            break;
        }
        if (Line.size() < KeepBytes) Line.push_back(static_cast<char>(B));
    }
    return true;
}

int ReadFirstByte(const std::string& Path) {
    std::FILE* F = std::fopen(Path.c_str(), "rb");
    if (!F) return FileMissing;
    int B = std::getc(F);
    bool Failed = B == EOF && std::ferror(F);
    std::fclose(F);
    return Failed ? FileMissing : B;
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

namespace {

// Appends to Data the bytes of F up to Limit bytes in all; false on a read error.
bool ReadUpTo(std::FILE* F, size_t Limit, std::vector<uint8_t>& Data) {
    uint8_t Chunk[65536];
    while (Data.size() < Limit) {
        size_t Got = std::fread(Chunk, 1, std::min(sizeof Chunk, Limit - Data.size()), F);
        if (Got == 0) break;
        Data.insert(Data.end(), Chunk, Chunk + Got);
    }
    return std::ferror(F) == 0;
}

} // namespace

std::optional<std::vector<uint8_t>> ReadBinaryFile(const std::string& Path, size_t MaxBytes) {
    std::FILE* F = std::fopen(Path.c_str(), "rb");
    if (!F) return std::nullopt;
    // One byte past the limit tells a file that is too large.
    std::vector<uint8_t> Data;
    bool Ok = ReadUpTo(F, MaxBytes + 1, Data);
    std::fclose(F);
    if (!Ok || Data.size() > MaxBytes) return std::nullopt;
    return Data;
}

std::optional<std::vector<uint8_t>> ReadFilePrefix(const std::string& Path, size_t MaxBytes) {
    std::FILE* F = std::fopen(Path.c_str(), "rb");
    if (!F) return std::nullopt;
    std::vector<uint8_t> Data;
    ReadUpTo(F, MaxBytes, Data); // a read error ends the data where it happened
    std::fclose(F);
    return Data;
}

TInt32Read ReadInt32File(const std::string& Path) {
    TInt32Read Result;
    auto Bytes = ReadFilePrefix(Path, 4);
    if (!Bytes) {
        Result.Exists = PathExists(Path);
        return Result;
    }
    Result.Exists = Result.Opened = true;
    Result.Complete = Bytes->size() == 4;
    uint32_t V = 0;
    for (size_t I = 0; I < Bytes->size(); ++I) V |= static_cast<uint32_t>((*Bytes)[I]) << (8 * I);
    Result.Value = static_cast<int32_t>(V);
    return Result;
}

bool WriteInt32File(const std::string& Path, int32_t Value) {
    uint32_t V = static_cast<uint32_t>(Value);
    std::string Bytes{static_cast<char>(V & 0xFF), static_cast<char>((V >> 8) & 0xFF),
                      static_cast<char>((V >> 16) & 0xFF), static_cast<char>((V >> 24) & 0xFF)};
    return WriteWholeFile(Path, Bytes);
}

std::string ExecutablePath() {
    char Buffer[PATH_MAX + 1];
    ssize_t Length = readlink("/proc/self/exe", Buffer, PATH_MAX);
    if (Length <= 0) return {};
    return std::string(Buffer, static_cast<size_t>(Length));
}

} // namespace zivor
