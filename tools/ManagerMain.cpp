// zivor-manager: runs games between exchange-file engines, or an engine and a person.

#include <unistd.h>

#include <array>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tools/ManagerEngine.h"
#include "tools/ManagerHuman.h"
#include "tools/ManagerMatch.h"
#include "tools/ManagerOptions.h"
#include "tools/ManagerProcess.h"

using namespace zivor::manager;

// Parses the command line, sets up both players and plays the match.
int main(int Argc, char** Argv) {
    // Argv[0] holds the program name, so the list starts one past it: "zivor-manager -g 3 a b"
    // gives the four arguments "-g", "3", "a" and "b".
    std::vector<std::string> Args(Argv + 1, Argv + Argc);
    std::string Error;
    std::optional<TOptions> Options = ParseOptions(Args, Error);
    if (!Options) {
        std::cerr << "zivor-manager: " << Error << "\nTry 'zivor-manager --help'.\n";
        return 2;
    }
    if (Options->Help) {
        std::cout << HelpText();
        return 0;
    }

    // Players owns both objects while Seats only points at them, so Players must live until
    // PlayMatch returns. An early return destroys the players made so far.
    std::array<std::unique_ptr<TPlayer>, 2> Players;
    std::array<TSeat, 2> Seats;
    for (int P = 0; P < 2; ++P) {
        const std::string& Name = Options->Players[P];
        if (Name == HumanWord) {
            // The last argument is true when standard input is not a terminal, for example a pipe.
            Players[P] = std::make_unique<THumanPlayer>(std::cin, std::cout, !isatty(0));
        } else {
            // Held as a TEnginePlayer until it is set up, because Ready, KeepDir and Dir are not
            // part of TPlayer.
            auto Engine = std::make_unique<TEnginePlayer>(Name, Options->Clock);
            if (!Engine->Ready()) {
                std::cerr << "zivor-manager: cannot make a working directory for " << Name << "\n";
                return 1;
            }
            if (Options->KeepDirs) {
                Engine->KeepDir();
                std::cout << "Player " << P + 1 << " works in " << Engine->Dir() << "\n";
            }
            Players[P] = std::move(Engine);
        }
        Seats[P] = {Players[P].get(), std::to_string(P + 1) + " (" + Name + ")"};
    }

    InstallInterruptHandler();
    TGameRules Rules{Options->Opening, Options->ShowBoard};
    PlayMatch(Seats, Options->Games, Rules, std::cout);
    // 130 is the shell convention for a program stopped by SIGINT: 128 + 2.
    return InterruptRequested() ? 130 : 0;
}
