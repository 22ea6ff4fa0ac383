// Fuzz target: the reader of the settings file zivor.conf on the text of such a file (the
// input).
//
// Checks: the settings read are a search the engine knows and a table size within its range;
// the reports are few, each one short line of printable UTF-8 naming the file; the settings
// written back as a file read again the same, without a report; and a line of an unknown key
// added after the text is reported and changes nothing.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "runwide/Config.h"
#include "fuzz/Utf8Check.h"

using namespace zivor;

namespace {

// Whether every report is a short line of printable UTF-8 that starts with the file's name.
bool ReportsReadable(const TConfigResult& Result) {
    for (const std::string& Problem : Result.Problems)
        if (Problem.rfind("zivor.conf", 0) != 0 || Problem.size() > 300 ||
            !test::PrintableUtf8(Problem))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    TConfigResult Result;
    ApplyConfigText(Text, "zivor.conf", Result);
    const TEngineConfig& Got = Result.Config;
    fuzz::Require(Got.Search == TSearchKind::Staircase || Got.Search == TSearchKind::Full,
                  "a search the engine does not know");
    fuzz::Require(Got.HashMiB >= MinHashMiB && Got.HashMiB <= MaxHashMiB,
                  "a table size out of range: " + std::to_string(Got.HashMiB));
    fuzz::Require(Result.Problems.size() <= MaxConfigProblems + 1, "too many reports");
    fuzz::Require(ReportsReadable(Result), "a report that is no short printable line");

    TConfigResult Again;
    ApplyConfigText(std::string("search = ") + SearchKindName(Got.Search) +
                        "\nhash = " + std::to_string(Got.HashMiB) + "\n",
                    "zivor.conf", Again);
    fuzz::Require(Again.Config == Got && Again.Problems.empty(),
                  "the settings written back read otherwise");

    // A final line of its own: after a line end, whatever the text ended with.
    TConfigResult Extra;
    ApplyConfigText(Text + "\nfrobnicate = 1\n", "zivor.conf", Extra);
    fuzz::Require(Extra.Config == Got, "an unknown key changed the settings");
    fuzz::Require(!Extra.Problems.empty(), "an unknown key went unreported");
    return 0;
}
