// The faults a tournament machine throws at the shipped programs: a working directory that
// cannot be written, book folders that are missing, read-only or no folder at all, a log file
// that is a directory, a book that changes length while it is read, a clock that jumps, a stop
// signal in the middle of a move and a manager that goes away mid-move. Each run must end
// normally (or by the stop signal itself) and leave every file whole.
//
// The tests run as root, whom file modes do not stop, so the unwritable places are made with
// read-only bind mounts and a full tmpfs inside a mount namespace of their own; where the
// machine allows no such namespace those cases are skipped.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "book/BookFile.h"
#include "book/BookLookup.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "runwide/EnginePaths.h"
#include "runwide/ZivorConst.h"
#include "tests/TestSupport.h"

extern char** environ;

namespace zivor {
namespace {

namespace fs = std::filesystem;

// Status of a namespace script whose mount could not be made.
constexpr int NoMounts = 77;

// The midgame position of the examples, o to move.
const std::vector<test::TStone> Midgame = {{12, 7, 'x'}, {11, 8, 'x'}, {9, 9, 'x'},   {10, 9, 'x'},
                                           {8, 9, 'o'},  {9, 10, 'o'}, {10, 10, 'o'}, {8, 11, 'o'}};

// The input "Tah.dat" as a manager writes it.
const std::string SideLine = "o\r\n";

// Fixture: a scratch directory with a working directory for the engine.
class FaultsTest : public ::testing::Test {
protected:
    // Writes the exchange files of Stones, o to move, with the budget line pair TimeOuts.
    void WriteInputs(const std::string& Dir, const std::vector<test::TStone>& Stones,
                     const std::string& TimeOuts = "1\r\n1000\r\n") {
        fs::create_directories(Dir);
        test::WriteFile(Dir + "/" + MoveFileName, SideLine);
        test::WriteFile(Dir + "/" + BoardFileName, test::BoardText(Stones));
        test::WriteFile(Dir + "/" + TimeOutsFileName, TimeOuts);
    }

    // Runs a shell script, in a mount namespace of its own when asked (its mounts vanish with
    // it); the script's exit status, or NoMounts when the namespace cannot be made.
    static int RunScript(const std::string& Script, bool OwnMounts = true) {
        // Whether this machine lets the tests make a mount namespace at all.
        static const bool Allowed =
            test::RunProgram({"/usr/bin/unshare", "-m", "/bin/true"}, fs::current_path().string())
                .Status == 0;
        if (OwnMounts && !Allowed) return NoMounts;
        std::vector<std::string> Argv = {"/bin/sh", "-c", Script};
        if (OwnMounts) Argv.insert(Argv.begin(), {"/usr/bin/unshare", "-m"});
        test::TProgramRun Run = test::RunProgram(Argv, fs::current_path().string());
        return Run.Status < 0 ? NoMounts : Run.Status;
    }

    // The lines of a script that bind Dir read-only onto itself, or exit with NoMounts.
    static std::string ReadOnly(const std::string& Dir) {
        return "mount --bind '" + Dir + "' '" + Dir + "' && mount -o remount,bind,ro '" + Dir +
               "' '" + Dir + "' || exit " + std::to_string(NoMounts) + "\n";
    }

    // Checks that Dir holds no half-written file: "Tah.dat" is the input side line or a whole
    // move line naming an empty square of Stones, "msg.dat" is absent or one whole line, and
    // no temporary file is left.
    static void ExpectWholeFiles(const std::string& Dir, const std::vector<test::TStone>& Stones,
                                 bool MoveExpected) {
        const std::string MovePath = Dir + "/" + MoveFileName, LogPath = Dir + "/" + LogFileName;
        std::string Move = fs::is_regular_file(MovePath) ? test::ReadFile(MovePath) : SideLine;
        if (Move != SideLine || MoveExpected) {
            int X = -1, Y = -1, Used = 0;
            ASSERT_EQ(std::sscanf(Move.c_str(), "%d,%d\r\n%n", &X, &Y, &Used), 2) << Move;
            EXPECT_EQ(static_cast<size_t>(Used), Move.size()) << Move;
            EXPECT_TRUE(X >= 0 && X < 20 && Y >= 0 && Y < 20) << Move;
            for (const test::TStone& S : Stones) EXPECT_FALSE(S.X == X && S.Y == Y) << Move;
        }
        if (fs::is_regular_file(LogPath)) {
            std::string Log = test::ReadFile(LogPath);
            EXPECT_GE(Log.size(), 2u);
            EXPECT_EQ(Log.find("\r\n"), Log.size() - 2) << Log;
        }
        for (const auto& Entry : fs::directory_iterator(Dir))
            EXPECT_EQ(Entry.path().string().find(".tmp"), std::string::npos) << Entry.path();
    }

