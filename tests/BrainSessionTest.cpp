// The brain-protocol session driven in-process: whole games, positions set with BOARD, the
// refused lines that must leave the game as it was, the limits and where the learning files go.
// The clock stands still, so every move is bounded by the node budgets of its time budget.

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/Board.h"
#include "brain/BrainSession.h"
#include "platform/Cp1250.h"
#include "platform/Files.h"
#include "proof/PNProof.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "runwide/ZivorConst.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

class BrainSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateProver();
        SetClock(&Clock);
        SetRandom(&Draws);
    }
    void TearDown() override { test::ResetRunState(); }

    // The session's answer to Line, and whether it keeps running.
    std::string Send(const std::string& Line) {
        std::string Out;
        Alive = Session.Handle(Line, Out);
        return Out;
    }
    // Sends every line; the answer to the last one.
    std::string SendAll(const std::vector<std::string>& Lines) {
        std::string Out;
        for (const std::string& Line : Lines) Out = Send(Line);
        return Out;
    }
    // The answer lines of Out.
    static std::vector<std::string> Lines(const std::string& Out) {
        std::vector<std::string> Result;
        size_t From = 0;
        for (size_t End; (End = Out.find('\n', From)) != std::string::npos; From = End + 1)
            Result.push_back(Out.substr(From, End - From));
        EXPECT_EQ(From, Out.size()) << "unterminated answer: " << Out;
        return Result;
    }
    // The move of a move answer ("MESSAGE …" then "X,Y"); (−1, −1) when it holds none.
    static std::pair<int, int> MoveOf(const std::string& Out) {
        std::vector<std::string> L = Lines(Out);
        int X = -1, Y = -1;
        char Tail = 0;
        if (L.empty() || std::sscanf(L.back().c_str(), "%d,%d%c", &X, &Y, &Tail) != 2)
            return {-1, -1};
        return {X, Y};
    }
    // The squares of a swap2 answer "X,Y", "X,Y X,Y" or "X,Y X,Y X,Y" (none for SWAP); nothing
    // when the line is none of these.
    static std::optional<std::vector<std::pair<int, int>>> Swap2Squares(const std::string& Line) {
        static const std::regex Form("SWAP|[0-9]{1,2},[0-9]{1,2}( [0-9]{1,2},[0-9]{1,2}){0,2}");
        if (!std::regex_match(Line, Form)) return std::nullopt;
        std::vector<std::pair<int, int>> Squares;
        std::istringstream In(Line == "SWAP" ? "" : Line);
        for (std::string Square; In >> Square;)
            Squares.emplace_back(std::stoi(Square), std::stoi(Square.substr(Square.find(',') + 1)));
        return Squares;
    }
    // Whether a swap2 answer of Placed stones fits the stage of Count stones: three on an empty
    // board, white's move or two more after three, white's move after five.
    static bool FitsTheStage(size_t Count, size_t Placed) {
        return Count == 0 ? Placed == 3 : Count == 3 ? Placed == 1 || Placed == 2 : Placed == 1;
    }
    // A BOARD command (or another block command) with the given stones (X, Y, code) and its
    // DONE.
    std::string SendBoard(const std::vector<std::array<int, 3>>& Stones,
                          const std::string& Block = "BOARD") {
        Send(Block);
        for (auto [X, Y, C] : Stones)
            EXPECT_EQ(Send(std::to_string(X) + "," + std::to_string(Y) + "," + std::to_string(C)),
                      "");
        return Send("DONE");
    }
    // Every square's code, for checking that a refused line changed nothing.
    std::vector<uint8_t> Snapshot() const {
        std::vector<uint8_t> Codes;
        for (int X = 0; X < 20; ++X)
            for (int Y = 0; Y < 20; ++Y) Codes.push_back(Session.At(X, Y));
        return Codes;
    }
    int Stones() const {
        int N = 0;
        for (uint8_t C : Snapshot()) N += C != BrainEmpty;
        return N;
    }

    test::TScratchDir Dir;
    test::TFixedClock Clock;
    test::TScriptedRandom Draws{{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7}};
    TBrainSession Session{"Zivor"};
    bool Alive = true;
};

TEST_F(BrainSessionTest, WholeGameWithBeginAndTurn) {
    EXPECT_EQ(SendAll({"INFO timeout_turn 100", "START 20"}), "OK\n");
    std::string First = Send("BEGIN");
    std::vector<std::string> L = Lines(First);
    ASSERT_EQ(L.size(), 2u) << First;
    std::set<std::string> Greeting;
    for (const char* Remark : Greetings) Greeting.insert("MESSAGE " + Cp1250ToUtf8(Remark));
    EXPECT_EQ(Greeting.count(L[0]), 1u) << L[0];
    EXPECT_EQ(L[1], "9,9");
    EXPECT_EQ(Session.At(9, 9), BrainOwn);
    // The opponent plays down column 0; every answer is a fresh empty square.
    for (int Y = 0; Y < 12; ++Y) {
        std::string Out = Send("TURN 0," + std::to_string(Y));
        auto [X, MY] = MoveOf(Out);
        ASSERT_TRUE(OnBoard(X, MY)) << Out;
        EXPECT_EQ(Lines(Out)[0].rfind("MESSAGE ", 0), 0u) << Out;
        EXPECT_EQ(Session.At(0, Y), BrainOpponent);
        EXPECT_EQ(Session.At(X, MY), BrainOwn);
        EXPECT_EQ(Stones(), 2 * Y + 3);
        if (Session.At(0, Y + 1) != BrainEmpty) break; // the engine blocked the column
    }
    EXPECT_TRUE(Alive);
}

TEST_F(BrainSessionTest, BoardWithAnImmediateWinAndAnImmediateBlock) {
    Send("START 20");
    // Own four 5…8 on row 5, open at both ends: the engine completes five.
    std::string Win = SendBoard({{5, 5, 1},
                                 {6, 5, 1},
                                 {7, 5, 1},
                                 {8, 5, 1},
                                 {3, 9, 2},
                                 {12, 12, 2},
                                 {14, 3, 2},
                                 {15, 15, 2}});
    auto Move = MoveOf(Win);
    EXPECT_TRUE(Move == std::pair(4, 5) || Move == std::pair(9, 5)) << Win;
    // The opponent's four on column 10 closed at the top: the only block is (10, 8).
    std::string Block = SendBoard(
        {{10, 3, 1}, {10, 4, 2}, {10, 5, 2}, {10, 6, 2}, {10, 7, 2}, {2, 2, 1}, {17, 17, 1}});
    EXPECT_EQ(MoveOf(Block), std::pair(10, 8)) << Block;
    // BOARD replaced the old position: nothing of the first one is left.
    EXPECT_EQ(Session.At(5, 5), BrainEmpty);
    EXPECT_EQ(Stones(), 8);
}

