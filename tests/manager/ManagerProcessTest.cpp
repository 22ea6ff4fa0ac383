// The manager's engine processes and folders: a stdio engine given as a command line with
// arguments and run without a shell, a manager killed outright that leaves no engine behind,
// and the folders of dead managers removed by the next one while every other folder stays.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "manager/CommandLine.h"
#include "manager/WorkDir.h"
#include "tests/TestSupport.h"
#include "tests/manager/ManagerRun.h"

extern char** environ;

namespace zivor::manager {
namespace {

namespace fs = std::filesystem;

TEST(ManagerCommandLineTest, SplitsWordsWithAShellsQuotingButExpandsNothing) {
    struct TCase {
        const char* Text;
        std::vector<std::string> Words;
    };
    const TCase Split[] = {
        {"/path/engine", {"/path/engine"}},
        {"  /usr/bin/env\tFOO=1   /path/engine --opt  ",
         {"/usr/bin/env", "FOO=1", "/path/engine", "--opt"}},
        {"\"/my engines/pbrain x\" -v", {"/my engines/pbrain x", "-v"}},
        {"'/my engines/it'\"'\"'s' 'a \"b\" \\c'", {"/my engines/it's", "a \"b\" \\c"}},
        {"/my\\ engines/x a\\'b", {"/my engines/x", "a'b"}},
        {"x \"\\\"q\\\" \\\\ \\$ \\` \\n\"", {"x", "\"q\" \\ $ ` \\n"}},
        {"x '' \"\" a''b", {"x", "", "", "ab"}},
        {"x 'a|b;c>d $HOME `id` * ~ #'", {"x", "a|b;c>d $HOME `id` * ~ #"}},
        {"x a~b c#d e=f,g:h", {"x", "a~b", "c#d", "e=f,g:h"}},
    };
    for (const TCase& C : Split) {
        std::string Error;
        std::optional<std::vector<std::string>> Words = SplitCommandLine(C.Text, Error);
        ASSERT_TRUE(Words) << C.Text << ": " << Error;
        EXPECT_EQ(*Words, C.Words) << C.Text;
    }
    // No shell runs, so what would make one do more than run the program is refused.
    const char* const Refused[] = {
        "",        "   ",    "x 'open",    "x \"open",   "x \\",        "x | y",   "x; rm -rf y",
        "x > out", "x < in", "x & y",      "x $HOME",    "x \"$HOME\"", "x `id`",  "x \"`id`\"",
        "x *",     "x a?",   "x ~/engine", "x #comment", "(x)",         "x $(id)",
    };
    for (const char* Text : Refused) {
        std::string Error;
        EXPECT_FALSE(SplitCommandLine(Text, Error)) << Text;
        EXPECT_FALSE(Error.empty()) << Text;
    }
}

// Fixture: a scratch directory, with a folder the manager runs take as their temporary
// directory.
class ManagerProcessTest : public ::testing::Test {
protected:
    ManagerProcessTest() : Temp(Dir.Path() + "/tmp") { fs::create_directory(Temp); }

    // The manager's run with Args and TMPDIR set to the scratch temporary directory.
    test::TManagerRun RunWithTemp(const std::vector<std::string>& Args) {
        std::vector<std::string> Words = {"/usr/bin/env", "TMPDIR=" + Temp, ZIVOR_MANAGER_PATH};
        Words.insert(Words.end(), Args.begin(), Args.end());
        test::TProgramRun R = test::RunProgram(Words, Dir.Path());
        return test::TManagerRun{R.Status, R.Out, R.Err};
    }

    // Starts the manager with Args and TMPDIR set to the scratch temporary directory, without
    // waiting for it; its pid, or 0 when it could not start. Its output goes to /dev/null, not
    // the test's own: an engine left behind would hold that open.
    pid_t StartManager(const std::vector<std::string>& Args) {
        std::vector<std::string> Words = {"/usr/bin/env", "TMPDIR=" + Temp, ZIVOR_MANAGER_PATH};
        Words.insert(Words.end(), Args.begin(), Args.end());
        std::vector<char*> Argv;
        for (std::string& W : Words) Argv.push_back(W.data());
        Argv.push_back(nullptr);
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t Manager = 0;
        if (posix_spawn(&Manager, Argv[0], &Actions, nullptr, Argv.data(), environ) != 0)
            Manager = 0;
        posix_spawn_file_actions_destroy(&Actions);
        return Manager;
    }

