// The engine's own files live next to the program, whatever the working directory a game
// manager starts it in: an installed copy of the engine finds the book in the folder Zivor
// beside it and keeps its learning files there.

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "book/BookFile.h"
#include "runwide/ZivorConst.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

namespace fs = std::filesystem;

// Fixture: a copy of the shipped engine installed in <scratch>/bin, with its files folder
// bin/Zivor, and a separate working directory for direct runs.
class ProgramFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Bin = Dir.Path() + "/bin";
        fs::create_directories(Bin + "/Zivor");
        fs::create_directories(Work);
        Engine = Bin + "/zivor";
        // A copy, not a symbolic link: the engine sees the path of the file it runs from.
        fs::copy_file(ZIVOR_ENGINE_PATH, Engine);
    }

    // Writes a book for the position x (9,9) (11,10), o (10,9) (9,11), x to move, that
    // recommends Reply.
    void WriteBook(TBookSquare Reply) {
        TBookPosition Known;
        Known.ToMove = {{9, 9}, {11, 10}};
        Known.Other = {{10, 9}, {9, 11}};
        Known.Reply = Reply;
        TOpenning_Book Book;
        PutBookEntry(Book, MakeBookEntry(Known));
        test::WriteFile(Bin + "/Zivor/Zivor.ob1", EncodeBook(Book));
    }

    test::TScratchDir Dir;
    std::string Bin, Engine;
    std::string Work = Dir.Path() + "/work";
};

// The reply is a square the engine does not choose by itself in this position.
TEST_F(ProgramFilesTest, ABookBesideTheInstalledProgramIsUsedUnderTheManager) {
    const std::vector<std::string> Match = {
        ZIVOR_MANAGER_PATH,    "--move-time", "1",    "--opening",
        "9,9 10,9 11,10 9,11", Engine,        "human"};
    test::TProgramRun Plain = test::RunProgram(Match, Work);
    ASSERT_EQ(Plain.Status, 0) << Plain.Err;
    EXPECT_EQ(Plain.Out.find("x 12,12"), std::string::npos) << Plain.Out;

    WriteBook({12, 12});
    test::TProgramRun Booked = test::RunProgram(Match, Work);
    ASSERT_EQ(Booked.Status, 0) << Booked.Err;
    EXPECT_NE(Booked.Out.find("x 12,12"), std::string::npos) << Booked.Out;
}

TEST_F(ProgramFilesTest, TheFirstReplyWritesItsLearningFileBesideTheProgram) {
    test::WriteFile(Work + "/Tah.dat", "o");
    test::WriteFile(Work + "/Plocha.dat", test::BoardText({{9, 9, 'x'}}));
    ASSERT_EQ(test::RunProgram({Engine}, Work).Status, 0);
    EXPECT_EQ(fs::file_size(Bin + "/Zivor/" + ReplyDistanceFileName), 4u);
    EXPECT_FALSE(fs::exists(Work + "/Zivor"));
}

} // namespace
} // namespace zivor

namespace zivor {
namespace {

// The settings file zivor.conf lies in the same folder as the books; both front ends read it
// there. A line they cannot use is told on standard error by the file engine and in a MESSAGE
// line before the first move by pbrain-zivor, and the move is played all the same.
TEST_F(ProgramFilesTest, ASettingsFileBesideTheProgramIsReadAndItsProblemsTold) {
    test::WriteFile(Bin + "/Zivor/zivor.conf", "# tuned\nsearch = full\r\ndepth = 9\n");
    const std::string Problem = Bin + "/Zivor/zivor.conf line 3: unknown key \"depth\" (known: "
                                      "search, hash); ignored";
    test::WriteFile(Work + "/Tah.dat", "o");
    test::WriteFile(Work + "/Plocha.dat", test::BoardText({{9, 9, 'x'}}));
    test::TProgramRun File = test::RunProgram({Engine, "--search", "slow"}, Work);
    ASSERT_EQ(File.Status, 0) << File.Err;
    EXPECT_EQ(File.Err, "zivor: " + Problem +
                            "\nzivor: command line: bad value \"slow\" for --search (staircase "
                            "or full); ignored\n");
    EXPECT_NE(test::ReadFile(Work + "/Tah.dat"), "o");

    std::string Brain = Bin + "/pbrain-zivor";
    fs::copy_file(ZIVOR_BRAIN_PATH, Brain);
    test::TProgramRun Game =
        test::RunProgram({Brain, "--hash", "0"}, Work,
                         "START 20\nINFO timeout_turn 0\nINFO max_memory 0\nBEGIN\nEND\n");
    ASSERT_EQ(Game.Status, 0) << Game.Err;
    std::istringstream Lines(Game.Out);
    std::vector<std::string> Got;
    for (std::string Line; std::getline(Lines, Line);) Got.push_back(Line);
    ASSERT_EQ(Got.size(), 5u) << Game.Out;
    EXPECT_EQ(Got[0], "OK");
    EXPECT_EQ(Got[1], "MESSAGE " + Problem);
    EXPECT_EQ(Got[2], "MESSAGE command line: bad value \"0\" for --hash (MiB from 1 to 4096); "
                      "ignored");
    EXPECT_EQ(Got[3].rfind("MESSAGE ", 0), 0u);
    EXPECT_EQ(Got[4], "9,9");
}

} // namespace
} // namespace zivor
