// Reading the engine's side and the board from the exchange files, and writing the move and
// the log line in their exact formats.

#include <filesystem>
#include <string>

#include "board/Board.h"
#include "exchange/Exchange.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override { test::ResetRunState(); }
    void TearDown() override { test::ResetRunState(); }
    test::TScratchDir Dir;
};

TEST_F(ExchangeTest, ReadsSideStonesAndEarlyStones) {
    test::WriteFile("Tah.dat", "o");
    test::WriteFile("Plocha.dat", test::BoardText({{7, 3, 'x'}}));
    ASSERT_TRUE(ReadPosition(MainBoard));
    EXPECT_EQ(Sides.MySide, SideO);
    EXPECT_EQ(Turn.StoneCount, 1);
    EXPECT_EQ(Turn.FirstStone, (TSquare{7, 3}));
    EXPECT_EQ(Turn.EarlyOpponentStone, (TSquare{7, 3}));
    EXPECT_EQ(MainBoard.Cell(7, 3).Content, SideX);
    // The opponent's stones are colour index 1 from the first stone on.
    EXPECT_EQ(MainBoard.Masks.ByX(1)[7], CellBit(3));
}

TEST_F(ExchangeTest, EarlyOpponentStoneIsTheLastOfTheFirstTwoThatDiffer) {
    struct TCase {
        const char* Side;
        std::vector<test::TStone> Stones;
        TSquare Expected;
    };
    const TCase Cases[] = {
        {"x", {{4, 1, 'x'}, {5, 2, 'x'}, {6, 3, 'o'}}, {0, 0}}, // own stones first: unchanged
        {"x", {{4, 1, 'o'}, {5, 2, 'o'}, {6, 3, 'o'}}, {5, 2}}, // the third is not considered
        {"o", {{4, 1, 'x'}, {5, 2, 'o'}}, {4, 1}},
        {"-", {{4, 1, 'x'}, {5, 2, 'o'}}, {5, 2}}, // with no side both count
    };
    for (const TCase& C : Cases) {
        test::ResetRunState();
        test::WriteFile("Tah.dat", C.Side);
        test::WriteFile("Plocha.dat", test::BoardText(C.Stones));
        ASSERT_TRUE(ReadPosition(MainBoard));
        EXPECT_EQ(Turn.EarlyOpponentStone, C.Expected) << C.Side;
        EXPECT_EQ(Turn.FirstStone, (TSquare{4, 1}));
    }
}

TEST_F(ExchangeTest, OnlyLowerCaseLettersAreStonesAndAnEmptyLineEndsTheBoard) {
    test::WriteFile("Tah.dat", "x\r\n");
    std::string Text = "X.O.x\r\n"  // line 0: only the lower-case x counts
                       "\r\n"       // line 1 is empty: the board ends here
                       "xxxxx\r\n"; // never read
    test::WriteFile("Plocha.dat", Text);
    ASSERT_TRUE(ReadPosition(MainBoard));
    EXPECT_EQ(Turn.StoneCount, 1);
    EXPECT_EQ(MainBoard.Cell(4, 0).Content, SideX);
    EXPECT_EQ(MainBoard.Cell(0, 0).Content, SideNone);
    EXPECT_EQ(MainBoard.Cell(0, 2).Content, SideNone);
}

TEST_F(ExchangeTest, LinesEndAtLfOrCrLfAndLongLinesAreCut) {
    test::WriteFile("Tah.dat", "x");
    std::string Text = std::string(19, '.') + "o" + "xxxxx\n" // the extra characters are ignored
                       + "o\n"                                // LF alone ends a line
                       + "\r\r\n"                             // a lone CR is an empty square
                       + ".o";                                // last line without line end
    test::WriteFile("Plocha.dat", Text);
    ASSERT_TRUE(ReadPosition(MainBoard));
    EXPECT_EQ(Turn.StoneCount, 3);
    EXPECT_EQ(MainBoard.Cell(19, 0).Content, SideO);
    EXPECT_EQ(MainBoard.Cell(0, 1).Content, SideO);
    EXPECT_EQ(MainBoard.Cell(1, 3).Content, SideO);
}

TEST_F(ExchangeTest, MissingFiles) {
    // Without "Tah.dat" the side stays 0; without "Plocha.dat" the result is false.
    EXPECT_FALSE(ReadPosition(MainBoard));
    EXPECT_EQ(Sides.MySide, SideNone);
    test::WriteFile("Plocha.dat", test::BoardText({{1, 1, 'x'}}));
    EXPECT_TRUE(ReadPosition(MainBoard));
    EXPECT_EQ(Sides.MySide, SideNone);
    EXPECT_EQ(Turn.StoneCount, 1);
}

