#pragma once
// The facts of one turn that every layer above the board may read: the position as read, the
// facts gathered while reading it, the status text of the answer, and how the move is to be
// chosen.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "board/ZivorTypes.h"
#include "runwide/SearchKind.h"

namespace zivor {

// A square as a pair of 32-bit coordinates.
struct TSquare {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TSquare&) const = default;
};

// Facts of the turn gathered from the exchange files, and the answer's status text.
struct TTurn {
    int32_t StoneCount = 0;     // stones read from "Plocha.dat"
    TSquare FirstStone;         // first stone in reading order
    TSquare EarlyOpponentStone; // among the first two stones, the last of the opponent's
    std::string ChatMessage;    // status text of the log line, Windows-1250 bytes
};

// The run's turn facts.
extern TTurn Turn;
// The position as read; the searches work on copies and never change it.
extern TBoard MainBoard;

// Transposition table size of the full-time search when no setting names one, in MiB.
constexpr int32_t DefaultHashMiB = 128;

// The raw time limits of a turn as the front end received them, in milliseconds; an empty
// field was not given. TurnMs 0 asks for the fastest answer; MatchMs 0 is no game limit.
// UntilStopped: the front end can stop the search and asked for no limit at all.
struct TClockLimits {
    std::optional<int64_t> TurnMs;
    std::optional<int64_t> MatchMs;
    std::optional<int64_t> LeftMs;
    bool UntilStopped = false;
};

// Told how the full-time search progresses (fullsearch/FullSearch.h).
class IFullObserver;

// What a front end that keeps reading while the engine thinks adds to a move: a flag another
// thread sets to have the best move so far at once, an observer of the full-time search, the
// number of ranked root moves it reports, and the analysis limits a GUI may set. The defaults
// change nothing.
struct TThinkControl {
    const std::atomic<bool>* Stop = nullptr; // true: answer now with the best move so far
    IFullObserver* Observer = nullptr;       // told of the full-time search's iterations
    int32_t Lines = 1;                       // ranked root moves the observer hears of
    int32_t MaxDepth = 0;                    // > 0: deepest iteration of the full-time search
    int64_t MaxNodes = 0; // > 0: the full-time search also stops after so many nodes
};

} // namespace zivor
