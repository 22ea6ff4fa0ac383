#pragma once
// The two threads of pbrain-zivor: one reads the manager's commands while the other handles
// them in order, so that STOP, YXSTOP and END are heard while the engine thinks.

#include <cstddef>
#include <string_view>

#include "brain/BrainSession.h"

namespace zivor {

// Reads what the input has, up to Size bytes: the number read, 0 at its end, negative on an
// error (ReadStandardInput).
using TInputReader = long (*)(char* Buffer, size_t Size);
// Writes text whole and flushes it; false when the output is gone (WriteStandardOutput).
using TOutputWriter = bool (*)(std::string_view Text);

// Serves Session until END, the end of the input or the end of the output. A reader thread
// splits the input into lines: STOP and YXSTOP set the stop flag of the thought in progress and
// of every command read before them that has not yet run; every other line waits its turn. END
// is the end of the input: the lines read together with it (in the same read) are still
// handled, the lines read before them are stopped, and if one of those is being thought on,
// nothing more is written, not even its move. The calling thread handles the lines one at a
// time in the order read, each with the time it was read, until none is left after the end of
// the input; what the session says while it thinks and every answer go out whole, one writer
// at a time.
void ServeBrain(TBrainSession& Session, TInputReader Read, TOutputWriter Write);

} // namespace zivor