TEST_F(BrainSessionTest, TakebackRestartAndStartClearTheRightSquares) {
    SendAll({"START 20", "INFO timeout_turn 0"});
    auto Reply = MoveOf(Send("TURN 10,10"));
    ASSERT_TRUE(OnBoard(Reply.first, Reply.second));
    EXPECT_EQ(Send("TAKEBACK " + std::to_string(Reply.first) + "," + std::to_string(Reply.second)),
              "OK\n");
    EXPECT_EQ(Send("takeback 10,10"), "OK\n");
    EXPECT_EQ(Stones(), 0);
    Send("TURN 3,3");
    EXPECT_EQ(Send("RESTART"), "OK\n");
    EXPECT_EQ(Stones(), 0);
    Send("TURN 3,3");
    EXPECT_EQ(Send("START 20"), "OK\n");
    EXPECT_EQ(Stones(), 0);
}

TEST_F(BrainSessionTest, RefusedLinesLeaveTheGameAsItWas) {
    SendAll({"START 20", "INFO timeout_turn 0", "BEGIN", "TURN 9,10"});
    const std::vector<uint8_t> Before = Snapshot();
    const char* Errors[] = {
        "TURN 9,9",       // occupied
        "TURN 9,10",      // occupied by the opponent
        "TURN 20,0",      // off the board
        "TURN -1,5",      // off the board
        "TURN 5",         // malformed
        "TURN five,six",  // malformed
        "TAKEBACK 0,0",   // empty square
        "TAKEBACK 30,30", // off the board
        "START 14",       // sizes outside 15 … 20 are not played
        "START 21",       "RECTSTART 20,14",
        "BEGIN", // not on a board with stones
        "DONE",  // without BOARD
        "RESTART now",
    };
    for (const char* Line : Errors) {
        std::string Out = Send(Line);
        EXPECT_EQ(Out.rfind("ERROR ", 0), 0u) << Line << " -> " << Out;
        EXPECT_EQ(Lines(Out).size(), 1u) << Line;
        EXPECT_EQ(Snapshot(), Before) << Line;
        EXPECT_TRUE(Alive) << Line;
    }
    EXPECT_EQ(Send("YIELD 5"), "UNKNOWN command YIELD is not supported\n");
    EXPECT_EQ(Send("\x01\xff"), "UNKNOWN command ?? is not supported\n");
    EXPECT_EQ(Send(""), "");
    EXPECT_EQ(Snapshot(), Before);
    // The game goes on after all of that.
    auto [X, Y] = MoveOf(Send("TURN 0,0"));
    EXPECT_TRUE(OnBoard(X, Y));
    EXPECT_EQ(Stones(), 5);
}

TEST_F(BrainSessionTest, BoardLinesThatCannotBePlacedAreReportedAndSkipped) {
    Send("START 20");
    Send("BOARD");
    EXPECT_EQ(Send("9,9,2"), "");
    EXPECT_EQ(Send("4,4,3").rfind("ERROR ", 0), 0u);  // continuous-game stone
    EXPECT_EQ(Send("9,9,1").rfind("ERROR ", 0), 0u);  // occupied
    EXPECT_EQ(Send("20,1,1").rfind("ERROR ", 0), 0u); // off the board
    EXPECT_EQ(Send("1,1,0").rfind("ERROR ", 0), 0u);  // no such stone
    EXPECT_EQ(Send("1,1").rfind("ERROR ", 0), 0u);    // malformed
    std::string Out = Send("DONE");
    EXPECT_TRUE(OnBoard(MoveOf(Out).first, MoveOf(Out).second)) << Out;
    EXPECT_EQ(Stones(), 2);
    EXPECT_EQ(Session.At(4, 4), BrainEmpty);
    EXPECT_EQ(Session.At(9, 9), BrainOpponent);
}

TEST_F(BrainSessionTest, MovesBeforeStartAreRefused) {
    for (const char* Line : {"BEGIN", "TURN 1,1", "RESTART"})
        EXPECT_EQ(Send(Line).rfind("ERROR ", 0), 0u) << Line;
    Send("BOARD");
    Send("1,1,2");
    EXPECT_EQ(Send("DONE").rfind("ERROR ", 0), 0u);
    EXPECT_EQ(Stones(), 0);
    EXPECT_EQ(SendAll({"RECTSTART 20,20", "TURN 1,1"}).find("ERROR"), std::string::npos);
}

TEST_F(BrainSessionTest, EndAndEndInsideBoardStopAtOnceWritingNothing) {
    EXPECT_EQ(Send("END"), "");
    EXPECT_FALSE(Alive);
    TBrainSession Other("Zivor");
    std::string Out;
    EXPECT_TRUE(Other.Handle("START 20", Out));
    EXPECT_TRUE(Other.Handle("BOARD", Out));
    EXPECT_FALSE(Other.Handle("end", Out));
    EXPECT_EQ(Out, "OK\n");
}

TEST_F(BrainSessionTest, AboutNamesTheEngine) {
    std::string Out = Send("about");
    EXPECT_EQ(Out.rfind("name=\"zivor\", version=\"", 0), 0u) << Out;
    EXPECT_NE(Out.find("\", author=\""), std::string::npos) << Out;
    EXPECT_NE(Out.find("\", country=\""), std::string::npos) << Out;
    EXPECT_EQ(Lines(Out).size(), 1u);
}

