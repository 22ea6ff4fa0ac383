#pragma once
// The command line of the engine's programs. A game manager starts them without arguments; a
// person may ask them for their usage text or their version.

#include <cstdio>

namespace zivor {

// What one program says about itself: its name, its usage text and what its folder next to the
// program holds.
struct TProgramUsage {
    const char* Name;       // printed before the version
    const char* UsageText;  // the --help text
    const char* FolderText; // names the files of the program's folder, printed with the folder
};

// The usage of zivor, the exchange-file engine.
extern const TProgramUsage EngineUsage;

// Answers --help (or -h) and --version on Out as Usage says and returns true when one was
// given, so the program ends without playing. Any other arguments are ignored: the program
// plays as usual.
bool AnswerCommandLine(int Argc, const char* const* Argv, std::FILE* Out,
                       const TProgramUsage& Usage = EngineUsage);

} // namespace zivor
