#pragma once
// The brain's standard input, read on a thread of its own: the commands come to the session in
// the order sent, and an END that arrives while the engine works on earlier ones (a move being
// searched) ends the process at once, as the protocol wants, instead of after the move.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

#include "brain/BrainCommands.h"

namespace zivor {

// Standard input as pieces in the order they arrived, with END heard at any time.
class TCommandInput {
public:
    // Starts reading. The reading thread lives as long as the process.
    TCommandInput();
    TCommandInput(const TCommandInput&) = delete;
    TCommandInput& operator=(const TCommandInput&) = delete;

    // The next bytes that arrived, waiting for them; empty at the end of the input. The
    // caller counts as busy with them until its next call: an END read meanwhile exits.
    std::string Next();

private:
    // The reading thread: takes what standard input has, exits on an END that came while the
    // caller was busy or had pieces waiting, and hands the rest on.
    void Read();

    // Most bytes held unhandled; past them the thread reads on only as the caller takes them,
    // so a manager that floods the engine while it thinks costs no memory.
    static constexpr size_t MaxHeldBytes = 1 << 20;

    std::mutex Lock;
    std::condition_variable Arrived;
    std::condition_variable Taken;
    std::deque<std::string> Pieces;
    size_t HeldBytes = 0;
    bool Ended = false;
    bool Busy = false;
    // The reading thread's own view of the lines, to find END wherever the reads cut them.
    TLineSplitter Splitter;
};

} // namespace zivor