// INFO is never answered, not even before START: a memory limit below what a move may touch is
// one ERROR line before the next move (whichever command asks for it), and only once.
TEST_F(BrainSessionTest, AMemoryLimitBelowWhatAMoveTouchesIsOneErrorBeforeTheNextMove) {
    struct TCase {
        std::string Value;
        bool Complains;
    };
    const TCase Cases[] = {
        {"0", false},                                           // no limit
        {"68719476736", false},                                 // 64 GiB
        {std::to_string(MemoryNeedBytes() + (1 << 20)), false}, // just above the need
        {std::to_string(MoveTouchBytes - 1), true},             // just below a move's peak
        {"1000000", true},
        {"-5", true},
        {"lots", false}, // not a number: ignored
    };
    // The reserve of the fixed pools is more than a move touches: it is no reason to complain.
    EXPECT_LT(MoveTouchBytes, int64_t{88} << 20);
    const std::vector<std::vector<std::string>> MoveCommands = {
        {"BEGIN"}, {"TURN 9,9"}, {"BOARD", "9,9,2", "DONE"}, {"SWAP2BOARD", "DONE"}};
    for (const TCase& C : Cases)
        for (const std::vector<std::string>& Command : MoveCommands) {
            const std::string Name = C.Value + " / " + Command[0];
            TBrainSession Fresh("Zivor");
            std::string Out;
            Fresh.Handle("INFO max_memory " + C.Value, Out);
            Fresh.Handle("INFO timeout_turn 0", Out);
            EXPECT_EQ(Out, "") << Name << ": INFO is never answered";
            ASSERT_TRUE(Fresh.Handle("START 20", Out));
            EXPECT_EQ(Out, "OK\n") << Name;
            std::vector<std::string> First;
            for (int Move = 0; Move < 2; ++Move) {
                Out.clear();
                for (const std::string& Line : Command) Fresh.Handle(Line, Out);
                std::vector<std::string> L = Lines(Out);
                ASSERT_FALSE(L.empty()) << Name;
                const bool Error =
                    L[0].rfind("ERROR max_memory " + C.Value + " is below the ", 0) == 0;
                // The complaint comes once; the same limit sent again is not judged again.
                EXPECT_EQ(Error, C.Complains && Move == 0) << Name << ": " << Out;
                EXPECT_EQ(L.size(), (Error ? 1u : 0u) + (Command[0] == "SWAP2BOARD" ? 1u : 2u))
                    << Name << ": " << Out;
                EXPECT_TRUE(MoveOf(Out).first >= 0 || Swap2Squares(L.back()))
                    << Name << ": the move is the last line: " << Out;
                Fresh.Handle("RESTART", Out);
                Fresh.Handle("INFO max_memory " + C.Value, Out);
            }
        }
    // A new, different limit is judged anew.
    SendAll({"INFO timeout_turn 0", "INFO max_memory 1000", "START 20"});
    EXPECT_EQ(Lines(Send("TURN 3,3")).size(), 3u);
    Send("INFO max_memory 2000");
    EXPECT_EQ(Lines(Send("TURN 4,4")).front().rfind("ERROR max_memory 2000 ", 0), 0u);
    EXPECT_EQ(Session.Info().MaxMemory, 2000);
}

// SWAP2BOARD gets exactly one answer, and it fits the opening: three stones on an empty board,
// SWAP, white's move or two stones after three, SWAP or a move after five, always on distinct
// empty squares. The game goes on from the position with the stones placed.
TEST_F(BrainSessionTest, Swap2BoardGetsOneAnswerThatFitsTheStoneCount) {
    SendAll({"INFO timeout_turn 0", "START 20"});
    // Black is the code with more stones; without such a split, the stones alternate in the
    // order sent. Black and White name a stone of each colour.
    struct TCase {
        const char* Name;
        std::vector<std::array<int, 3>> Stones;
        std::pair<int, int> Black{-1, -1}, White{-1, -1};
    };
    const TCase Cases[] = {
        {"empty", {}},
        {"three, codes 1 black", {{9, 9, 1}, {10, 10, 2}, {10, 8, 1}}, {10, 8}, {10, 10}},
        {"three, codes 2 black", {{9, 9, 2}, {9, 10, 1}, {11, 9, 2}}, {11, 9}, {9, 10}},
        {"three, one code", {{9, 9, 2}, {8, 8, 2}, {9, 7, 2}}, {9, 7}, {8, 8}},
        {"three at the edge", {{0, 0, 1}, {0, 1, 2}, {1, 0, 1}}, {0, 0}, {0, 1}},
        {"five", {{9, 9, 1}, {10, 10, 2}, {10, 8, 1}, {11, 9, 2}, {8, 9, 1}}, {8, 9}, {11, 9}},
        {"five, four of one code",
         {{9, 9, 1}, {10, 10, 1}, {10, 8, 1}, {11, 9, 1}, {8, 9, 2}},
         {8, 9},
         {11, 9}},
        {"five, black's open three",
         {{9, 9, 1}, {9, 10, 1}, {9, 11, 1}, {3, 3, 2}, {15, 15, 2}},
         {9, 10},
         {3, 3}},
        {"five in a corner",
         {{19, 19, 1}, {18, 19, 2}, {19, 18, 1}, {18, 18, 2}, {17, 17, 1}},
         {17, 17},
         {18, 18}},
    };
    for (const TCase& C : Cases) {
        std::vector<std::string> L = Lines(SendBoard(C.Stones, "SWAP2BOARD"));
        ASSERT_EQ(L.size(), 1u) << C.Name;
        std::optional<std::vector<std::pair<int, int>>> Squares = Swap2Squares(L[0]);
        ASSERT_TRUE(Squares) << C.Name << ": " << L[0];
        const size_t Count = C.Stones.size();
        const bool Swap = L[0] == "SWAP";
        EXPECT_TRUE(Swap ? Count != 0 : FitsTheStage(Count, Squares->size()))
            << C.Name << ": " << L[0];
        std::set<std::pair<int, int>> Distinct;
        for (auto [X, Y] : *Squares) {
            EXPECT_TRUE(OnBoard(X, Y)) << C.Name << ": " << L[0];
            for (auto [SX, SY, Code] : C.Stones)
                EXPECT_FALSE(SX == X && SY == Y) << C.Name << ": taken: " << L[0];
            Distinct.insert({X, Y});
        }
        EXPECT_EQ(Distinct.size(), Squares->size()) << C.Name << ": " << L[0];
        // The board holds the position and the stones placed.
        EXPECT_EQ(Stones(), int(Count + Squares->size())) << C.Name;
        for (auto [X, Y] : *Squares) EXPECT_NE(Session.At(X, Y), BrainEmpty) << C.Name;
        // The engine is black, unless it played white's move.
        if (Count == 0) continue;
        const bool PlaysWhite = !Swap && Squares->size() == 1;
        EXPECT_EQ(Session.At(C.Black.first, C.Black.second), PlaysWhite ? BrainOpponent : BrainOwn)
            << C.Name << ": " << L[0];
        EXPECT_EQ(Session.At(C.White.first, C.White.second), PlaysWhite ? BrainOwn : BrainOpponent)
            << C.Name << ": " << L[0];
        if (!Swap && Count == 3 && !PlaysWhite) { // white, then black
            EXPECT_EQ(Session.At(Squares->at(0).first, Squares->at(0).second), BrainOpponent);
            EXPECT_EQ(Session.At(Squares->at(1).first, Squares->at(1).second), BrainOwn);
        }
    }
    // The openings are balanced by the engine's judgement: the first stone is the centre's,
    // and the other two are near it.
    std::vector<std::string> Opening = Lines(SendBoard({}, "SWAP2BOARD"));
    auto Squares = Swap2Squares(Opening.at(0));
    ASSERT_TRUE(Squares && Squares->size() == 3u) << Opening[0];
    EXPECT_EQ(Squares->at(0), std::pair(9, 9));
    for (auto [X, Y] : *Squares) EXPECT_TRUE(std::abs(X - 9) <= 2 && std::abs(Y - 9) <= 2);
    // After the three stones the engine is black: a TURN of white's is answered as black.
    EXPECT_EQ(Session.At(9, 9), BrainOwn);
    EXPECT_EQ(Session.At(Squares->at(1).first, Squares->at(1).second), BrainOpponent);
    int WX = 0;
    while (Session.At(WX, 0) != BrainEmpty) ++WX;
    std::string Out = Send("TURN " + std::to_string(WX) + ",0");
    auto [X, Y] = MoveOf(Out);
    ASSERT_TRUE(OnBoard(X, Y)) << Out;
    EXPECT_EQ(Sides.MySide, SideX);
    EXPECT_EQ(Stones(), 5);
}

