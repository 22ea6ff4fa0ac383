// Program entry of pbrain-zivor: the engine as a brain that a manager starts once per game and
// talks to over standard input and output, one command a line.

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/CommandLine.h"
#include "engine/Settings.h"
#include "proof/PNProof.h"
#include "stdio/BrainCommands.h"
#include "stdio/BrainSession.h"

namespace {

// The usage text of pbrain-zivor; the folder of the books follows it.
constexpr const char* BrainUsageText =
    R"(pbrain-zivor: a five-in-a-row engine for a 20 x 20 board, freestyle rules, speaking the
brain protocol of the Gomocup managers.

Usage: pbrain-zivor            play games over standard input and output
       pbrain-zivor --help     show this text
       pbrain-zivor --version  show the version

A game manager starts the engine once per game and sends it one command a line
(START 20, INFO key value, BEGIN, TURN X,Y, BOARD ... DONE, SWAP2BOARD ... DONE,
TAKEBACK X,Y, RESTART, ABOUT, END); the engine answers each move with a MESSAGE line
and the move X,Y. Learning files are kept under the folder named by INFO folder.
Other arguments are ignored.
)";

// What pbrain-zivor says about itself.
constexpr zivor::TProgramUsage BrainUsage = {"pbrain-zivor", BrainUsageText, "Opening books"};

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

int main(int Argc, char** Argv) {
    if (zivor::AnswerCommandLine(Argc, Argv, stdout, BrainUsage)) return 0;
    // A manager that closes the pipe ends the game; the failed write ends the loop instead.
    std::signal(SIGPIPE, SIG_IGN);
    zivor::CreateProver();
    zivor::TBrainSession Session(zivor::ProgramBaseName());
    Serve(Session);
    zivor::FreeProver();
    return 0;
}
