#pragma once
// The engine's command line. A game manager starts it without arguments; a person may ask it
// for its usage text or its version.

#include <cstdio>

namespace zivor {

// Answers --help (or -h) and --version on Out and returns true when one was given, so the
// program ends without playing. Any other arguments are ignored: the engine plays its move.
bool AnswerCommandLine(int Argc, const char* const* Argv, std::FILE* Out);

} // namespace zivor