// Managers send the stones of a swap2 opening as X,Y lines, black first and the colours in
// turn, as in the published example (7,7 8,7 9,9): at every stage the answer fits, and the
// board then holds the stones with black's the engine's unless it played white's move.
TEST_F(BrainSessionTest, Swap2StonesWithoutCodesAlternateFromBlack) {
    SendAll({"INFO timeout_turn 0", "START 20"});
    const std::vector<std::vector<std::pair<int, int>>> Openings = {
        {},
        {{7, 7}, {8, 7}, {9, 9}},
        {{9, 9}, {10, 10}, {10, 8}, {11, 9}, {8, 9}},
    };
    for (const std::vector<std::pair<int, int>>& Opening : Openings) {
        Send("SWAP2BOARD");
        for (auto [X, Y] : Opening)
            EXPECT_EQ(Send(std::to_string(X) + "," + std::to_string(Y)), "") << X << "," << Y;
        const std::vector<std::string> L = Lines(Send("DONE"));
        ASSERT_EQ(L.size(), 1u) << Opening.size();
        const std::optional<std::vector<std::pair<int, int>>> Squares = Swap2Squares(L[0]);
        ASSERT_TRUE(Squares) << L[0];
        EXPECT_TRUE(L[0] == "SWAP" ? !Opening.empty()
                                   : FitsTheStage(Opening.size(), Squares->size()))
            << Opening.size() << ": " << L[0];
        EXPECT_EQ(Stones(), int(Opening.size() + Squares->size())) << L[0];
        const bool PlaysWhite = L[0] != "SWAP" && !Opening.empty() && Squares->size() == 1;
        for (size_t I = 0; I < Opening.size(); ++I) {
            const bool Black = I % 2 == 0;
            EXPECT_EQ(Session.At(Opening[I].first, Opening[I].second),
                      Black != PlaysWhite ? BrainOwn : BrainOpponent)
                << Opening.size() << " stones, stone " << I << ": " << L[0];
        }
    }
}

// Counts that are no stage of the opening, lines that cannot be placed, and a block before
// START: each refused with ERROR as BOARD refuses them, and the game stays as it was.
TEST_F(BrainSessionTest, Swap2BoardOutsideTheOpeningIsRefused) {
    Send("SWAP2BOARD");
    EXPECT_EQ(Send("9,9,1"), "");
    EXPECT_EQ(Send("DONE").rfind("ERROR no game started", 0), 0u);
    SendAll({"INFO timeout_turn 0", "START 20", "TURN 3,3"});
    const std::vector<uint8_t> Before = Snapshot();
    const std::vector<std::array<int, 3>> Stones = {{9, 9, 1},  {10, 10, 2}, {10, 8, 1},
                                                    {11, 9, 2}, {8, 9, 1},   {7, 7, 2}};
    for (size_t Count : {1u, 2u, 4u, 6u}) {
        std::vector<std::array<int, 3>> Some(Stones.begin(), Stones.begin() + Count);
        std::vector<std::string> L = Lines(SendBoard(Some, "SWAP2BOARD"));
        ASSERT_EQ(L.size(), 1u) << Count;
        EXPECT_EQ(L[0], "ERROR SWAP2BOARD needs 0, 3 or 5 stones, not " + std::to_string(Count));
        EXPECT_EQ(Snapshot(), Before) << Count;
    }
    // Lines that cannot be placed are skipped: three good stones remain, and that is a stage.
    Send("SWAP2BOARD");
    EXPECT_EQ(Send("9,9,1"), "");
    for (const char* Line : {"9,9,2", "20,3,1", "4,4,3", "4,4,0", "4", "4,4,4,4", "20,4", "SWAP"})
        EXPECT_EQ(Send(Line).rfind("ERROR ", 0), 0u) << Line;
    Send("10,10,2");
    Send("10,8,1");
    std::vector<std::string> L = Lines(Send("DONE"));
    ASSERT_EQ(L.size(), 1u);
    EXPECT_TRUE(Swap2Squares(L[0])) << L[0];
    // END inside the block ends the engine at once.
    Send("SWAP2BOARD");
    EXPECT_EQ(Send("END"), "");
    EXPECT_FALSE(Alive);
}

