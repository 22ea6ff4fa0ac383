// Program entry: the game manager starts the engine once per move in its working directory.

#include "engine/Turn.h"

int main() {
    zivor::RunTurn();
    return 0;
}
