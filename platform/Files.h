#pragma once
// Small-file access for the exchange, settings, learning and book files, and the path of the
// running program. Every reader is bounded, so a huge or hostile file costs no more than the
// few bytes the engine actually uses, and reads regular files only: a FIFO, a device or a
// folder of that name cannot be opened, as if it were missing. Paths are UTF-8 on every
// system.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zivor {

// Whether a regular file of that name exists and can be opened for reading.
bool FileExists(const std::string& Path);
// Whether anything of that name exists, readable or not.
bool PathExists(const std::string& Path);
// Whether that name is a regular file (after symbolic links), readable or not.
bool IsRegularFile(const std::string& Path);

// Sequential reader of a text file, line by line. A line ends at LF or CR LF. Only the first
// KeepBytes bytes of a line are returned; the rest of the line is skipped without being kept.
class TTextReader {
public:
    // Largest number of bytes the reader will scan in one file; a file beyond it reads as if it
    // ended there, so a run never spends its time budget wading through junk.
    static constexpr size_t ScanLimit = 16u << 20;

    TTextReader() = default;
    TTextReader(const TTextReader&) = delete;
    TTextReader& operator=(const TTextReader&) = delete;
    ~TTextReader() { Close(); }

    // Opens Path; false if it cannot be opened or its first read fails (a directory, say).
    bool Open(const std::string& Path);
    // Closes the file (also done by the destructor).
    void Close();
    // True when no byte is left to read.
    bool Eof();
    // Reads the next line into Line (at most KeepBytes bytes of it, without the line end).
    // Returns false, with Line empty, at the end of the file.
    bool ReadLine(std::string& Line, size_t KeepBytes);

private:
    // The next byte of the file (EOF at its end or past the scan limit), taking a peeked one
    // first.
    int NextByte();
    // The next byte without consuming it.
    int PeekByte();
    std::FILE* File = nullptr;
    size_t Scanned = 0;
    int Pending = -2; // −2: nothing peeked
    unsigned char Chunk[4096];
    size_t ChunkAt = 0;  // next byte of Chunk to return
    size_t ChunkEnd = 0; // bytes of Chunk read from the file
};

// Result of ReadFirstByte for a file that cannot be opened or read; an empty file gives EOF
// (−1).
constexpr int FileMissing = -2;

// Reads the first byte of a file: the byte, EOF if the file is empty, FileMissing if it cannot
// be opened or the read fails (a directory, say).
int ReadFirstByte(const std::string& Path);

// Replaces the contents of a file with Bytes through a temporary file in the same folder that is
// renamed over it, with the stop signals held back meanwhile; false if it cannot be created or
// fully written, and then the old file is left as it was.
bool WriteWholeFile(const std::string& Path, const std::string& Bytes);

// Reads a whole binary file of at most MaxBytes bytes; nothing if it cannot be read or is
// larger than that.
std::optional<std::vector<uint8_t>> ReadBinaryFile(const std::string& Path, size_t MaxBytes);

// Reads the first MaxBytes bytes of a binary file (all of a shorter one, up to a read error);
// nothing if it cannot be opened.
std::optional<std::vector<uint8_t>> ReadFilePrefix(const std::string& Path, size_t MaxBytes);

// Outcome of reading a 4-byte integer file.
struct TInt32Read {
    bool Exists = false;   // something of that name exists, readable or not
    bool Opened = false;   // the file could be opened
    bool Complete = false; // all four bytes were read without error
    int32_t Value = 0;     // the bytes read so far, little-endian over a value that starts at 0
};

// Reads the little-endian signed 32-bit integer at the start of a file.
TInt32Read ReadInt32File(const std::string& Path);
// Writes one little-endian signed 32-bit integer as the whole file; false on failure.
bool WriteInt32File(const std::string& Path, int32_t Value);

// Full path of the running program as the operating system reports it, in UTF-8; empty if
// unknown.
std::string ExecutablePath();

// Creates the folder Path and every missing folder above it; false if it does not exist
// afterwards.
bool CreateFolders(const std::string& Path);

// The path of Name inside Folder.
std::string JoinPath(const std::string& Folder, const std::string& Name);

} // namespace zivor
