// Engines of the stdio line protocol under the manager: the protocol as the manager speaks it,
// every way such an engine can lose, and whole matches through the built program with saved
// games, games in parallel, the replay of a record and the move table.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "manager/Display.h"
#include "manager/Match.h"
#include "manager/Record.h"
#include "manager/StdioPlayer.h"
#include "tests/TestSupport.h"
#include "tests/manager/ManagerRun.h"

namespace zivor::manager {
namespace {

// The lines of a text.
std::vector<std::string> LinesOf(const std::string& Text) {
    std::vector<std::string> Lines;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
    return Lines;
}

// The lines of Text that start with Prefix (after leading blanks).
std::vector<std::string> LinesStartingWith(const std::string& Text, const std::string& Prefix) {
    std::vector<std::string> Found;
    for (const std::string& Line : LinesOf(Text)) {
        size_t Start = Line.find_first_not_of(' ');
        if (Start != std::string::npos && Line.compare(Start, Prefix.size(), Prefix) == 0)
            Found.push_back(Line);
    }
    return Found;
}

// True when this process has no child left, running or unreaped.
bool NoChildLeft() {
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// Fixture: a scratch directory for the fake engines and their logs.
class ManagerStdioTest : public ::testing::Test {
protected:
    // Plays one game of two stdio players in the test process, x first.
    TGameResult Play(TStdioPlayer& X, TStdioPlayer& O, const TTimeRules& Time,
                     bool Verbose = false) {
        std::array<TSeat, 2> Seats{TSeat{&X, "x-engine", "x"}, TSeat{&O, "o-engine", "o"}};
        TGameRules Rules;
        Rules.Time = Time;
        Rules.Verbose = Verbose;
        return PlayGame(Seats, 0, Rules, Shown);
    }

    test::TScratchDir Dir;
    std::ostringstream Shown;
};

TEST_F(ManagerStdioTest, AWholeGameOverThePipeSpeaksTheProtocol) {
    TStdioPlayer X({test::FakeStdioEngine("x", "play")});
    TStdioPlayer O({test::FakeStdioEngine("o", "play")});
    ASSERT_TRUE(X.Ready() && O.Ready());
    TTimeRules Time{100, 60000, 1000};
    TGameResult Result = Play(X, O, Time);
    // Both fill the board row by row: x has the even columns and completes column 0 first.
    ASSERT_EQ(Result.End, TGameEnd::Five) << Shown.str();
    EXPECT_EQ(Result.Winner, 0);
    EXPECT_EQ(Result.Moves, 81);
    EXPECT_EQ(Result.Text, "x-engine (x) wins: five in a row from 0,0 to 0,4");
    EXPECT_NE(Shown.str().find("   2. o 1,0  "), std::string::npos);
    EXPECT_NE(Shown.str().find(" ms  first empty \xc4\x8d\n"), std::string::npos) << Shown.str();

    std::vector<std::string> XLog = LinesOf(test::ReadFile("x.log"));
    ASSERT_GE(XLog.size(), 8u);
    const std::vector<std::string> Start = {
        "START 20",    "INFO timeout_turn 100",  "INFO timeout_match 60000",
        "INFO rule 0", "INFO folder " + X.Dir(), "INFO time_left 60000",
        "BEGIN",       "INFO time_left",
    };
    for (size_t I = 0; I < Start.size(); ++I)
        EXPECT_EQ(XLog[I].substr(0, Start[I].size()), Start[I]) << I;
    EXPECT_EQ(XLog[8], "TURN 1,0");
    EXPECT_EQ(XLog.back(), "END");
    // Every line the engine received ends in CR LF.
    std::string Bytes = test::ReadFile("x.bytes");
    EXPECT_EQ(Bytes.rfind("START 20\r\nINFO timeout_turn 100\r\n", 0), 0u) << Bytes;
    EXPECT_GE(Bytes.size(), 2u);
    EXPECT_EQ(Bytes.substr(Bytes.size() - 5), "END\r\n");
    for (size_t I = Bytes.find('\n'); I != std::string::npos; I = Bytes.find('\n', I + 1))
        ASSERT_TRUE(I > 0 && Bytes[I - 1] == '\r') << "a bare LF at byte " << I;
    EXPECT_EQ(std::count(Bytes.begin(), Bytes.end(), '\r'),
              std::count(Bytes.begin(), Bytes.end(), '\n'));
    // Every move is preceded by the time left, which goes down.
    std::vector<std::string> Left = LinesStartingWith(test::ReadFile("x.log"), "INFO time_left");
    EXPECT_EQ(Left.size(), 41u);
    EXPECT_LE(std::stoll(Left.back().substr(15)), 60000);
    EXPECT_EQ(LinesStartingWith(test::ReadFile("x.log"), "TURN").size(), 40u);
    // o starts on a board with one stone, which it hears of as a TURN.
    std::vector<std::string> OLog = LinesOf(test::ReadFile("o.log"));
    ASSERT_GE(OLog.size(), 7u);
    EXPECT_EQ(OLog[5], "INFO time_left 60000");
    EXPECT_EQ(OLog[6], "TURN 0,0");
    EXPECT_EQ(OLog.back(), "END");
    EXPECT_TRUE(NoChildLeft());

    // The next game starts a fresh process in the same folder.
    Result = Play(X, O, TTimeRules{100, std::nullopt, 1000});
    EXPECT_EQ(Result.Moves, 81);
    EXPECT_EQ(LinesStartingWith(test::ReadFile("x.log"), "START").size(), 2u);
    EXPECT_EQ(LinesStartingWith(test::ReadFile("x.log"), "INFO timeout_match 0").size(), 1u);
    EXPECT_EQ(LinesStartingWith(test::ReadFile("x.log"), "INFO time_left 2147483647").size(), 41u);
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(ManagerStdioTest, EveryWayAnEngineMisbehavesLosesWithItsReason) {
    struct TCase {
        const char* Mode;
        TMoveFailure Failure;
        const char* Detail;
    };
    const TCase Cases[] = {
        {"silent", TMoveFailure::TimedOut, "no answer after "},
        {"garbage", TMoveFailure::Unparsable, "answered \"hello\""},
        {"exit", TMoveFailure::Crashed, "the engine ended during the game (exit status 3)"},
        {"occupied", TMoveFailure::Occupied, "answered \"0,0\""},
        {"offboard", TMoveFailure::OffBoard, "answered \"20,0\""},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Mode);
        TStdioPlayer X({test::FakeStdioEngine("x", "play")});
        TStdioPlayer O({test::FakeStdioEngine(C.Mode, C.Mode, 3)});
        TGameResult Result = Play(X, O, TTimeRules{0, std::nullopt, 300});
        EXPECT_EQ(Result.End, TGameEnd::Failure);
        EXPECT_EQ(Result.Loser, 1);
        EXPECT_EQ(Result.Failure, C.Failure);
        EXPECT_EQ(Result.Moves, 5);
        EXPECT_NE(Result.Text.find(std::string(", ") + C.Detail), std::string::npos) << Result.Text;
        EXPECT_TRUE(NoChildLeft());
    }
    // A program that cannot be started loses at its first move.
    TStdioPlayer X({test::FakeStdioEngine("x", "play")});
    TStdioPlayer Missing({Dir.Path() + "/no-such-engine"});
    TGameResult Result = Play(X, Missing, TTimeRules{100, std::nullopt, 300});
    EXPECT_EQ(Result.Failure, TMoveFailure::StartFailed);
    EXPECT_NE(Result.Text.find("no-such-engine: No such file or directory"), std::string::npos)
        << Result.Text;
    EXPECT_TRUE(NoChildLeft());
}

// What an engine may send before its move: its status text, debugging output, complaints and
// hints are logged with the move and skipped, in any case of letters and after blanks; any
// other line is its answer, and loses when it is no move. Skipped lines do not stop the clock.
TEST_F(ManagerStdioTest, LinesBeforeTheMoveAreLoggedAndSkippedAndAnythingElseLoses) {
    struct TCase {
        const char* Mode;
        TMoveFailure Failure;
        const char* Logged; // the last skipped line kept with the move (after the fake's own)
    };
    const TCase Cases[] = {
        {"say:ERROR only freestyle is played", TMoveFailure::None,
         "ERROR only freestyle is played"},
        {"say:UNKNOWN what is that", TMoveFailure::None, "UNKNOWN what is that"},
        {"say:SUGGEST 3,3", TMoveFailure::None, "SUGGEST 3,3"},
        {"say:message lower case", TMoveFailure::None, "message lower case"},
        {"say:  DEBUG after blanks", TMoveFailure::None, "  DEBUG after blanks"},
        {"say:ERROR", TMoveFailure::None, "ERROR"},
        {"say:hello", TMoveFailure::Unparsable, "MESSAGE first empty \xc4\x8d"},
        {"say:INFO 3,3", TMoveFailure::Unparsable, "MESSAGE first empty \xc4\x8d"},
        {"say:MESSAGES are no MESSAGE", TMoveFailure::Unparsable, "MESSAGE first empty \xc4\x8d"},
        {"say:OK", TMoveFailure::Unparsable, "MESSAGE first empty \xc4\x8d"},
        // A complaint and then nothing: the time runs out.
        {"error", TMoveFailure::TimedOut, "ERROR no idea"},
        // Status lines without end: the time runs out all the same, and only a few are kept.
        {"flood:MESSAGE still thinking", TMoveFailure::TimedOut, nullptr},
        // Empty lines without end: the same, and none is kept.
        {"flood:", TMoveFailure::TimedOut, "MESSAGE first empty \xc4\x8d"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Mode);
        Shown.str("");
        TStdioPlayer X({test::FakeStdioEngine("x", "play")});
        TStdioPlayer O({test::FakeStdioEngine("o", C.Mode, 3)});
        TGameResult Result = Play(X, O, TTimeRules{0, std::nullopt, 300}, true);
        // o's third move is the sixth of the game.
        ASSERT_GE(Result.Notes.size(), 6u) << Shown.str();
        const TPlayerMove& Third = Result.Notes[5].Move;
        EXPECT_EQ(Third.Failure, C.Failure) << Shown.str();
        ASSERT_FALSE(Third.EngineLines.empty());
        EXPECT_EQ(Third.EngineLines[0], "DEBUG thinking");
        if (C.Failure == TMoveFailure::None) {
            EXPECT_EQ(Result.End, TGameEnd::Five);
            EXPECT_EQ(Result.Moves, 81);
        } else {
            EXPECT_EQ(Result.End, TGameEnd::Failure);
            EXPECT_EQ(Result.Loser, 1);
            EXPECT_EQ(Result.Moves, 5);
        }
        if (C.Failure == TMoveFailure::Unparsable) {
            EXPECT_NE(Result.Text.find(", answered \"" + std::string(C.Mode + 4) + "\""),
                      std::string::npos)
                << Result.Text;
        }
        if (C.Logged) {
            EXPECT_EQ(Third.EngineLines.back(), C.Logged);
            EXPECT_EQ(Third.EngineLinesDropped, 0);
            // Shown under the move when verbose.
            EXPECT_NE(Shown.str().find("\n        engine: " + std::string(C.Logged) + "\n"),
                      std::string::npos)
                << Shown.str();
        } else {
            EXPECT_EQ(Third.EngineLines.size(), EngineLinesKept);
            EXPECT_GT(Third.EngineLinesDropped, 0);
            EXPECT_EQ(Third.Log, "still thinking");
            EXPECT_NE(Shown.str().find(" more lines)\n"), std::string::npos);
        }
        EXPECT_TRUE(NoChildLeft());
    }
    // A lower-case MESSAGE is the status text too.
    Shown.str("");
    TStdioPlayer X({test::FakeStdioEngine("x", "play")});
    TStdioPlayer O({test::FakeStdioEngine("o", "say:message lower case", 1)});
    TGameResult Result = Play(X, O, TTimeRules{0, std::nullopt, 300});
    ASSERT_GE(Result.Notes.size(), 2u);
    EXPECT_EQ(Result.Notes[1].Move.Log, "lower case");
    // Without -v the skipped lines are not shown.
    EXPECT_EQ(Shown.str().find("engine: "), std::string::npos);
}

TEST_F(ManagerStdioTest, AnEngineThatRefusesTheBoardSizeFailsToStart) {
    std::string Refuses =
        test::WriteScript("refuses", "read line\necho 'ERROR only 15'\nsleep 5\n");
    std::string Mute = test::WriteScript("mute", "exec sleep 30\n");
    TStdioPlayer X({test::FakeStdioEngine("x", "play")});
    TStdioPlayer R({Refuses}), M({Mute});
    TGameResult Result = Play(X, R, TTimeRules{100, std::nullopt, 300});
    EXPECT_EQ(Result.Failure, TMoveFailure::StartFailed);
    EXPECT_NE(Result.Text.find("answered \"ERROR only 15\" to START"), std::string::npos)
        << Result.Text;
    Result = Play(X, M, TTimeRules{100, std::nullopt, 300});
    EXPECT_NE(Result.Text.find("lost by failure to start, no OK to START within 5000 ms"),
              std::string::npos)
        << Result.Text;
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(ManagerStdioTest, ProcessesTheEngineStartedEndWithItsGame) {
    for (const char* Mode : {"play", "silent"}) {
        SCOPED_TRACE(Mode);
        // The engine leaves a helper behind, which only the kill of its group reaches.
        std::string Engine = test::WriteScript(
            "helper", "sleep 30 &\necho $! > helper.pid\nexec '" +
                          std::string(ZIVOR_FAKE_STDIO_ENGINE) + "' " + Mode + " 2\n");
        TStdioPlayer X({Engine});
        TStdioPlayer O({test::FakeStdioEngine("o", "play")});
        TGameResult Result = Play(X, O, TTimeRules{0, std::nullopt, 200});
        EXPECT_EQ(Result.End, std::string(Mode) == "play" ? TGameEnd::Five : TGameEnd::Failure);
        int Helper = std::stoi(test::ReadFile(X.Dir() + "/helper.pid"));
        ASSERT_GT(Helper, 0);
        // The kill is sent before the engine is reaped; the helper may take a moment to go.
        for (int Wait = 0; Wait < 100 && test::ProcessRuns(Helper); ++Wait) usleep(10000);
        EXPECT_FALSE(test::ProcessRuns(Helper));
        EXPECT_TRUE(NoChildLeft());
    }
}

// ---------------------------------------------------------------------------------------
// Whole runs of the manager program

TEST_F(ManagerStdioTest, TheShippedEngineBeatsAStdioEngineAndTheSavedGameReplays) {
    std::string Fake = test::FakeStdioEngine("fake", "play");
    test::TManagerRun R = test::RunManager({"--move-time", "0.1", "--games", "2", "--save", "games",
                                            ZIVOR_ENGINE_PATH, "stdio:" + Fake});
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Out.find(") lost by "), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find("Score after 2 games:\n  1 (" + std::string(ZIVOR_ENGINE_PATH) +
                         "): wins 2, losses 0, draws 0\n      move times: median "),
              std::string::npos)
        << R.Out;
    EXPECT_NE(R.Out.find("      lost by: opponent's five 2\n"), std::string::npos) << R.Out;

    std::string Error;
    std::optional<TGameRecord> Saved = ReadPsqFile("games/game-002.psq", Error);
    ASSERT_TRUE(Saved) << Error;
    EXPECT_EQ(Saved->Names, (std::vector<std::string>{"stdio:" + Fake, ZIVOR_ENGINE_PATH}));
    ASSERT_GE(Saved->Moves.size(), 9u);
    EXPECT_EQ(Saved->Moves[0].Square, (TSquare{0, 0})); // the fake as x
    // The moves printed for game 2 are the record's.
    std::string Game2 = R.Out.substr(R.Out.find("Game 2 of 2"));
    for (size_t I = 0; I < Saved->Moves.size(); ++I) {
        char Expected[64];
        std::snprintf(Expected, sizeof Expected, "%4zu. %c %-5s", I + 1, Saved->Moves[I].Side,
                      (std::to_string(Saved->Moves[I].Square.X) + "," +
                       std::to_string(Saved->Moves[I].Square.Y))
                          .c_str());
        EXPECT_NE(Game2.find(Expected), std::string::npos) << Expected;
    }

    test::TManagerRun Replay = test::RunManager({"--replay", "games/game-002.psq"});
    ASSERT_EQ(Replay.Status, 0) << Replay.Err;
    EXPECT_EQ(Replay.Out.rfind("games/game-002.psq: x = stdio:" + Fake, 0), 0u) << Replay.Out;
    EXPECT_NE(Replay.Out.find("o wins: "), std::string::npos) << Replay.Out;

    test::WriteFile("bad.psq", "Piskvorky 20x20, 11:11, 0\n1,1,0\n1,1,0\n");
    test::TManagerRun Bad = test::RunManager({"--replay", "bad.psq"});
    EXPECT_EQ(Bad.Status, 2);
    EXPECT_EQ(Bad.Err, "zivor-manager: bad.psq: line 3: square 1,1 is taken already\n");
    EXPECT_EQ(test::RunManager({"--replay", "missing.psq"}).Status, 2);
}

// The two shipped front ends against each other: every game ends with a result on the board
// (no loss by a protocol or time fault), and every saved game replays to that result.
TEST_F(ManagerStdioTest, TheTwoShippedFrontEndsPlayAMatchAndItsGamesReplay) {
    test::TManagerRun R =
        test::RunManager({"--move-time", "0.1", "--games", "2", "-j", "2", "--save", "games",
                          ZIVOR_ENGINE_PATH, "stdio:" + std::string(ZIVOR_BRAIN_PATH)});
    ASSERT_EQ(R.Status, 0) << R.Err;
    for (TMoveFailure Fault :
         {TMoveFailure::NoAnswer, TMoveFailure::Unparsable, TMoveFailure::OffBoard,
          TMoveFailure::Occupied, TMoveFailure::Crashed, TMoveFailure::TimedOut,
          TMoveFailure::MatchTimeUsed, TMoveFailure::StartFailed})
        EXPECT_EQ(R.Out.find(FailureName(Fault)), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find("Score after 2 games:"), std::string::npos) << R.Out;
    for (const char* Name : {"games/game-001.psq", "games/game-002.psq"}) {
        std::string Error;
        std::optional<TGameRecord> Saved = ReadPsqFile(Name, Error);
        ASSERT_TRUE(Saved) << Name << ": " << Error;
        EXPECT_GE(Saved->Moves.size(), 9u) << Name;
        test::TManagerRun Replay = test::RunManager({"--replay", Name});
        ASSERT_EQ(Replay.Status, 0) << Replay.Err;
        EXPECT_TRUE(Replay.Out.find(" wins: ") != std::string::npos ||
                    Replay.Out.find("draw") != std::string::npos)
            << Replay.Out;
    }
}

TEST_F(ManagerStdioTest, GamesInParallelGiveTheSameResultsAsOneAfterAnother) {
    test::WriteFile("openings.txt", "9,9\n9,9 10,10 11,9\n0,0 19,19\n3,17 4,17\n");
    std::string First = test::FakeStdioEngine("first", "play");
    // An exchange-file engine that plays the first empty square too, from the bottom row up.
    std::string Second = test::WriteScript("second", R"(awk '{ line[NR] = $0 }
END { for (y = 20; y >= 1; y--) { p = index(line[y], "."); if (p) { printf "%d,%d\r\n", p - 1, y - 1; exit } } }' Plocha.dat > Tah.new
mv Tah.new Tah.dat
)");
    const std::vector<std::string> Common = {"--move-time", "1", "--openings",     "openings.txt",
                                             "--seed",      "7", "stdio:" + First, Second};
    std::vector<std::string> Serial = Common, Parallel = Common;
    Serial.insert(Serial.begin(), {"--save", "serial"});
    Parallel.insert(Parallel.begin(), {"--save", "parallel", "-j", "3"});
    test::TManagerRun One = test::RunManager(Serial);
    test::TManagerRun Three = test::RunManager(Parallel);
    ASSERT_EQ(One.Status, 0) << One.Err;
    ASSERT_EQ(Three.Status, 0) << Three.Err;
    EXPECT_NE(One.Out.find("4 openings in an order drawn from seed 7"), std::string::npos);

    std::vector<std::string> Results = LinesStartingWith(One.Out, "Result of game");
    ASSERT_EQ(Results.size(), 8u) << One.Out;
    EXPECT_EQ(LinesStartingWith(Three.Out, "Result of game"), Results);
    EXPECT_EQ(LinesStartingWith(Three.Out, "Game "), LinesStartingWith(One.Out, "Game "));
    for (int Game = 1; Game <= 8; ++Game) {
        std::string Name = RecordFileName(Game, 8), Error;
        std::optional<TGameRecord> A = ReadPsqFile("serial/" + Name, Error);
        std::optional<TGameRecord> B = ReadPsqFile("parallel/" + Name, Error);
        ASSERT_TRUE(A && B) << Name;
        ASSERT_EQ(A->Moves.size(), B->Moves.size()) << Name;
        for (size_t I = 0; I < A->Moves.size(); ++I)
            EXPECT_EQ(A->Moves[I].Square, B->Moves[I].Square) << Name << " move " << I + 1;
    }
    // Each opening is played twice, with the colours swapped: games 1 and 2 start alike.
    std::string Error;
    std::optional<TGameRecord> G1 = ReadPsqFile("serial/game-001.psq", Error);
    std::optional<TGameRecord> G2 = ReadPsqFile("serial/game-002.psq", Error);
    ASSERT_TRUE(G1 && G2);
    EXPECT_EQ(G1->Names[0], G2->Names[1]);
    EXPECT_EQ(G1->Moves[0].Square, G2->Moves[0].Square);
    EXPECT_EQ(G1->Moves[0].Millis, 0);
}

// The tab-separated fields of a move table line.
std::vector<std::string> FieldsOf(const std::string& Line) {
    std::vector<std::string> Fields;
    size_t Start = 0;
    for (size_t Tab; (Tab = Line.find('\t', Start)) != std::string::npos; Start = Tab + 1)
        Fields.push_back(Line.substr(Start, Tab - Start));
    Fields.push_back(Line.substr(Start));
    return Fields;
}

TEST_F(ManagerStdioTest, TheMoveTableHoldsEveryMoveWithItsTimeMemoryAndStatusAndEveryGame) {
    // Game 1: the shipped engine (x) against a fake that plays; game 2: the fake as x answers a
    // taken square at its third move.
    test::TManagerRun R =
        test::RunManager({"--move-time", "0.1", "--games", "2", "--opening", "9,9 10,10", "--save",
                          "games", "--moves", "table.tsv", ZIVOR_ENGINE_PATH,
                          "stdio:" + test::FakeStdioEngine("fake", "play")});
    ASSERT_EQ(R.Status, 0) << R.Err;
    test::TManagerRun Bad = test::RunManager(
        {"--move-time", "0.1", "--moves", "bad.tsv", "--opening", "9,9 10,10", ZIVOR_ENGINE_PATH,
         "stdio:" + test::FakeStdioEngine("bad", "occupied", 1)});
    ASSERT_EQ(Bad.Status, 0) << Bad.Err;

    std::vector<std::vector<std::string>> Moves[2], Games;
    for (const std::string& Line : LinesOf(test::ReadFile("table.tsv"))) {
        std::vector<std::string> F = FieldsOf(Line);
        if (F[0] == "move") {
            ASSERT_EQ(F.size(), 12u) << Line;
            Moves[std::stoi(F[1]) - 1].push_back(F);
        } else {
            ASSERT_EQ(F.size(), 9u) << Line;
            ASSERT_EQ(F[0], "game");
            Games.push_back(F);
        }
    }
    ASSERT_EQ(Games.size(), 2u);
    for (int G = 0; G < 2; ++G) {
        SCOPED_TRACE(G + 1);
        std::string Error;
        std::optional<TGameRecord> Record = ReadPsqFile("games/" + RecordFileName(G + 1, 2), Error);
        ASSERT_TRUE(Record) << Error;
        ASSERT_EQ(Moves[G].size() + 2, Record->Moves.size());
        for (size_t I = 0; I < Moves[G].size(); ++I) {
            const std::vector<std::string>& F = Moves[G][I];
            const TRecordMove& Played = Record->Moves[I + 2];
            EXPECT_EQ(F[2], std::to_string(I + 3)); // numbered after the two opening stones
            EXPECT_EQ(F[3], std::string(1, Played.Side));
            EXPECT_EQ(F[4], (Played.Side == 'x') == (G == 0) ? "1" : "2");
            EXPECT_EQ(F[5], SquareText(Played.Square));
            EXPECT_EQ(F[6], std::to_string(Played.Millis));
            EXPECT_EQ(F[7], "100");
            EXPECT_GT(std::stoll(F[8]), 0) << "peak memory of " << F[4];
            EXPECT_EQ(F[9], "ok");
        }
        // The shipped engine wins and says so; the fake's process ended by itself after END.
        EXPECT_EQ(Games[G][2], "five");
        EXPECT_EQ(Games[G][3], "1");
        EXPECT_EQ(Games[G][4], "2");
        EXPECT_EQ(Games[G][5], std::to_string(Moves[G].size()));
        EXPECT_EQ(Games[G][6], "-");
        EXPECT_EQ(Games[G][7], "exit status 0");
        EXPECT_NE(Moves[G].back()[10].find("ms..."), std::string::npos); // the engine's log
        // The fake's lines besides its answer, in the moves it played.
        EXPECT_EQ(Moves[G][0][11], G == 0 ? "" : "DEBUG thinking | MESSAGE first empty \xc4\x8d");
    }

    std::vector<std::string> BadLines = LinesOf(test::ReadFile("bad.tsv"));
    ASSERT_EQ(BadLines.size(), 3u) << test::ReadFile("bad.tsv");
    std::vector<std::string> Failed = FieldsOf(BadLines[1]);
    EXPECT_EQ(Failed[4], "2");
    EXPECT_EQ(Failed[5], "-");
    EXPECT_EQ(Failed[9], "occupied square");
    EXPECT_EQ(FieldsOf(BadLines[2])[2], "failure");
}

} // namespace
} // namespace zivor::manager
