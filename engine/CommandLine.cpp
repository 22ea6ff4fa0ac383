#include "engine/CommandLine.h"

#include <string>
#include <string_view>

#include "engine/EnginePaths.h"

#ifndef ZIVOR_VERSION
#define ZIVOR_VERSION "unknown"
#endif

namespace zivor {

namespace {

// The usage text of zivor; the folder of the books and learning files follows it.
constexpr const char* EngineUsageText =
    R"(zivor: a five-in-a-row engine for a 20 x 20 board, freestyle rules.

Usage: zivor            play one move in the working directory
       zivor --help     show this text
       zivor --version  show the version

A game manager starts the engine once per move in a working directory that holds
Tah.dat (the side to play: x or o) and Plocha.dat (the board: 20 lines of 20
characters), and optionally TimeOuts.dat (line 1: seconds for this move; line 2: a
time in milliseconds of which a fifth may be used). The engine writes its move as
X,Y into Tah.dat and one line of commentary into msg.dat, then exits. Other
arguments are ignored.
)";

} // namespace

const TProgramUsage EngineUsage = {"zivor", EngineUsageText, "Opening books and learning files"};

bool AnswerCommandLine(int Argc, const char* const* Argv, std::FILE* Out,
                       const TProgramUsage& Usage) {
    for (int I = 1; I < Argc; ++I) {
        std::string_view Arg = Argv[I];
        if (Arg == "--version") {
            std::fprintf(Out, "%s %s\n", Usage.Name, ZIVOR_VERSION);
            return true;
        }
        if (Arg == "--help" || Arg == "-h") {
            std::string Folder = EngineFolder(ProgramBaseName());
            std::fprintf(Out, "%s\n%s: %s/\n", Usage.UsageText, Usage.FolderText, Folder.c_str());
            return true;
        }
    }
    return false;
}

} // namespace zivor