TEST_F(BrainSessionTest, OtherRuleGivesOneErrorAtTheNextMoveAndPlayIsFreestyle) {
    // Caro (8) is not played, nor what only a manager's bits would make of it.
    SendAll({"START 20", "INFO timeout_turn 0", "INFO rule 10"});
    std::vector<std::string> First = Lines(Send("TURN 9,9"));
    ASSERT_EQ(First.size(), 3u);
    EXPECT_EQ(First[0].rfind("ERROR ", 0), 0u);
    EXPECT_EQ(First[1].rfind("MESSAGE ", 0), 0u);
    std::vector<std::string> Second = Lines(Send("TURN 12,12"));
    EXPECT_EQ(Second.size(), 2u);
    EXPECT_EQ(Second[0].rfind("MESSAGE ", 0), 0u);
    // Freestyle means six in a row wins too: the engine completes an overline.
    std::string Out = SendBoard({{3, 2, 1},
                                 {4, 2, 1},
                                 {6, 2, 1},
                                 {7, 2, 1},
                                 {8, 2, 1},
                                 {10, 10, 2},
                                 {11, 11, 2},
                                 {12, 12, 2},
                                 {13, 13, 2},
                                 {2, 2, 2}});
    EXPECT_EQ(MoveOf(Out), std::pair(5, 2)) << Out;
}

// The rules played, with the bits only a manager acts on (2, a continuous game; from 16, the
// swap openings) ignored: no ERROR, and each rule's own wins. The same position as above: the
// engine's six at 5,2 wins a freestyle game and renju's white, no standard game and renju's
// black may not play it; the opponent's open four on the diagonal must be stopped then.
TEST_F(BrainSessionTest, TheRulesPlayedAreTakenWithoutComplaint) {
    const std::vector<std::array<int, 3>> Stones = {
        {3, 2, 1},   {4, 2, 1},   {6, 2, 1},   {7, 2, 1},   {8, 2, 1},
        {10, 10, 2}, {11, 11, 2}, {12, 12, 2}, {13, 13, 2}, {2, 2, 2}};
    struct TCase {
        const char* Rule;
        bool Six; // the engine plays the six
        TRule Played;
    };
    for (const TCase C : {TCase{"2", true, TRule::Freestyle}, TCase{"1", false, TRule::Standard},
                          TCase{"3", false, TRule::Standard}, TCase{"4", false, TRule::Renju},
                          TCase{"21", false, TRule::Renju}}) {
        TBrainSession Fresh("Zivor");
        auto Ask = [&](const std::string& Line) {
            std::string Out;
            Fresh.Handle(Line, Out);
            return Out;
        };
        Ask("START 15");
        Ask("INFO timeout_turn 0");
        EXPECT_EQ(Ask(std::string("INFO rule ") + C.Rule), "");
        EXPECT_EQ(Fresh.Game().Rule, C.Played) << C.Rule;
        Ask("BOARD");
        for (const auto& S : Stones)
            Ask(std::to_string(S[0]) + "," + std::to_string(S[1]) + "," + std::to_string(S[2]));
        const std::string Out = Ask("DONE");
        EXPECT_EQ(Out.find("ERROR"), std::string::npos) << C.Rule << ": " << Out;
        EXPECT_EQ(MoveOf(Out) == std::pair(5, 2), C.Six) << C.Rule << ": " << Out;
    }
}

// START and RECTSTART take every board from 15 to 20 squares a side; the engine's moves stay on
// it, and a square beyond it is off the board.
TEST_F(BrainSessionTest, EveryBoardFrom15To20IsPlayed) {
    // The full-time search plays these boards; on the real clock its fastest moves are quick.
    SetClock(nullptr);
    for (const char* Start : {"START 15", "START 17", "RECTSTART 15,20", "RECTSTART 20,16"}) {
        TBrainSession Fresh("Zivor");
        auto Ask = [&](const std::string& Line) {
            std::string Out;
            Fresh.Handle(Line, Out);
            return Out;
        };
        ASSERT_EQ(Ask(Start), "OK\n") << Start;
        Ask("INFO timeout_turn 0");
        const TGameRules Game = Fresh.Game();
        EXPECT_EQ(Ask("TURN " + std::to_string(Game.Width) + ",0").rfind("ERROR ", 0), 0u);
        EXPECT_EQ(Ask("TURN 0," + std::to_string(Game.Height)).rfind("ERROR ", 0), 0u);
        // The corner stone of the board, then a move each side of the opening.
        auto [X, Y] = MoveOf(
            Ask("TURN " + std::to_string(Game.Width - 1) + "," + std::to_string(Game.Height - 1)));
        EXPECT_TRUE(X >= 0 && X < Game.Width && Y >= 0 && Y < Game.Height) << Start;
        auto [X2, Y2] = MoveOf(Ask("TURN 0,0"));
        EXPECT_TRUE(X2 >= 0 && X2 < Game.Width && Y2 >= 0 && Y2 < Game.Height) << Start;
        // An empty board's first move is its centre.
        Ask("RESTART");
        EXPECT_EQ(MoveOf(Ask("BEGIN")), std::pair((Game.Width - 1) / 2, (Game.Height - 1) / 2));
    }
}

TEST_F(BrainSessionTest, TheEnginesSideFollowsTheStoneCounts) {
    SendAll({"START 20", "INFO timeout_turn 0"});
    struct TCase {
        std::vector<std::array<int, 3>> Stones;
        uint8_t Side;
    };
    const TCase Cases[] = {
        {{}, SideX},
        {{{9, 9, 2}}, SideO},
        {{{9, 9, 2}, {10, 10, 1}}, SideX},
        {{{9, 9, 2}, {10, 10, 2}, {1, 1, 2}}, SideO}, // two fewer: the side with fewer stones
        {{{9, 9, 1}, {10, 10, 1}}, SideX},            // more own stones
    };
    for (const TCase& C : Cases) {
        std::string Out = SendBoard(C.Stones);
        EXPECT_TRUE(OnBoard(MoveOf(Out).first, MoveOf(Out).second)) << Out;
        EXPECT_EQ(Sides.MySide, C.Side) << C.Stones.size();
        EXPECT_EQ(Turn.StoneCount, int(C.Stones.size()));
    }
}