// A name that exists but cannot be read as a file counts as unreadable: a directory
// "Tah.dat" leaves the side 0 (the stones do not decide it), a directory "Plocha.dat" gives
// no position.
TEST_F(ExchangeTest, DirectoriesInPlaceOfTheFilesAreUnreadable) {
    std::filesystem::create_directory("Tah.dat");
    test::WriteFile("Plocha.dat", test::BoardText({{1, 1, 'x'}}));
    EXPECT_TRUE(ReadPosition(MainBoard));
    EXPECT_EQ(Sides.MySide, SideNone);
    EXPECT_EQ(Turn.StoneCount, 1);

    test::ResetRunState();
    std::filesystem::remove("Tah.dat");
    test::WriteFile("Tah.dat", "x");
    std::filesystem::remove("Plocha.dat");
    std::filesystem::create_directory("Plocha.dat");
    EXPECT_FALSE(ReadPosition(MainBoard));
    EXPECT_EQ(Sides.MySide, SideX);
}

TEST_F(ExchangeTest, MoveFileThatNamesNoSideLetsTheStonesDecide) {
    struct TCase {
        std::string MoveFile;
        std::vector<test::TStone> Stones;
        uint8_t Expected;
    };
    const TCase Cases[] = {
        {"", {}, SideX},                               // empty file, empty board: x opens
        {"9,10\r\n", {{1, 1, 'x'}}, SideO},            // an old answer left in the file
        {"?", {{1, 1, 'x'}, {2, 2, 'o'}}, SideX},      // equal counts: x to move
        {"X", {{1, 1, 'o'}}, SideX},                   // upper case names no side
        {std::string("\0x", 2), {{1, 1, 'x'}}, SideO}, // a NUL first byte
        {"-", {{1, 1, 'x'}}, SideNone},                // '-' is side 0 as it stands
    };
    for (const TCase& C : Cases) {
        test::ResetRunState();
        test::WriteFile("Tah.dat", C.MoveFile);
        test::WriteFile("Plocha.dat", test::BoardText(C.Stones));
        ASSERT_TRUE(ReadPosition(MainBoard));
        EXPECT_EQ(Sides.MySide, C.Expected) << C.MoveFile;
        EXPECT_EQ(Sides.OppSide, OpponentOf[C.Expected]);
    }
}

TEST_F(ExchangeTest, HostileBoardFilesReadOnlyWhatTheyNeed) {
    test::WriteFile("Tah.dat", "o");
    // Binary junk with NUL bytes, then a line of 20 MB: only the first 20 bytes of each line
    // count, and reading stops at the scan limit instead of wading through the whole file.
    std::string Junk;
    for (int I = 0; I < 300; ++I) {
        char C = static_cast<char>((I * 37) & 0xFF);
        Junk.push_back(C == '\n' || C == '\r' ? '\0' : C);
    }
    Junk += "\n" + std::string(20u << 20, 'x');
    test::WriteFile("Plocha.dat", Junk);
    ASSERT_TRUE(ReadPosition(MainBoard));
    EXPECT_LE(Turn.StoneCount, 400);
    for (int X = 0; X < 20; ++X)
        for (int Y = 0; Y < 20; ++Y) {
            uint8_t C = MainBoard.Cell(X, Y).Content;
            EXPECT_TRUE(C == SideNone || C == SideX || C == SideO);
        }
    EXPECT_EQ(MainBoard.Cell(0, 1).Content, SideX);
}

TEST_F(ExchangeTest, LogLineFormat) {
    EXPECT_EQ(FormatLogLine(12, 9, 10, 345, "Zdar!"), " 12.[ 9,10]   345 ms...Zdar!");
    EXPECT_EQ(FormatLogLine(33, 10, 0, 12, "x"), " 33.[10, 0]    12 ms...x");
    // Fields widen for larger values; the message is copied byte for byte, '%' included.
    EXPECT_EQ(FormatLogLine(1234, 19, 19, 1234567, "100% \xE8"),
              "1234.[19,19] 1234567 ms...100% \xE8");
}

TEST_F(ExchangeTest, WriteAnswerWritesMoveAndLogLine) {
    test::TFixedClock Clock;
    SetClock(&Clock);
    TimeControl.StartTime = Clock.Days;
    Clock.Days += 12.4 / MillisecondsPerDay;
    Turn.StoneCount = 33;
    WriteAnswer(10, 0, "Zdar!");
    EXPECT_EQ(test::ReadFile("Tah.dat"), "10,0\r\n");
    EXPECT_EQ(test::ReadFile("msg.dat"), " 33.[10, 0]    12 ms...Zdar!\r\n");
}

TEST_F(ExchangeTest, EmptyMessageLeavesTheLogFileAlone) {
    test::WriteFile("msg.dat", "old line");
    WriteAnswer(3, 4, "");
    EXPECT_EQ(test::ReadFile("Tah.dat"), "3,4\r\n");
    EXPECT_EQ(test::ReadFile("msg.dat"), "old line");
}

} // namespace
} // namespace zivor
