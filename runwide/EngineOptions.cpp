/*
 * Turns the argument list into answers and settings. Version and help requests print their text
 * and return true so that the caller can end, while the search options change a configuration
 * result. Both option lookups go through one helper that may move the caller's index past a value.
 * Bad input never stops the run: it becomes an entry in the result's list of problems.
 */
#include "runwide/EngineOptions.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runwide/EnginePaths.h"
#include "runwide/Version.h"

namespace zivor {

namespace {

// The value of the option Name at Argv[K], as "Name VALUE" or "Name=VALUE"; advances K past a
// separate value. Nothing when Argv[K] is not that option; an empty value when it is missing.
std::optional<std::string_view> OptionValue(int Argc, const char* const* Argv, int& K,
                                            std::string_view Name, bool& Missing) {
    std::string_view Arg = Argv[K];
    Missing = false;
    // substr clamps to the argument's length, so an argument shorter than Name simply fails to
    // match.
    if (Arg.substr(0, Name.size()) != Name) return std::nullopt;
    if (Arg.size() > Name.size()) {
        // Without this test a longer word such as "--hashes" would pass as "--hash".
        if (Arg[Name.size()] != '=') return std::nullopt;
        return Arg.substr(Name.size() + 1);
    }
    // A following option is not taken for the value.
    if (K + 1 >= Argc || std::string_view(Argv[K + 1]).substr(0, 2) == "--") {
        // K stays on the option, so the argument after it is still examined in its own turn.
        Missing = true;
        return std::string_view();
    }
    return std::string_view(Argv[++K]);
}

// Text of an argument fit to be repeated in a report: printable ASCII, at most 40 bytes.
std::string Echo(std::string_view Text) {
    std::string Out;
    // Bytes above 126 become '?' whether char is signed or not. A 50-byte text gives 40 characters
    // and "...", 43 in all.
    for (char C : Text.substr(0, 40)) Out.push_back(C >= 32 && C <= 126 ? C : '?');
    if (Text.size() > 40) Out += "...";
    return Out;
}

// Prints "Name VERSION" on Out; true, for the callers' answer.
bool PrintVersion(const char* Name, std::FILE* Out) {
    std::fprintf(Out, "%s %s\n", Name, Version);
    return true;
}

} // namespace

bool AnswerVersion(int Argc, const char* const* Argv, const char* Name, std::FILE* Out) {
    for (int I = 1; I < Argc; ++I)
        if (std::string_view(Argv[I]) == "--version") return PrintVersion(Name, Out);
    return false;
}

// Arguments are taken from left to right, so the first request decides when both help and version
// are given.
bool AnswerCommandLine(int Argc, const char* const* Argv, std::FILE* Out,
                       const TProgramUsage& Usage) {
    for (int I = 1; I < Argc; ++I) {
        std::string_view Arg = Argv[I];
        if (Arg == "--version") return PrintVersion(Usage.Name, Out);
        if (Arg == "--help" || Arg == "-h") {
            std::string Folder = EngineFolder(ProgramBaseName());
            std::fprintf(Out, "%s\n%s: %s/\n", Usage.UsageText, Usage.FolderText, Folder.c_str());
            return true;
        }
    }
    return false;
}

void ApplySearchOptions(int Argc, const char* const* Argv, TConfigResult& Result) {
    for (int K = 1; K < Argc; ++K) {
        bool Missing = false;
        // OptionValue moves K itself: for "--hash 64" at K = 1 it leaves K = 2, and the loop goes
        // on at 3.
        if (std::optional<std::string_view> Value =
                OptionValue(Argc, Argv, K, "--search", Missing)) {
            // Missing has to be tested before parsing, because a missing value also arrives as an
            // engaged optional with empty text.
            if (Missing)
                Result.Problems.push_back("command line: --search needs a value (staircase or "
                                          "full); ignored");
            else if (!ParseSearchKind(*Value, Result.Config.Search))
                Result.Problems.push_back("command line: bad value \"" + Echo(*Value) +
                                          "\" for --search (staircase or full); ignored");
        } else if (std::optional<std::string_view> Value =
                       OptionValue(Argc, Argv, K, "--hash", Missing)) {
            std::string Range =
                "MiB from " + std::to_string(MinHashMiB) + " to " + std::to_string(MaxHashMiB);
            if (Missing)
                Result.Problems.push_back("command line: --hash needs a value (" + Range +
                                          "); ignored");
            else if (!ParseHashMiB(*Value, Result.Config.HashMiB))
                Result.Problems.push_back("command line: bad value \"" + Echo(*Value) +
                                          "\" for --hash (" + Range + "); ignored");
        }
    }
}

TConfigResult LoadEngineConfig(TSearchKind Default, const std::string& BookBase, int Argc,
                               const char* const* Argv) {
    TConfigResult Result;
    Result.Config.Search = Default;
    // The order sets the precedence: the file is applied over the default, and the command line
    // over both.
    ApplyConfigFile(EngineFolder(BookBase), Result);
    ApplySearchOptions(Argc, Argv, Result);
    return Result;
}

} // namespace zivor