TEST_F(BrainSessionTest, TimeBudgetComesFromTheInfoKeys) {
    struct TCase {
        std::vector<std::string> Info;
        bool Given;
        int64_t T2, T1ms;
    };
    const TCase Cases[] = {
        {{}, false, 0, 0},
        {{"INFO timeout_match 0"}, false, 0, 0},
        {{"INFO timeout_turn 500"}, true, 2147483647, 500},
        {{"INFO timeout_turn 500", "INFO time_left 1800"}, true, 1800, 500},
        {{"INFO time_left -40"}, true, -40, 2147483647},
        {{"INFO timeout_match 60000", "INFO timeout_turn 0"}, true, 60000, 0},
        {{"INFO timeout_match 60000", "INFO time_left 3000"}, true, 3000, 2147483647},
        {{"INFO timeout_turn lots"}, false, 0, 0}, // not a number: ignored
    };
    for (const TCase& C : Cases) {
        TBrainSession Fresh("Zivor");
        std::string Out;
        for (const std::string& Line : C.Info) Fresh.Handle(Line, Out);
        EXPECT_EQ(Out, "") << "INFO is never answered";
        std::optional<TTimeBudget> Budget = Fresh.MoveBudget();
        ASSERT_EQ(Budget.has_value(), C.Given) << C.Info.size();
        if (Budget) {
            EXPECT_EQ(Budget->T2, C.T2);
            EXPECT_EQ(Budget->T1ms, C.T1ms);
        }
    }
    // The budget reaches the settings: 500 ms give a limit of five sixths of it.
    SendAll({"START 20", "INFO timeout_turn 500", "INFO time_left 100000", "INFO max_memory 0"});
    Send("TURN 5,5");
    EXPECT_NEAR(Settings.TimeLimit * MillisecondsPerDay, 500.0 * 5 / 6, 1e-6);
    EXPECT_EQ(Session.Info().MaxMemory, 0);
    // Without any limit the move runs with the defaults of a run without a budget file.
    TBrainSession Unlimited("Zivor");
    std::string Out;
    Unlimited.Handle("START 20", Out);
    Unlimited.Handle("BOARD", Out);
    Unlimited.Handle("9,9,2", Out);
    Unlimited.Handle("DONE", Out);
    EXPECT_EQ(Settings.TimeLimit, TSettings{}.TimeLimit);
    EXPECT_EQ(Settings.SearchDepth, TSettings{}.SearchDepth);
}

TEST_F(BrainSessionTest, MoveTimeCountsFromTheMoveCommand) {
    SendAll({"START 20", "INFO timeout_turn 0"});
    Clock.Days = 45000.25;
    Send("TURN 4,4");
    EXPECT_EQ(TimeControl.StartTime, 45000.25);
    // BOARD counts from its first line, however long the stone lines take to arrive.
    Clock.Days = 45000.5;
    Send("BOARD");
    Clock.Days = 45000.6;
    Send("4,4,2");
    Clock.Days = 45000.7;
    Send("DONE");
    EXPECT_EQ(TimeControl.StartTime, 45000.5);
}

TEST_F(BrainSessionTest, LearningFilesLiveInTheFolderSubfolderAndOnlyThere) {
    SendAll({"START 20", "INFO timeout_turn 0"});
    Send("TURN 9,9"); // the first reply keeps its distance when a folder is known
    EXPECT_TRUE(std::filesystem::is_empty(Dir.Path()));
    const std::string Folder = Dir.Path() + "/games dir";
    SendAll({"RESTART", "INFO folder " + Folder});
    EXPECT_EQ(Session.LearningFolder(), Folder + "/pbrain-zivor");
    Send("TURN 9,9");
    TInt32Read Reply = ReadInt32File(Folder + "/pbrain-zivor/" + ReplyDistanceFileName);
    EXPECT_TRUE(Reply.Complete);
    EXPECT_TRUE(Reply.Value == 1 || Reply.Value == 2) << Reply.Value;
}

TEST_F(BrainSessionTest, RandomAndHostileLinesNeverBreakTheGame) {
    SendAll({"START 20", "INFO timeout_turn 0"});
    TXoshiroRandom Gen;
    Gen.Seed(77);
    auto Number = [&] { return std::to_string(Gen.Next(26) - 3); };
    const std::string Junk[] = {std::string(5000, 'x'),
                                std::string("TURN \0,1", 9),
                                "\xff\xfe",
                                "TURN 1,1,1",
                                "INFO time_left x",
                                "BOARD",
                                "DONE",
                                "RESTART"};
    for (int Step = 0; Step < 3000; ++Step) {
        std::string Line;
        switch (Gen.Next(6)) {
        case 0:
        case 1:
            Line = "TURN " + Number() + "," + Number();
            break;
        case 2:
            Line = "TAKEBACK " + Number() + "," + Number();
            break;
        case 3:
            Line = Number() + "," + Number() + "," + std::to_string(Gen.Next(4));
            break;
        default:
            Line = Junk[size_t(Gen.Next(8))];
        }
        const std::vector<uint8_t> Before = Snapshot();
        std::string Out = Send(Line);
        ASSERT_TRUE(Alive) << Line;
        auto [X, Y] = MoveOf(Out);
        if (X >= 0) {
            ASSERT_TRUE(OnBoard(X, Y)) << Line << " -> " << Out;
            if (Line != "DONE") { // after BOARD the square was empty in the new position
                EXPECT_EQ(Before[size_t(X * 20 + Y)], BrainEmpty) << Line;
            }
            EXPECT_EQ(Session.At(X, Y), BrainOwn) << Line;
        }
    }
}

} // namespace
} // namespace zivor

