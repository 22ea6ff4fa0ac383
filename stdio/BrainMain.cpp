// Program entry of pbrain-zivor: the engine as a brain that a manager starts once per game and
// talks to over standard input and output, one command a line.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Settings.h"
#include "engine/Version.h"
#include "platform/Process.h"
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
        long Got = zivor::ReadStandardInput(Buffer, sizeof Buffer);
        if (Got <= 0) return;
        Lines.clear();
        Splitter.Feed({Buffer, static_cast<size_t>(Got)}, Lines);
        for (const std::string& Line : Lines) {
            std::string Out;
            bool Going = Session.Handle(Line, Out);
            if (!Out.empty() && !zivor::WriteStandardOutput(Out)) return; // the manager is gone
            if (!Going) return;
        }
    }
}

} // namespace

int main(int Argc, char** Argv) {
    // Managers start the brain without arguments; --version is for a person checking a copy.
    if (Argc > 1 && std::string_view(Argv[1]) == "--version") {
        std::printf("pbrain-zivor %s\n", zivor::Version);
        return 0;
    }
    zivor::PrepareStandardStreams();
    zivor::CreateProver();
    zivor::TBrainSession Session(zivor::ProgramBaseName());
    Serve(Session);
    zivor::FreeProver();
    return 0;
}
