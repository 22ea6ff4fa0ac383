// The shipped pbrain-zivor program over real pipes: a game the way a manager plays it, the
// answers flushed line by line, the exits on END and at the end of the input, the version it
// gives, and an analysis GUI's session that stops it while it thinks.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/GuiSession.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

class BrainProcessTest : public ::testing::Test {
protected:
    // Reads the answer to a move: a MESSAGE line, then the move; false if it is not that.
    static bool ReadMove(bench::TPipedProgram& Brain, int& X, int& Y) {
        std::string Message = Brain.ReadLine();
        if (Message.rfind("MESSAGE ", 0) != 0) {
            ADD_FAILURE() << "expected MESSAGE, got: " << Message;
            return false;
        }
        std::string Move = Brain.ReadLine();
        char Tail = 0;
        if (std::sscanf(Move.c_str(), "%d,%d%c", &X, &Y, &Tail) != 2 || X < 0 || X > 19 || Y < 0 ||
            Y > 19) {
            ADD_FAILURE() << "expected a move, got: " << Move;
            return false;
        }
        return true;
    }
    test::TScratchDir Dir; // the program's working directory stays clean
};

TEST_F(BrainProcessTest, GameOverAPipeEndsWithEnd) {
    bench::TPipedProgram Brain(ZIVOR_BRAIN_PATH);
    ASSERT_TRUE(Brain.Started());
    // Windows line ends and lower case, as some managers send them.
    ASSERT_TRUE(Brain.Send("INFO timeout_match 600000\r\ninfo timeout_turn 100\r\nSTART 20\r\n"));
    EXPECT_EQ(Brain.ReadLine(), "OK");
    ASSERT_TRUE(Brain.Send("INFO time_left 600000\nBEGIN\n"));
    int X = -1, Y = -1;
    ASSERT_TRUE(ReadMove(Brain, X, Y));
    EXPECT_EQ(X * 100 + Y, 909);
    bool Taken[20][20] = {};
    Taken[X][Y] = true;
    // The opponent takes the first free square of row 0 each time, far from the engine's play.
    for (int Move = 0; Move < 6; ++Move) {
        int OX = 0;
        while (Taken[OX][0]) ++OX;
        Taken[OX][0] = true;
        ASSERT_TRUE(Brain.Send("INFO time_left 600000\nTURN " + std::to_string(OX) + ",0\n"));
        ASSERT_TRUE(ReadMove(Brain, X, Y));
        EXPECT_FALSE(Taken[X][Y]) << X << "," << Y;
        Taken[X][Y] = true;
    }
    ASSERT_TRUE(Brain.Send("TAKEBACK 0,0\nTURN 0,0\n"));
    EXPECT_EQ(Brain.ReadLine(), "OK");
    ASSERT_TRUE(ReadMove(Brain, X, Y));
    ASSERT_TRUE(Brain.Send("FROB\nTURN 0,0\nABOUT\n"));
    EXPECT_EQ(Brain.ReadLine().rfind("UNKNOWN ", 0), 0u);
    EXPECT_EQ(Brain.ReadLine().rfind("ERROR ", 0), 0u);
    EXPECT_EQ(Brain.ReadLine().rfind("name=\"zivor\"", 0), 0u);
    // END: the program exits at once and writes nothing more, though its input stays open.
    ASSERT_TRUE(Brain.Send("END\nABOUT\n"));
    EXPECT_EQ(Brain.Wait(), 0);
    EXPECT_EQ(Brain.ReadRest(), "");
}

TEST_F(BrainProcessTest, BoardWinOverAPipeAndExitAtTheEndOfTheInput) {
    bench::TPipedProgram Brain(ZIVOR_BRAIN_PATH);
    ASSERT_TRUE(Brain.Started());
    ASSERT_TRUE(Brain.Send("START 20\rINFO timeout_turn 200\rBOARD\r"
                           "3,3,1\r3,4,1\r3,5,1\r3,6,1\r10,10,2\r11,10,2\r12,10,2\r4,4,2\rDONE\r"));
    EXPECT_EQ(Brain.ReadLine(), "OK");
    int X = -1, Y = -1;
    ASSERT_TRUE(ReadMove(Brain, X, Y));
    EXPECT_TRUE(X == 3 && (Y == 2 || Y == 7)) << X << "," << Y;
    Brain.CloseInput();
    EXPECT_EQ(Brain.Wait(), 0);
    EXPECT_EQ(Brain.ReadRest(), "");
}

