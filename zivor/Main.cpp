// Program entry: the game manager starts the engine once per move in its working directory.

#include <cstdio>
#include <string>

#include "exchange/RunTurn.h"
#include "proof/PNProof.h"
#include "runwide/EngineOptions.h"
#include "runwide/EnginePaths.h"
#include "runwide/Turn.h"
#include "zivor/EngineUsage.h"

int main(int Argc, char** Argv) {
    if (zivor::AnswerCommandLine(Argc, Argv, stdout, zivor::EngineUsage)) return 0;
    // The exchange-file engine plays the staircase unless its settings say otherwise; what
    // they got wrong goes to standard error, which no exchange file carries.
    std::string BookBase = zivor::ProgramBaseName();
    zivor::TConfigResult Config =
        zivor::LoadEngineConfig(zivor::TSearchKind::Staircase, BookBase, Argc, Argv);
    for (const std::string& Problem : Config.Problems)
        std::fprintf(stderr, "zivor: %s\n", Problem.c_str());
    // The proof-number searcher lives for the whole process; its pools stay untouched until a
    // proof needs them.
    zivor::CreateProver();
    zivor::RunTurn(BookBase, Config.Config.Search, Config.Config.HashMiB);
    zivor::FreeProver();
    return 0;
}