namespace zivor {
namespace {

// What the settings got wrong is told in MESSAGE lines before the first move's answer, once, and
// never in answer to START or INFO; the move goes on with the settings that were usable.
TEST_F(BrainSessionTest, SettingsProblemsAreMessagesBeforeTheFirstMove) {
    TConfigResult Config;
    Config.Config = {TSearchKind::Full, 64};
    Config.Problems = {"zivor.conf line 2: unknown key \"depth\" (known: search, hash); ignored",
                       "command line: bad value \"deep\" for --search (staircase or full); "
                       "ignored"};
    TBrainSession Configured("Zivor", Config);
    auto Send = [&](const std::string& Line) {
        std::string Out;
        Configured.Handle(Line, Out);
        return Out;
    };
    EXPECT_EQ(Send("START 20"), "OK\n");
    EXPECT_EQ(Send("INFO timeout_turn 0"), "");
    EXPECT_EQ(Send("INFO rule 8"), "");
    std::vector<std::string> First = Lines(Send("TURN 9,9"));
    ASSERT_EQ(First.size(), 5u);
    EXPECT_EQ(First[0], "MESSAGE " + Config.Problems[0]);
    EXPECT_EQ(First[1], "MESSAGE " + Config.Problems[1]);
    EXPECT_EQ(First[2].rfind("ERROR rule 8 is not played", 0), 0u) << First[2];
    EXPECT_EQ(First[3].rfind("MESSAGE ", 0), 0u);
    EXPECT_NE(MoveOf(First[4] + "\n").first, -1) << First[4];
    EXPECT_EQ(Configured.MoveSearch(), Config.Config);
    // Told once: the next move is an ordinary answer.
    EXPECT_EQ(Lines(Send("TURN 0,0")).size(), 2u);
}

// INFO max_memory cuts the settings' table down so that the whole process stays within it; the
// search itself stays as the settings chose it.
TEST_F(BrainSessionTest, MemoryLimitBoundsTheTableOfTheSettings) {
    TConfigResult Config;
    Config.Config = {TSearchKind::Full, 256};
    TBrainSession Configured("Zivor", Config);
    std::string Out;
    EXPECT_EQ(Configured.MoveSearch(), Config.Config);
    const std::pair<int64_t, int32_t> Cases[] = {
        {0, 256},
        {int64_t{1} << 40, 256},
        {int64_t{350} * 1000 * 1000, 237},
        {int64_t{100} << 20, 4},
        {1000, 1},
    };
    for (auto [Limit, HashMiB] : Cases) {
        Configured.Handle("INFO max_memory " + std::to_string(Limit), Out);
        EXPECT_EQ(Configured.MoveSearch(), (TEngineConfig{TSearchKind::Full, HashMiB})) << Limit;
    }
    // A value that is no number leaves the last limit in force.
    Configured.Handle("INFO max_memory lots", Out);
    EXPECT_EQ(Configured.MoveSearch().HashMiB, 1);
    EXPECT_EQ(Session.MoveSearch(), (TEngineConfig{TSearchKind::Staircase, DefaultHashMiB}));
}

} // namespace
} // namespace zivor

