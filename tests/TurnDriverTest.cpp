// Whole runs of the shipped engine in a scratch working directory: what it answers, what it
// leaves alone, and that hostile exchange files never crash it.

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/RunLists.h"
#include "runwide/ZivorConst.h"
#include "tests/TestSupport.h"
#include "turn/TurnDriver.h"

namespace zivor {
namespace {

class TurnDriverTest : public ::testing::Test {
protected:
    int Run() { return test::RunEngine(Dir.Path()); }
    // The part of the log line after "ms...", without the line end.
    static std::string StatusText(const std::string& Log) {
        size_t At = Log.find(" ms...");
        if (At == std::string::npos || Log.size() < At + 8) return "<bad log line>";
        return Log.substr(At + 6, Log.size() - At - 8);
    }
    test::TScratchDir Dir;
};

TEST_F(TurnDriverTest, EmptyBoardIsAnsweredInTheCentreWithAGreeting) {
    test::WriteFile("Tah.dat", "x");
    test::WriteFile("Plocha.dat", test::BoardText({}));
    test::WriteFile("TimeOuts.dat", "0\n0\n"); // the answer does not depend on the budget
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(test::ReadFile("Tah.dat"), "9,9\r\n");
    std::string Log = test::ReadFile("msg.dat");
    ASSERT_GE(Log.size(), 2u);
    EXPECT_EQ(Log.substr(0, 12), "  0.[ 9, 9] ");
    EXPECT_EQ(Log.substr(Log.size() - 2), "\r\n");
    std::set<std::string> Greeting(std::begin(Greetings), std::end(Greetings));
    EXPECT_EQ(Greeting.count(StatusText(Log)), 1u) << Log;
}

TEST_F(TurnDriverTest, AFourWhoseForcedReplyMakesTwoFivesIsNotClaimedAsAWin) {
    // x to move. The four (8, 10) forces (9, 10), which gives o the fives (9, 9) and (8, 9) at
    // once; the engine once played it as a proved win at every budget. In every image of the
    // board and at every budget it may still play it, but never claim a win with it.
    const std::vector<test::TStone> Stones = {
        {5, 10, 'x'}, {6, 10, 'x'},  {7, 10, 'x'},  {8, 7, 'x'},  {8, 8, 'x'},
        {9, 14, 'x'}, {13, 14, 'x'}, {4, 10, 'o'},  {9, 11, 'o'}, {9, 12, 'o'},
        {9, 13, 'o'}, {10, 11, 'o'}, {11, 12, 'o'}, {12, 13, 'o'}};
    for (const char* Budget : {"0\n0\n", "1\n5000\n", "10\n50000\n"}) {
        for (int K = 0; K < 8; ++K) {
            test::WriteFile("Tah.dat", "x");
            test::WriteFile("Plocha.dat", test::BoardText(test::StonesImage(K, Stones)));
            test::WriteFile("TimeOuts.dat", Budget);
            test::WriteFile("msg.dat", "");
            ASSERT_EQ(Run(), 0);
            int X = -1, Y = -1;
            ASSERT_EQ(std::sscanf(test::ReadFile("Tah.dat").c_str(), "%d,%d", &X, &Y), 2);
            const std::string Log = test::ReadFile("msg.dat");
            EXPECT_FALSE(std::make_pair(X, Y) == test::SquareImage(K, 8, 10) &&
                         Log.find("WIN") != std::string::npos)
                << "image " << K << ", budget " << Budget << ": " << Log;
        }
    }
}

TEST_F(TurnDriverTest, MissingBoardFileWritesNothing) {
    test::WriteFile("Tah.dat", "o\r\nwhatever the manager wrote");
    test::WriteFile("msg.dat", "previous log");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(test::ReadFile("Tah.dat"), "o\r\nwhatever the manager wrote");
    EXPECT_EQ(test::ReadFile("msg.dat"), "previous log");
    // A board file that cannot be read is as good as none.
    std::filesystem::create_directory("Plocha.dat");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(test::ReadFile("Tah.dat"), "o\r\nwhatever the manager wrote");
}

TEST_F(TurnDriverTest, PositionWithStonesGetsALegalMove) {
    test::WriteFile("Tah.dat", "o");
    test::WriteFile("Plocha.dat", test::BoardText({{0, 0, 'x'}, {0, 1, 'o'}, {5, 5, 'x'}}));
    ASSERT_EQ(Run(), 0);
    std::string Move = test::ReadFile("Tah.dat");
    int X = -1, Y = -1;
    ASSERT_EQ(std::sscanf(Move.c_str(), "%d,%d", &X, &Y), 2) << Move;
    EXPECT_TRUE(X >= 0 && X < 20 && Y >= 0 && Y < 20);
    EXPECT_FALSE((X == 0 && Y == 0) || (X == 0 && Y == 1) || (X == 5 && Y == 5));
    EXPECT_EQ(Move, std::to_string(X) + "," + std::to_string(Y) + "\r\n");
}

TEST_F(TurnDriverTest, FullBoardLeavesTheFilesAlone) {
    std::string Full;
    for (int Y = 0; Y < 20; ++Y) {
        for (int X = 0; X < 20; ++X) Full += ((X / 2 + Y) % 2) ? 'x' : 'o';
        Full += "\r\n";
    }
    test::WriteFile("Tah.dat", "x");
    test::WriteFile("Plocha.dat", Full);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(test::ReadFile("Tah.dat"), "x");
    EXPECT_EQ(test::ReadFile("msg.dat"), "<missing>");
}

TEST_F(TurnDriverTest, HostileExchangeFilesNeverCrashTheEngine) {
    std::string Junk;
    for (int I = 0; I < 5000; ++I) Junk.push_back(static_cast<char>((I * 7919) % 251));
    struct TCase {
        const char* Name;
        std::string MoveFile, BoardFile, TimeOuts;
    };
    const TCase Cases[] = {
        {"junk everywhere", Junk, Junk, Junk},
        {"NUL bytes", std::string(50, '\0'), std::string(400, '\0'), std::string(10, '\0')},
        {"huge budget", "x", test::BoardText({{3, 3, 'o'}}), "99999999999\n-5\n"},
        {"negative budget", "o", test::BoardText({{3, 3, 'x'}}), "-2147483648\n-2147483648\n"},
        {"long lines", std::string(100000, 'o'), std::string(300000, 'o') + "\n", "1\n1\n"},
        {"empty move file", "", test::BoardText({{19, 19, 'x'}}), ""},
    };
    for (const TCase& C : Cases) {
        test::WriteFile("Tah.dat", C.MoveFile);
        test::WriteFile("Plocha.dat", C.BoardFile);
        test::WriteFile("TimeOuts.dat", C.TimeOuts);
        std::remove("msg.dat");
        EXPECT_EQ(Run(), 0) << C.Name;
        std::string Move = test::ReadFile("Tah.dat");
        int X = -1, Y = -1;
        if (Move != C.MoveFile) {
            ASSERT_EQ(std::sscanf(Move.c_str(), "%d,%d", &X, &Y), 2) << C.Name;
            EXPECT_TRUE(X >= 0 && X < 20 && Y >= 0 && Y < 20) << C.Name;
        }
    }
}

// Asked for help or its version the engine answers and exits without playing; any other
// argument leaves it playing as usual.
TEST_F(TurnDriverTest, HelpAndVersionAnswerWithoutPlaying) {
    test::WriteFile("Tah.dat", "x");
    test::WriteFile("Plocha.dat", test::BoardText({}));
    for (const char* Ask : {"--help", "-h", "--version"}) {
        test::TProgramRun R = test::RunProgram({ZIVOR_ENGINE_PATH, Ask}, Dir.Path());
        EXPECT_EQ(R.Status, 0) << Ask;
        EXPECT_NE(R.Out.find(Ask[2] == 'v' ? "zivor " : "Usage: zivor"), std::string::npos)
            << Ask << ": " << R.Out;
        EXPECT_EQ(test::ReadFile("Tah.dat"), "x") << Ask;
    }
    test::TProgramRun Help = test::RunProgram({ZIVOR_ENGINE_PATH, "--help"}, Dir.Path());
    EXPECT_NE(Help.Out.find("/engine/Zivor/"), std::string::npos) << Help.Out;
    for (const char* Option : {"--search staircase|full", "--hash MIB", "zivor.conf"})
        EXPECT_NE(Help.Out.find(Option), std::string::npos) << Option << ": " << Help.Out;
    EXPECT_EQ(test::RunProgram({ZIVOR_ENGINE_PATH, "--frobnicate"}, Dir.Path()).Status, 0);
    EXPECT_EQ(test::ReadFile("Tah.dat"), "9,9\r\n");
}

TEST_F(TurnDriverTest, LargeBoardFileStillGivesAnAnswer) {
    // Twenty lines of 4 MB: the engine skips what it does not need and answers.
    test::WriteFile("Tah.dat", "x");
    std::string Line(1, 'o');
    Line.append(4u << 20, '.').push_back('\n');
    std::string Text;
    for (int I = 0; I < 20; ++I) Text += Line;
    test::WriteFile("Plocha.dat", Text);
    ASSERT_EQ(Run(), 0);
    EXPECT_NE(test::ReadFile("Tah.dat"), "x");
}

} // namespace
} // namespace zivor

namespace zivor {
namespace {

TEST(RunObjectsTest, AllSquaresHoldsOneObjectPerSquareInColumnOrder) {
    CreateRunObjects();
    ASSERT_EQ(Lists.AllSquares->Count(), 400);
    for (int X = 0; X < 20; ++X)
        for (int Y = 0; Y < 20; ++Y) {
            EXPECT_EQ(Lists.AllSquares->SquareAt(X, Y)->X, X);
            EXPECT_EQ(Lists.AllSquares->SquareAt(X, Y)->Y, Y);
        }
    for (int K = 0; K < ReplyListCount; ++K) EXPECT_NE(Lists.ReplyLists[K], nullptr);
    EXPECT_EQ(Lists.ThreeSquares[1]->Count(), 0);
    FreeRunObjects();
    EXPECT_EQ(Lists.AllSquares, nullptr);
    EXPECT_EQ(Lists.ReplyLists[0], nullptr);
}

} // namespace
} // namespace zivor
