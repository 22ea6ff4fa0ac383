#pragma once
// The run's random generator, behind an interface so tests can fix the draws.

#include <cstdint>

namespace zivor {

// Source of uniform random integers.
class IRandom {
public:
    virtual ~IRandom() = default;
    // Restarts the sequence from Seed.
    virtual void Seed(uint64_t Seed) = 0;
    // A uniform integer in 0 … N − 1; 0 when N < 1.
    virtual int32_t Next(int32_t N) = 0;
};

// The next word of the splitmix64 stream whose state is State: a fixed, well-mixed sequence,
// used to seed the generator and wherever the engine needs the same words in every run.
uint64_t SplitMix64(uint64_t& State);

// The shipped generator: xoshiro256** with unbiased bounded draws.
class TXoshiroRandom final : public IRandom {
public:
    TXoshiroRandom() { Seed(0); }
    void Seed(uint64_t Seed) override;
    int32_t Next(int32_t N) override;

private:
    // The next 64 random bits of the sequence.
    uint64_t NextWord();
    uint64_t State[4] = {};
};

// The generator every part of the engine draws from.
IRandom& Rng();
// Replaces the generator (tests); nullptr restores the shipped one.
void SetRandom(IRandom* Replacement);
// Seeds the installed generator from the clock; the shipped program does this once per run.
void RandomizeFromClock();

// Random(n) of the engine: a uniform integer 0 … N − 1.
inline int32_t Random(int32_t N) {
    return Rng().Next(N);
}

} // namespace zivor
