// The unsearched first moves: the answer to the opponent's first stone, the second move after
// opening in the centre, and the learning files.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "board/Board.h"
#include "platform/Files.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "runwide/ZivorConst.h"
#include "staircase/EarlyMoves.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

class EarlyMovesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetRunState();
        NeighbourDraws = TNeighbourDraws{};
        Settings.LearningFolder = Dir.Path() + "/zivor";
        std::filesystem::create_directory(Settings.LearningFolder);
        Rng().Seed(2024);
    }
    void TearDown() override { test::ResetRunState(); }

    // Answers a single opponent stone at (X0, Y0) Runs times and collects the answers.
    std::set<std::pair<int, int>> Answers(int X0, int Y0, int Runs) {
        std::set<std::pair<int, int>> Seen;
        Turn.StoneCount = 1;
        Turn.FirstStone = {X0, Y0};
        for (int I = 0; I < Runs; ++I) {
            int8_t X = -1, Y = -1;
            FirstReply(X, Y);
            Seen.insert({X, Y});
        }
        return Seen;
    }

    static bool InGroup(const TMessageGroup& Group, const std::string& Text) {
        for (const char* Remark : Group)
            if (Text == Remark) return true;
        return false;
    }

    test::TScratchDir Dir;
};

TEST_F(EarlyMovesTest, EdgeOpeningIsAnsweredInTheCentreCheekily) {
    for (auto [X0, Y0] : {std::pair{1, 10}, {0, 10}, {19, 5}, {10, 1}, {5, 19}}) {
        auto Seen = Answers(X0, Y0, 5);
        EXPECT_EQ(Seen, (std::set<std::pair<int, int>>{{9, 9}})) << X0 << "," << Y0;
        EXPECT_TRUE(InGroup(Cheeky, Turn.ChatMessage));
    }
    EXPECT_FALSE(std::filesystem::exists(ReplyDistancePath())); // no learning file touched
    Answers(2, 18, 1);
    EXPECT_TRUE(InGroup(Greetings, Turn.ChatMessage));
}

TEST_F(EarlyMovesTest, AvoidFileSteersTheKindOfNeighbour) {
    // Avoiding 2 (diagonal) leaves the four orthogonal neighbours, and the reply file says 1.
    WriteInt32File(AvoidDistancePath(), 2);
    auto Seen = Answers(9, 9, 200);
    EXPECT_EQ(Seen, (std::set<std::pair<int, int>>{{8, 9}, {10, 9}, {9, 8}, {9, 10}}));
    EXPECT_EQ(ReadInt32File(ReplyDistancePath()).Value, 1);
    // Avoiding 7 rejects nothing: all eight neighbours occur.
    WriteInt32File(AvoidDistancePath(), 7);
    EXPECT_EQ(Answers(9, 9, 400).size(), 8u);
}

TEST_F(EarlyMovesTest, MissingOrZeroAvoidFileDrawsTheKindAtRandom) {
    std::set<int32_t> Kinds;
    for (int I = 0; I < 100; ++I) Kinds.insert(LoadAvoidDistance());
    EXPECT_EQ(Kinds, (std::set<int32_t>{1, 2}));
    WriteInt32File(AvoidDistancePath(), 0);
    Kinds.clear();
    for (int I = 0; I < 100; ++I) Kinds.insert(LoadAvoidDistance());
    EXPECT_EQ(Kinds, (std::set<int32_t>{1, 2}));
    // A short file is a read error: the bytes present count and no default is drawn.
    test::WriteFile(AvoidDistancePath(), std::string(1, '\0'));
    EXPECT_EQ(LoadAvoidDistance(), 0);
}

