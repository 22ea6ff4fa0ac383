/*
 * Answers the help and version requests of the engine's programs and builds the search settings
 * from the command line. The two answering functions print to the given stream and return true
 * when the caller should end without playing. The settings path starts from the caller's default,
 * applies the settings file, then lets the arguments override it. Bad or missing option values
 * don't stop the program: they are added as text to the problem list of the same result that
 * carries the settings.
 */
#include "engine/CommandLine.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EnginePaths.h"
#include "engine/Version.h"

namespace zivor {

namespace {

// The usage text of zivor; the folder of the books, learning files and settings follows it.
constexpr const char* EngineUsageText =
    R"(zivor: a five-in-a-row engine for a 20 x 20 board, freestyle rules.

Usage: zivor [--search staircase|full] [--hash MIB]
                        play one move in the working directory
       zivor --help     show this text
       zivor --version  show the version

A game manager starts the engine once per move in a working directory that holds
Tah.dat (the side to play: x or o) and Plocha.dat (the board: 20 lines of 20
characters), and optionally TimeOuts.dat (line 1: seconds for this move; line 2: a
time in milliseconds of which a fifth may be used). The engine writes its move as
X,Y into Tah.dat and one line of commentary into msg.dat, then exits.

  --search KIND  how the move is chosen: staircase (fixed depths and node budgets set
                 by the time budget; the default) or full (deepens while time lasts)
  --hash MIB     transposition table of the full search, 1 to 4096 MiB (default 128)

Both override the settings file zivor.conf in the folder below ("search = full",
"hash = 256", '#' comments); a bad value is reported on standard error and ignored.
Other arguments are ignored.
)";

// The value of the option Name at Argv[K], as "Name VALUE" or "Name=VALUE"; advances K past a
// separate value. Nothing when Argv[K] is not that option; an empty value when it is missing.
std::optional<std::string_view> OptionValue(int Argc, const char* const* Argv, int& K,
                                            std::string_view Name, bool& Missing) {
    std::string_view Arg = Argv[K];
    Missing = false;
    // substr clamps to the length of Arg, so an argument shorter than Name simply compares
    // unequal.
    if (Arg.substr(0, Name.size()) != Name) return std::nullopt;
    if (Arg.size() > Name.size()) {
        // Name is only a prefix here: "--hashes" is another argument, while "--hash=256" has '='
        // at index 6 and its value from index 7.
        if (Arg[Name.size()] != '=') return std::nullopt;
        return Arg.substr(Name.size() + 1);
    }
    // A following option is not taken for the value.
    if (K + 1 >= Argc || std::string_view(Argv[K + 1]).substr(0, 2) == "--") {
        // K stays put, so the caller's loop still reads the following option: in "--search --hash
        // 64" the hash size is applied.
        Missing = true;
        return std::string_view();
    }
    return std::string_view(Argv[++K]);
}

// Text of an argument fit to be repeated in a report: printable ASCII, at most 40 bytes.
std::string Echo(std::string_view Text) {
    std::string Out;
    // Control bytes and non-ASCII bytes become '?', whether char is signed or not, so an argument
    // can't break the report's line.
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

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be local to this source.
const TProgramUsage EngineUsage = {"zivor", EngineUsageText,
                                   "Opening books, learning files and zivor.conf"};

// Looks for --version alone and takes a bare name, for a caller without a TProgramUsage; --help is
// left unanswered.
bool AnswerVersion(int Argc, const char* const* Argv, const char* Name, std::FILE* Out) {
    for (int I = 1; I < Argc; ++I)
        if (std::string_view(Argv[I]) == "--version") return PrintVersion(Name, Out);
    return false;
}

bool AnswerCommandLine(int Argc, const char* const* Argv, std::FILE* Out,
                       const TProgramUsage& Usage) {
    // The first request from the left wins, and index 0 is skipped as the program's own name.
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
        // A match with a separate value moves K onto that value and the loop steps past it:
        // "--search full" at 1 and 2 continues at 3. Without a match K is unchanged, so --hash can
        // be tried on the same argument.
        if (std::optional<std::string_view> Value =
                OptionValue(Argc, Argv, K, "--search", Missing)) {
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
    // The order sets the precedence: arguments must come after the file to override it.
    ApplyConfigFile(EngineFolder(BookBase), Result);
    ApplySearchOptions(Argc, Argv, Result);
    return Result;
}

} // namespace zivor
