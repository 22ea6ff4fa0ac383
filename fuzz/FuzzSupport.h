#pragma once
// What every fuzz target shares: a private working directory, a clock and a random generator
// that make each run repeatable, splitting one input into several files, and the check that
// stops the run with a message when something that must hold does not.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/Random.h"

namespace zivor::fuzz {

// Stops the run (libFuzzer records the input) with What when Holds is false.
void Require(bool Holds, const std::string& What);

// A clock that advances by a step (one millisecond unless set) at every reading, so a budget of
// 0 ms runs out at the first time check and the draws seeded from it repeat from run to run.
class TSteppingClock final : public IClock {
public:
    double Now() override;
    // Starts the readings again from the same date-time.
    void Restart() { Reads = 0; }
    // Sets the step of every reading.
    void SetStep(double Millis) { StepMillis = Millis; }

private:
    long long Reads = 0;
    double StepMillis = 1;
};

// The clock SetUpProcess installs.
TSteppingClock& Clock();

// A generator that ignores the seed it is given and always restarts the same sequence.
class TFixedSeedRandom final : public IRandom {
public:
    void Seed(uint64_t) override { Inner.Seed(0x5EED); }
    int32_t Next(int32_t N) override { return Inner.Next(N); }

private:
    TXoshiroRandom Inner;
};

// The line that separates the files of one input.
constexpr std::string_view FileSeparator = "\n--8<--\n";

// Makes a fresh temporary directory for the inputs' files, installs the stepping clock and the
// fixed-seed generator and creates the proof searcher; done once, from LLVMFuzzerInitialize.
// Returns the directory's absolute path.
const std::string& SetUpProcess();

// Makes the temporary directory the working directory while it lives, for code that works on
// files of fixed names, and restores the previous one after (libFuzzer reads and writes its
// corpus and findings relative to that).
class TWorkDirScope {
public:
    TWorkDirScope();
    ~TWorkDirScope();
    TWorkDirScope(const TWorkDirScope&) = delete;
    TWorkDirScope& operator=(const TWorkDirScope&) = delete;
};

// Restarts the clock and the generator, empties the working directory and puts the engine's
// run state back to program start, so every input starts from the same state.
void StartInput();

// An input taken apart: its leading bytes and the files that follow them.
struct TInput {
    std::vector<uint8_t> Head;      // the leading bytes (flags and the like)
    std::vector<std::string> Files; // always Count entries; those not given are empty
    size_t Given = 0;               // how many files the input holds
};

// Takes HeadBytes leading bytes and then up to Count files separated by FileSeparator (the
// last file takes the rest); nothing when the input is shorter than the head.
std::optional<TInput> SplitInput(const uint8_t* Data, size_t Size, size_t HeadBytes, size_t Count);

// Writes Bytes as the whole file Path; stops the run when that fails.
void WriteFile(const std::string& Path, const std::string& Bytes);

// The whole file Path, or nothing when it cannot be read.
bool ReadFile(const std::string& Path, std::string& Bytes);

// Parses "X,Y" followed by End exactly, with X and Y decimal numbers without sign or blanks.
bool ParseMoveText(const std::string& Text, const std::string& End, int& X, int& Y);

} // namespace zivor::fuzz
