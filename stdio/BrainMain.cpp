// Program entry of pbrain-zivor: the engine as a brain that a manager starts once per game and
// talks to over standard input and output, one command a line.

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "proof/PNProof.h"
#include "stdio/BrainCommands.h"
#include "stdio/BrainSession.h"

namespace {

// Reads commands until END or the end of the input, writing and flushing every answer.
void Serve(zivor::TBrainSession& Session) {
    zivor::TLineSplitter Splitter;
    std::vector<std::string> Lines;
    char Buffer[4096];
    for (;;) {
        ssize_t Got = read(STDIN_FILENO, Buffer, sizeof Buffer);
        if (Got < 0 && errno == EINTR) continue;
        if (Got <= 0) return;
        Lines.clear();
        Splitter.Feed({Buffer, static_cast<size_t>(Got)}, Lines);
        for (const std::string& Line : Lines) {
            std::string Out;
            bool Going = Session.Handle(Line, Out);
            if (!Out.empty() && (std::fwrite(Out.data(), 1, Out.size(), stdout) != Out.size() ||
                                 std::fflush(stdout) != 0))
                return; // the manager is gone
            if (!Going) return;
        }
    }
}

} // namespace

int main() {
    // A manager that closes the pipe ends the game; the failed write ends the loop instead.
    std::signal(SIGPIPE, SIG_IGN);
    zivor::CreateProver();
    // The brain has the whole game's clock to spend: it plays the full-time search.
    zivor::TBrainSession Session(zivor::ProgramBaseName(), zivor::TSearchKind::Full);
    Serve(Session);
    zivor::FreeProver();
    return 0;
}