// An avoid file that exists but cannot be opened (a socket) or read (a directory) is a read
// error too: the value stays 0 and no kind of reply is avoided.
TEST_F(EarlyMovesTest, AnAvoidFileThatCannotBeOpenedOrReadDrawsNoDefault) {
    std::filesystem::remove(AvoidDistancePath());
    int Socket = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(Socket, 0);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    const std::string Path = AvoidDistancePath();
    ASSERT_LT(Path.size(), sizeof Address.sun_path);
    std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
    ASSERT_EQ(bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
    for (int I = 0; I < 20; ++I) EXPECT_EQ(LoadAvoidDistance(), 0);
    close(Socket);
    std::filesystem::remove(Path);
    std::filesystem::create_directory(Path);
    for (int I = 0; I < 20; ++I) EXPECT_EQ(LoadAvoidDistance(), 0);
}

TEST_F(EarlyMovesTest, FarFirstStoneIsAnsweredTowardsTheCentre) {
    auto Seen = Answers(15, 4, 300);
    EXPECT_EQ(Seen, (std::set<std::pair<int, int>>{{14, 5}, {14, 4}}));
}

TEST_F(EarlyMovesTest, AnswerIsAlwaysANeighbourOfTheFirstStone) {
    for (int X0 = 2; X0 <= 18; X0 += 4)
        for (int Y0 = 2; Y0 <= 18; Y0 += 4)
            for (auto [X, Y] : Answers(X0, Y0, 30)) {
                EXPECT_LE(std::abs(X - X0), 1);
                EXPECT_LE(std::abs(Y - Y0), 1);
                EXPECT_FALSE(X == X0 && Y == Y0);
            }
}

TEST_F(EarlyMovesTest, WithoutTheLearningFolderTheAnswerStillComes) {
    Settings.LearningFolder = Dir.Path() + "/missing-folder/zivor";
    auto Seen = Answers(9, 9, 20);
    EXPECT_FALSE(Seen.empty());
    EXPECT_FALSE(std::filesystem::exists(Settings.LearningFolder));
}

TEST_F(EarlyMovesTest, EmptyLearningFolderReadsAndWritesNoLearningFile) {
    WriteInt32File(AvoidDistancePath(), 2); // would forbid the diagonal neighbours
    WriteInt32File(ReplyDistancePath(), 1);
    const std::string Folder = Settings.LearningFolder;
    Settings.LearningFolder.clear();
    EXPECT_EQ(Answers(9, 9, 400).size(), 8u);
    Turn.StoneCount = 7;
    RememberLostDistance();
    Settings.LearningFolder = Folder;
    EXPECT_EQ(ReadInt32File(AvoidDistancePath()).Value, 2);
    EXPECT_EQ(ReadInt32File(ReplyDistancePath()).Value, 1);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path("/") / ReplyDistanceFileName));
}

TEST_F(EarlyMovesTest, LostGameCopiesTheReplyDistanceOnlyAfterTheOpponentBegan) {
    struct TCase {
        std::string ReplyBytes; // empty: no reply file; "/": a directory in its place
        int32_t StoneCount;
        int32_t Expected; // −1: no avoid file written
    };
    auto Bytes = [](int32_t V) {
        uint32_t U = static_cast<uint32_t>(V);
        return std::string{char(U & 255), char((U >> 8) & 255), char((U >> 16) & 255),
                           char(U >> 24)};
    };
    const TCase Cases[] = {
        {Bytes(1), 7, 1},  {Bytes(-3), 7, 0},
        {Bytes(9), 9, 2},  {"", 5, 0},
        {Bytes(2), 8, -1}, {std::string(1, '\1'), 7, -1}, // a short read writes nothing
        {"/", 7, -1},                                     // so does a failed one
    };
    for (const TCase& C : Cases) {
        std::filesystem::remove_all(ReplyDistancePath());
        std::filesystem::remove(AvoidDistancePath());
        if (C.ReplyBytes == "/")
            std::filesystem::create_directory(ReplyDistancePath());
        else if (!C.ReplyBytes.empty())
            test::WriteFile(ReplyDistancePath(), C.ReplyBytes);
        Turn.StoneCount = C.StoneCount;
        RememberLostDistance();
        TInt32Read Avoid = ReadInt32File(AvoidDistancePath());
        EXPECT_EQ(Avoid.Opened, C.Expected >= 0) << C.StoneCount;
        if (C.Expected >= 0) {
            EXPECT_EQ(Avoid.Value, C.Expected);
        }
    }
}

class SecondMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetRunState();
        Sides.MySide = SideX;
        SetupSides();
        std::memset(&Board, 0, sizeof Board);
        ResetBoard(Board);
        Rng().Seed(77);
    }
    void TearDown() override { test::ResetRunState(); }

    // Places the engine's stone and the opponent's, then collects the second moves.
    std::set<std::pair<int, int>> Moves(std::pair<int, int> Own, std::pair<int, int> Opp) {
        std::memset(&Board, 0, sizeof Board);
        ResetBoard(Board);
        PlaceStone(SideX, static_cast<int8_t>(Own.first), static_cast<int8_t>(Own.second), Board);
        PlaceStone(SideO, static_cast<int8_t>(Opp.first), static_cast<int8_t>(Opp.second), Board);
        Turn.EarlyOpponentStone = {Opp.first, Opp.second};
        std::set<std::pair<int, int>> Seen;
        for (int I = 0; I < 400; ++I) {
            int8_t X = -1, Y = -1;
            if (!SecondMove(Board, X, Y)) return {};
            Seen.insert({X, Y});
        }
        return Seen;
    }
    TBoard Board;
};

TEST_F(SecondMoveTest, ShapesAroundTheCentre) {
    using TSet = std::set<std::pair<int, int>>;
    EXPECT_EQ(Moves({9, 9}, {8, 9}), (TSet{{8, 8}, {8, 10}, {9, 8}, {9, 10}, {10, 9}}));
    EXPECT_EQ(Moves({9, 9}, {9, 10}), (TSet{{8, 9}, {8, 10}, {9, 8}, {10, 9}, {10, 10}}));
}

TEST_F(SecondMoveTest, DiagonalOpponentStoneAllowsNineSquares) {
    using TSet = std::set<std::pair<int, int>>;
    EXPECT_EQ(Moves({9, 9}, {10, 10}),
              (TSet{{8, 8}, {8, 9}, {8, 10}, {9, 8}, {9, 10}, {9, 11}, {10, 8}, {10, 9}, {11, 9}}));
}

TEST_F(SecondMoveTest, OneCentralStoneLeavesTheMoveToTheSearch) {
    EXPECT_TRUE(Moves({9, 9}, {15, 15}).empty());
}

TEST_F(SecondMoveTest, CentralStonesWithoutTheOpponentsGiveAFreeSquareNearTheCentre) {
    // Two stones of the engine's own in the centre block: the opponent's square stays (0, 0).
    std::memset(&Board, 0, sizeof Board);
    ResetBoard(Board);
    PlaceStone(SideX, 9, 9, Board);
    PlaceStone(SideX, 9, 10, Board);
    Board.Cell(9, 11).Value[0] = -1; // a negative value also rules a square out
    std::set<std::pair<int, int>> Seen;
    for (int I = 0; I < 2000; ++I) {
        int8_t X = -1, Y = -1;
        ASSERT_TRUE(SecondMove(Board, X, Y));
        Seen.insert({X, Y});
    }
    EXPECT_EQ(Seen.size(), 25u - 3); // the whole 5 × 5 block lies within distance 4
    for (auto [X, Y] : Seen) {
        EXPECT_LE(std::abs(X - 9) + std::abs(Y - 9), 4);
        EXPECT_EQ(Board.Cell(X, Y).Content, SideNone);
        EXPECT_FALSE(X == 9 && Y == 11);
    }
}

TEST_F(SecondMoveTest, OpponentOnTheCentreSquareLeavesTheMoveToTheSearch) {
    EXPECT_TRUE(Moves({8, 9}, {9, 9}).empty());
}

TEST_F(SecondMoveTest, NeverPlaysOnAStone) {
    // The engine's own stone off the centre can match a shape; it must never be chosen.
    for (auto [X, Y] : Moves({8, 9}, {9, 10})) EXPECT_EQ(Board.Cell(X, Y).Content, SideNone);
}

} // namespace
} // namespace zivor