namespace zivor {
namespace {

// An analysis GUI's start: YXSHOWINFO tells the engine's limits and puts the GUI's settings in
// force; every INFO key a GUI sends is taken without an answer, those that apply change the
// next search, and the rest change nothing.
TEST_F(BrainSessionTest, AnAnalysisGuisSettingsAreTakenSilently) {
    TConfigResult Config;
    Config.Config = {TSearchKind::Full, 64};
    TBrainSession Gui("Zivor", Config);
    std::string Out;
    const char* Keys[] = {"INFO show_detail 3",    "INFO hash_size 262144",  "INFO max_depth 7",
                          "INFO max_node 123456",  "INFO thread_num 8",      "INFO pondering 1",
                          "INFO caution_factor 2", "INFO time_increment 500"};
    for (const char* Line : Keys) {
        EXPECT_TRUE(Gui.Handle(Line, Out));
        EXPECT_EQ(Out, "") << Line;
    }
    EXPECT_EQ(Gui.Info().ShowDetail, 3);
    EXPECT_EQ(Gui.Info().HashKiB, 262144);
    EXPECT_EQ(Gui.Info().MaxDepth, 7);
    EXPECT_EQ(Gui.Info().MaxNodes, 123456);
    // The table follows the GUI only once it asked YXSHOWINFO, and still within max_memory.
    EXPECT_FALSE(Gui.GuiMode());
    EXPECT_EQ(Gui.MoveSearch().HashMiB, 64);
    EXPECT_TRUE(Gui.Handle("YXSHOWINFO", Out));
    EXPECT_EQ(Out, "MESSAGE INFO MAX_THREAD_NUM 1\nMESSAGE INFO MAX_HASH_SIZE 22\n");
    EXPECT_TRUE(Gui.GuiMode());
    const std::pair<const char*, int32_t> Sizes[] = {
        {"262144", 256}, {"1", 1}, {"0", 1}, {"-5", 1}, {"1073741824", 4096}};
    for (auto [KiB, MiB] : Sizes) {
        Gui.Handle(std::string("INFO hash_size ") + KiB, Out);
        EXPECT_EQ(Gui.MoveSearch(), (TEngineConfig{TSearchKind::Full, MiB})) << KiB;
    }
    Gui.Handle("INFO max_memory 200000000", Out);
    EXPECT_EQ(Gui.MoveSearch().HashMiB, 94);
    EXPECT_EQ(Out, "MESSAGE INFO MAX_THREAD_NUM 1\nMESSAGE INFO MAX_HASH_SIZE 22\n");
    // Emptying the table is no more than that: no answer.
    Out.clear();
    EXPECT_TRUE(Gui.Handle("YXHASHCLEAR", Out));
    EXPECT_TRUE(Gui.Handle("YXSTOP", Out));
    EXPECT_EQ(Out, "");
}

// A GUI's "no limit" thinks until stopped, but only in a session that can be stopped; every
// other limit keeps its meaning.
TEST_F(BrainSessionTest, OnlyAGuisNoLimitThinksUntilStopped) {
    struct TCase {
        std::vector<std::string> Info;
        bool UntilStopped;
    };
    const TCase Cases[] = {
        {{"INFO timeout_turn 2000000", "INFO timeout_match 100000000"}, true},
        {{"INFO timeout_turn 2000000", "INFO timeout_match 100000000", "INFO time_left 99000000"},
         true},
        {{"INFO timeout_turn 2000000", "INFO time_left 2147483647"}, true},
        {{"INFO timeout_turn 2000000", "INFO timeout_match 0"}, true},
        {{"INFO timeout_turn 2000000"}, true},
        {{"INFO timeout_turn 1000", "INFO time_left 2147483647"}, false}, // a tournament's
        {{"INFO timeout_turn 0", "INFO timeout_match 100000000"}, false},
        {{"INFO timeout_turn 2000000", "INFO timeout_match 600000"}, false},
        {{"INFO timeout_turn 2000000", "INFO time_left 3000000"}, false},
        {{"INFO time_left 2147483647"}, false},
        {{}, false},
    };
    std::atomic<bool> Stop{false};
    for (const TCase& C : Cases)
        for (bool Listening : {false, true}) {
            TBrainSession Fresh("Zivor");
            if (Listening) Fresh.Listen({&Stop, nullptr, {}});
            std::string Out;
            for (const std::string& Line : C.Info) Fresh.Handle(Line, Out);
            EXPECT_EQ(Out, "");
            const TClockLimits Limits = Fresh.MoveLimits();
            EXPECT_EQ(Limits.UntilStopped, C.UntilStopped && Listening)
                << C.Info.size() << " keys, " << (C.Info.empty() ? "" : C.Info.back());
            EXPECT_EQ(Limits.TurnMs, Fresh.Info().TimeoutTurn);
            EXPECT_EQ(Limits.LeftMs, Fresh.Info().TimeLeft);
        }
}

// YXBOARD sets the position without a move; YXNBEST 3 then reports three distinct moves per
// completed iteration, as (1), (2) and (3), and answers a move of the position while the board
// stays as YXBOARD set it. With show_detail 2 every completed iteration brings INFO blocks.
TEST_F(BrainSessionTest, YxBoardThenYxNBestRanksThreeMoves) {
    // A GUI's node bound keeps the searches short.
    EXPECT_EQ(SendAll({"YXSHOWINFO", "INFO max_node 40000", "INFO timeout_turn 0", "START 20"}),
              "OK\n");
    EXPECT_EQ(
        SendBoard(
            {{9, 9, 2}, {10, 10, 1}, {9, 10, 2}, {10, 9, 1}, {8, 11, 2}, {11, 8, 1}, {12, 7, 2}},
            "YXBOARD"),
        "");
    const std::vector<uint8_t> Position = Snapshot();
    EXPECT_EQ(Stones(), 7);
    for (const char* Detail : {"0", "2"}) {
        Send(std::string("INFO show_detail ") + Detail);
        const std::vector<std::string> L = Lines(Send("YXNBEST 3"));
        ASSERT_GE(L.size(), 3u);
        const std::pair<int, int> Move = MoveOf(L.back() + "\n");
        ASSERT_TRUE(OnBoard(Move.first, Move.second)) << L.back();
        EXPECT_EQ(Position[size_t(Move.first * 20 + Move.second)], BrainEmpty);
        EXPECT_EQ(Snapshot(), Position) << "YXNBEST places no stone";
        EXPECT_EQ(L[L.size() - 2].rfind("MESSAGE depth ", 0), 0u) << L[L.size() - 2];
        static const std::regex Ranked(
            R"(MESSAGE \(([123])\) (-?[0-9]+|[+-]M[0-9]+) \| ([0-9]+)-[0-9]+ \| ([0-9]+,[0-9]+)( [0-9]+,[0-9]+)*)");
        std::set<std::string> Moves;
        int Iterations = 0, Expected = 1, Blocks = 0;
        for (size_t I = 0; I + 2 < L.size(); ++I) {
            std::smatch M;
            if (L[I].rfind("INFO ", 0) == 0) {
                ASSERT_EQ(std::string(Detail), "2") << L[I];
                if (L[I] == "INFO PV DONE") ++Blocks;
                continue;
            }
            ASSERT_TRUE(std::regex_match(L[I], M, Ranked)) << L[I];
            EXPECT_EQ(std::stoi(M[1]), Expected) << L[I];
            Moves.insert(M[4]);
            if (Expected == 3) {
                EXPECT_EQ(Moves.size(), 3u) << L[I];
                Moves.clear();
                ++Iterations;
            }
            Expected = Expected % 3 + 1;
        }
        EXPECT_EQ(Expected, 1) << "an iteration reported in part";
        EXPECT_GE(Iterations, 2);
        EXPECT_EQ(Blocks, std::string(Detail) == "2" ? 3 * Iterations : 0);
    }
    // YXNBEST needs a game and a number of moves.
    for (const char* Bad : {"YXNBEST 0", "YXNBEST -2", "YXNBEST"})
        EXPECT_EQ(Send(Bad).rfind("ERROR ", 0), 0u) << Bad;
    EXPECT_EQ(Snapshot(), Position);
}

// The INFO detail lines of every completed iteration come in whole blocks in the order a web
// analysis GUI reads them; without show_detail a full-search move says what it always said.
TEST_F(BrainSessionTest, InfoDetailLinesComeInWholeBlocks) {
    TConfigResult Config;
    Config.Config = {TSearchKind::Full, 4};
    TBrainSession Full("Zivor", Config);
    std::string Out;
    Full.Handle("YXSHOWINFO", Out);
    Full.Handle("INFO max_node 40000", Out); // keeps the searches short
    Full.Handle("INFO timeout_turn 0", Out);
    Full.Handle("START 20", Out);
    Out.clear();
    Full.Handle("TURN 9,9", Out);
    Full.Handle("TURN 10,9", Out);
    EXPECT_EQ(Lines(Out).size(), 4u) << Out;
    Full.Handle("INFO show_detail 2", Out);
    Out.clear();
    Full.Handle("TURN 12,12", Out);
    const std::vector<std::string> L = Lines(Out);
    const char* Order[] = {"PV",        "NUMPV", "DEPTH", "SELDEPTH", "NODES",    "TOTALNODES",
                           "TOTALTIME", "SPEED", "EVAL",  "WINRATE",  "BESTLINE", "PV DONE"};
    const size_t Block = std::size(Order);
    ASSERT_GE(L.size(), Block + 2) << Out;
    ASSERT_EQ((L.size() - 2) % Block, 0u) << Out;
    int32_t Depth = 0;
    for (size_t I = 0; I + 2 < L.size(); ++I) {
        const std::string Key = std::string("INFO ") + Order[I % Block];
        ASSERT_EQ(L[I].rfind(Key, 0), 0u) << L[I] << " where " << Key << " was due";
        if (I % Block == 0) {
            EXPECT_EQ(L[I], "INFO PV 0");
        } else if (I % Block == 1) {
            EXPECT_EQ(L[I], "INFO NUMPV 1");
        } else if (I % Block == 2) {
            EXPECT_EQ(std::stoi(L[I].substr(11)), ++Depth) << L[I];
        } else if (I % Block == 9) {
            const double Rate = std::stod(L[I].substr(13));
            EXPECT_TRUE(Rate >= 0 && Rate <= 1) << L[I];
        }
    }
    EXPECT_EQ(L[L.size() - 2].rfind("MESSAGE depth ", 0), 0u);
}

} // namespace
} // namespace zivor
