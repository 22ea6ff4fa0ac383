// The manager's files and texts: PSQ game records written and read back, openings files and
// their order, the Windows-1250 conversion and the cleaning of engine status texts, and the
// commands that tell a stdio engine the position.

#include <string>
#include <vector>

#include "manager/Display.h"
#include "manager/Openings.h"
#include "manager/Record.h"
#include "manager/StdioPlayer.h"
#include "tests/TestSupport.h"

namespace zivor::manager {
namespace {

// ---------------------------------------------------------------------------------------
// Game records

// A short game record: x makes five on row 0 from the corner, o plays row 1.
TGameRecord CornerGame() {
    TGameRecord Record;
    for (int K = 0; K < 5; ++K) {
        Record.Moves.push_back({{K, 0}, 'x', 10 * K});
        if (K < 4) Record.Moves.push_back({{K, 1}, 'o', 7});
    }
    Record.Names = {"build/engine/zivor", "stdio:pbrain-x"};
    return Record;
}

TEST(ManagerRecordTest, WritesTheHeaderOneBasedMovesAndTheFooter) {
    TGameRecord Record = CornerGame();
    std::string Text = PsqText(Record);
    const std::string Head = "Piskvorky 20x20, 11:11, 0\r\n1,1,0\r\n1,2,7\r\n2,1,10\r\n";
    const std::string Tail =
        "4,2,7\r\n5,1,40\r\nbuild/engine/zivor\r\nstdio:pbrain-x\r\n-1\r\n0\r\n";
    EXPECT_EQ(Text.substr(0, Head.size()), Head);
    EXPECT_EQ(Text.substr(Text.size() - Tail.size()), Tail);
}

TEST(ManagerRecordTest, ReadsBackWhatItWritesWithOrWithoutFooter) {
    TGameRecord Record = CornerGame();
    std::string Error;
    std::optional<TGameRecord> Read = ParsePsq(PsqText(Record), Error);
    ASSERT_TRUE(Read) << Error;
    EXPECT_EQ(Read->Moves, Record.Moves);
    EXPECT_EQ(Read->Names, Record.Names);

    // Without the footer, with LF line ends, blanks around the numbers and no times.
    std::optional<TGameRecord> Bare =
        ParsePsq("Piskvorky 20x20, 11:11, 0\n 1 , 1\n1,2,7\n20,20,5\n", Error);
    ASSERT_TRUE(Bare) << Error;
    ASSERT_EQ(Bare->Moves.size(), 3u);
    EXPECT_EQ(Bare->Moves[0], (TRecordMove{{0, 0}, 'x', 0}));
    EXPECT_EQ(Bare->Moves[2], (TRecordMove{{19, 19}, 'x', 5}));
    EXPECT_TRUE(Bare->Names.empty());

    // Through a file, as --save and --replay use it.
    test::TScratchDir Dir;
    ASSERT_TRUE(WritePsqFile("game.psq", Record, Error)) << Error;
    std::optional<TGameRecord> FromFile = ReadPsqFile("game.psq", Error);
    ASSERT_TRUE(FromFile) << Error;
    EXPECT_EQ(FromFile->Moves, Record.Moves);
}

// A record keeps its board in the header and its rule in the footer's last line, and reads them
// back; a record without that line is freestyle, and the rule decides what ends the game.
TEST(ManagerRecordTest, RecordsKeepTheBoardAndTheRule) {
    for (TGame Game : {TGame{15, TRule::Renju}, TGame{17, TRule::Standard}, TGame{}}) {
        TGameRecord Record = CornerGame();
        Record.Game = Game;
        const std::string Text = PsqText(Record);
        const std::string Side = std::to_string(Game.Side);
        EXPECT_EQ(Text.rfind("Piskvorky " + Side + "x" + Side + ", 11:11, 0\r\n", 0), 0u);
        const std::string Rule = "-1\r\n" + std::to_string(static_cast<int>(Game.Rule)) + "\r\n";
        EXPECT_EQ(Text.substr(Text.size() - Rule.size()), Rule);
        std::string Error;
        std::optional<TGameRecord> Read = ParsePsq(Text, Error);
        ASSERT_TRUE(Read) << Error;
        EXPECT_EQ(Read->Game, Game);
        EXPECT_EQ(Read->Moves, Record.Moves);
    }
    // x's six on row 1 wins no standard game: o's moves after it are moves of the game.
    std::string Error;
    const std::string Six = "Piskvorky 20x20, 11:11, 0\n1,1\n1,2\n2,1\n2,2\n3,1\n3,2\n5,1\n5,2\n"
                            "6,1\n6,2\n4,1\n9,9\n";
    std::optional<TGameRecord> Read = ParsePsq(Six + "-1\n1\n", Error);
    ASSERT_TRUE(Read) << Error;
    EXPECT_EQ(Read->Game.Rule, TRule::Standard);
    EXPECT_EQ(Read->Moves.size(), 12u);
    EXPECT_FALSE(ParsePsq(Six, Error));
}

// A record saved by an editor that starts UTF-8 files with a byte-order mark reads as without
// it, through the file reader that --replay uses too.
TEST(ManagerRecordTest, ARecordStartingWithAByteOrderMarkReads) {
    TGameRecord Record = CornerGame();
    test::TScratchDir Dir;
    test::WriteFile("bom.psq", "\xEF\xBB\xBF" + PsqText(Record));
    std::string Error;
    std::optional<TGameRecord> Read = ReadPsqFile("bom.psq", Error);
    ASSERT_TRUE(Read) << Error;
    EXPECT_EQ(Read->Moves, Record.Moves);
    EXPECT_EQ(Read->Names, Record.Names);
}

// A name that reads as a move line or as the footer's end is written so that it reads back as
// a name: unmarked, "5,5" as x's name became a sixth move of the game.
TEST(ManagerRecordTest, NamesThatLookLikeMovesOrTheFooterEndReadBackAsNames) {
    struct TCase {
        const char* X;
        const char* O;
    } Cases[] = {{"5,5", "engine"}, {" 3 , 4 , 100", "7,7"}, {"-1", "-1"}, {"engine", "20,20"}};
    for (const TCase& C : Cases) {
        TGameRecord Record = CornerGame();
        Record.Moves.resize(3);
        Record.Names = {C.X, C.O};
        std::string Error;
        std::optional<TGameRecord> Read = ParsePsq(PsqText(Record), Error);
        ASSERT_TRUE(Read) << C.X << ": " << Error;
        EXPECT_EQ(Read->Moves, Record.Moves) << C.X;
        EXPECT_EQ(Read->Names.size(), 2u) << C.X;
    }
}

TEST(ManagerRecordTest, MalformedRecordsAreRefusedWithTheLine) {
    struct TCase {
        const char* Text;
        const char* Error;
    };
    const TCase Cases[] = {
        {"", "line 1: the file is empty"},
        {"1,1,0\n", "line 1: not a record of a game on a 15x15 to 20x20 board"},
        {"Piskvorky 14x14, 8:8, 0\n1,1,0\n",
         "line 1: not a record of a game on a 15x15 to 20x20 board"},
        {"Piskvorky 21x21, 11:11, 0\n", "line 1: not a record of a game on a 15x15 to 20x20 board"},
        {"Piskvorky 15x15, 8:8, 0\n16,1,0\n", "line 2: square 16,1 is off the board"},
        // Six in a row decide a freestyle game, not a standard one; renju's x loses by a
        // forbidden move (here a double three at 3,3).
        {"Piskvorky 20x20, 11:11, 0\n1,1\n1,2\n2,1\n2,2\n3,1\n3,2\n5,1\n5,2\n6,1\n6,2\n4,1\n"
         "4,2\n-1\n0\n",
         "line 13: a move after five in a row"},
        {"Piskvorky 15x15, 8:8, 0\n4,5\n10,10\n5,5\n10,12\n3,6\n12,10\n3,7\n12,12\n3,5\n1,1\n"
         "x\no\n-1\n4\n",
         "line 11: a move after a forbidden move"},
        {"Piskvorky 20x20, 11:11, 0\n0,1,0\n", "line 2: square 0,1 is off the board"},
        {"Piskvorky 20x20, 11:11, 0\n1,1,0\n21,3,0\n", "line 3: square 21,3 is off the board"},
        {"Piskvorky 20x20, 11:11, 0\n1,1,0\n2,2,0\n1,1,0\n", "line 4: square 1,1 is taken"},
        {"Piskvorky 20x20, 11:11, 0\n1,1,-5\n", "line 2: a negative move time"},
        {"Piskvorky 20x20, 11:11, 0\n1,1\n1,2\n2,1\n2,2\n3,1\n3,2\n4,1\n4,2\n5,1\n5,2\n",
         "line 11: a move after five in a row"},
        // Only a whole byte-order mark at the very start is passed over.
        {"\xEF\xBBPiskvorky 20x20, 11:11, 0\n",
         "line 1: not a record of a game on a 15x15 to 20x20 board"},
        {" \xEF\xBB\xBFPiskvorky 20x20, 11:11, 0\n",
         "line 1: not a record of a game on a 15x15 to 20x20 board"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFPiskvorky 20x20, 11:11, 0\n",
         "line 1: not a record of a game on a 15x15 to 20x20 board"},
        {"\xEF\xBB\xBF", "line 1: the file is empty"},
        {"\xEF\xBB\xBFPiskvorky 20x20, 11:11, 0\r\n1,1,0\r\n1,1,0\r\n",
         "line 3: square 1,1 is taken"},
    };
    for (const TCase& C : Cases) {
        std::string Error;
        EXPECT_FALSE(ParsePsq(C.Text, Error)) << C.Text;
        EXPECT_EQ(Error.rfind(C.Error, 0), 0u) << Error;
    }
    // A footer line that looks like nothing is just footer; moves stop at the first of them.
    std::string Error;
    std::optional<TGameRecord> Read =
        ParsePsq("Piskvorky 20x20, 11:11, 0\n1,1,0\nsome engine\n3,3,0\n-1\n", Error);
    ASSERT_TRUE(Read) << Error;
    EXPECT_EQ(Read->Moves.size(), 1u);
    EXPECT_EQ(Read->Names, (std::vector<std::string>{"some engine", "3,3,0"}));
}

TEST(ManagerRecordTest, ReplayShowsEveryMoveAndTheWinner) {
    std::string Text = ReplayText(CornerGame());
    EXPECT_EQ(Text.rfind("x = build/engine/zivor, o = stdio:pbrain-x, 9 moves\n", 0), 0u);
    EXPECT_NE(Text.find("   1. x 0,0        0 ms\n"), std::string::npos) << Text;
    EXPECT_NE(Text.find("   9. x 4,0       40 ms\n"), std::string::npos) << Text;
    // One board picture (22 lines) after each move.
    EXPECT_EQ(std::count(Text.begin(), Text.end(), '\n'), 1 + 9 * 23 + 1);
    EXPECT_NE(Text.find("x wins: 5 in a row from 0,0 to 4,0\n"), std::string::npos) << Text;
}

// ---------------------------------------------------------------------------------------
// Openings

TEST(ManagerOpeningsTest, ReadsOneOpeningALineAndRefusesBadLines) {
    std::string Error;
    std::optional<std::vector<TOpening>> Openings =
        ParseOpeningsText("# two openings\n9,9 10,10\r\n\n  \n5,5;6,6 7,7\n", Error);
    ASSERT_TRUE(Openings) << Error;
    ASSERT_EQ(Openings->size(), 2u);
    EXPECT_EQ((*Openings)[0], (TOpening{{9, 9}, {10, 10}}));
    EXPECT_EQ((*Openings)[1], (TOpening{{5, 5}, {6, 6}, {7, 7}}));

    const std::pair<const char*, const char*> Bad[] = {
        {"", "no opening in the file"},
        {"# only a comment\n", "no opening in the file"},
        {"9,9\n9,9 9,9\n", "line 2: opening: 9,9 is given twice"},
        {"9,9 20,1\n", "line 1: opening: 20,1 is off the board"},
        {"9,9\nnine,nine\n", "line 2: opening: cannot read \"nine,nine\""},
        {"0,0 1,1 0,1 1,2 0,2 1,3 0,3 1,4 0,4\n", "line 1: opening: 0,4 completes five"},
    };
    for (const auto& [Text, Expected] : Bad) {
        EXPECT_FALSE(ParseOpeningsText(Text, Error)) << Text;
        EXPECT_EQ(Error.rfind(Expected, 0), 0u) << Error;
    }
}

TEST(ManagerOpeningsTest, EachOpeningIsPlayedTwiceAndTheSeedFixesTheOrder) {
    std::vector<TOpening> Openings;
    for (int K = 0; K < 8; ++K) Openings.push_back({{K, K}});
    EXPECT_EQ(OpeningOfGame(1, Openings), Openings[0]);
    EXPECT_EQ(OpeningOfGame(2, Openings), Openings[0]);
    EXPECT_EQ(OpeningOfGame(3, Openings), Openings[1]);
    EXPECT_EQ(OpeningOfGame(16, Openings), Openings[7]);
    EXPECT_EQ(OpeningOfGame(17, Openings), Openings[0]); // and round again
    EXPECT_TRUE(OpeningOfGame(1, {}).empty());

    std::vector<TOpening> First = Openings, Again = Openings, Other = Openings;
    ShuffleOpenings(First, 42);
    ShuffleOpenings(Again, 42);
    ShuffleOpenings(Other, 43);
    EXPECT_EQ(First, Again);
    EXPECT_NE(First, Other);
    EXPECT_TRUE(std::is_permutation(First.begin(), First.end(), Openings.begin()));
}

// ---------------------------------------------------------------------------------------
// Texts for the terminal

TEST(ManagerTextTest, StatusTextsStayValidUtf8WithoutControlCharacters) {
    const std::pair<std::string, std::string> Cases[] = {
        {"Val= 12 (3/4/5) \xc4\x8d", "Val= 12 (3/4/5) \xc4\x8d"},
        {"a\x1b[2Jb\tc", "a?[2Jb?c"},
        {"bad \xc4 lead", "bad ? lead"},                // a cut sequence
        {"over \xc0\xaf long", "over ?? long"},         // an overlong '/'
        {"sur \xed\xa0\x80 x", "sur ??? x"},            // a surrogate
        {"\xf0\x9f\x98\x80 ok", "\xf0\x9f\x98\x80 ok"}, // four bytes
    };
    for (const auto& [In, Expected] : Cases) EXPECT_EQ(StatusTextForDisplay(In), Expected) << In;
    // Cut at a character boundary.
    EXPECT_EQ(StatusTextForDisplay("ab\xc4\x8d", 3), "ab...");
    EXPECT_EQ(StatusTextForDisplay("ab\xc4\x8d", 4), "ab\xc4\x8d");
}

// ---------------------------------------------------------------------------------------
// Telling a stdio engine the position

TEST(ManagerStdioCommandTest, TurnWhenTheEngineKnowsAllButTheLastMoveElseTheBoard) {
    TGameBoard Empty;
    EXPECT_EQ(PositionCommand(std::nullopt, Empty, 'x', std::nullopt), "BEGIN\r\n");

    TGameBoard Known;
    Known.Place(9, 9, 'x');
    Known.Place(10, 10, 'o');
    TGameBoard Now = Known;
    Now.Place(3, 4, 'x');
    EXPECT_EQ(PositionCommand(Known, Now, 'o', TSquare{3, 4}), "TURN 3,4\r\n");
    // Anything else gets the whole board, the engine's own stones as 1: an unknown view, a
    // last move that does not explain the difference, or a wrong side.
    // The sides alternately and the opponent's stone last, as in a game: an engine may take the
    // side to move from the last line.
    const std::string Board = "BOARD\r\n3,4,2\r\n10,10,1\r\n9,9,2\r\nDONE\r\n";
    EXPECT_EQ(PositionCommand(std::nullopt, Now, 'o', TSquare{3, 4}), Board);
    EXPECT_EQ(PositionCommand(Empty, Now, 'o', TSquare{3, 4}), Board);
    EXPECT_EQ(PositionCommand(Known, Now, 'o', TSquare{9, 9}), Board);
    // Stones that no game could have placed in turn still end with the opponent's.
    EXPECT_EQ(PositionCommand(Known, Now, 'x', TSquare{3, 4}),
              "BOARD\r\n3,4,1\r\n9,9,1\r\n10,10,2\r\nDONE\r\n");
    // Four stones each, x to move: o, x, o, x ... would end with its own; so x first.
    TGameBoard Even;
    for (int K = 0; K < 4; ++K) {
        Even.Place(K, 0, 'x');
        Even.Place(K, 1, 'o');
    }
    EXPECT_EQ(PositionCommand(std::nullopt, Even, 'x', std::nullopt),
              "BOARD\r\n0,0,1\r\n0,1,2\r\n1,0,1\r\n1,1,2\r\n"
              "2,0,1\r\n2,1,2\r\n3,0,1\r\n3,1,2\r\nDONE\r\n");
    EXPECT_EQ(PositionCommand(std::nullopt, Even, 'o', std::nullopt),
              "BOARD\r\n0,1,1\r\n0,0,2\r\n1,1,1\r\n1,0,2\r\n"
              "2,1,1\r\n2,0,2\r\n3,1,1\r\n3,0,2\r\nDONE\r\n");
}

} // namespace
} // namespace zivor::manager
