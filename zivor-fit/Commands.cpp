// The openings and positions commands of zivor-fit: their options, and the lines they print.

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "zivor-fit/FitProgram.h"

namespace zivor::fit {

namespace {

// Reads a whole number of at least Least from Text; false if it is none.
bool ReadNumber(const std::string& Text, int64_t Least, int64_t& Value) {
    // The limit of 18 digits keeps stoll from overflowing, since 18 nines are still below 2^63.
    // Empty text needs its own test because all_of is true for it; signs and spaces fail the digit
    // test.
    if (Text.empty() || Text.size() > 18 ||
        !std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; }))
        return false;
    Value = std::stoll(Text);
    return Value >= Least;
}

// Reports a usage error; the commands' exit status for one.
int UsageError(const std::string& Text) {
    std::cerr << "zivor-fit: " << Text << " (see --help)\n";
    return 2;
}

// The record files a path names: the file itself, or a folder's game-*.psq files in name order.
std::vector<std::string> RecordFiles(const std::string& Path) {
    namespace fs = std::filesystem;
    std::error_code Error;
    // A path that does not exist is no folder either, so it comes back as a single file and is
    // left for the caller to try to read.
    if (!fs::is_directory(Path, Error)) return {Path};
    std::vector<std::string> Files;
    for (const fs::directory_entry& E : fs::directory_iterator(Path, Error)) {
        const std::string Name = E.path().filename().string();
        if (Name.rfind("game-", 0) == 0 && E.path().extension() == ".psq")
            Files.push_back(E.path().string());
    }
    // A directory lists its entries in no set order; sorting makes the output repeatable. The
    // order is by characters, so game-10.psq comes before game-2.psq.
    std::sort(Files.begin(), Files.end());
    return Files;
}

} // namespace

int OpeningsCommand(const std::vector<std::string>& Args) {
    TOpeningPlan Plan;
    for (size_t I = 0; I < Args.size(); I += 2) {
        if (I + 1 >= Args.size()) return UsageError(Args[I] + " needs a value");
        const std::string& Value = Args[I + 1];
        int64_t N = 0;
        // A value that fails its range test makes the whole condition false and drops through to
        // the last branch, so "--count -5" is reported as a bad option.
        if (Args[I] == "--seed" && ReadNumber(Value, 0, N)) {
            Plan.Seed = uint64_t(N);
        } else if (Args[I] == "--count" && ReadNumber(Value, 0, N) && N <= 100000000) {
            Plan.Count = int(N);
        } else if (Args[I] == "--candidates" && ReadNumber(Value, 1, N) && N <= 1000) {
            Plan.Candidates = int(N);
        } else if (Args[I] == "--shard") {
            const size_t Slash = Value.find('/');
            int64_t K = 0, Of = 0;
            // "2/8" gives K = 2 and Of = 8. Shards are counted from 1, so "0/8" fails the least
            // value and "9/8" the K > Of test.
            if (Slash == std::string::npos || !ReadNumber(Value.substr(0, Slash), 1, K) ||
                !ReadNumber(Value.substr(Slash + 1), 1, Of) || K > Of || Of > 100000)
                return UsageError("--shard wants K/N with 1 <= K <= N");
            Plan.Shard = int(K);
            Plan.Shards = int(Of);
        } else {
            return UsageError("bad option " + Args[I] + " " + Value);
        }
    }
    SetUpFitRun();
    for (const TOpeningStones& O : ShardOpenings(Plan)) std::cout << OpeningText(O) << '\n';
    return 0;
}

int PositionsCommand(const std::vector<std::string>& Args) {
    if (Args.empty()) return UsageError("positions wants game records or folders of them");
    int Status = 0;
    for (const std::string& Path : Args)
        for (const std::string& File : RecordFiles(Path)) {
            TPlayedGame Game;
            std::string Error;
            // One unreadable record does not stop the rest: its error goes to stderr, the
            // following games are still written, and the status stays 1 to the end.
            if (!ReadPlayedGame(File, Game, Error)) {
                std::cerr << "zivor-fit: " << File << ": " << Error << "\n";
                Status = 1;
                continue;
            }
            WritePositionLines(Game, std::cout);
        }
    return Status;
}

} // namespace zivor::fit
