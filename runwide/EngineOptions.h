#pragma once
// The command line both engine programs share. A game manager starts an engine without
// arguments; a person may ask it for its usage text or its version, and a script may choose the
// search of one run. Each program's own usage lives in its program folder.

#include <cstdio>
#include <string>

#include "runwide/Config.h"

namespace zivor {

// What one program says about itself: its name, its usage text and what its folder next to the
// program holds.
struct TProgramUsage {
    const char* Name;       // printed before the version
    const char* UsageText;  // the --help text
    const char* FolderText; // names the files of the program's folder, printed with the folder
};

// Answers --help (or -h) and --version on Out as Usage says and returns true when one was
// given, so the program ends without playing. Any other arguments are left to ApplySearchOptions or
// ignored: the program plays as usual.
bool AnswerCommandLine(int Argc, const char* const* Argv, std::FILE* Out,
                       const TProgramUsage& Usage);

// Answers --version anywhere among the arguments with "Name VERSION" (the CMake project's
// version) on Out and returns true, so the program ends; false when it was not asked. For the
// programs besides the engines, whose other arguments are their own.
bool AnswerVersion(int Argc, const char* const* Argv, const char* Name, std::FILE* Out = stdout);

// Applies the search options of a command line to Result: "--search KIND" and "--hash MIB", or
// the same with '=' before the value. A bad or missing value is reported and ignored; every
// other argument is ignored.
void ApplySearchOptions(int Argc, const char* const* Argv, TConfigResult& Result);

// The settings of a program run: Default (the program's own choice of search), then the
// settings file in the folder of BookBase, then the command line.
TConfigResult LoadEngineConfig(TSearchKind Default, const std::string& BookBase, int Argc,
                               const char* const* Argv);

} // namespace zivor
