// Program entry: the game manager starts the engine once per move in its working directory.

#include <cstdio>

#include "engine/CommandLine.h"
#include "engine/Turn.h"
#include "proof/PNProof.h"

int main(int Argc, char** Argv) {
    if (zivor::AnswerCommandLine(Argc, Argv, stdout)) return 0;
    // The proof-number searcher lives for the whole process; its pools stay untouched until a
    // proof needs them.
    zivor::CreateProver();
    zivor::RunTurn();
    zivor::FreeProver();
    return 0;
}