TEST_F(BrainProcessTest, EndWhileIdleExitsWithoutAWord) {
    bench::TPipedProgram Brain(ZIVOR_BRAIN_PATH);
    ASSERT_TRUE(Brain.Started());
    ASSERT_TRUE(Brain.Send("END\r\n"));
    EXPECT_EQ(Brain.Wait(), 0);
    EXPECT_EQ(Brain.ReadRest(), "");
}

// Every program gives the CMake project's version, for --version among any arguments, and the
// brain also in ABOUT.
TEST_F(BrainProcessTest, EveryVersionIsTheProjects) {
    const std::string Version = ZIVOR_PROJECT_VERSION;
    const std::pair<const char*, const char*> Programs[] = {
        {ZIVOR_ENGINE_PATH, "zivor"},          {ZIVOR_BRAIN_PATH, "pbrain-zivor"},
        {ZIVOR_MANAGER_PATH, "zivor-manager"}, {ZIVOR_BOOK_TOOL_PATH, "zivor-book"},
        {ZIVOR_BOARD_PROGRAM, "zivor-board"},  {ZIVOR_CHECK_WINS_PATH, "zivor-check-wins"},
    };
    for (auto [Path, Name] : Programs)
        for (const std::vector<std::string>& Args :
             std::vector<std::vector<std::string>>{{"--version"}, {"list", "--version"}}) {
            std::vector<std::string> Argv = {Path};
            Argv.insert(Argv.end(), Args.begin(), Args.end());
            const test::TProgramRun Run = test::RunProgram(Argv, Dir.Path());
            EXPECT_EQ(Run.Status, 0) << Name;
            EXPECT_EQ(Run.Out, std::string(Name) + " " + Version + "\n") << Args.size();
        }
    bench::TPipedProgram Session(ZIVOR_BRAIN_PATH);
    ASSERT_TRUE(Session.Started());
    ASSERT_TRUE(Session.Send("ABOUT\nEND\n"));
    EXPECT_EQ(Session.ReadLine(), "name=\"zivor\", version=\"" + Version +
                                      "\", author=\"zivor developers\", country=\"CZ\"");
}

// A manager that sends its limits before START, as some do, hears about a memory limit too
// small only at the first move, before it; SWAP2BOARD is one line, whatever its stage.
TEST_F(BrainProcessTest, LimitsBeforeStartAndSwap2OverAPipe) {
    bench::TPipedProgram Brain(ZIVOR_BRAIN_PATH);
    ASSERT_TRUE(Brain.Started());
    ASSERT_TRUE(Brain.Send("INFO max_memory 1000000\r\nINFO timeout_turn 300\r\nINFO rule 0\r\n"
                           "START 20\r\n"));
    EXPECT_EQ(Brain.ReadLine(), "OK") << "nothing is answered to INFO";
    ASSERT_TRUE(Brain.Send("SWAP2BOARD\r\nDONE\r\n"));
    EXPECT_EQ(Brain.ReadLine().rfind("ERROR max_memory 1000000 is below the ", 0), 0u);
    std::string Opening = Brain.ReadLine();
    int X[3] = {}, Y[3] = {};
    char Tail = 0;
    ASSERT_EQ(std::sscanf(Opening.c_str(), "%d,%d %d,%d %d,%d%c", &X[0], &Y[0], &X[1], &Y[1], &X[2],
                          &Y[2], &Tail),
              6)
        << Opening;
    // The opponent swaps and plays white's fourth stone: an ordinary move follows.
    int WX = 0;
    while (WX == X[0] || WX == X[1] || WX == X[2]) ++WX;
    ASSERT_TRUE(Brain.Send("TURN " + std::to_string(WX) + ",0\r\n"));
    int MX = -1, MY = -1;
    ASSERT_TRUE(ReadMove(Brain, MX, MY));
    ASSERT_TRUE(Brain.Send("SWAP2BOARD\r\n9,9,1\r\n10,10,2\r\n10,8,1\r\n11,9,2\r\n8,9,1\r\n"
                           "DONE\r\nABOUT\r\n"));
    std::string Choice = Brain.ReadLine();
    EXPECT_TRUE(Choice == "SWAP" || std::sscanf(Choice.c_str(), "%d,%d%c", &MX, &MY, &Tail) == 2)
        << Choice;
    EXPECT_EQ(Brain.ReadLine().rfind("name=\"zivor\"", 0), 0u);
    ASSERT_TRUE(Brain.Send("END\n"));
    EXPECT_EQ(Brain.Wait(), 0);
    EXPECT_EQ(Brain.ReadRest(), "");
}

