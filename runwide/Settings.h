#pragma once
// The run's search settings and its time control: what "TimeOuts.dat" turns into, and the
// time check every search polls.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "runwide/EnginePaths.h"

namespace zivor {

// Entries of the proof-number node budget table, one per starting ply (0 = root attempts).
constexpr int PNNodeLimitCount = 16;

// Limits that bound the searches of one run. The member defaults are the values in force when
// no usable "TimeOuts.dat" exists.
struct TSettings {
    double TimeLimit = 1.0 / 24.0; // thinking time allowed since StartTime, in days
    int32_t SearchDepth = 5;       // nominal depth of the alpha-beta search
    int32_t RootMoveLimit = 20;    // root candidate moves searched
    int32_t PNPlyLimit = 4;        // deepest ply with a proof-number check
    int32_t PNNodeLimits[PNNodeLimitCount] = {111011, 40000, 40000, 200, 200, 200, 200, 200,
                                              200,    200,   200,   200, 200, 200, 200, 200};
    int32_t PNNodeLimit = 111011;           // budget of the proof-number search in progress
    bool RootPNEnabled = false;             // whether the quiet-move scan runs
    int32_t RootPNNodeLimit = 100;          // budget of the quiet-move scan's proofs; 0 skips it
    std::string BaseName = DefaultBaseName; // program path without extension: the books
    std::string LearningFolder = DefaultBaseName; // folder of the learning files; empty: none
};

// The run's settings.
extern TSettings Settings;

// The time check's state: when the turn started, whether the limit was found exceeded, and the
// flag with which a listening front end ends the turn early.
struct TTimeControl {
    double StartTime = 0;                    // date-time the turn started, in days
    bool TimeOver = false;                   // sticky once the limit has passed
    int64_t TimeCheckCounter = 0;            // calls of TimeUp so far
    const std::atomic<bool>* Stop = nullptr; // set from another thread: the time is up now
};

// The run's time control.
extern TTimeControl TimeControl;

// A time budget for one move: T2 milliseconds of which a fifth may be used, and at most T1ms
// milliseconds.
struct TTimeBudget {
    int64_t T2 = 0;
    int64_t T1ms = 0;
};

// Seeds the random generator, sets the book base name and the learning folder of the run and
// applies Budget, if there is one (without it every setting keeps its default).
void LoadSettings(const std::string& BookBase, const std::string& LearningFolder,
                  const std::optional<TTimeBudget>& Budget);

// Turns the budget of T2 (milliseconds, a fifth usable) and T1ms (milliseconds) into the time
// limit and the search settings.
void ApplyTimeBudget(int64_t T2, int64_t T1ms);

// Whether the time limit has passed or the stop flag is set. Reads the clock on calls 1, 101,
// 201, …, the flag on every call; once true it stays true.
bool TimeUp();

// Milliseconds since the turn started, rounded to the nearest integer.
int64_t ElapsedMilliseconds();

} // namespace zivor
