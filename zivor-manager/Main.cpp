// zivor-manager: runs games between engines of either protocol, or an engine and a person, and
// replays saved games.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runwide/EngineOptions.h"
#include "manager/FilePlayer.h"
#include "manager/HumanPlayer.h"
#include "manager/Match.h"
#include "manager/Process.h"
#include "manager/Record.h"
#include "manager/StdioPlayer.h"
#include "zivor-manager/Options.h"

using namespace zivor::manager;

namespace {

// Shows a saved game move by move; 2 when the file is no readable record.
int Replay(const std::string& Path) {
    std::string Error;
    std::optional<TGameRecord> Record = ReadPsqFile(Path, Error);
    if (!Record) {
        std::cerr << "zivor-manager: " << Path << ": " << Error << "\n";
        return 2;
    }
    std::cout << Path << ": " << ReplayText(*Record);
    return 0;
}

// Makes the player for a command-line argument, printing its working directory when it is
// kept; nothing (with a message) when its working directory cannot be made.
std::unique_ptr<TPlayer> MakePlayer(const std::string& Argument, int Number, bool KeepDirs) {
    if (Argument == HumanWord)
        return std::make_unique<THumanPlayer>(std::cin, std::cout, !isatty(0));
    // Both kinds of engine share the handling of their working directory.
    auto Prepare = [&](auto Engine) -> std::unique_ptr<TPlayer> {
        if (!Engine->Ready()) {
            std::cerr << "zivor-manager: cannot make a working directory for " << Argument << "\n";
            return nullptr;
        }
        if (KeepDirs) {
            Engine->KeepDir();
            std::cout << "Player " << Number << " works in " << Engine->Dir() << "\n";
        }
        return Engine;
    };
    if (IsStdioPlayer(Argument)) {
        // The command line was checked with the options.
        std::string Error;
        return Prepare(std::make_unique<TStdioPlayer>(StdioCommand(Argument, Error).value()));
    }
    return Prepare(std::make_unique<TEnginePlayer>(Argument));
}

} // namespace

// Parses the command line, sets up the players of every crew and plays the match.
int main(int Argc, char** Argv) {
    if (zivor::AnswerVersion(Argc, Argv, "zivor-manager")) return 0;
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
    if (!Options->ReplayFile.empty()) return Replay(Options->ReplayFile);

    TMatchPlan Plan;
    Plan.Games = Options->Games;
    Plan.Rules = TGameRules{Options->Opening, Options->ShowBoard, Options->Time, Options->Verbose,
                            Options->Game};
    Plan.SaveDir = Options->SaveDir;
    if (!Plan.SaveDir.empty()) {
        std::error_code Failed;
        std::filesystem::create_directories(Plan.SaveDir, Failed);
        if (!std::filesystem::is_directory(Plan.SaveDir, Failed)) {
            std::cerr << "zivor-manager: cannot make the folder " << Plan.SaveDir << "\n";
            return 1;
        }
    }
    std::ofstream MoveTable;
    if (!Options->MovesFile.empty()) {
        MoveTable.open(Options->MovesFile, std::ios::binary | std::ios::trunc);
        if (!MoveTable) {
            std::cerr << "zivor-manager: cannot write " << Options->MovesFile << "\n";
            return 1;
        }
        Plan.MoveTable = &MoveTable;
    }
    if (!Options->Openings.empty()) {
        // The only random choice of the manager: the order of the openings.
        uint64_t Seed = Options->Seed.value_or(std::random_device{}() % 1000000000ULL);
        Plan.Openings = Options->Openings;
        ShuffleOpenings(Plan.Openings, Seed);
        std::cout << Plan.Openings.size() << " openings in an order drawn from seed " << Seed
                  << " (repeat it with --seed " << Seed << ")\n";
    }

    // One crew of players for every game that runs at the same time.
    int CrewCount = std::min(Options->Jobs, Plan.Games);
    std::vector<std::unique_ptr<TPlayer>> Players;
    std::vector<std::array<TSeat, 2>> Crews;
    for (int C = 0; C < CrewCount; ++C) {
        std::array<TSeat, 2> Seats;
        for (int P = 0; P < 2; ++P) {
            const std::string& Argument = Options->Players[P];
            Players.push_back(MakePlayer(Argument, P + 1, Options->KeepDirs));
            if (!Players.back()) return 1;
            Seats[P] = {Players.back().get(), std::to_string(P + 1) + " (" + Argument + ")",
                        Argument};
        }
        Crews.push_back(Seats);
    }

    InstallInterruptHandler();
    PlayMatch(Crews, Plan, std::cout);
    return InterruptRequested() ? 130 : 0;
}
