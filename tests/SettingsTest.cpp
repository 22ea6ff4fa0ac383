// The time budget from "TimeOuts.dat": parsing, the staircase of search settings, the opening
// depth reduction, the time limit, the time check and the base name.

#include <climits>
#include <cmath>
#include <filesystem>
#include <vector>

#include "exchange/Exchange.h"
#include "runwide/EnginePaths.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { test::ResetRunState(); }
    void TearDown() override { test::ResetRunState(); }
};

double LimitMs() {
    return Settings.TimeLimit * MillisecondsPerDay;
}

TEST_F(SettingsTest, BudgetStaircase) {
    struct TRow {
        int64_t Budget;
        int32_t Depth;
        std::vector<int32_t> Limits; // PNNodeLimits[0 … 7]
        bool RootPN;
        int32_t RootPNLimit;
        int32_t RootMoves, PNPly;
    };
    const TRow Rows[] = {
        {0, 0, {500, 0, 0, 0, 0, 0, 0, 0}, false, 100, 20, 4},
        {149, 0, {500, 0, 0, 0, 0, 0, 0, 0}, false, 100, 20, 4},
        {150, 1, {2500, 0, 0, 0, 0, 0, 0, 0}, false, 100, 20, 4},
        {400, 1, {4000, 0, 0, 0, 0, 0, 0, 0}, false, 100, 20, 4},
        {999, 1, {20000, 500, 0, 0, 0, 0, 0, 0}, false, 100, 20, 4},
        {1000, 3, {30000, 2500, 0, 0, 0, 0, 0, 0}, false, 100, 20, 4},
        {2800, 3, {30000, 3000, 100, 0, 0, 0, 0, 0}, true, 0, 20, 4},
        {5000, 5, {111011, 22222, 11111, 200, 200, 200, 200, 200}, true, 50, 20, 4},
        {9999, 5, {111011, 22222, 11111, 200, 200, 200, 200, 200}, true, 50, 20, 4},
        {10000, 5, {111011, 50000, 35000, 1000, 200, 200, 200, 200}, true, 100, 20, 4},
    };
    for (const TRow& R : Rows) {
        test::ResetRunState();
        Turn.StoneCount = 10;
        ApplyTimeBudget(R.Budget * 5, R.Budget);
        SCOPED_TRACE(R.Budget);
        EXPECT_EQ(Settings.SearchDepth, R.Depth);
        for (int I = 0; I < 8; ++I) EXPECT_EQ(Settings.PNNodeLimits[I], R.Limits[I]) << I;
        for (int I = 8; I < 16; ++I) EXPECT_EQ(Settings.PNNodeLimits[I], 200) << I;
        EXPECT_EQ(Settings.RootPNEnabled, R.RootPN);
        EXPECT_EQ(Settings.RootPNNodeLimit, R.RootPNLimit);
        EXPECT_EQ(Settings.RootMoveLimit, R.RootMoves);
        EXPECT_EQ(Settings.PNPlyLimit, R.PNPly);
        EXPECT_NEAR(LimitMs(), R.Budget * 5.0 / 6.0, 1e-6);
    }
}

TEST_F(SettingsTest, BudgetIsTheSmallerOfAFifthOfT2AndT1) {
    struct TCase {
        int64_t T2, T1ms;
        double ExpectedLimitMs;
        int32_t DepthMany, DepthFew; // with 10 stones, with 2 stones
    };
    const TCase Cases[] = {
        {100000, 5000, 5000 * 5.0 / 6.0, 5, 3},
        {600, 1000, 100, 0, -2},
        {14000, 30000, 2800 * 5.0 / 6.0, 3, 1},
        {-1, -1000, 0, 0, -2},                                  // unreadable lines: budget 0
        {2147483647, 4294967295000, 429496729.4 * 5 / 6, 5, 3}, // no wrap-around
    };
    for (const TCase& C : Cases) {
        for (int Stones : {10, 2}) {
            test::ResetRunState();
            Turn.StoneCount = Stones;
            ApplyTimeBudget(C.T2, C.T1ms);
            EXPECT_NEAR(LimitMs(),
                        std::round(std::max(0.0, std::min(C.T2 / 5.0, double(C.T1ms)))) * 5.0 / 6.0,
                        1e-6);
            EXPECT_NEAR(LimitMs(), C.ExpectedLimitMs, 1.0);
            EXPECT_EQ(Settings.SearchDepth, Stones == 10 ? C.DepthMany : C.DepthFew);
        }
    }
}

TEST_F(SettingsTest, TimeOutsLineParsing) {
    struct TCase {
        const char* Line;
        int32_t Expected;
    };
    const TCase Cases[] = {
        {"5", 5},
        {"  42 ", 42},
        {"+7", 7},
        {"-3", -3},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", -1},
        {"99999999999999", -1},
        {"", -1},
        {"abc", -1},
        {"12abc", -1},
        {"1 2", -1},
        {"-", -1},
        {"0x10", -1},
    };
    for (const TCase& C : Cases) EXPECT_EQ(ParseTimeOutsLine(C.Line), C.Expected) << C.Line;
}

