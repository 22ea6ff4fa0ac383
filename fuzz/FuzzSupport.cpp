#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "proof/PNProof.h"

namespace zivor::fuzz {

namespace {

TSteppingClock SteppingClock;
TFixedSeedRandom FixedRandom;
std::string WorkDir;

} // namespace

void Require(bool Holds, const std::string& What) {
    if (Holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", What.c_str());
    std::abort();
}

double TSteppingClock::Now() {
    ++Reads;
    return 46000.0 + static_cast<double>(Reads) / MillisecondsPerDay;
}

const std::string& SetUpProcess() {
    if (!WorkDir.empty()) return WorkDir;
    std::string Template = (std::filesystem::temp_directory_path() / "zivor-fuzz-XXXXXX").string();
    Require(mkdtemp(Template.data()) != nullptr, "cannot create a temporary directory");
    WorkDir = Template;
    Require(chdir(WorkDir.c_str()) == 0, "cannot enter " + WorkDir);
    // The directory goes when the process ends normally; a crash leaves it for inspection.
    std::atexit([] {
        std::error_code Ignored;
        std::filesystem::remove_all(WorkDir, Ignored);
    });
    SetClock(&SteppingClock);
    SetRandom(&FixedRandom);
    CreateProver();
    return WorkDir;
}

void StartInput() {
    SteppingClock.Restart();
    FixedRandom.Seed(0);
    std::error_code Failed;
    for (const auto& Entry : std::filesystem::directory_iterator(WorkDir, Failed)) {
        std::error_code Ignored;
        std::filesystem::remove_all(Entry.path(), Ignored);
    }
    Require(!Failed, "cannot list " + WorkDir);
}

std::vector<std::string> SplitInput(const uint8_t* Data, size_t Size, std::string_view Separator,
                                    size_t Parts) {
    std::string_view Rest(reinterpret_cast<const char*>(Data), Size);
    std::vector<std::string> Pieces;
    while (Pieces.size() + 1 < Parts) {
        size_t At = Rest.find(Separator);
        if (At == std::string_view::npos) break;
        Pieces.emplace_back(Rest.substr(0, At));
        Rest.remove_prefix(At + Separator.size());
    }
    Pieces.emplace_back(Rest);
    return Pieces;
}

void WriteFile(const std::string& Path, const std::string& Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    Out.close();
    Require(static_cast<bool>(Out), "cannot write " + Path);
}

bool ReadFile(const std::string& Path, std::string& Bytes) {
    std::ifstream In(Path, std::ios::binary);
    if (!In) return false;
    Bytes.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    return !In.bad();
}

bool ParseMoveText(const std::string& Text, const std::string& End, int& X, int& Y) {
    size_t Pos = 0;
    auto Number = [&](int& Value) {
        size_t Start = Pos;
        Value = 0;
        while (Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '9' && Pos - Start < 3)
            Value = Value * 10 + (Text[Pos++] - '0');
        return Pos > Start;
    };
    if (!Number(X) || Pos >= Text.size() || Text[Pos++] != ',' || !Number(Y)) return false;
    return Text.compare(Pos, std::string::npos, End) == 0;
}

} // namespace zivor::fuzz
