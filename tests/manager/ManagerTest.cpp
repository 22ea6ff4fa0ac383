// The game manager: the rules it applies, how it reads engine answers and typed moves, and
// whole matches through the built program with the shipped engine, scripted fake engines that
// misbehave, and a person typing on standard input.

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "manager/Display.h"
#include "manager/FilePlayer.h"
#include "manager/HumanPlayer.h"
#include "manager/Match.h"
#include "manager/Record.h"
#include "manager/Rules.h"
#include "tests/TestSupport.h"
#include "tests/manager/ManagerRun.h"

namespace zivor::manager {
namespace {

using test::TManagerRun;

// ---------------------------------------------------------------------------------------
// Rules

// A line of Length stones of 'x' in direction (DX, DY), starting at Anchor, or ending there
// when AnchorIsEnd; the squares in order from one end.
std::vector<TSquare> LineSquares(TSquare Anchor, int DX, int DY, int Length, bool AnchorIsEnd) {
    std::vector<TSquare> Squares;
    int Sign = AnchorIsEnd ? -1 : 1;
    for (int K = 0; K < Length; ++K)
        Squares.push_back({Anchor.X + Sign * K * DX, Anchor.Y + Sign * K * DY});
    return Squares;
}

TEST(ManagerRulesTest, FiveOrMoreInARowWinsInEveryDirectionUpToTheEdges) {
    struct TCase {
        int DX, DY;
        TSquare Anchor;
        bool AnchorIsEnd;
    };
    const TCase Cases[] = {
        {0, 1, {0, 0}, false},   {0, 1, {19, 19}, true}, {0, 1, {7, 6}, false},  // columns
        {1, 0, {0, 19}, false},  {1, 0, {19, 0}, true},  {1, 0, {6, 7}, false},  // rows
        {1, 1, {0, 0}, false},   {1, 1, {19, 19}, true}, {1, 1, {0, 9}, false},  // diagonal
        {-1, 1, {19, 0}, false}, {-1, 1, {0, 19}, true}, {-1, 1, {9, 0}, false}, // anti-diagonal
    };
    for (const TCase& C : Cases)
        for (int Length = 4; Length <= 6; ++Length) {
            std::vector<TSquare> Line = LineSquares(C.Anchor, C.DX, C.DY, Length, C.AnchorIsEnd);
            // The completing stone may be any stone of the line: an end or the middle.
            for (size_t Last = 0; Last < Line.size(); ++Last) {
                TGameBoard Board;
                for (const TSquare& S : Line) Board.Place(S.X, S.Y, 'x');
                // Foreign stones right next to both ends must not change anything.
                for (TSquare End : {Line.front(), Line.back()})
                    for (int Sign : {-1, 1}) {
                        int NX = End.X + Sign * C.DX, NY = End.Y + Sign * C.DY;
                        if (Board.OnBoard(NX, NY) && Board.At(NX, NY) == EmptySquare)
                            Board.Place(NX, NY, 'o');
                    }
                const TSquare& S = Line[Last];
                SCOPED_TRACE(testing::Message()
                             << "direction " << C.DX << "," << C.DY << " anchor "
                             << SquareText(C.Anchor) << " length " << Length << " last " << Last);
                EXPECT_EQ(MakesFive(Board, S.X, S.Y), Length >= 5);
                TRun Run = Board.LongestRun(S.X, S.Y);
                EXPECT_EQ(Run.Length, Length);
                // The run's ends are the line's ends, in either order.
                bool Forward = Run.From == Line.front() && Run.To == Line.back();
                bool Backward = Run.From == Line.back() && Run.To == Line.front();
                EXPECT_TRUE(Forward || Backward);
            }
        }
}

// Five in a row wins under every rule; six win freestyle and renju's o, but no standard game,
// and for renju's x they are a forbidden move. The board's size sets its edge.
TEST(ManagerRulesTest, EachRuleWinsByItsLines) {
    struct TCase {
        TRule Rule;
        char Side;
        bool FiveWins, SixWins, SixForbidden;
    };
    const TCase Cases[] = {{TRule::Freestyle, 'x', true, true, false},
                           {TRule::Standard, 'o', true, false, false},
                           {TRule::Renju, 'x', true, false, true},
                           {TRule::Renju, 'o', true, true, false}};
    for (const TCase& C : Cases) {
        for (int Length : {5, 6}) {
            TGameBoard Board(TGame{15, C.Rule});
            EXPECT_EQ(Board.Side(), 15);
            EXPECT_FALSE(Board.OnBoard(15, 3));
            // The line ends on the board's last column; the stone that completes it is first.
            for (int X = 15 - Length; X < 15; ++X) Board.Place(X, 3, C.Side);
            SCOPED_TRACE(testing::Message() << RuleName(C.Rule) << " " << C.Side << " " << Length);
            EXPECT_EQ(MakesFive(Board, 15 - Length, 3), Length == 5 ? C.FiveWins : C.SixWins);
            EXPECT_EQ(ForbiddenMove(Board, 15 - Length, 3), Length == 6 && C.SixForbidden);
        }
    }
}

TEST(ManagerRulesTest, BrokenOrMixedLinesAreNoFive) {
    TGameBoard Board;
    // x x x x . x on row 3: a gap breaks the line.
    for (int X : {2, 3, 4, 5, 7}) Board.Place(X, 3, 'x');
    // x x o x x on column 10: the opponent's stone breaks it.
    for (int Y : {0, 1, 3, 4}) Board.Place(10, Y, 'x');
    Board.Place(10, 2, 'o');
    for (int X : {2, 3, 4, 5, 7}) EXPECT_FALSE(MakesFive(Board, X, 3));
    for (int Y : {0, 1, 3, 4}) EXPECT_FALSE(MakesFive(Board, 10, Y));
    EXPECT_EQ(Board.LongestRun(5, 5).Length, 0); // an empty square
}

// A full board without five in a row anywhere: pairs of squares along a row alternate, and
// every row is shifted by one against the last.
char DrawPatternSide(int X, int Y) {
    return ((X / 2) + Y) % 2 == 0 ? 'x' : 'o';
}

TEST(ManagerRulesTest, AFullBoardWithoutFiveIsFull) {
    TGameBoard Board;
    for (int Y = 0; Y < BoardSide; ++Y)
        for (int X = 0; X < BoardSide; ++X) {
            EXPECT_FALSE(Board.Full());
            Board.Place(X, Y, DrawPatternSide(X, Y));
        }
    EXPECT_TRUE(Board.Full());
    EXPECT_EQ(Board.StoneCount(), 400);
    for (int Y = 0; Y < BoardSide; ++Y)
        for (int X = 0; X < BoardSide; ++X) ASSERT_FALSE(MakesFive(Board, X, Y)) << X << "," << Y;
}

TEST(ManagerRulesTest, ExchangeTextHasRowsAsLinesAndColumnsAsCharacters) {
    TGameBoard Board;
    Board.Place(7, 3, 'x');
    Board.Place(19, 0, 'o');
    std::string Text = Board.ExchangeText();
    ASSERT_EQ(Text.size(), 20u * 22u);
    EXPECT_EQ(Text, test::BoardText({{7, 3, 'x'}, {19, 0, 'o'}}));
}

// ---------------------------------------------------------------------------------------
// Engine answers and typed moves

TEST(ManagerAnswerTest, JudgesTheMoveFileTheEngineLeft) {
    TGameBoard Board;
    Board.Place(9, 9, 'x');
    const std::string Written = "o\r\n";
    struct TCase {
        std::optional<std::string> After;
        TAnswerVerdict Verdict;
        TSquare Square;
    };
    const TCase Cases[] = {
        {"9,10\r\n", TAnswerVerdict::Legal, {9, 10}},
        {"0,0\n", TAnswerVerdict::Legal, {0, 0}},
        {"19,19", TAnswerVerdict::Legal, {19, 19}},
        {"3,4\r\nwhatever follows", TAnswerVerdict::Legal, {3, 4}}, // only the first line counts
        {std::nullopt, TAnswerVerdict::NoAnswer, {}},               // file removed
        {"o\r\n", TAnswerVerdict::NoAnswer, {}},                    // left as written
        {"", TAnswerVerdict::NoAnswer, {}},
        {"\r\n", TAnswerVerdict::NoAnswer, {}},
        {"hello\r\n", TAnswerVerdict::Unparsable, {}},
        {"x\r\n", TAnswerVerdict::Unparsable, {}}, // rewritten, but not a move
        {"9;10\r\n", TAnswerVerdict::Unparsable, {}},
        {"9, 10\r\n", TAnswerVerdict::Unparsable, {}},
        {"9,10,11\r\n", TAnswerVerdict::Unparsable, {}},
        {",10\r\n", TAnswerVerdict::Unparsable, {}},
        {"9,\r\n", TAnswerVerdict::Unparsable, {}},
        {"+9,10\r\n", TAnswerVerdict::Unparsable, {}},
        {"20,5\r\n", TAnswerVerdict::OffBoard, {20, 5}},
        {"5,20\r\n", TAnswerVerdict::OffBoard, {5, 20}},
        {"-1,0\r\n", TAnswerVerdict::OffBoard, {-1, 0}},
        {"99999999999999999999,1\r\n", TAnswerVerdict::OffBoard, {1000000, 1}},
        {"9,9\r\n", TAnswerVerdict::Occupied, {9, 9}},
    };
    for (const TCase& C : Cases) {
        TAnswer Answer = JudgeAnswer(C.After, Written, Board);
        std::string Shown = C.After ? Printable(*C.After) : "<missing>";
        EXPECT_EQ(Answer.Verdict, C.Verdict) << Shown;
        if (C.Verdict != TAnswerVerdict::NoAnswer && C.Verdict != TAnswerVerdict::Unparsable) {
            EXPECT_EQ(Answer.Square, C.Square) << Shown;
        }
    }
}

TEST(ManagerAnswerTest, TimeOutsCarryTheMoveTimeEvenBelowASecond) {
    struct TCase {
        TMoveLimits Limits;
        const char* Text;
    };
    const TCase Cases[] = {
        {{5000, std::nullopt, 1000}, "5\r\n2147483647\r\n"},
        {{0, std::nullopt, 1000}, "0\r\n2147483647\r\n"},
        {{5000, 12345, 1000}, "5\r\n12345\r\n"},
        // Rounded up on line 1; a fifth of line 2 is the move time, or the match time's fifth.
        {{100, std::nullopt, 1000}, "1\r\n500\r\n"},
        {{2500, 60000, 1000}, "3\r\n12500\r\n"},
        {{100, 300, 1000}, "1\r\n300\r\n"},
    };
    for (const TCase& C : Cases) EXPECT_EQ(TimeOutsText(C.Limits), C.Text) << C.Text;
}

TEST(ManagerAnswerTest, ReadsTypedMovesWithCommaOrBlanks) {
    struct TCase {
        const char* Line;
        TTypedKind Kind;
        TSquare Square;
    };
    const TCase Cases[] = {
        {"9,10", TTypedKind::Square, {9, 10}},
        {"9 10", TTypedKind::Square, {9, 10}},
        {"  9 ,  10  ", TTypedKind::Square, {9, 10}},
        {"0,19\r", TTypedKind::Square, {0, 19}},
        {"-1 5", TTypedKind::Square, {-1, 5}}, // read; the board check refuses it
        {"resign", TTypedKind::Resign, {}},
        {" Resign ", TTypedKind::Resign, {}},
        {"", TTypedKind::Junk, {}},
        {"abc", TTypedKind::Junk, {}},
        {"9", TTypedKind::Junk, {}},
        {"9,,10", TTypedKind::Junk, {}},
        {"9-10", TTypedKind::Junk, {}},
        {"9 10 11", TTypedKind::Junk, {}},
        {"9,10x", TTypedKind::Junk, {}},
    };
    for (const TCase& C : Cases) {
        TTyped Typed = ParseTypedMove(C.Line);
        EXPECT_EQ(Typed.Kind, C.Kind) << '"' << C.Line << '"';
        if (C.Kind == TTypedKind::Square) {
            EXPECT_EQ(Typed.Square, C.Square) << C.Line;
        }
    }
}

TEST(ManagerDisplayTest, LogLinesBecomeSafeUtf8) {
    EXPECT_EQ(LogLineForDisplay("  1.[ 9, 9]     0 ms...T\xec p\xe9ro!\r\n"),
              "  1.[ 9, 9]     0 ms...T\xc4\x9b p\xc3\xa9ro!");
    // Only the first line, and no terminal escape sequences.
    EXPECT_EQ(LogLineForDisplay("a\x1b[2Jb\nsecond line"), "a?[2Jb");
}

TEST(ManagerDisplayTest, BoardPictureNumbersBothAxesAndFramesTheLastMove) {
    TGameBoard Board;
    Board.Place(7, 3, 'x');
    Board.Place(0, 0, 'o');
    std::istringstream Picture(BoardPicture(Board, TSquare{7, 3}));
    std::vector<std::string> Lines;
    for (std::string Line; std::getline(Picture, Line);) Lines.push_back(Line);
    ASSERT_EQ(Lines.size(), 22u);
    EXPECT_EQ(Lines[0], Lines[21]);
    EXPECT_EQ(Lines[0].substr(0, 10), "     0  1 ");
    EXPECT_EQ(Lines[0].substr(Lines[0].size() - 2), "19");
    // Row 3: label, the framed stone in column 7 (each cell three characters wide), label.
    EXPECT_EQ(Lines[4].substr(0, 4), "  3 ");
    EXPECT_EQ(Lines[4].substr(4 + 7 * 3, 3), "[x]");
    EXPECT_EQ(Lines[4].substr(Lines[4].size() - 2), " 3");
    EXPECT_EQ(Lines[1].substr(4, 3), " o ");
}

// ---------------------------------------------------------------------------------------
// The game loop with players inside the test

// A player that plays the given squares in order.
class TScriptedPlayer final : public TPlayer {
public:
    explicit TScriptedPlayer(std::vector<TSquare> Squares) : Squares(std::move(Squares)) {}
    TPlayerMove Move(const TMoveRequest&) override {
        TPlayerMove Move;
        Move.Square = Squares.at(Next++);
        return Move;
    }

private:
    std::vector<TSquare> Squares;
    size_t Next = 0;
};

TEST(ManagerGameTest, TheMedianMoveTimeComesFromTheCountsOfEachTime) {
    const std::vector<std::pair<TMillisCounts, int64_t>> Cases = {
        {{}, 0},
        {{{5, 1}}, 5},
        {{{1, 1}, {3, 1}}, 2},
        {{{1, 2}, {10, 1}}, 1},
        {{{1, 1}, {2, 1}, {4, 1}, {100, 1}}, 3},
        {{{7, 1000000}, {9, 1000000}}, 8},
        {{{7, 1000000}, {9, 1000001}}, 9},
    };
    for (const auto& [Counts, Median] : Cases) EXPECT_EQ(MedianMillis(Counts), Median);
}

TEST(ManagerGameTest, AFilledBoardWithoutFiveIsADraw) {
    std::vector<TSquare> XSquares, OSquares;
    for (int Y = 0; Y < BoardSide; ++Y)
        for (int X = 0; X < BoardSide; ++X)
            (DrawPatternSide(X, Y) == 'x' ? XSquares : OSquares).push_back({X, Y});
    TScriptedPlayer First(XSquares), Second(OSquares);
    std::array<TSeat, 2> Seats{TSeat{&First, "first", "first"}, TSeat{&Second, "second", "second"}};
    std::ostringstream Out;
    TGameResult Result = PlayGame(Seats, 0, TGameRules{}, Out);
    EXPECT_EQ(Result.End, TGameEnd::Full);
    EXPECT_EQ(Result.Moves, 400);
    EXPECT_EQ(Result.Text, "draw: the board is full");
}

// ---------------------------------------------------------------------------------------
// Whole runs of the manager program

// Fixture: a scratch directory for fake engines, their records and the manager's output.
class ManagerRunTest : public ::testing::Test {
protected:
    // Runs the manager with Args, Input on its standard input.
    // Runs the manager; one that hangs for a minute is killed and fails.
    TManagerRun Run(const std::vector<std::string>& Args, const std::string& Input = "") {
        return test::RunManager(Args, Input, 60000);
    }