TEST_F(SettingsTest, ReadTimeOutsFile) {
    test::TScratchDir Dir;
    auto ReadTimeOuts = [] { LoadSettings("Zivor", "", ReadTimeOutsFile()); };
    struct TCase {
        std::string Text;
        double ExpectedLimitMs;
    };
    const TCase Cases[] = {
        {"5\r\n100000\r\n", 5000 * 5.0 / 6.0},
        {"5\n", 0},                                  // missing second line counts as −1
        {"junk\n100000\n", 0},                       // non-numeric first line
        {"1\n600\nextra\nlines\n", 100},             // further lines are ignored
        {std::string(1 << 20, '7') + "\n1000\n", 0}, // an absurdly long number is no number
        // A line is read whole: what follows a long run of blanks still counts.
        {std::string(100, ' ') + "5" + std::string(100, ' ') + "\n100000\n", 5000 * 5.0 / 6.0},
        {"5" + std::string(100, ' ') + "x\n100000\n", 0},
        {std::string(MaxTimeOutsLineBytes - 1, ' ') + "5\n100000\n", 5000 * 5.0 / 6.0},
        {std::string(MaxTimeOutsLineBytes, ' ') + "5\n100000\n", 0}, // past the bound
    };
    for (const TCase& C : Cases) {
        test::ResetRunState();
        Turn.StoneCount = 10;
        test::WriteFile("TimeOuts.dat", C.Text);
        ReadTimeOuts();
        EXPECT_NEAR(LimitMs(), C.ExpectedLimitMs, 1e-6) << C.Text.substr(0, 20);
    }
    // Without the file every default stays, the opening reduction included.
    test::ResetRunState();
    std::remove("TimeOuts.dat");
    Turn.StoneCount = 1;
    ReadTimeOuts();
    EXPECT_NEAR(LimitMs(), 3600000, 1e-6);
    EXPECT_EQ(Settings.SearchDepth, 5);
    EXPECT_EQ(Settings.PNNodeLimits[0], 111011);
    // A file that cannot be read is as good as none: a directory keeps the defaults too.
    test::ResetRunState();
    std::filesystem::create_directory("TimeOuts.dat");
    Turn.StoneCount = 1;
    ReadTimeOuts();
    EXPECT_NEAR(LimitMs(), 3600000, 1e-6);
    EXPECT_EQ(Settings.SearchDepth, 5);
}

TEST_F(SettingsTest, TimeUpReadsTheClockOnEveryHundredthCallAndSticks) {
    test::TFixedClock Clock;
    SetClock(&Clock);
    Settings.TimeLimit = 100 / MillisecondsPerDay;
    TimeControl.StartTime = Clock.Days;
    EXPECT_FALSE(TimeUp()); // call 1 reads the clock
    EXPECT_EQ(Clock.Reads, 1);
    Clock.Days += 200 / MillisecondsPerDay; // the limit has now passed
    for (int Call = 2; Call <= 100; ++Call) EXPECT_FALSE(TimeUp()) << Call;
    EXPECT_EQ(Clock.Reads, 1);
    EXPECT_TRUE(TimeUp()); // call 101
    EXPECT_EQ(Clock.Reads, 2);
    Clock.Days = TimeControl.StartTime; // even if the clock went back, the verdict stays
    for (int Call = 0; Call < 300; ++Call) EXPECT_TRUE(TimeUp());
    EXPECT_EQ(Clock.Reads, 2);
}

// A listening front end's stop flag ends the time at the next check, whatever the clock says,
// and for good.
TEST_F(SettingsTest, TimeUpFollowsTheStopFlagAtOnce) {
    test::TFixedClock Clock;
    SetClock(&Clock);
    Settings.TimeLimit = 100 / MillisecondsPerDay;
    TimeControl.StartTime = Clock.Days;
    std::atomic<bool> Stop{false};
    TimeControl.Stop = &Stop;
    for (int Call = 0; Call < 150; ++Call) EXPECT_FALSE(TimeUp()) << Call;
    Stop = true;
    EXPECT_TRUE(TimeUp());
    Stop = false;
    EXPECT_TRUE(TimeUp());
}

TEST_F(SettingsTest, ZeroBudgetStopsAtTheFirstCheck) {
    test::TFixedClock Clock;
    SetClock(&Clock);
    TimeControl.StartTime = Clock.Days;
    ApplyTimeBudget(0, 0);
    Clock.Days += 0.001 / MillisecondsPerDay;
    EXPECT_TRUE(TimeUp());
}

// Only a dot in the program's own file name starts an extension; without one the files live
// in the folder Zivor next to the program.
TEST_F(SettingsTest, BaseNameIsTheProgramPathWithoutItsFileNamesExtension) {
    const std::pair<const char*, const char*> Cases[] = {
        {"/opt/zivor/zivor.bin", "/opt/zivor/zivor"},
        {"/opt/zivor/zivor.tar.gz", "/opt/zivor/zivor"},
        {"/play/beta.x/prog.exe", "/play/beta.x/prog"},
        {"D:\\play\\beta.x\\prog.exe", "D:\\play\\beta.x\\prog"},
        {"/usr/local/bin/zivor", "/usr/local/bin/Zivor"},
        {"/home/john.doe/.local/bin/zivor", "/home/john.doe/.local/bin/Zivor"},
        {"/home/john.doe/bin/.zivor", "/home/john.doe/bin/Zivor"},
        {"/home/john.doe/bin/.zivor.v2", "/home/john.doe/bin/.zivor"},
        {"/zivor", "/Zivor"},
        {"zivor", "Zivor"},
        {"", "Zivor"},
    };
    for (const auto& [Path, Base] : Cases) EXPECT_EQ(BaseNameFromPath(Path), Base) << Path;
}

} // namespace
} // namespace zivor
