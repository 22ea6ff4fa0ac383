// Program entry of pbrain-zivor: the engine as a brain that a manager starts once per game and
// talks to over standard input and output, one command a line.

#include <cstdio>
#include <string>

#include "brain/BrainCommands.h"
#include "brain/BrainServer.h"
#include "brain/BrainSession.h"
#include "platform/Process.h"
#include "proof/PNProof.h"
#include "runwide/EngineOptions.h"
#include "runwide/Settings.h"

namespace {

// The usage text of pbrain-zivor; the folder of the books follows it.
constexpr const char* BrainUsageText =
    R"(pbrain-zivor: a five-in-a-row engine for a 20 x 20 board, freestyle rules, speaking the
brain protocol of the Gomocup managers.

Usage: pbrain-zivor [--search staircase|full] [--hash MIB]
                               play games over standard input and output
       pbrain-zivor --help     show this text
       pbrain-zivor --version  show the version

A game manager starts the engine once per game and sends it one command a line
(START 20, INFO key value, BEGIN, TURN X,Y, BOARD ... DONE, SWAP2BOARD ... DONE,
TAKEBACK X,Y, RESTART, ABOUT, END); the engine answers each move with a MESSAGE line
and the move X,Y. Learning files are kept under the folder named by INFO folder.
It keeps reading while it thinks: STOP or YXSTOP answers at once with the best move
so far, END ends it. Analysis GUIs also send YXSHOWINFO, YXBOARD ... DONE,
YXNBEST N, YXHASHCLEAR and INFO show_detail N.

  --search KIND  how the move is chosen: full (deepens while time lasts; the default)
                 or staircase (fixed depths and node budgets set by the time budget)
  --hash MIB     transposition table of the full search, 1 to 4096 MiB (default 128)

Both override the settings file zivor.conf in the folder below; a bad value is
reported in a MESSAGE line before the first move. Other arguments are ignored.
)";

// What pbrain-zivor says about itself.
constexpr zivor::TProgramUsage BrainUsage = {"pbrain-zivor", BrainUsageText,
                                             "Opening books and zivor.conf"};

} // namespace

int main(int Argc, char** Argv) {
    if (zivor::AnswerCommandLine(Argc, Argv, stdout, BrainUsage)) return 0;
    zivor::PrepareStandardStreams();
    // The brain plays the full-time search unless its settings or its command line say
    // otherwise.
    std::string BookBase = zivor::ProgramBaseName();
    zivor::TConfigResult Config =
        zivor::LoadEngineConfig(zivor::TSearchKind::Full, BookBase, Argc, Argv);
    zivor::CreateProver();
    zivor::TBrainSession Session(BookBase, std::move(Config));
    zivor::ServeBrain(Session, zivor::ReadStandardInput, zivor::WriteStandardOutput);
    zivor::FreeProver();
    return 0;
}