// Asked for help or its version the brain answers and exits, reading no command; any other
// argument leaves it serving commands as usual.
TEST_F(BrainProcessTest, HelpAndVersionAnswerAndExit) {
    for (const char* Ask : {"--help", "-h", "--version"}) {
        test::TProgramRun R = test::RunProgram({ZIVOR_BRAIN_PATH, Ask}, Dir.Path(), "ABOUT\n");
        EXPECT_EQ(R.Status, 0) << Ask;
        EXPECT_EQ(R.Out.rfind(Ask[2] == 'v' ? "pbrain-zivor " : "pbrain-zivor: ", 0), 0u)
            << Ask << ": " << R.Out;
        EXPECT_EQ(R.Out.find("name=\"zivor\""), std::string::npos) << Ask;
    }
    test::TProgramRun Help = test::RunProgram({ZIVOR_BRAIN_PATH, "--help"}, Dir.Path());
    EXPECT_NE(Help.Out.find("Usage: pbrain-zivor"), std::string::npos) << Help.Out;
    EXPECT_NE(Help.Out.find("Opening books and zivor.conf: "), std::string::npos) << Help.Out;
    test::TProgramRun Other =
        test::RunProgram({ZIVOR_BRAIN_PATH, "--frobnicate"}, Dir.Path(), "ABOUT\nEND\n");
    EXPECT_EQ(Other.Status, 0);
    EXPECT_EQ(Other.Out.rfind("name=\"zivor\"", 0), 0u) << Other.Out;
}

// An analysis GUI's session: YXSHOWINFO, YXBOARD, YXNBEST 3 without a time limit stopped by
// YXSTOP, a move without a time limit stopped by STOP, REALTIME lines in form and in order,
// and END during a think (bench/GuiSession.h checks every line).
TEST_F(BrainProcessTest, AnAnalysisGuisSessionStopsTheThinking) {
    bench::TPipedProgram Brain(ZIVOR_BRAIN_PATH);
    ASSERT_TRUE(Brain.Started());
    const bench::TGuiSessionResult Result = bench::TGuiSession(Brain).Run();
    std::string Transcript;
    for (const std::string& Line : Result.Transcript) Transcript += Line + "\n";
    for (const std::string& Failure : Result.Failures) ADD_FAILURE() << Failure;
    if (!Result.Passed()) std::printf("%s", Transcript.c_str());
}

// END read together with the commands before it ends the engine after their answers; END
// during a thought ends it without the move. Lines that ask nothing are still answered.
TEST_F(BrainProcessTest, EndComesAfterTheLinesBeforeIt) {
    bench::TPipedProgram Brain(ZIVOR_BRAIN_PATH);
    ASSERT_TRUE(Brain.Started());
    ASSERT_TRUE(Brain.Send("START 20\nINFO timeout_turn 0\nTURN 9,9\nABOUT\nEND\n"));
    EXPECT_EQ(Brain.ReadLine(), "OK");
    int X = -1, Y = -1;
    ASSERT_TRUE(ReadMove(Brain, X, Y));
    EXPECT_EQ(Brain.ReadLine().rfind("name=\"zivor\"", 0), 0u);
    EXPECT_EQ(Brain.Wait(), 0);
    EXPECT_EQ(Brain.ReadRest(), "");
}

// Commands flooding in while the engine thinks without a limit are read only as far as a
// bound: beyond it the thought answers at once, so the memory stays bounded and nothing hangs.
TEST_F(BrainProcessTest, AFloodOfCommandsWhileThinkingEndsTheThought) {
    bench::TPipedProgram Brain(ZIVOR_BRAIN_PATH);
    ASSERT_TRUE(Brain.Started());
    ASSERT_TRUE(Brain.Send("START 20\nINFO timeout_turn 2000000\nINFO timeout_match 100000000\n"
                           "BOARD\n9,9,1\n10,10,2\n9,10,1\n10,9,2\nDONE\n"));
    EXPECT_EQ(Brain.ReadLine(), "OK");
    std::string Flood;
    for (int K = 0; K < 100000; ++K) Flood += "INFO pondering 0\n"; // never answered
    ASSERT_TRUE(Brain.Send(Flood));
    int X = -1, Y = -1;
    ASSERT_TRUE(ReadMove(Brain, X, Y));
    ASSERT_TRUE(Brain.Send("ABOUT\n"));
    EXPECT_EQ(Brain.ReadLine().rfind("name=\"zivor\"", 0), 0u);
    ASSERT_TRUE(Brain.Send("END\n"));
    EXPECT_EQ(Brain.Wait(), 0);
}

} // namespace
} // namespace zivor
