/*
 * Reads small files under byte limits, as text lines or raw bytes, through C streams that
 * native::OpenForReading opens. TTextReader refills a 4096-byte chunk, and its one-byte lookahead
 * in Pending serves both the end-of-file test and the CR LF check. The binary readers share
 * ReadUpTo but differ on a long or failing file: ReadBinaryFile rejects it, ReadFilePrefix returns
 * what it got.
 */
#include "platform/Files.h"

#include <algorithm>

#include "platform/NativeFiles.h"

namespace zivor {

bool FileExists(const std::string& Path) {
    std::FILE* F = native::OpenForReading(Path);
    if (!F) return false;
    std::fclose(F);
    return true;
}

bool TTextReader::Open(const std::string& Path) {
    Close();
    File = native::OpenForReading(Path);
    Scanned = 0;
    // A byte peeked from an earlier file must not become the first byte of this one.
    Pending = -2;
    ChunkAt = ChunkEnd = 0;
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
    if (ChunkAt == ChunkEnd) {
        ChunkAt = 0;
        ChunkEnd = std::fread(Chunk, 1, sizeof Chunk, File);
        if (ChunkEnd == 0) return EOF;
    }
    // Counted when fetched from the chunk, so a byte that is peeked and then taken counts once.
    ++Scanned;
    return Chunk[ChunkAt++];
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
        // CR ends the line only right before LF; a lone CR stays in the text. The peeked LF must
        // be consumed here, or the next call would return an extra empty line.
        if (B == '\r' && PeekByte() == '\n') {
            NextByte();
            break;
        }
        // Bytes past KeepBytes are dropped but still read: with KeepBytes 2, "abcd" gives "ab",
        // and the next call starts on the following line.
        if (Line.size() < KeepBytes) Line.push_back(static_cast<char>(B));
    }
    return true;
}

int ReadFirstByte(const std::string& Path) {
    std::FILE* F = native::OpenForReading(Path);
    if (!F) return FileMissing;
    int B = std::getc(F);
    // getc returns EOF for an empty file and for a failed read alike; ferror separates them.
    bool Failed = B == EOF && std::ferror(F);
    std::fclose(F);
    return Failed ? FileMissing : B;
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
    std::FILE* F = native::OpenForReading(Path);
    if (!F) return std::nullopt;
    // One byte past the limit tells a file that is too large.
    std::vector<uint8_t> Data;
    bool Ok = ReadUpTo(F, MaxBytes + 1, Data);
    std::fclose(F);
    if (!Ok || Data.size() > MaxBytes) return std::nullopt;
    return Data;
}

std::optional<std::vector<uint8_t>> ReadFilePrefix(const std::string& Path, size_t MaxBytes) {
    std::FILE* F = native::OpenForReading(Path);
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

std::string JoinPath(const std::string& Folder, const std::string& Name) {
    // An empty Folder gives Name alone, since adding "/" would make it a path from the root.
    if (Folder.empty() || Folder.back() == '/' || Folder.back() == '\\') return Folder + Name;
    return Folder + "/" + Name;
}

} // namespace zivor
