// The engine's settings: the settings file's lines, good, damaged and hostile; the file itself
// missing, too long or no file; the command line over it; and the table size left by a memory
// limit.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "brain/HashLimit.h"
#include "platform/Random.h"
#include "runwide/Config.h"
#include "runwide/EngineOptions.h"
#include "tests/TestSupport.h"
#include "fuzz/Utf8Check.h"

namespace zivor {
namespace {

namespace fs = std::filesystem;

// Every report is one line of printable characters, fit for standard error and a protocol
// line.
void ExpectPrintable(const TConfigResult& Result, const std::string& Name) {
    for (const std::string& Problem : Result.Problems) {
        EXPECT_FALSE(Problem.empty()) << Name;
        EXPECT_TRUE(test::PrintableUtf8(Problem)) << Name << ": " << Problem;
    }
}

// The text of each case applied over the defaults (staircase, the default table): what is in
// force afterwards and the reports, by a piece of each.
TEST(ConfigTest, SettingsFileLines) {
    constexpr TSearchKind S = TSearchKind::Staircase, F = TSearchKind::Full;
    constexpr char ControlBytes[] = "se\0arch = full\nhash = \x1b[2J\n";
    struct TCase {
        const char* Name;
        std::string Text;
        TSearchKind Search;
        int32_t HashMiB;
        std::vector<std::string> Reports; // a piece of each report, in order
    };
    const std::vector<TCase> Cases = {
        {"empty", "", S, DefaultHashMiB, {}},
        {"both keys", "search = full\nhash = 256\n", F, 256, {}},
        {"comments and blanks",
         "# settings\n\n  \t\n\t search\t=  full  # deeper\n#hash = 8\n",
         F,
         DefaultHashMiB,
         {}},
        {"no blanks, no final line end", "hash=64\nsearch=full", F, 64, {}},
        {"CR LF", "search = full\r\nhash = 32\r\n\r\n", F, 32, {}},
        {"byte-order mark", "\xEF\xBB\xBFsearch = full\n", F, DefaultHashMiB, {}},
        {"any case", "SEARCH = Full\nHash = 16\n", F, 16, {}},
        {"staircase", "search = staircase\n", S, DefaultHashMiB, {}},
        {"table size bounds", "hash = 1\nhash = 4096\n", S, 4096, {"line 2: hash replaces"}},
        {"unknown key",
         "depth = 7\nsearch = full\n",
         F,
         DefaultHashMiB,
         {"line 1: unknown key \"depth\""}},
        {"bad search",
         "search = fast\n",
         S,
         DefaultHashMiB,
         {"line 1: bad value \"fast\" for search"}},
        {"empty value", "search =\n", S, DefaultHashMiB, {"bad value \"\" for search"}},
        {"bad sizes",
         "hash = 0\nhash = 4097\nhash = -1\nhash = 12abc\nhash = 99999999999999999999\nhash = "
         "1.5\nhash = 0x10\n",
         S,
         DefaultHashMiB,
         {"line 1: bad value \"0\" for hash",
          "line 2:", "line 3:", "line 4:", "line 5:", "line 6:", "line 7:"}},
        {"no equals sign",
         "search full\n",
         S,
         DefaultHashMiB,
         {"\"search full\" is no key = value line"}},
        {"no key", "= full\n", S, DefaultHashMiB, {"unknown key \"\""}},
        {"duplicate: the later stands",
         "search = full\nhash = 8\nsearch = staircase\n",
         S,
         8,
         {"line 3: search replaces the value of line 1"}},
        {"duplicate with a bad value: the earlier stands",
         "hash = 64\nhash = lots\n",
         S,
         64,
         {"line 2: bad value \"lots\" for hash"}},
        {"control bytes",
         std::string(ControlBytes, sizeof ControlBytes - 1),
         S,
         DefaultHashMiB,
         {"unknown key \"se?arch\"", "bad value \"?[2J\""}},
        {"a long line",
         "search = " + std::string(100000, 'f') + "\n",
         S,
         DefaultHashMiB,
         {"bad value \"ffff"}},
    };
    for (const TCase& C : Cases) {
        TConfigResult Result;
        ApplyConfigText(C.Text, "zivor.conf", Result);
        EXPECT_EQ(Result.Config.Search, C.Search) << C.Name;
        EXPECT_EQ(Result.Config.HashMiB, C.HashMiB) << C.Name;
        ASSERT_EQ(Result.Problems.size(), C.Reports.size()) << C.Name;
        for (size_t K = 0; K < C.Reports.size(); ++K) {
            EXPECT_EQ(Result.Problems[K].rfind("zivor.conf line ", 0), 0u) << C.Name;
            EXPECT_NE(Result.Problems[K].find(C.Reports[K]), std::string::npos)
                << C.Name << ": " << Result.Problems[K];
            EXPECT_LT(Result.Problems[K].size(), 200u) << C.Name;
        }
        ExpectPrintable(Result, C.Name);
    }
}

// Random bytes, however many bad lines they make, give a bounded number of printable reports
// and leave the settings valid.
TEST(ConfigTest, BinaryTextIsReportedBriefly) {
    TXoshiroRandom Random;
    for (uint64_t Seed = 1; Seed <= 20; ++Seed) {
        Random.Seed(Seed);
        std::string Text;
        for (int K = 0; K < 20000; ++K) Text.push_back(static_cast<char>(Random.Next(256)));
        // Now and then a line that looks almost right.
        if (Seed % 2) Text += "\nhash = 300\n";
        TConfigResult Result;
        ApplyConfigText(Text, "zivor.conf", Result);
        EXPECT_LE(Result.Problems.size(), MaxConfigProblems + 1) << Seed;
        EXPECT_GE(Result.Config.HashMiB, MinHashMiB);
        EXPECT_LE(Result.Config.HashMiB, MaxHashMiB);
        ExpectPrintable(Result, "seed " + std::to_string(Seed));
    }
    TConfigResult Many;
    ApplyConfigText(std::string(50, '\n') + std::string(30, 'x') + std::string(30, '\n') +
                        std::string(40, '\x01') + "\nbogus\n" + std::string(20, '=') + "\n",
                    "zivor.conf", Many);
    EXPECT_EQ(Many.Problems.size(), 4u);
    std::string Lines;
    for (int K = 0; K < 12; ++K) Lines += "frob = " + std::to_string(K) + "\n";
    ApplyConfigText(Lines, "zivor.conf", Many);
    ASSERT_EQ(Many.Problems.size(), 4 + MaxConfigProblems + 1);
    EXPECT_EQ(Many.Problems.back(), "zivor.conf: 4 more problems; those lines are ignored too");
}

// The file in the books' folder: missing leaves each program's own default; present, its
// lines; too long, not a file: reported and ignored as a whole.
TEST(ConfigTest, SettingsFileInTheBooksFolder) {
    test::TScratchDir Dir;
    std::string Base = Dir.Path() + "/Zivor";
    std::string Path = Base + "/zivor.conf";
    const char* const Argv[] = {"zivor"};
    for (TSearchKind Default : {TSearchKind::Staircase, TSearchKind::Full}) {
        TConfigResult Missing = LoadEngineConfig(Default, Base, 1, Argv);
        EXPECT_EQ(Missing.Config, (TEngineConfig{Default, DefaultHashMiB}));
        EXPECT_TRUE(Missing.Problems.empty());
    }
    fs::create_directories(Base);
    test::WriteFile(Path, "search = staircase\nhash = 512\n");
    TConfigResult Read = LoadEngineConfig(TSearchKind::Full, Base, 1, Argv);
    EXPECT_EQ(Read.Config, (TEngineConfig{TSearchKind::Staircase, 512}));
    EXPECT_TRUE(Read.Problems.empty());
    // A typo is named with the file's path.
    test::WriteFile(Path, "serch = full\n");
    TConfigResult Typo = LoadEngineConfig(TSearchKind::Staircase, Base, 1, Argv);
    ASSERT_EQ(Typo.Problems.size(), 1u);
    EXPECT_EQ(Typo.Problems[0], Path + " line 1: unknown key \"serch\" (known: search, hash); "
                                       "ignored");
    // Exactly the longest file is read; a byte more and none of it counts.
    std::string Longest = "search = full\n";
    Longest.resize(MaxConfigBytes, '\n');
    test::WriteFile(Path, Longest);
    EXPECT_EQ(LoadEngineConfig(TSearchKind::Staircase, Base, 1, Argv).Config.Search,
              TSearchKind::Full);
    test::WriteFile(Path, Longest + "\n");
    TConfigResult Long = LoadEngineConfig(TSearchKind::Staircase, Base, 1, Argv);
    EXPECT_EQ(Long.Config.Search, TSearchKind::Staircase);
    ASSERT_EQ(Long.Problems.size(), 1u);
    EXPECT_NE(Long.Problems[0].find("longer than 65536 bytes; ignored"), std::string::npos);
    fs::remove(Path);
    fs::create_directories(Path);
    TConfigResult Folder = LoadEngineConfig(TSearchKind::Full, Base, 1, Argv);
    EXPECT_EQ(Folder.Config, (TEngineConfig{TSearchKind::Full, DefaultHashMiB}));
    ASSERT_EQ(Folder.Problems.size(), 1u);
    EXPECT_EQ(Folder.Problems[0], Path + ": not a file; ignored");
    // A folder with non-ASCII letters is named as it is.
    const std::string Czech = Dir.Path() + "/Hráč Žluťoučký kůň/Zivor";
    fs::create_directories(Czech);
    test::WriteFile(Czech + "/zivor.conf", "colour = blue\n");
    TConfigResult Named = LoadEngineConfig(TSearchKind::Full, Czech, 1, Argv);
    ASSERT_EQ(Named.Problems.size(), 1u);
    EXPECT_EQ(Named.Problems[0].rfind(Czech + "/zivor.conf line 1: unknown key \"colour\"", 0), 0u)
        << Named.Problems[0];
}

// The command line overrides the file; its bad values are reported and ignored, every other
// argument is ignored.
TEST(ConfigTest, CommandLineOverridesTheFile) {
    test::TScratchDir Dir;
    std::string Base = Dir.Path() + "/Zivor";
    fs::create_directories(Base);
    test::WriteFile(Base + "/zivor.conf", "search = full\nhash = 64\n");
    struct TCase {
        std::vector<const char*> Args;
        TEngineConfig Config;
        std::vector<std::string> Reports;
    };
    constexpr TSearchKind S = TSearchKind::Staircase, F = TSearchKind::Full;
    const std::vector<TCase> Cases = {
        {{}, {F, 64}, {}},
        {{"--search", "staircase"}, {S, 64}, {}},
        {{"--search=staircase", "--hash=1024"}, {S, 1024}, {}},
        {{"--hash", "2", "--search", "STAIRCASE"}, {S, 2}, {}},
        {{"--search", "full", "--search", "staircase"}, {S, 64}, {}},
        {{"--frobnicate", "x", "-s", "staircase", "--searching=staircase"}, {F, 64}, {}},
        {{"--search", "deep"}, {F, 64}, {"bad value \"deep\" for --search"}},
        {{"--hash", "0"}, {F, 64}, {"bad value \"0\" for --hash (MiB from 1 to 4096)"}},
        {{"--hash=", "--search="}, {F, 64}, {"\"\" for --hash", "\"\" for --search"}},
        {{"--search"}, {F, 64}, {"--search needs a value"}},
        {{"--search", "--hash", "8"}, {F, 8}, {"--search needs a value"}},
        {{"--hash", "\x1b\n"}, {F, 64}, {"bad value \"??\" for --hash"}},
    };
    for (const TCase& C : Cases) {
        std::vector<const char*> Argv = {"pbrain-zivor"};
        Argv.insert(Argv.end(), C.Args.begin(), C.Args.end());
        std::string Name = "args";
        for (const char* Arg : C.Args) Name += std::string(" ") + Arg;
        TConfigResult Result =
            LoadEngineConfig(TSearchKind::Staircase, Base, int(Argv.size()), Argv.data());
        EXPECT_EQ(Result.Config, C.Config) << Name;
        ASSERT_EQ(Result.Problems.size(), C.Reports.size()) << Name;
        for (size_t K = 0; K < C.Reports.size(); ++K) {
            EXPECT_EQ(Result.Problems[K].rfind("command line: ", 0), 0u) << Name;
            EXPECT_NE(Result.Problems[K].find(C.Reports[K]), std::string::npos)
                << Name << ": " << Result.Problems[K];
        }
        ExpectPrintable(Result, Name);
    }
}

// What INFO max_memory leaves for the table: everything asked for when it fits, the whole MiB
// left after the rest of the engine otherwise, and the smallest table when nothing is left.
TEST(ConfigTest, MemoryLimitBoundsTheTable) {
    constexpr int64_t MiB = int64_t{1} << 20;
    constexpr int64_t Rest = EngineResidentBytes;
    struct TCase {
        int64_t MaxMemory;
        int32_t Wanted, HashMiB;
    };
    const TCase Cases[] = {
        {0, 128, 128},                          // no limit
        {0, 4096, 4096},                        //
        {Rest + 128 * MiB, 128, 128},           // exactly room for it
        {Rest + 128 * MiB - 1, 128, 127},       // a byte short
        {Rest + 64 * MiB + 1000, 128, 64},      //
        {int64_t{350} * 1000 * 1000, 512, 237}, // a 350 MB limit
        {int64_t{1} << 40, 4096, 4096},         // more than enough
        {INT64_MAX, 128, 128},                  //
        {Rest + MiB, 128, 1},                   //
        {Rest, 128, 1},                         // nothing left: the smallest table
        {1, 128, 1},                            //
        {-5, 128, 1},                           // nonsense is no licence for more
        {INT64_MIN, 128, 1},                    //
    };
    for (const TCase& C : Cases) {
        int32_t HashMiB = HashMiBWithin(C.MaxMemory, C.Wanted);
        EXPECT_EQ(HashMiB, C.HashMiB) << C.MaxMemory << " " << C.Wanted;
        if (C.MaxMemory > Rest + MiB) {
            EXPECT_LE(Rest + HashMiB * MiB, C.MaxMemory);
        }
    }
}

} // namespace
} // namespace zivor
