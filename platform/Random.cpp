/*
 * Draws go through one installed generator, the shipped one unless SetRandom swaps it. Seeding
 * spreads 64 bits over four state words; Next narrows the resulting words to a range. No lock
 * guards this state.
 */
#include "platform/Random.h"

#include <chrono>

namespace zivor {

uint64_t SplitMix64(uint64_t& State) {
    uint64_t Z = (State += 0x9E3779B97F4A7C15ULL);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBULL;
    return Z ^ (Z >> 31);
}

namespace {

// K must stay within 1 … 63: a shift by 64 is undefined.
uint64_t Rotl(uint64_t X, int K) {
    return (X << K) | (X >> (64 - K));
}

TXoshiroRandom ShippedRandom;
IRandom* Installed = &ShippedRandom;

} // namespace

void TXoshiroRandom::Seed(uint64_t Seed) {
    uint64_t X = Seed;
    // Successive splitmix64 words cannot all be zero, a state xoshiro would never leave, so seed 0
    // works too.
    for (uint64_t& Word : State) Word = SplitMix64(X);
}

uint64_t TXoshiroRandom::NextWord() {
    uint64_t Result = Rotl(State[1] * 5, 7) * 9;
    uint64_t T = State[1] << 17;
    State[2] ^= State[0];
    State[3] ^= State[1];
    State[1] ^= State[2];
    State[0] ^= State[3];
    State[2] ^= T;
    State[3] = Rotl(State[3], 45);
    return Result;
}

int32_t TXoshiroRandom::Next(int32_t N) {
    if (N < 1) return 0;
    // Rejection sampling on the top 32 bits keeps every value equally likely.
    uint32_t Range = static_cast<uint32_t>(N);
    // The largest multiple of N up to 2^32: N = 3 gives 4294967295, rejecting one draw; a power of
    // two wraps to 0, meaning accept all.
    uint32_t Limit = static_cast<uint32_t>(0x100000000ULL - (0x100000000ULL % Range));
    for (;;) {
        uint64_t Draw = NextWord() >> 32;
        if (Limit == 0 || Draw < Limit) return static_cast<int32_t>(Draw % Range);
    }
}

IRandom& Rng() {
    return *Installed;
}

void SetRandom(IRandom* Replacement) {
    // The pointer is borrowed, so a replacement must outlive its use here.
    Installed = Replacement ? Replacement : &ShippedRandom;
}

void RandomizeFromClock() {
    using namespace std::chrono;
    auto Wall = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    auto Mono = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    Rng().Seed(static_cast<uint64_t>(Wall) ^ (static_cast<uint64_t>(Mono) << 21));
}

} // namespace zivor