    // Writes an executable shell script Name with the given body; returns its full path.
    std::string Script(const std::string& Name, const std::string& Body) {
        return test::WriteScript(Name, Body);
    }

    // A fake engine that answers (Column, n) on its n-th run (n from 0), counting its runs in
    // its working directory, and writes a Windows-1250 log line. Before answering it copies
    // the exchange files it was given to the records folder, numbered by n.
    std::string CountingEngine(const std::string& Name, int Column) {
        std::string Records = Dir.Path() + "/" + Name + ".rec";
        mkdir(Records.c_str(), 0755);
        // The records folder and the column are set as shell variables in the first lines, so
        // the rest of the script stays plain shell text.
        return Script(Name, "REC='" + Records + "'\nCOL=" + std::to_string(Column) + "\n" +
                                R"(n=$(cat count 2>/dev/null || echo 0)
echo $((n+1)) > count
for f in Tah.dat Plocha.dat TimeOuts.dat msg.dat; do
  [ -f $f ] && cp $f "$REC/$f.$n"
done
printf '%d,%d\r\n' $COL $n > Tah.dat
printf 'Ahoj \350\r\n' > msg.dat
)");
    }

    // A file copied by a counting engine on its n-th run, or "<missing>".
    std::string Record(const std::string& Name, const std::string& File, int N) {
        return test::ReadFile(Name + ".rec/" + File + "." + std::to_string(N));
    }