    // Installs a copy of the engine as <scratch>/bin/zivor; its files folder is bin/Zivor.
    std::string InstallEngine() {
        fs::create_directories(Bin);
        fs::copy_file(ZIVOR_ENGINE_PATH, Bin + "/zivor", fs::copy_options::overwrite_existing);
        return Bin + "/zivor";
    }

    test::TScratchDir Scratch;
    std::string Work = Scratch.Path() + "/work";
    std::string Bin = Scratch.Path() + "/bin";
};

// The book position of these tests, x to move, and the reply its book names: a square the
// engine does not choose by itself there.
const std::vector<test::TStone> BookStones = {
    {9, 9, 'x'}, {11, 10, 'x'}, {10, 9, 'o'}, {9, 11, 'o'}};
constexpr TBookSquare BookReply = {12, 12};

// The bytes of a book holding the book position, and Extra other positions so the file takes a
// while to read.
std::string BookBytes(int Extra) {
    TOpenning_Book Book;
    TBookPosition Known;
    Known.ToMove = {{9, 9}, {11, 10}};
    Known.Other = {{10, 9}, {9, 11}};
    Known.Reply = BookReply;
    PutBookEntry(Book, MakeBookEntry(Known));
    std::mt19937 Draw(5);
    for (int I = 0; I < Extra; ++I) {
        TBookPosition P;
        // Stones on distinct squares of one row each, far from the book position's.
        int Row = static_cast<int>(Draw() % 20);
        P.ToMove = {{static_cast<int8_t>(Draw() % 10), static_cast<int8_t>(Row)}};
        P.Other = {{static_cast<int8_t>(10 + Draw() % 10), static_cast<int8_t>(Row)}};
        P.Reply = {static_cast<int8_t>(Draw() % 20), static_cast<int8_t>((Row + 1) % 20)};
        PutBookEntry(Book, MakeBookEntry(P));
    }
    return EncodeBook(Book);
}

TEST_F(FaultsTest, AWorkingDirectoryThatCannotBeWrittenGetsNoAnswerAndKeepsItsInputs) {
    // Portable: a directory in place of "Tah.dat" cannot be replaced.
    WriteInputs(Work, Midgame);
    fs::remove(Work + "/" + MoveFileName);
    fs::create_directory(Work + "/" + MoveFileName);
    EXPECT_EQ(test::RunEngine(Work), 0);
    EXPECT_TRUE(fs::is_directory(Work + "/" + MoveFileName));
    EXPECT_FALSE(fs::exists(Work + "/" + LogFileName));
    ExpectWholeFiles(Work, Midgame, false);

    // A read-only working directory.
    fs::remove_all(Work);
    WriteInputs(Work, Midgame);
    int Status =
        RunScript(ReadOnly(Work) + "cd '" + Work + "' && exec '" + ZIVOR_ENGINE_PATH + "'");
    if (Status == NoMounts) GTEST_SKIP() << "no mount namespace on this machine";
    EXPECT_EQ(Status, 0);
    EXPECT_EQ(test::ReadFile(Work + "/" + MoveFileName), SideLine);
    EXPECT_FALSE(fs::exists(Work + "/" + LogFileName));

    // A full file system: the move cannot be written, and the side line is not cut short.
    fs::remove_all(Work);
    fs::create_directories(Work);
    WriteInputs(Scratch.Path() + "/inputs", Midgame);
    Status =
        RunScript("mount -t tmpfs -o size=16k tmpfs '" + Work + "' || exit 77\ncd '" + Work +
                  "' && cp ../inputs/* . && cat /dev/zero > fill 2>/dev/null\n'" +
                  ZIVOR_ENGINE_PATH + "'; echo $? > ../status; rm fill\n" + "cp -r . ../after");
    if (Status == NoMounts) GTEST_SKIP() << "no tmpfs mount on this machine";
    EXPECT_EQ(test::ReadFile(Scratch.Path() + "/status"), "0\n");
    EXPECT_EQ(test::ReadFile(Scratch.Path() + "/after/" + MoveFileName), SideLine);
    EXPECT_FALSE(fs::exists(Scratch.Path() + "/after/" + LogFileName));
    ExpectWholeFiles(Scratch.Path() + "/after", Midgame, false);
}

TEST_F(FaultsTest, AFileIsReplacedWholeOrNotAtAll) {
    // A temporary file left by a killed process that had this process's id does not block
    // the write.
    test::WriteFile("answer", "old");
    const std::string Stale = "answer." + std::to_string(getpid()) + ".tmp";
    test::WriteFile(Stale, "junk from a killed run");
    EXPECT_TRUE(WriteWholeFile("answer", "new"));
    EXPECT_EQ(test::ReadFile("answer"), "new");
    EXPECT_FALSE(fs::exists(Stale));
    // A directory of that name, or a folder that does not exist: false, nothing changed.
    fs::create_directory("taken");
    EXPECT_FALSE(WriteWholeFile("taken", "new"));
    EXPECT_TRUE(fs::is_directory("taken"));
    EXPECT_FALSE(WriteWholeFile("missing/answer", "new"));
    ExpectWholeFiles(".", {}, false);
}

TEST_F(FaultsTest, ALogFileThatIsADirectoryLeavesTheMoveStanding) {
    WriteInputs(Work, Midgame);
    fs::create_directory(Work + "/" + LogFileName);
    EXPECT_EQ(test::RunEngine(Work), 0);
    EXPECT_TRUE(fs::is_directory(Work + "/" + LogFileName));
    ExpectWholeFiles(Work, Midgame, true);
}

// A FIFO in place of an input file is no file: the engine does not wait for someone to write
// to it, and takes it as missing. o wins at once, so no budget means no long think.
TEST_F(FaultsTest, AFifoInPlaceOfAnInputFileCountsAsMissingAndHoldsNothing) {
    const std::vector<test::TStone> Win = {{5, 5, 'o'}, {6, 5, 'o'}, {7, 5, 'o'},
                                           {8, 5, 'o'}, {2, 9, 'x'}, {3, 9, 'x'},
                                           {4, 9, 'x'}, {5, 9, 'x'}, {12, 12, 'x'}};
    for (const std::string Name : {BoardFileName, MoveFileName, TimeOutsFileName}) {
        SCOPED_TRACE(Name);
        fs::remove_all(Work);
        WriteInputs(Work, Win);
        fs::remove(Work + "/" + Name);
        ASSERT_EQ(mkfifo((Work + "/" + Name).c_str(), 0644), 0);
        test::TProgramRun Run = test::RunProgram({ZIVOR_ENGINE_PATH}, Work, "", 30000);
        EXPECT_EQ(Run.Status, 0) << "the engine waited on the FIFO";
        std::string Move = fs::is_regular_file(Work + "/" + MoveFileName)
                               ? test::ReadFile(Work + "/" + MoveFileName)
                               : "<no file>";
        if (Name == BoardFileName)
            EXPECT_EQ(Move, SideLine) << "no board, no answer";
        else if (Name == MoveFileName)
            ExpectWholeFiles(Work, Win, true); // no side named: the engine's own choice
        else
            EXPECT_TRUE(Move == "4,5\r\n" || Move == "9,5\r\n") << Move;
    }
}

TEST_F(FaultsTest, AMissingReadOnlyOrFileBookFolderStillGivesMoves) {
    std::string Engine = InstallEngine();
    // The first reply writes a learning file; the book position reads the book.
    const std::vector<test::TStone> OneStone = {{9, 9, 'x'}};
    auto RunBoth = [&](const std::string& Prefix) {
        std::string Script = Prefix;
        for (const char* Name : {"first", "book"}) {
            std::string Dir = Scratch.Path() + "/" + Name;
            fs::remove_all(Dir);
            WriteInputs(Dir, std::string(Name) == "first" ? OneStone : BookStones);
            if (std::string(Name) == "book") test::WriteFile(Dir + "/" + MoveFileName, "x\r\n");
            Script += "cd '" + Dir + "' && '" + Engine + "' || exit 1\n";
        }
        return RunScript(Script, !Prefix.empty());
    };
    const std::string Folder = Bin + "/Zivor";

    // No folder at all, and a file in its place.
    ASSERT_EQ(RunBoth(""), 0);
    ExpectWholeFiles(Scratch.Path() + "/first", OneStone, true);
    ExpectWholeFiles(Scratch.Path() + "/book", BookStones, true);
    EXPECT_FALSE(fs::exists(Folder));
    test::WriteFile(Folder, "not a folder");
    ASSERT_EQ(RunBoth(""), 0);
    ExpectWholeFiles(Scratch.Path() + "/first", OneStone, true);
    ExpectWholeFiles(Scratch.Path() + "/book", BookStones, true);
    EXPECT_EQ(test::ReadFile(Folder), "not a folder");

    // A read-only folder: the book is read, the learning file is not written.
    fs::remove(Folder);
    fs::create_directory(Folder);
    test::WriteFile(BookFileName(BaseNameFromPath(Bin + "/zivor"), 4), BookBytes(0));
    int Status = RunBoth(ReadOnly(Folder));
    if (Status == NoMounts) GTEST_SKIP() << "no mount namespace on this machine";
    ASSERT_EQ(Status, 0);
    ExpectWholeFiles(Scratch.Path() + "/first", OneStone, true);
    EXPECT_EQ(test::ReadFile(Scratch.Path() + "/book/" + MoveFileName), "12,12\r\n");
    EXPECT_FALSE(fs::exists(Folder + "/" + ReplyDistanceFileName));
}

TEST_F(FaultsTest, ABookThatChangesLengthWhileItIsReadNeverBreaksAMove) {
    std::string Engine = InstallEngine();
    fs::create_directories(Bin + "/Zivor");
    const std::string Book = BookFileName(BaseNameFromPath(Bin + "/zivor"), 4);
    const std::string Whole = BookBytes(20000);
    test::WriteFile(Book, Whole);

    // The file is rewritten in place, so a reader sees it shrink and grow under it: cut at a
    // random length, whole, or whole with junk after it.
    std::atomic<bool> Stop = false;
    std::thread Writer([&] {
        std::mt19937 Draw(11);
        int Fd = open(Book.c_str(), O_WRONLY);
        while (Fd >= 0 && !Stop) {
            size_t Length = Draw() % (Whole.size() + 4096);
            std::string Bytes = Whole.substr(0, std::min(Length, Whole.size()));
            while (Bytes.size() < Length) Bytes.push_back(static_cast<char>(Draw()));
            if (ftruncate(Fd, static_cast<off_t>(Length)) != 0) break;
            if (pwrite(Fd, Bytes.data(), Bytes.size(), 0) < 0) break;
        }
        if (Fd >= 0) close(Fd);
    });
    for (int Run = 0; Run < 30; ++Run) {
        SCOPED_TRACE(Run);
        WriteInputs(Work, BookStones);
        test::WriteFile(Work + "/" + MoveFileName, "x\r\n");
        ASSERT_EQ(test::RunProgram({Engine}, Work).Status, 0);
        ExpectWholeFiles(Work, BookStones, true);
    }
    Stop = true;
    Writer.join();
}

// Wall clock and monotonic count of the jumping clock below, in nanoseconds.
long long FakeWall = 0;
long long FakeMonotonic = 0;

TEST_F(FaultsTest, AWallClockThatJumpsDoesNotMoveTheEnginesTime) {
    FakeWall = 1'700'000'000'000'000'000LL;
    FakeMonotonic = 5'000'000'000LL;
    TSystemClock Clock([] { return FakeWall; }, [] { return FakeMonotonic; });
    double Start = Clock.Now();
    // An hour back, a day forward: only the monotonic count moves the readings, 10 ms a step.
    for (long long Jump : {-3'600'000'000'000LL, 86'400'000'000'000LL, -1LL}) {
        FakeWall += Jump;
        FakeMonotonic += 10'000'000LL;
        double Now = Clock.Now();
        EXPECT_NEAR((Now - Start) * MillisecondsPerDay,
                    (FakeMonotonic - 5'000'000'000LL) / 1'000'000.0, 1e-3);
    }
}

// Starts the engine in Dir with its output on /dev/null; its process id, or -1.
pid_t StartEngine(const std::string& Dir) {
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addchdir_np(&Actions, Dir.c_str());
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    char* Argv[] = {const_cast<char*>(ZIVOR_ENGINE_PATH), nullptr};
    pid_t Pid = -1;
    int Rc = posix_spawn(&Pid, ZIVOR_ENGINE_PATH, &Actions, nullptr, Argv, environ);
    posix_spawn_file_actions_destroy(&Actions);
    return Rc == 0 ? Pid : -1;
}

TEST_F(FaultsTest, SigtermAtAnyMomentOfAMoveLeavesNoHalfWrittenFile) {
    // A budget of 0: the run takes a few milliseconds, and the signal comes at a different
    // moment of it each time, from before the start to after the writes.
    int Answered = 0, Stopped = 0;
    // On a slow or busy machine the sweep goes on, in growing steps, until a run has answered.
    for (int Micros = 0; Micros < 12000 || (Answered == 0 && Micros < 2000000);
         Micros += Micros < 12000 ? 100 : Micros / 4) {
        SCOPED_TRACE(Micros);
        fs::remove_all(Work);
        WriteInputs(Work, Midgame, "0\r\n0\r\n");
        pid_t Pid = StartEngine(Work);
        ASSERT_GT(Pid, 0);
        usleep(static_cast<useconds_t>(Micros));
        kill(Pid, SIGTERM);
        int Status = 0;
        ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
        bool Normal = WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
        bool ByTerm = WIFSIGNALED(Status) && WTERMSIG(Status) == SIGTERM;
        EXPECT_TRUE(Normal || ByTerm) << Status;
        ExpectWholeFiles(Work, Midgame, Normal);
        Answered += test::ReadFile(Work + "/" + MoveFileName) != SideLine;
        Stopped += ByTerm;
    }
    // The sweep covered both sides of the writes.
    EXPECT_GT(Answered, 0);
    EXPECT_GT(Stopped, 0);
}

TEST_F(FaultsTest, AManagerThatClosesThePipeMidMoveLetsTheBrainExitNormally) {
    for (bool CloseInputToo : {false, true}) {
        SCOPED_TRACE(CloseInputToo);
        bench::TPipedProgram Brain(ZIVOR_BRAIN_PATH);
        ASSERT_TRUE(Brain.Started());
        ASSERT_TRUE(Brain.Send("START 20\nINFO timeout_turn 1000\n"));
        EXPECT_EQ(Brain.ReadLine(), "OK");
        // The manager goes away while the move it asked for is being thought about: closed
        // before the position is even sent, so the answer can never get through.
        Brain.CloseOutput();
        std::string Board = "BOARD\n";
        for (const test::TStone& S : Midgame)
            Board +=
                std::to_string(S.X) + "," + std::to_string(S.Y) + (S.Side == 'o' ? ",1\n" : ",2\n");
        ASSERT_TRUE(Brain.Send(Board + "DONE\n"));
        if (CloseInputToo) Brain.CloseInput();
        EXPECT_EQ(Brain.Wait(), 0);
    }
}

} // namespace
} // namespace zivor
