#pragma once
// What every fuzz target shares: a private working directory, a clock and a random generator
// that make each run repeatable, splitting one input into several files, and the check that
// stops the run with a message when something that must hold does not.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/Random.h"

namespace zivor::fuzz {

// Stops the run (libFuzzer records the input) with What when Holds is false.
void Require(bool Holds, const std::string& What);

// A clock that advances by one millisecond at every reading, so a budget of 0 ms runs out at
// the first time check and the draws seeded from it repeat from run to run.
class TSteppingClock final : public IClock {
public:
    double Now() override;
    // Starts the readings again from the same date-time.
    void Restart() { Reads = 0; }

private:
    long long Reads = 0;
};

// A generator that ignores the seed it is given and always restarts the same sequence.
class TFixedSeedRandom final : public IRandom {
public:
    void Seed(uint64_t) override { Inner.Seed(0x5EED); }
    int32_t Next(int32_t N) override { return Inner.Next(N); }

private:
    TXoshiroRandom Inner;
};

// Makes a fresh temporary directory the working directory of the process, installs the
// stepping clock and the fixed-seed generator and creates the proof searcher; called once from
// LLVMFuzzerInitialize. Returns the directory.
const std::string& SetUpProcess();

// Restarts the clock and the generator and empties the working directory, so every input
// starts from the same state.
void StartInput();

// The input cut at every Separator, at most Parts pieces (the last one takes the rest); fewer
// pieces when the input holds fewer separators.
std::vector<std::string> SplitInput(const uint8_t* Data, size_t Size, std::string_view Separator,
                                    size_t Parts);

// Writes Bytes as the whole file Path; stops the run when that fails.
void WriteFile(const std::string& Path, const std::string& Bytes);

// The whole file Path, or nothing when it cannot be read.
bool ReadFile(const std::string& Path, std::string& Bytes);

// Parses "X,Y" followed by End exactly, with X and Y decimal numbers without sign or blanks.
bool ParseMoveText(const std::string& Text, const std::string& End, int& X, int& Y);

} // namespace zivor::fuzz