    test::TScratchDir Dir;
};

// The legal moves a run printed, as (number, side, square), in order.
struct TPrintedMove {
    int Number;
    char Side;
    TSquare Square;
};
std::vector<TPrintedMove> PrintedMoves(const std::string& Out) {
    std::vector<TPrintedMove> Moves;
    std::istringstream Lines(Out);
    for (std::string Line; std::getline(Lines, Line);) {
        // "  12. x 9,10     34 ms ..." or "   1. x 9,9   (opening)"
        TPrintedMove Move{};
        int Used = 0;
        if (std::sscanf(Line.c_str(), " %d. %c %d,%d %n", &Move.Number, &Move.Side, &Move.Square.X,
                        &Move.Square.Y, &Used) != 4 ||
            (Move.Side != 'x' && Move.Side != 'o'))
            continue;
        const std::string Rest = Line.substr(static_cast<size_t>(Used));
        int Ms = 0;
        char Unit[3] = {};
        const bool Timed =
            std::sscanf(Rest.c_str(), "%d %2s", &Ms, Unit) == 2 && std::string(Unit) == "ms";
        if (Timed || Rest.rfind("(opening)", 0) == 0) Moves.push_back(Move);
    }
    return Moves;
}

// Replays each game of a match's output independently on a board of Game: numbers count up, x
// and o alternate with x first, every square is on the board and empty, no move of x is one the
// rule forbids, and the game ends exactly where it is decided by the rule. Returns the number
// of games.
int ExpectLegalGames(const std::string& Out, const TGame& Game) {
    std::vector<TPrintedMove> Moves = PrintedMoves(Out);
    EXPECT_FALSE(Moves.empty());
    int Games = 0;
    size_t I = 0;
    while (I < Moves.size()) {
        ++Games;
        TGameBoard Board(Game);
        bool Decided = false;
        EXPECT_EQ(Moves[I].Number, 1);
        for (; I < Moves.size() && (Moves[I].Number > 1 || Board.StoneCount() == 0); ++I) {
            const TPrintedMove& M = Moves[I];
            SCOPED_TRACE(testing::Message() << "game " << Games << " move " << M.Number);
            EXPECT_FALSE(Decided) << "a move after the game was decided";
            EXPECT_EQ(M.Number, Board.StoneCount() + 1);
            EXPECT_EQ(M.Side, M.Number % 2 == 1 ? 'x' : 'o');
            if (!Board.OnBoard(M.Square.X, M.Square.Y) ||
                Board.At(M.Square.X, M.Square.Y) != EmptySquare) {
                ADD_FAILURE() << SquareText(M.Square) << " is off the board or taken";
                return Games;
            }
            Board.Place(M.Square.X, M.Square.Y, M.Side);
            EXPECT_FALSE(ForbiddenMove(Board, M.Square.X, M.Square.Y));
            Decided = MakesFive(Board, M.Square.X, M.Square.Y) || Board.Full();
        }
        EXPECT_TRUE(Decided);
    }
    return Games;
}

TEST_F(ManagerRunTest, SelfPlayOfTheShippedEngineIsLegalToTheEnd) {
    TManagerRun R = Run({"--move-time", "0", "--games", "2", ZIVOR_ENGINE_PATH, ZIVOR_ENGINE_PATH});
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Out.find(") lost by "), std::string::npos) << R.Out;
    EXPECT_EQ(ExpectLegalGames(R.Out, TGame{}), 2);
    EXPECT_NE(R.Out.find("Game 2 of 2: x = 2 ("), std::string::npos);
    EXPECT_NE(R.Out.find("Score after 2 games:"), std::string::npos);
}

// A short game of the shipped brain against itself in every game it plays besides 20 x 20
// freestyle: every move legal by the game's board and rule, the game decided by its rule, and
// the record saved with the board and the rule.
TEST_F(ManagerRunTest, ShortGamesOfEveryRuleAndSizeAreLegalToTheEnd) {
    test::TScratchDir Dir;
    const std::string Brain = std::string("stdio:") + ZIVOR_BRAIN_PATH;
    for (TGame Game :
         {TGame{15, TRule::Freestyle}, TGame{15, TRule::Standard}, TGame{15, TRule::Renju},
          TGame{18, TRule::Renju}, TGame{20, TRule::Standard}}) {
        const std::string Side = std::to_string(Game.Side);
        const std::string Rule = std::to_string(static_cast<int>(Game.Rule));
        SCOPED_TRACE("size " + Side + " rule " + Rule);
        TManagerRun R = Run({"--move-time", "0", "--size", Side, "--rule", Rule, "--save",
                             "games-" + Side + "-" + Rule, Brain, Brain});
        ASSERT_EQ(R.Status, 0) << R.Err;
        EXPECT_EQ(R.Out.find(") lost by "), std::string::npos) << R.Out;
        EXPECT_EQ(ExpectLegalGames(R.Out, Game), 1);
        std::string Error;
        std::optional<TGameRecord> Record =
            ReadPsqFile("games-" + Side + "-" + Rule + "/game-001.psq", Error);
        ASSERT_TRUE(Record) << Error;
        EXPECT_EQ(Record->Game, Game);
    }
}

TEST_F(ManagerRunTest, EveryKindOfEngineFailureLosesWithItsReason) {
    struct TCase {
        const char* Name;
        const char* Body;
        std::vector<std::string> Options;
        const char* Expected; // the end of the result line, after "lost by "
    };
    const std::vector<std::string> Quick = {"--move-time", "0", "--grace", "300"};
    const TCase Cases[] = {
        {"exits", "exit 3\n", Quick, "crash, exit status 3"},
        {"segfaults", "kill -SEGV $$\n", Quick, "crash, ended by signal 11"},
        {"sleeps", "sleep 20\n", Quick, "time-out, killed after "},
        {"silent", "exit 0\n", Quick, "no answer, Tah.dat holds no move"},
        {"empties", ": > Tah.dat\n", Quick, "no answer, Tah.dat holds no move"},
        {"junk", "printf 'hello\\r\\n' > Tah.dat\n", Quick,
         "unparsable answer, answered \"hello\""},
        {"offboard", "printf '20,3\\r\\n' > Tah.dat\n", Quick,
         "move off the board, answered \"20,3\""},
        {"occupied", "printf '9,9\\r\\n' > Tah.dat\n", Quick, "occupied square, answered \"9,9\""},
        // An answer file that is no regular file is no answer: a FIFO is not waited on, nor is
        // a link followed.
        {"fifo", "rm -f Tah.dat; mkfifo Tah.dat\n", Quick, "no answer, Tah.dat is no regular file"},
        {"link", "printf '0,0\\r\\n' > answer; ln -sf \"$PWD/answer\" Tah.dat\n", Quick,
         "no answer, Tah.dat is no regular file"},
        // 500 ms of a 300 ms match time: not killed (the grace is long), but out of time.
        {"slow",
         "sleep 0.5\nprintf '0,0\\r\\n' > Tah.dat\n",
         {"--move-time", "5", "--match-time", "300", "--grace", "5000"},
         "match time used up, took "},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The fake plays o against a first move on the empty board, which the shipped engine
        // makes at once in the centre.
        std::string Fake = Script(C.Name, C.Body);
        std::vector<std::string> Args = C.Options;
        Args.push_back(ZIVOR_ENGINE_PATH);
        Args.push_back(Fake);
        TManagerRun R = Run(Args);
        ASSERT_EQ(R.Status, 0) << R.Err;
        std::string Result = "Result of game 1: 1 (" + std::string(ZIVOR_ENGINE_PATH) +
                             ") (x) wins: 2 (" + Fake + ") lost by " + C.Expected;
        EXPECT_NE(R.Out.find(Result), std::string::npos) << R.Out;
        EXPECT_NE(R.Out.find("   1. x 9,9 "), std::string::npos) << R.Out;
        EXPECT_NE(R.Out.find("   2. o --  "), std::string::npos) << R.Out;
        EXPECT_NE(R.Out.find("      lost by: "), std::string::npos) << R.Out;
    }
}

TEST_F(ManagerRunTest, EnginesGetTheExchangeFilesAndTheirLogLinesAreShown) {
    std::string First = CountingEngine("first", 0);    // x: 0,0 0,1 ...
    std::string Second = CountingEngine("second", 19); // o: 19,0 19,1 ...
    TManagerRun R = Run(
        {"--move-time", "2", "--match-time", "60000", "--opening", "5,5 6,6 7,7", First, Second});
    ASSERT_EQ(R.Status, 0) << R.Err;

    // Three opening stones: o moves first, and sees them on the board.
    EXPECT_NE(R.Out.find("   3. x 7,7   (opening)"), std::string::npos) << R.Out;
    EXPECT_EQ(Record("second", "Tah.dat", 0), "o\r\n");
    EXPECT_EQ(Record("second", "Plocha.dat", 0),
              test::BoardText({{5, 5, 'x'}, {6, 6, 'o'}, {7, 7, 'x'}}));
    EXPECT_EQ(Record("first", "Tah.dat", 0), "x\r\n");
    EXPECT_EQ(Record("first", "Plocha.dat", 0),
              test::BoardText({{5, 5, 'x'}, {6, 6, 'o'}, {7, 7, 'x'}, {19, 0, 'o'}}));
    // The match time goes down by what the engine used; the old log is gone before each run.
    EXPECT_EQ(Record("second", "TimeOuts.dat", 0), "2\r\n60000\r\n");
    std::string Later = Record("second", "TimeOuts.dat", 1);
    ASSERT_EQ(Later.substr(0, 3), "2\r\n");
    long long Left = std::stoll(Later.substr(3));
    EXPECT_LT(Left, 60000);
    EXPECT_GT(Left, 0);
    EXPECT_EQ(Record("second", "msg.dat", 1), "<missing>");

    EXPECT_NE(R.Out.find("   4. o 19,0 "), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find(" ms  Ahoj \xc4\x8d\n"), std::string::npos) << R.Out;
    // o, to move first, completes its column first.
    EXPECT_NE(R.Out.find("Result of game 1: 2 (" + Second +
                         ") (o) wins: five in a row from 19,0 to 19,4"),
              std::string::npos)
        << R.Out;
}

TEST_F(ManagerRunTest, FifosAndLinksAnEngineLeavesForItsFilesNeitherHoldNorMisleadTheManager) {
    // After each answer the engine makes its log and the board FIFOs, and its time file a link
    // to a file of someone else's.
    test::WriteFile("outside", "keep");
    std::string Outside = Dir.Path() + "/outside";
    std::string Tricky = Script("tricky", R"(n=$(cat count 2>/dev/null || echo 0)
echo $((n+1)) > count
printf '0,%d\r\n' $n > Tah.dat
printf 'Ahoj\r\n' > msg.dat
rm -f msg.dat Plocha.dat TimeOuts.dat
mkfifo msg.dat Plocha.dat
ln -s ")" + Outside + R"(" TimeOuts.dat
)");
    TManagerRun R = Run({"--move-time", "1", Tricky, CountingEngine("plain", 19)});
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_NE(
        R.Out.find("Result of game 1: 1 (" + Tricky + ") (x) wins: five in a row from 0,0 to 0,4"),
        std::string::npos)
        << R.Out;
    EXPECT_EQ(R.Out.find("Ahoj\n"), std::string::npos) << "a FIFO is no log";
    EXPECT_EQ(test::ReadFile("outside"), "keep");
}

TEST_F(ManagerRunTest, AMatchAlternatesColoursAndKeepsTheScore) {
    std::string First = CountingEngine("first", 0);
    std::string Second = CountingEngine("second", 19);
    TManagerRun R = Run({"--games", "2", "--move-time", "1", First, Second});
    ASSERT_EQ(R.Status, 0) << R.Err;
    // The side that moves first completes its column first, so each seat wins with x.
    EXPECT_NE(R.Out.find("Game 1 of 2: x = 1 (" + First + "), o = 2 (" + Second + ")"),
              std::string::npos);
    EXPECT_NE(R.Out.find("Game 2 of 2: x = 2 (" + Second + "), o = 1 (" + First + ")"),
              std::string::npos);
    EXPECT_NE(R.Out.find("Result of game 2: 2 (" + Second + ") (x) wins: five in a row"),
              std::string::npos);
    // The times vary from run to run: every run of digits in them reads as N.
    std::string Score;
    for (char C : R.Out.substr(R.Out.find("Score after 2 games:")))
        if (!std::isdigit(static_cast<unsigned char>(C)) || Score.empty() ||
            Score.find("times: ", Score.rfind('\n') + 1) == std::string::npos)
            Score += C;
        else if (!std::isdigit(static_cast<unsigned char>(Score.back())) && Score.back() != 'N')
            Score += 'N';
    // Each seat made 5 moves as x and 4 as o.
    const std::string Lines = "): wins 1, losses 1, draws 0\n"
                              "      lost by: opponent's five 1\n"
                              "      move times: median N ms, worst N ms over N moves\n";
    EXPECT_EQ(Score, "Score after 2 games:\n  1 (" + First + Lines + "  2 (" + Second + Lines);
    EXPECT_NE(R.Out.find(" ms over 9 moves\n"), std::string::npos) << R.Out;
}

TEST_F(ManagerRunTest, APersonTypesMovesAndWrongOnesAreAskedAgain) {
    std::string Engine = CountingEngine("engine", 19);
    TManagerRun R = Run({"human", Engine}, "0,0\nnonsense\n0 0\n25,1\n1 0\n2,0\n 3 , 0 \n4 0\n");
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_NE(R.Out.find("Cannot read \"nonsense\""), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find("0,0 is taken by x."), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find("25,1 is off the board"), std::string::npos) << R.Out;
    // The board is shown before the person's moves, with the engine's last move framed.
    EXPECT_LT(R.Out.find("     0  1  2"), R.Out.find("Your move (x)")) << R.Out;
    EXPECT_NE(R.Out.find("  0  x  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  . [o] 0\n"),
              std::string::npos)
        << R.Out;
    EXPECT_NE(R.Out.find("   3. x 1,0 "), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find("Result of game 1: 1 (human) (x) wins: five in a row from 0,0 to 4,0"),
              std::string::npos)
        << R.Out;
}

TEST_F(ManagerRunTest, TheEndOfThePersonsInputEndsTheMatchCleanly) {
    std::string Engine = CountingEngine("engine", 19);
    TManagerRun R = Run({"--games", "3", Engine, "human"}, "0,0\n");
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_NE(R.Out.find("   2. o 0,0 "), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find("Result of game 1: abandoned: input ended"), std::string::npos);
    EXPECT_EQ(R.Out.find("Game 2 of 3"), std::string::npos);
    EXPECT_NE(R.Out.find("Score after 0 games (the match was abandoned):"), std::string::npos);
}

TEST_F(ManagerRunTest, UsageErrorsFailAndHelpNamesEveryOption) {
    std::string Engine = ZIVOR_ENGINE_PATH;
    std::string NotExecutable = Dir.Path() + "/plain.txt";
    test::WriteFile("plain.txt", "not a program");
    const std::vector<std::vector<std::string>> Bad = {
        {},
        {Engine},
        {Engine, Engine, Engine},
        {"--frobnicate", Engine, Engine},
        {"--games", "0", Engine, Engine},
        {"--games", Engine, Engine},
        {"--move-time", "-1", Engine, Engine},
        {"--match-time", "2147483648", Engine, Engine},
        {"--opening", "9,9 9,9", Engine, Engine},
        {"--opening", "9,9 20,0", Engine, Engine},
        {"--opening", "0,0 1,1 0,1 1,2 0,2 1,3 0,3 1,4 0,4", Engine, Engine},
        {"--show-board=yes", Engine, Engine},
        {Engine, Dir.Path() + "/missing"},
        {Engine, NotExecutable},
        {Engine, "stdio:" + NotExecutable},
        {Engine, "stdio:\"" + NotExecutable + "\" --fast"},
        {Engine, "stdio:"},
        {Engine, "stdio:'" + Engine},
        {Engine, "stdio:" + Engine + " | cat"},
        {"--jobs", "0", Engine, Engine},
        {"--jobs", "2", Engine, "human"},
        {"--move-time", "0.0001", Engine, Engine},
        {"--openings", Dir.Path() + "/missing", Engine, Engine},
        {"--openings", NotExecutable, Engine, Engine},
        {"--replay", NotExecutable, Engine},
    };
    for (const std::vector<std::string>& Args : Bad) {
        TManagerRun R = Run(Args);
        EXPECT_EQ(R.Status, 2) << testing::PrintToString(Args);
        EXPECT_NE(R.Err.find("zivor-manager: "), std::string::npos);
        EXPECT_EQ(R.Out, "");
    }
    TManagerRun Help = Run({"--help"});
    EXPECT_EQ(Help.Status, 0);
    for (const char* Option : {"--games", "--move-time", "--match-time", "--grace", "--show-board",
                               "--opening", "--openings", "--jobs", "--seed", "--save", "--replay",
                               "--keep-dirs", "--verbose", "--help", "human", "stdio:"})
        EXPECT_NE(Help.Out.find(Option), std::string::npos) << Option;
}

} // namespace
} // namespace zivor::manager
