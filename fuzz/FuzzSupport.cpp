/*
 * Gives each fuzz target a repeatable process to run in and the helpers to build inputs and judge
 * results. SetUpProcess comes first: it fills WorkDir and StartDir, which StartInput,
 * TWorkDirScope and Require then share. For an input, StartInput resets the engine, clock,
 * generator and directory, and SplitInput cuts the bytes into files. Failures here end in Require,
 * which returns to StartDir before aborting.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "proof/PNProof.h"
#include "turn/RunState.h"

namespace zivor::fuzz {

namespace {

TSteppingClock SteppingClock;
TFixedSeedRandom FixedRandom;
// Empty until SetUpProcess has run, which is how a repeated call knows to return at once.
std::string WorkDir;
std::string StartDir; // the process's own working directory

} // namespace

void Require(bool Holds, const std::string& What) {
    if (Holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", What.c_str());
    // libFuzzer writes the input that failed relative to the process's own directory.
    if (!StartDir.empty() && chdir(StartDir.c_str()) != 0) std::perror("chdir");
    std::abort();
}

// Counts the reading before using it, so with a step of 1 the first reading after Restart is one
// millisecond past day 46000, the second two.
double TSteppingClock::Now() {
    ++Reads;
    return 46000.0 + static_cast<double>(Reads) * StepMillis / MillisecondsPerDay;
}

TSteppingClock& Clock() {
    return SteppingClock;
}

const std::string& SetUpProcess() {
    if (!WorkDir.empty()) return WorkDir;
    std::string Template = (std::filesystem::temp_directory_path() / "zivor-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's inside Template itself, so afterwards Template holds the real path.
    Require(mkdtemp(Template.data()) != nullptr, "cannot create a temporary directory");
    WorkDir = Template;
    StartDir = std::filesystem::current_path().string();
    // The directory goes when the process ends normally; a crash leaves it for inspection.
    std::atexit([] {
        // The error code keeps remove_all from throwing, since an exception leaving an exit
        // handler would terminate the process.
        std::error_code Ignored;
        std::filesystem::remove_all(WorkDir, Ignored);
    });
    SetClock(&SteppingClock);
    SetRandom(&FixedRandom);
    CreateProver();
    return WorkDir;
}

TWorkDirScope::TWorkDirScope() {
    Require(chdir(WorkDir.c_str()) == 0, "cannot enter " + WorkDir);
}

TWorkDirScope::~TWorkDirScope() {
    Require(chdir(StartDir.c_str()) == 0, "cannot return to " + StartDir);
}

void StartInput() {
    ResetRunState();
    SteppingClock.Restart();
    FixedRandom.Seed(0);
    std::error_code Failed;
    for (const auto& Entry : std::filesystem::directory_iterator(WorkDir, Failed)) {
        std::error_code Ignored;
        std::filesystem::remove_all(Entry.path(), Ignored);
    }
    Require(!Failed, "cannot list " + WorkDir);
}

std::optional<TInput> SplitInput(const uint8_t* Data, size_t Size, size_t HeadBytes, size_t Count) {
    if (Size < HeadBytes) return std::nullopt;
    TInput Input;
    Input.Head.assign(Data, Data + HeadBytes);
    std::string_view Rest(reinterpret_cast<const char*>(Data) + HeadBytes, Size - HeadBytes);
    // Stops one file short of Count so that the last takes the rest, separators included: with
    // Count 2, three separated pieces give the first alone and the other two as one file.
    while (Input.Files.size() + 1 < Count) {
        size_t At = Rest.find(FileSeparator);
        if (At == std::string_view::npos) break;
        Input.Files.emplace_back(Rest.substr(0, At));
        Rest.remove_prefix(At + FileSeparator.size());
    }
    Input.Files.emplace_back(Rest);
    // Counted before the padding below, so a missing file differs from an empty one; it is at
    // least 1, even with no bytes after the head.
    Input.Given = Input.Files.size();
    Input.Files.resize(Count);
    return Input;
}

void WriteFile(const std::string& Path, const std::string& Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    // Closing flushes the buffer, so a write that fails late still shows in the check.
    Out.close();
    Require(static_cast<bool>(Out), "cannot write " + Path);
}

bool ReadFile(const std::string& Path, std::string& Bytes) {
    std::ifstream In(Path, std::ios::binary);
    if (!In) return false;
    Bytes.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    return !In.bad();
}

bool ParseMoveText(const std::string& Text, const std::string& End, int& X, int& Y) {
    size_t Pos = 0;
    // Takes at most three digits, which rules out overflow: "1234,5" stops at 123 and fails
    // because '4' is not the comma.
    auto Number = [&](int& Value) {
        size_t Start = Pos;
        Value = 0;
        while (Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '9' && Pos - Start < 3)
            Value = Value * 10 + (Text[Pos++] - '0');
        return Pos > Start;
    };
    if (!Number(X) || Pos >= Text.size() || Text[Pos++] != ',' || !Number(Y)) return false;
    return Text.compare(Pos, std::string::npos, End) == 0;
}

} // namespace zivor::fuzz

// libFuzzer calls this once, before it reads its options. A fault found while the working
// directory is the temporary one still has its input written where the run started: without
// an -artifact_prefix of its own the run gets that of its starting directory.
extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
    zivor::fuzz::SetUpProcess();
    for (int I = 1; I < *Argc; ++I)
        if (std::strncmp((*Argv)[I], "-artifact_prefix=", 17) == 0) return 0;
    // Static, like Args, because libFuzzer uses these pointers after this function has returned.
    static std::string Prefix = "-artifact_prefix=" + zivor::fuzz::StartDir + "/";
    static std::vector<char*> Args;
    Args.assign(*Argv, *Argv + *Argc);
    Args.push_back(Prefix.data());
    // The closing null that argv needs is not counted in Argc.
    Args.push_back(nullptr);
    *Argv = Args.data();
    ++*Argc;
    return 0;
}
