/*
 * Stateless helpers that classify the outcome of a move and work out its time limit. A verdict on
 * the answer becomes a failure through FailureOf, MatchTimeOverrun can replace that with a loss on
 * time, and AbandonsGame separates failures that lose from those that leave no result. Move.Millis
 * must be set before MatchTimeOverrun is called.
 */
#include "manager/Player.h"

#include <algorithm>

namespace zivor::manager {

// The move table prints these words as well, so rewording one changes what scripts read there.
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
        return "failure to start";
    case TMoveFailure::Resigned:
        return "resignation";
    case TMoveFailure::Forbidden:
        return "forbidden move";
    case TMoveFailure::InputEnded:
        return "input ended";
    case TMoveFailure::Interrupted:
        return "interrupted";
    }
    return "unknown";
}

bool AbandonsGame(TMoveFailure Failure) {
    return Failure == TMoveFailure::InputEnded || Failure == TMoveFailure::Interrupted;
}

TMoveFailure FailureOf(TAnswerVerdict Verdict) {
    switch (Verdict) {
    case TAnswerVerdict::Legal:
        return TMoveFailure::None;
    case TAnswerVerdict::NoAnswer:
        return TMoveFailure::NoAnswer;
    case TAnswerVerdict::Unparsable:
        return TMoveFailure::Unparsable;
    case TAnswerVerdict::OffBoard:
        return TMoveFailure::OffBoard;
    case TAnswerVerdict::Occupied:
        return TMoveFailure::Occupied;
    }
    // A value outside the enumeration counts as a failure, never as a legal move.
    return TMoveFailure::NoAnswer;
}

bool MatchTimeOverrun(const TMoveLimits& Limits, TPlayerMove& Move) {
    // Using exactly the time left is still in time: with 1200 ms left, 1200 passes and 1201 loses.
    // An earlier failure in Move is overwritten.
    if (!Limits.MatchLeftMillis || Move.Millis <= *Limits.MatchLeftMillis) return false;
    Move.Failure = TMoveFailure::MatchTimeUsed;
    Move.Detail = "took " + std::to_string(Move.Millis) + " ms with " +
                  std::to_string(*Limits.MatchLeftMillis) + " ms of match time left";
    return true;
}

int64_t TMoveLimits::AllowedMillis() const {
    // With 5000 ms per move and 1200 left, 1200 is allowed; with -30 left, the clamp below gives
    // 0. GraceMillis is not included.
    int64_t Allowed = MatchLeftMillis ? std::min(MoveMillis, *MatchLeftMillis) : MoveMillis;
    return std::max<int64_t>(Allowed, 0);
}

} // namespace zivor::manager
