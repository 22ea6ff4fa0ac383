// Fuzz target: the two learning files, read by LoadAvoidDistance and RememberLostDistance. The
// input is a flag byte and the bytes of the reply-distance file, then, after FileSeparator,
// those of the avoid-distance file. Flag bits 0 and 1 leave the reply and the avoid file out,
// bit 2 makes the avoid file a directory, bit 3 gives the run no learning folder and bit 4 an
// odd stone count (the engine began the game).
//
// Checks: the avoid distance is the file's little-endian value, the value of the bytes there
// are when the file is shorter, or 1 or 2 when the file is missing or holds 0; after a lost
// game the avoid file holds the reply distance clamped to 0 … 2 exactly when the engine began
// and the reply file was missing or whole, and is otherwise left as it was.

#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "runwide/ZivorConst.h"
#include "staircase/EarlyMoves.h"

namespace {

using namespace zivor;

// The little-endian value of the first four bytes (or of all there are).
int32_t LittleEndian(const std::string& Bytes) {
    uint32_t V = 0;
    for (size_t I = 0; I < Bytes.size() && I < 4; ++I)
        V |= static_cast<uint32_t>(static_cast<uint8_t>(Bytes[I])) << (8 * I);
    return static_cast<int32_t>(V);
}

// What a learning file holds for the engine: missing, a directory, or its bytes.
struct TLearningFile {
    bool Exists = false;
    bool Directory = false;
    std::string Bytes;
};

TLearningFile Inspect(const std::string& Path) {
    TLearningFile File;
    File.Directory = std::filesystem::is_directory(Path);
    File.Exists = File.Directory || fuzz::ReadFile(Path, File.Bytes);
    return File;
}

// The avoid distance LoadAvoidDistance must return for File; 0 stands for "1 or 2".
int32_t ExpectedAvoid(const TLearningFile& File) {
    return File.Exists ? LittleEndian(File.Bytes) : 0;
}

void CheckAvoid(int32_t Got, const TLearningFile& File) {
    const bool Whole = File.Exists && !File.Directory && File.Bytes.size() >= 4;
    const int32_t Expected = ExpectedAvoid(File);
    if (!File.Exists || (Whole && Expected == 0))
        fuzz::Require(Got == 1 || Got == 2,
                      "the default avoid distance is not 1 or 2: " + std::to_string(Got));
    else
        fuzz::Require(Got == Expected, "the avoid distance " + std::to_string(Got) +
                                           " is not the file's " + std::to_string(Expected));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::optional<fuzz::TInput> Input = fuzz::SplitInput(Data, Size, 1, 2);
    if (!Input) return 0;
    fuzz::StartInput();
    const uint8_t Flags = Input->Head[0];
    const std::vector<std::string>& Parts = Input->Files;

    const std::string Folder = fuzz::SetUpProcess() + "/learn";
    std::filesystem::create_directory(Folder);
    const std::string ReplyPath = LearningFilePath(Folder, ReplyDistanceFileName);
    const std::string AvoidPath = LearningFilePath(Folder, LostDistanceFileName);
    if ((Flags & 1) == 0) fuzz::WriteFile(ReplyPath, Parts[0]);
    if (Flags & 4)
        std::filesystem::create_directory(AvoidPath);
    else if ((Flags & 2) == 0)
        fuzz::WriteFile(AvoidPath, Parts[1]);
    const bool NoFolder = (Flags & 8) != 0;
    Settings.LearningFolder = NoFolder ? "" : Folder;
    Turn.StoneCount = (Flags & 16) ? 3 : 2;

    const TLearningFile Avoid = Inspect(AvoidPath), Reply = Inspect(ReplyPath);
    CheckAvoid(LoadAvoidDistance(), NoFolder ? TLearningFile{} : Avoid);

    RememberLostDistance();
    const TLearningFile After = Inspect(AvoidPath);
    const bool ReplyUsable = !Reply.Exists || (!Reply.Directory && Reply.Bytes.size() >= 4);
    const bool Remembers = !NoFolder && (Flags & 16) && ReplyUsable && !Avoid.Directory;
    if (Remembers) {
        const int32_t Clamped =
            std::max(0, std::min(2, Reply.Exists ? LittleEndian(Reply.Bytes) : 0));
        fuzz::Require(
            After.Exists && After.Bytes.size() == 4 && LittleEndian(After.Bytes) == Clamped,
            "the avoid file does not hold the clamped reply distance " + std::to_string(Clamped));
    } else {
        fuzz::Require(After.Exists == Avoid.Exists && After.Directory == Avoid.Directory &&
                          After.Bytes == Avoid.Bytes,
                      "the avoid file changed although nothing was to be remembered");
    }
    CheckAvoid(LoadAvoidDistance(), NoFolder ? TLearningFile{} : After);
    return 0;
}
