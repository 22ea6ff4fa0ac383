/*
 * Gives each move failure its wording and separates the failures that lose a game from those that
 * abandon it.
 */
#include "tools/ManagerPlayer.h"

namespace zivor::manager {

// PlayMatch counts losses under these texts, so two failures with the same text would be counted
// as one.
const char* FailureName(TMoveFailure Failure) {
    switch (Failure) {
    case TMoveFailure::None:
        return "legal move";
    case TMoveFailure::NoAnswer:
        return "no answer";
    case TMoveFailure::Unparsable:
        return "unparsable answer";
    case TMoveFailure::OffBoard:
        return "move off the board";
    case TMoveFailure::Occupied:
        return "occupied square";
    case TMoveFailure::Crashed:
        return "crash";
    case TMoveFailure::TimedOut:
        return "time-out";
    case TMoveFailure::MatchTimeUsed:
        return "match time used up";
    case TMoveFailure::StartFailed:
        return "could not be started";
    case TMoveFailure::Resigned:
        return "resigned";
    case TMoveFailure::InputEnded:
        return "input ended";
    case TMoveFailure::Interrupted:
        return "interrupted";
    }
    // Reached only by a value that is not one of the enumerators; without a default case,
    // compilers can warn about a forgotten one.
    return "unknown";
}

bool AbandonsGame(TMoveFailure Failure) {
    return Failure == TMoveFailure::InputEnded || Failure == TMoveFailure::Interrupted;
}

} // namespace zivor::manager