    // The names in the scratch temporary directory.
    std::vector<std::string> TempEntries() const {
        std::vector<std::string> Names;
        for (const fs::directory_entry& E : fs::directory_iterator(Temp))
            Names.push_back(E.path().filename().string());
        std::sort(Names.begin(), Names.end());
        return Names;
    }

    test::TScratchDir Dir;
    std::string Temp;
};

// Waits up to a minute, in short naps, for Done to hold; returns whether it did.
template <typename TDone> bool WaitFor(TDone Done) {
    for (int Nap = 0; Nap < 6000; ++Nap) {
        if (Done()) return true;
        usleep(10000);
    }
    return Done();
}

// The pids of a file with one number a line.
std::vector<int> PidsIn(const std::string& Path) {
    std::vector<int> Pids;
    std::istringstream In(test::ReadFile(Path));
    for (int Pid = 0; In >> Pid;) Pids.push_back(Pid);
    return Pids;
}

TEST_F(ManagerProcessTest, AKilledManagerLeavesNoEngineAndTheNextStartRemovesItsFolder) {
    // x never answers its first move, so the manager waits for it with the engine running. With
    // two games at once the engines are started by the games' threads.
    std::string PidFile = Dir.Path() + "/engine.pids";
    std::string Engine = test::WriteScript("silent", "echo $$ >> '" + PidFile + "'\nexec '" +
                                                         ZIVOR_FAKE_STDIO_ENGINE + "' silent 1\n");
    for (int Jobs : {1, 2}) {
        SCOPED_TRACE(Jobs);
        fs::remove(PidFile);
        pid_t Manager = StartManager({"--move-time", "600", "-g", "2", "-j", std::to_string(Jobs),
                                      "stdio:" + Engine, "stdio:" + Engine});
        ASSERT_GT(Manager, 0);

        ASSERT_TRUE(WaitFor([&] { return PidsIn(PidFile).size() == static_cast<size_t>(Jobs); }));
        std::vector<std::string> Live = TempEntries();
        ASSERT_EQ(Live.size(), 1u);
        EXPECT_EQ(Live[0].rfind(RunFolderPrefix, 0), 0u);
        EXPECT_TRUE(fs::is_regular_file(Temp + "/" + Live[0] + "/" + OwnerLockName));
        // A live manager's folder is left alone by the next start.
        EXPECT_EQ(RemoveStaleRunFolders(Temp), 0);
        EXPECT_EQ(TempEntries(), Live);

        ASSERT_EQ(kill(Manager, SIGKILL), 0);
        int Status = 0;
        ASSERT_EQ(waitpid(Manager, &Status, 0), Manager);
        EXPECT_TRUE(WIFSIGNALED(Status));
        for (int Pid : PidsIn(PidFile)) {
            EXPECT_TRUE(WaitFor([&] { return !test::ProcessRuns(Pid); })) << "engine " << Pid;
            // A failed check leaves no engine running either.
            if (test::ProcessRuns(Pid)) kill(Pid, SIGKILL);
        }
        // The dead manager's folder is still there, until the next manager starts.
        EXPECT_EQ(TempEntries(), Live);
        std::string Fake = test::FakeStdioEngine("fake", "play");
        test::TManagerRun Next =
            RunWithTemp({"--move-time", "0.1", "stdio:" + Fake, "stdio:" + Fake});
        ASSERT_EQ(Next.Status, 0) << Next.Err;
        EXPECT_EQ(TempEntries(), std::vector<std::string>{});
    }
}

TEST_F(ManagerProcessTest, AKilledMatchKeepsTheMoveTableOfEveryGameItFinished) {
    // Player 1 plays its first game, then hangs in its second.
    std::string Starts = Dir.Path() + "/starts", Hung = Dir.Path() + "/hung";
    std::string Engine = test::WriteScript(
        "once", "n=$(cat '" + Starts + "' 2>/dev/null || echo 0)\necho $((n+1)) > '" + Starts +
                    "'\n[ $n -ge 1 ] && touch '" + Hung + "' && exec '" + ZIVOR_FAKE_STDIO_ENGINE +
                    "' silent 1\nexec '" + ZIVOR_FAKE_STDIO_ENGINE + "' play 0\n");
    std::string Fake = test::FakeStdioEngine("fake", "play");
    std::string Table = Dir.Path() + "/moves.tsv";
    pid_t Manager = StartManager({"--move-time", "600", "-g", "3", "-j", "1", "--moves", Table,
                                  "stdio:" + Engine, "stdio:" + Fake});
    ASSERT_GT(Manager, 0);
    bool Waiting = WaitFor([&] { return fs::exists(Hung); });
    std::string Rows = test::ReadFile(Table);
    kill(Manager, SIGKILL);
    waitpid(Manager, nullptr, 0);
    ASSERT_TRUE(Waiting);
    EXPECT_NE(Rows.find("\ngame\t1\tfive\t"), std::string::npos) << Rows;
    EXPECT_EQ(Rows.rfind("move\t1\t1\tx\t1\t0,0\t", 0), 0u) << Rows;
}

TEST_F(ManagerProcessTest, KeptFoldersStayAndOnlyStaleFoldersOfThisUserGo) {
    // A match with --keep-dirs keeps its folder, without a lock: the next start leaves it.
    std::string Fake = test::FakeStdioEngine("fake", "play");
    test::TManagerRun Kept =
        RunWithTemp({"--keep-dirs", "--move-time", "0.1", "stdio:" + Fake, "stdio:" + Fake});
    ASSERT_EQ(Kept.Status, 0) << Kept.Err;
    std::vector<std::string> KeptFolder = TempEntries();
    ASSERT_EQ(KeptFolder.size(), 1u);
    EXPECT_NE(Kept.Out.find("Player 1 works in " + Temp + "/" + KeptFolder[0] + "/engine-"),
              std::string::npos)
        << Kept.Out;
    EXPECT_FALSE(fs::exists(Temp + "/" + KeptFolder[0] + "/" + OwnerLockName));

    // Folders of every other kind beside it.
    auto Folder = [&](const std::string& Name, bool WithLock) {
        fs::create_directories(Temp + "/" + Name + "/engine-1/deep");
        test::WriteFile(Temp + "/" + Name + "/engine-1/deep/learned.dat", "data");
        if (WithLock) test::WriteFile(Temp + "/" + Name + "/" + OwnerLockName, "");
    };
    Folder("zivor-manager-dead", true);
    Folder("zivor-manager-alive", true);
    Folder("zivor-manager-nolock", false);
    Folder("other-dead", true);
    Folder("elsewhere", true);
    test::WriteFile(Temp + "/zivor-manager-file", "not a folder");
    fs::create_directory_symlink(Temp + "/elsewhere", Temp + "/zivor-manager-link");
    fs::create_directories(Temp + "/zivor-manager-locklink");
    fs::create_symlink(Temp + "/elsewhere/" + OwnerLockName,
                       Temp + "/zivor-manager-locklink/" + OwnerLockName);
    // The dead folder links to a file outside, which must survive the removal.
    test::WriteFile(Dir.Path() + "/precious", "keep me");
    fs::create_symlink(Dir.Path() + "/precious", Temp + "/zivor-manager-dead/engine-1/link");
    fs::create_directory_symlink(Dir.Path(), Temp + "/zivor-manager-dead/engine-1/dirlink");
    // The live one's lock is held, as its manager holds it.
    int Held = open((Temp + "/zivor-manager-alive/" + OwnerLockName).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(Held, 0);
    ASSERT_EQ(flock(Held, LOCK_EX), 0);

    std::vector<std::string> Before = TempEntries();
    EXPECT_EQ(RemoveStaleRunFolders(Temp), 1);
    std::vector<std::string> After = TempEntries();
    std::vector<std::string> Expected = Before;
    Expected.erase(std::find(Expected.begin(), Expected.end(), "zivor-manager-dead"));
    EXPECT_EQ(After, Expected);
    EXPECT_EQ(test::ReadFile(Dir.Path() + "/precious"), "keep me");
    EXPECT_TRUE(fs::exists(Temp + "/elsewhere/engine-1/deep/learned.dat"));
    EXPECT_TRUE(fs::exists(Temp + "/zivor-manager-alive/engine-1/deep/learned.dat"));

    // Its manager gone, the live folder goes at the next start; the others stay.
    close(Held);
    test::TManagerRun Next = RunWithTemp({"--move-time", "0.1", "stdio:" + Fake, "stdio:" + Fake});
    ASSERT_EQ(Next.Status, 0) << Next.Err;
    Expected.erase(std::find(Expected.begin(), Expected.end(), "zivor-manager-alive"));
    EXPECT_EQ(TempEntries(), Expected);
}

TEST_F(ManagerProcessTest, AStdioEngineMayBeACommandLineRunWithoutAShell) {
    // The program's path has blanks in it, and is run through another program with an
    // environment variable set; its arguments have blanks too.
    fs::create_directories("engines dir");
    fs::copy_file(ZIVOR_FAKE_STDIO_ENGINE, "engines dir/fake engine");
    fs::permissions("engines dir/fake engine", fs::perms::owner_all);
    std::string Program = Dir.Path() + "/engines dir/fake engine";
    std::string Log = Dir.Path() + "/log of x.txt";
    test::TManagerRun R = RunWithTemp({"-v", "--move-time", "0.1", "--moves", "table.tsv",
                                       "stdio:/usr/bin/env FAKE_MESSAGE=hi\\ there \"" + Program +
                                           "\" 'say:ERROR it''s fine' 2 '" + Log + "'",
                                       "stdio:" + test::FakeStdioEngine("o", "play")});
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_NE(R.Out.find("   1. x 0,0  "), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find(" ms  hi there\n"), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find("\n        engine: ERROR its fine\n"), std::string::npos) << R.Out;
    EXPECT_EQ(R.Out.find(" lost by "), std::string::npos) << R.Out;
    EXPECT_EQ(test::ReadFile(Log).rfind("START 20\n", 0), 0u);
    EXPECT_NE(test::ReadFile("table.tsv")
                  .find("\thi there\tDEBUG thinking | MESSAGE hi there | "
                        "ERROR its fine\n"),
              std::string::npos)
        << test::ReadFile("table.tsv");

    // Nothing of the command line reaches a shell: a ';' is refused, and quoted shell syntax is
    // a plain argument (here the name of the file the engine logs to, in its folder).
    const std::string Quoted = "'" + Program + "'";
    test::TManagerRun Refused =
        RunWithTemp({"stdio:" + Quoted + " play 0; touch hacked", "stdio:" + Quoted});
    EXPECT_EQ(Refused.Status, 2);
    EXPECT_NE(Refused.Err.find("quote it"), std::string::npos) << Refused.Err;
    test::TManagerRun Plain = RunWithTemp(
        {"--move-time", "0.1", "stdio:" + Quoted + " play 0 '$(touch hacked)'", "stdio:" + Quoted});
    EXPECT_EQ(Plain.Status, 0) << Plain.Err;
    EXPECT_FALSE(fs::exists("hacked"));
    for (const std::string& Bad :
         std::vector<std::string>{"stdio:'" + Program, "stdio:", "stdio:\"" + Program + "\\\""}) {
        test::TManagerRun Usage = RunWithTemp({Bad, "stdio:" + Quoted});
        EXPECT_EQ(Usage.Status, 2) << Bad;
        EXPECT_NE(Usage.Err.find("zivor-manager: player \"stdio:"), std::string::npos) << Usage.Err;
    }
}

// The shipped brain under a rule it does not play complains with one ERROR line before its
// first move, and plays on: the line is logged, the game goes on. The rule is slipped in by a
// shell the engine is run through, just before BEGIN, since the manager itself asks for
// freestyle.
TEST_F(ManagerProcessTest, TheShippedBrainsComplaintBeforeItsMoveIsLoggedNotALoss) {
    std::string Brain = ZIVOR_BRAIN_PATH;
    std::string RuleOne = "stdio:/bin/sh -c 'while read -r l; do case \"$l\" in BEGIN*) echo "
                          "\"INFO rule 8\";; esac; printf \"%s\\n\" \"$l\"; done | exec \"$0\"' '" +
                          Brain + "'";
    test::TManagerRun R =
        RunWithTemp({"-v", "--move-time", "0.1", "--grace", "5000", "--moves", "table.tsv", RuleOne,
                     "stdio:" + test::FakeStdioEngine("o", "play")});
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Out.find(" lost by "), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find(" wins: "), std::string::npos) << R.Out;
    size_t First = R.Out.find("   1. x ");
    ASSERT_NE(First, std::string::npos) << R.Out;
    EXPECT_EQ(R.Out.find("\n        engine: ERROR ", First), R.Out.find('\n', First)) << R.Out;
    std::string Table = test::ReadFile("table.tsv");
    std::string FirstMove = Table.substr(0, Table.find('\n'));
    EXPECT_NE(FirstMove.find("\tok\t"), std::string::npos) << FirstMove;
    EXPECT_NE(FirstMove.find("ERROR "), std::string::npos) << FirstMove;
}

} // namespace
} // namespace zivor::manager
