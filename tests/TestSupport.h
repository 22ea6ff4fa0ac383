#pragma once
// Shared helpers of the tests: a scratch working directory, file helpers, a fixed clock and
// random generator, running the shipped engine, and resetting the run-wide state.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/Random.h"

namespace zivor::test {

// Puts every run-wide object back to its program-start state.
void ResetRunState();

// A fresh temporary directory that becomes the working directory for the fixture's lifetime.
class TScratchDir {
public:
    TScratchDir();
    ~TScratchDir();
    const std::string& Path() const { return Dir; }

private:
    std::string Dir;
    std::string Previous;
};

// Writes Bytes as the whole file Name (relative to the working directory).
void WriteFile(const std::string& Name, const std::string& Bytes);
// The whole file Name, or "<missing>" when it does not exist.
std::string ReadFile(const std::string& Name);

// Windows-1250 bytes converted to UTF-8 by the system's converter, independent of the engine's
// own conversion; "<invalid>" when a byte has no character, "<no converter>" without one.
std::string Utf8FromWindows1250(const std::string& Bytes);

// A board text of 20 lines of 20 '.' with the given stones: each entry is X, Y and 'x' or 'o'.
struct TStone {
    int X, Y;
    char Side;
};
std::string BoardText(const std::vector<TStone>& Stones);

// The image of square (X, Y) under the board symmetry K (0 … 7; 0 is the identity): K & 1
// mirrors X, K & 2 mirrors Y, K & 4 exchanges the two after the mirrors.
std::pair<int, int> SquareImage(int K, int X, int Y);
// The image of every stone under the board symmetry K.
std::vector<TStone> StonesImage(int K, const std::vector<TStone>& Stones);

// The positions of a few real games, read from the bench's position file: each line is a game's
// moves in order, 'x' first.
std::vector<std::vector<TStone>> GamePositions();

// Runs the shipped engine in directory Dir; returns its exit status (−1 if it did not exit).
int RunEngine(const std::string& Dir);

// Output and exit status of one run of a program.
struct TProgramRun {
    int Status = -1; // −1 if it did not start or did not exit normally
    std::string Out;
    std::string Err;
};

// Runs the program Argv[0] with the arguments Argv in directory Dir, with Input on its standard
// input, and collects what it writes. Input and output go through files in the current
// directory. A program still running after LimitMillis (0: no limit), one that hangs, is
// killed and counts as not exited.
TProgramRun RunProgram(const std::vector<std::string>& Argv, const std::string& Dir,
                       const std::string& Input = "", int64_t LimitMillis = 0);

// A clock that returns whatever the test sets, counting how often it is read.
class TFixedClock final : public IClock {
public:
    double Now() override {
        ++Reads;
        return Days;
    }
    double Days = 45000.0;
    int Reads = 0;
};

// A generator that returns a fixed sequence of draws (each taken modulo N), then repeats it.
class TScriptedRandom final : public IRandom {
public:
    explicit TScriptedRandom(std::vector<int32_t> Draws) : Script(std::move(Draws)) {}
    void Seed(uint64_t) override {}
    int32_t Next(int32_t N) override {
        if (N < 1 || Script.empty()) return 0;
        return Script[Index++ % Script.size()] % N;
    }

private:
    std::vector<int32_t> Script;
    size_t Index = 0;
};

} // namespace zivor::test
