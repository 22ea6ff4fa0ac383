// Program entry: the game manager starts the engine once per move in its working directory.

#include "engine/Turn.h"
#include "proof/PNProof.h"

int main() {
    // The proof-number searcher lives for the whole process; its pools stay untouched until a
    // proof needs them.
    zivor::CreateProver();
    zivor::RunTurn();
    zivor::FreeProver();
    return 0;
}
