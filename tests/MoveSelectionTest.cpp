// The move selection from the position read to the move and its status text: the early moves,
// the immediate decisions on the best square, the win by fours, the proof win, the opening
// book, the root search with its +1 for stopping an open three, the depth shortening after a
// win and the time running out, and the random draw among the tied top moves.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/Board.h"
#include "board/Evaluation.h"
#include "book/BookFile.h"
#include "book/BookLookup.h"
#include "exchange/Exchange.h"
#include "platform/Files.h"
#include "proof/PNProof.h"
#include "runwide/SearchStats.h"
#include "runwide/ZivorConst.h"
#include "staircase/AlphaBeta.h"
#include "staircase/EarlyMoves.h"
#include "staircase/MoveList.h"
#include "staircase/MoveSelection.h"
#include "staircase/PlyState.h"
#include "tests/SearchPositions.h"

namespace zivor {
namespace {

using test::TStone;
using TSquare2 = std::pair<int, int>;
using TSquares = std::set<TSquare2>;

// Whether Text is one of the remarks of Group.
bool InGroup(const TMessageGroup& Group, const std::string& Text) {
    for (const char* Remark : Group)
        if (Text == Remark) return true;
    return false;
}

// Whether Text is Prefix followed by one of the remarks of Group.
bool PrefixAndRemark(const std::string& Text, const std::string& Prefix,
                     const TMessageGroup& Group) {
    return Text.compare(0, Prefix.size(), Prefix) == 0 &&
           InGroup(Group, Text.substr(Prefix.size()));
}

// Isolated stones far from each other and from the fights of the positions below.
const std::vector<TStone> FarX = {{16, 3, 'x'}, {3, 16, 'x'}, {17, 17, 'x'}, {1, 8, 'x'}};
const std::vector<TStone> FarO = {{16, 16, 'o'}, {2, 2, 'o'}, {17, 9, 'o'}, {9, 18, 'o'}};

// Joins stone lists.
std::vector<TStone> Join(std::vector<TStone> A, const std::vector<TStone>& B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// A turn as the turn driver runs it, in a fresh run: the position read from the exchange files
// in a scratch folder, which also holds the folder of the book and the learning files, then
// the whole move choice. The clock stands still, so time never runs out unless a test says so.
class MoveSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateProver();
        std::filesystem::create_directory(Dir.Path() + "/zivor");
    }
    void TearDown() override {
        SetRandom(nullptr);
        Run.reset();
    }

    // Starts a fresh run and reads the position of Stones with the engine playing Engine ('x'
    // or 'o'). Settings changed after this hold for the next Select.
    void Position(char Engine, const std::vector<TStone>& Stones) {
        Run.reset();
        Run.emplace();
        Settings.BaseName = Dir.Path() + "/zivor";
        Settings.LearningFolder = Settings.BaseName;
        test::WriteFile("Tah.dat", std::string(1, Engine));
        test::WriteFile("Plocha.dat", test::BoardText(Stones));
        ASSERT_TRUE(ReadPosition(MainBoard));
        SetupSides();
        SetupRootPly();
    }

    // Chooses the move for the position read; counts the searches' work from zero.
    TSquare2 Select() {
        SearchStats = TSearchStats{};
        int8_t X = -1, Y = -1;
        EXPECT_TRUE(Think(X, Y, MainBoard));
        EXPECT_EQ(MainBoard.Cell(X, Y).Content, SideNone) << int(X) << "," << int(Y);
        return {X, Y};
    }

    const std::string& Message() const { return Turn.ChatMessage; }

    // The squares of the first N entries of the root list.
    static std::vector<TSquare2> RootSquares(int N) {
        std::vector<TSquare2> Result;
        for (int K = 0; K < N; ++K)
            Result.emplace_back(Plies.PlyMoves[1][size_t(K)].X, Plies.PlyMoves[1][size_t(K)].Y);
        return Result;
    }

    test::TScratchDir Dir;
    std::optional<test::TSearchRun> Run;
};

// The engine makes five or an open four, or has to stop the opponent's five: the best square is
// played at once, without any search.
TEST_F(MoveSelectionTest, ImmediateDecisionsPlayTheBestSquareAtOnce) {
    struct TCase {
        const char* Name;
        std::vector<TStone> Stones;
        TSquares Moves;
        const TMessageGroup& Remark;
    };
    const std::vector<TCase> Cases = {
        {"own five",
         Join(FarO, {{5, 5, 'x'}, {6, 5, 'x'}, {7, 5, 'x'}, {8, 5, 'x'}, {4, 5, 'o'}}),
         {{9, 5}},
         YouLost},
        {"own open four",
         Join(Join(FarO, FarX), {{5, 5, 'x'}, {6, 5, 'x'}, {7, 5, 'x'}}),
         {{4, 5}, {8, 5}},
         YouLost},
        {"the opponent's single five square",
         Join(FarX, {{12, 10, 'o'}, {12, 11, 'o'}, {12, 12, 'o'}, {12, 13, 'o'}, {12, 9, 'x'}}),
         {{12, 14}},
         Bored},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Position('x', C.Stones);
        EXPECT_EQ(C.Moves.count(Select()), 1u);
        EXPECT_TRUE(InGroup(C.Remark, Message())) << Message();
        EXPECT_EQ(SearchStats.Total(), 0u);
    }
}

// Two five squares of the opponent: the engine gives up with a corner, drawn at random among
// the empty ones, and remembers its first answer as the kind to avoid only when the opponent
// began the game (an odd stone count).
TEST_F(MoveSelectionTest, TwoOpponentFivesGiveUpWithACorner) {
    struct TCase {
        const char* Name;
        bool OpponentBegan;
        std::vector<TStone> Corners; // stones on corners
        std::vector<int32_t> Draws;  // the remark, then X and Y of each corner tried
        TSquare2 Move;
    };
    const std::vector<TCase> Cases = {
        {"the engine began", false, {}, {0, 1, 0}, {19, 0}},
        {"the opponent began", true, {}, {0, 0, 1}, {0, 19}},
        {"an occupied corner is drawn again", true, {{0, 0, 'o'}}, {0, 0, 0, 1, 1}, {19, 19}},
        {"no corner free: the first empty square",
         false,
         {{0, 0, 'x'}, {0, 19, 'o'}, {19, 0, 'x'}, {19, 19, 'o'}},
         {0, 0, 0},
         {0, 1}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The opponent's open four, isolated stones of the engine and the corner stones, and
        // one more stone of the opponent when needed for the parity.
        const char Engine = C.OpponentBegan ? 'o' : 'x';
        const char Opponent = C.OpponentBegan ? 'x' : 'o';
        std::vector<TStone> Stones;
        for (int Y = 10; Y <= 13; ++Y) Stones.push_back({12, Y, Opponent});
        for (TStone S : FarX) Stones.push_back({S.X, S.Y, Engine});
        Stones.insert(Stones.end(), C.Corners.begin(), C.Corners.end());
        if ((Stones.size() % 2 == 1) != C.OpponentBegan) Stones.push_back({5, 17, Opponent});
        Position(Engine, Stones);
        ASSERT_EQ(Turn.StoneCount % 2 == 1, C.OpponentBegan);
        std::filesystem::remove(AvoidDistancePath());
        ASSERT_TRUE(WriteInt32File(ReplyDistancePath(), 2));
        test::TScriptedRandom Script(C.Draws);
        SetRandom(&Script);
        EXPECT_EQ(Select(), C.Move);
        SetRandom(nullptr);
        EXPECT_TRUE(InGroup(GiveUp, Message())) << Message();
        EXPECT_EQ(SearchStats.Total(), 0u);
        const TInt32Read Avoid = ReadInt32File(AvoidDistancePath());
        EXPECT_EQ(Avoid.Opened, C.OpponentBegan);
        if (C.OpponentBegan) {
            EXPECT_EQ(Avoid.Value, 2);
        }
    }
}

// Two closed threes of the engine cross at (8, 5): the stone there makes two fours, a win by
// fours of length 1, found before any proof or search.
TEST_F(MoveSelectionTest, AWinByFoursIsReportedWithItsShortestLength) {
    Position('x', Join(FarO, {{5, 5, 'x'},
                              {6, 5, 'x'},
                              {7, 5, 'x'},
                              {4, 5, 'o'},
                              {8, 6, 'x'},
                              {8, 7, 'x'},
                              {8, 8, 'x'},
                              {8, 9, 'o'},
                              {16, 3, 'x'},
                              {3, 16, 'x'}}));
    EXPECT_EQ(Select(), TSquare2(8, 5));
    EXPECT_TRUE(PrefixAndRemark(Message(), "WIN fours seq 1 ", WinSuffix)) << Message();
    EXPECT_EQ(SearchStats.AlphaBetaNodes, 0u);
    EXPECT_EQ(SearchStats.ProofNodes, 0u);
}

// A clock read at every time check, which stands still until the win by fours has been found
// and from then on reads a day later: the time runs out between the search for a win by fours
// and the search for the shortest one.
class TLateAfterFoursWinClock final : public IClock {
public:
    double Now() override {
        TimeControl.TimeCheckCounter = 0; // the next time check reads the clock again
        if (SearchNode->MoveX != 111) Late = true;
        return Late ? Start + 1.0 : Start;
    }
    double Start = 45000.0;
    bool Late = false;
};

// A position with two wins by fours: the one found first takes three fours from (10, 11), the
// shortest two from (12, 11). The shortest is played and reported; when the time runs out
// before the bounded search finds it, the one found first is played and its own length
// reported.
TEST_F(MoveSelectionTest, AWinByFoursIsReportedWithTheLengthOfTheSequencePlayed) {
    const std::vector<TStone> Stones = {{8, 6, 'x'},   {8, 9, 'x'},   {9, 11, 'x'},  {11, 11, 'x'},
                                        {12, 13, 'x'}, {13, 11, 'x'}, {13, 12, 'x'}, {8, 8, 'o'},
                                        {9, 9, 'o'},   {10, 6, 'o'},  {10, 7, 'o'},  {10, 8, 'o'},
                                        {11, 10, 'o'}, {12, 6, 'o'}};
    Position('x', Stones);
    EXPECT_EQ(Select(), TSquare2(12, 11));
    EXPECT_TRUE(PrefixAndRemark(Message(), "WIN fours seq 2 ", WinSuffix)) << Message();

    Position('x', Stones);
    TLateAfterFoursWinClock Late;
    SetClock(&Late);
    TimeControl.StartTime = Late.Start;
    const TSquare2 Move = Select();
    SetClock(&Run->FixedClock);
    ASSERT_TRUE(Late.Late);
    EXPECT_EQ(Move, TSquare2(10, 11));
    EXPECT_TRUE(PrefixAndRemark(Message(), "WIN fours seq 3 ", WinSuffix)) << Message();
}

// Two open twos of the engine that (8, 8) turns into two open threes: no win by fours, but a
// win by threats.
const std::vector<TStone> DoubleThree =
    Join(FarO, {{8, 6, 'x'}, {8, 7, 'x'}, {6, 8, 'x'}, {7, 8, 'x'}});

// The engine's double three at (8, 8) against open threes of the opponent: the number of the
// opponent's open-four squares chooses the root proof attempt. With none, the double three is
// proved directly (PN1). With one, or two of one three, only the defences against the three that
// are threats of the engine's own are tried (PN3): the squares that stop it, and the open-four
// square itself, put in front. With the open-four squares of two threes, or three or more, no
// defence is tried and only fours are (PN4, PN2): the double three, which the opponent's open
// four outpaces, is not claimed, and the root search decides.
TEST_F(MoveSelectionTest, TheOpponentsOpenThreesChooseTheRootProofAttempt) {
    const std::vector<TStone> Engine = {{8, 6, 'x'}, {8, 7, 'x'}, {6, 8, 'x'}, {7, 8, 'x'}};
    // The opponent's threes: split ones (one open-four square, the gap) and an open one (two,
    // the ends); those on the diagonal through (8, 8) come first in the list of open-four squares.
    const std::vector<TStone> SplitThreeEndOnD = {{9, 9, 'o'}, {10, 10, 'o'}, {12, 12, 'o'}};
    const std::vector<TStone> SplitThreeGapOnD = {{6, 6, 'o'}, {7, 7, 'o'}, {9, 9, 'o'}};
    const std::vector<TStone> OpenThreeEndOnD = {{9, 9, 'o'}, {10, 10, 'o'}, {11, 11, 'o'}};
    const std::vector<TStone> SplitThreeAway = {{16, 3, 'o'}, {16, 4, 'o'}, {16, 6, 'o'}};
    const std::vector<TStone> FarX = {{1, 18, 'x'}, {18, 1, 'x'}};
    const std::vector<TStone> FarO = {{3, 16, 'o'}, {18, 18, 'o'}, {1, 1, 'o'}, {18, 10, 'o'}};
    const std::vector<TStone> OneFarO = {{3, 16, 'o'}};
    struct TCase {
        const char* Name;
        std::vector<TStone> Stones;
        const char* Claim; // the attempt's commentary, or nullptr: no win is claimed
    };
    const std::vector<TCase> Cases = {
        {"no open three: PN1", Join(Engine, FarO), "WIN PN1 "},
        {"one square, a square that stops the three is the double three: PN3",
         Join(Engine, Join(SplitThreeEndOnD, OneFarO)), "WIN PN3 "},
        {"one square, the open-four square itself is the double three: PN3 with it in front",
         Join(Engine, Join(SplitThreeGapOnD, OneFarO)), "WIN PN3 "},
        {"one square, both it and a square that stops the three are double threes: PN3, the "
         "open-four square first",
         Join(Join(Engine, {{10, 11, 'x'}, {10, 12, 'x'}, {11, 10, 'x'}, {12, 10, 'x'}}),
              Join(SplitThreeGapOnD,
                   {{3, 16, 'o'}, {18, 18, 'o'}, {1, 1, 'o'}, {18, 10, 'o'}, {16, 3, 'o'}})),
         "WIN PN3 "},
        {"two squares of one three, one of them the double three: PN3",
         Join(Engine, Join(OpenThreeEndOnD, OneFarO)), "WIN PN3 "},
        {"two squares of two threes, the first one stopped by the double three: PN4",
         Join(Join(Engine, FarX), Join(SplitThreeEndOnD, SplitThreeAway)), nullptr},
        {"one square, no defence is a threat: PN4", Join(Engine, Join(SplitThreeAway, OneFarO)),
         nullptr},
        {"three squares, the first two of a three the double three stops: PN2",
         Join(Join(Engine, FarX), Join(OpenThreeEndOnD, SplitThreeAway)), nullptr},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Position('x', C.Stones);
        Settings.SearchDepth = 3;
        const TSquare2 Move = Select();
        if (C.Claim) {
            EXPECT_EQ(Move, TSquare2(8, 8));
            char Prefix[64];
            std::snprintf(Prefix, sizeof Prefix, "%s%d/%d ", C.Claim, Prover->NodeCount,
                          Prover->SlotCount);
            EXPECT_TRUE(PrefixAndRemark(Message(), Prefix, WinSuffix)) << Message();
            EXPECT_EQ(SearchStats.AlphaBetaNodes, 0u);
        } else {
            EXPECT_NE(Message().compare(0, 6, "WIN PN"), 0) << Message();
            EXPECT_GT(SearchStats.AlphaBetaNodes, 0u);
        }
    }
}

// Without the root proof the root search finds the win two plies deep: after the double three,
// and after any open three that keeps it in reserve, the opponent's every answer loses. The
// first root move's win shortens the depth for the root moves after it to
// min(SearchDepth, 2) − 2, and the commentary prints the depth as lowered.
TEST_F(MoveSelectionTest, AWinFoundByTheRootSearchShortensTheDepth) {
    for (int32_t Depth : {5, 2, 1}) {
        SCOPED_TRACE(Depth);
        Position('x', DoubleThree);
        Settings.PNNodeLimits[0] = 0; // the root proof gives up at once
        Settings.SearchDepth = Depth;
        const TSquare2 Move = Select();
        EXPECT_GT(SearchStats.AlphaBetaNodes, 0u);
        const TMoveList& Root = Plies.PlyMoves[1];
        EXPECT_EQ(Root[0].Value[0], WinAt(2));
        const auto Played = std::find_if(
            Root.begin(), Root.end(), [&](const TCell& R) { return TSquare2(R.X, R.Y) == Move; });
        ASSERT_NE(Played, Root.end());
        EXPECT_EQ(Played->Value[0], WinAt(2)) << "the move is one of the wins";
        EXPECT_EQ(RootSearch.BestIndex, 1) << "the win was the first and only improvement";
        const int32_t Lowered = std::min(Depth, 2) - 2;
        EXPECT_EQ(Settings.SearchDepth, Lowered);
        EXPECT_TRUE(
            PrefixAndRemark(Message(), "WIN AB " + std::to_string(Lowered) + " ", WinSuffix))
            << Message();
    }
}

// Two open threes of the opponent and nothing of the engine's: every root move loses at once.
// The four squares that stop one of the threes get the +1 and so rank above the equal moves
// that do not; the move is drawn among those four, each of them as the draw says.
TEST_F(MoveSelectionTest, StoppingAnOpenThreeWinsTheTieAndTheDrawTakesEveryTiedMove) {
    const std::vector<TStone> Stones = Join(FarX, {{5, 5, 'o'},
                                                   {6, 5, 'o'},
                                                   {7, 5, 'o'},
                                                   {5, 12, 'o'},
                                                   {6, 12, 'o'},
                                                   {7, 12, 'o'},
                                                   {18, 12, 'x'},
                                                   {12, 1, 'x'}});
    const TSquares Stops = {{4, 5}, {8, 5}, {4, 12}, {8, 12}};
    TSquares Chosen;
    for (int32_t K = 0; K < 4; ++K) {
        SCOPED_TRACE(K);
        Position('x', Stones);
        test::TScriptedRandom Script({0, K}); // the remark, then the move
        SetRandom(&Script);
        const TSquare2 Move = Select();
        SetRandom(nullptr);
        EXPECT_TRUE(InGroup(Gloomy, Message())) << Message();
        EXPECT_EQ(Move, RootSquares(4)[size_t(K)]);
        Chosen.insert(Move);
        // Every searched root move: a loss at ply 1, plus 1 where it stops a three.
        int Searched = 0;
        for (const TCell& R : Plies.PlyMoves[1]) {
            if (R.Value[0] < -10001000) continue;
            ++Searched;
            EXPECT_EQ(R.Value[0], LossAt(1) + (R.Best[1] >= 8 ? 1 : 0))
                << int(R.X) << "," << int(R.Y);
            EXPECT_EQ(Stops.count({R.X, R.Y}), R.Best[1] >= 8 ? 1u : 0u);
        }
        EXPECT_GT(Searched, 4) << "moves that do not stop a three were searched too";
    }
    EXPECT_EQ(Chosen, Stops);
}

// With one stone the answer is not searched. With two stones and the second-move rules not
// applying, only the 3 × 3 block around (9, 9) is searched; with three, only the squares next
// to the opponent's stones; up to six, only those next to any stone.
TEST_F(MoveSelectionTest, EarlyMovesAndTheNarrowRootWindows) {
    Position('o', {{1, 10, 'x'}});
    EXPECT_EQ(Select(), TSquare2(9, 9));
    EXPECT_TRUE(InGroup(Cheeky, Message())) << Message();

    struct TCase {
        const char* Name;
        char Engine;
        std::vector<TStone> Stones;
        int MinX, MaxX, MinY, MaxY; // the squares searched: the empty ones of this window
    };
    const std::vector<TCase> Cases = {
        {"two stones, neither in the centre block",
         'x',
         {{3, 3, 'x'}, {15, 15, 'o'}},
         8,
         10,
         8,
         10},
        {"two stones, only the engine's in the centre block",
         'x',
         {{9, 9, 'x'}, {14, 13, 'o'}},
         8,
         10,
         8,
         10},
        {"two stones, the opponent's on the centre itself",
         'x',
         {{8, 8, 'x'}, {9, 9, 'o'}},
         8,
         10,
         8,
         10},
        {"three stones", 'o', {{5, 5, 'x'}, {6, 6, 'x'}, {15, 15, 'o'}}, 4, 7, 4, 7},
        {"four stones", 'x', {{5, 5, 'x'}, {6, 5, 'x'}, {5, 6, 'o'}, {6, 6, 'o'}}, 4, 7, 4, 7},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Position(C.Engine, C.Stones);
        Settings.SearchDepth = 3;
        const TSquare2 Move = Select();
        TSquares Expected;
        for (int X = C.MinX; X <= C.MaxX; ++X)
            for (int Y = C.MinY; Y <= C.MaxY; ++Y)
                if (MainBoard.Cell(X, Y).Content == SideNone) Expected.insert({X, Y});
        ASSERT_LE(Expected.size(), size_t(MoveListLength));
        EXPECT_EQ(Expected.count(Move), 1u);
        TSquares Searched;
        for (const TCell& R : Plies.PlyMoves[1])
            if (R.Value[0] >= -10001000) Searched.insert({R.X, R.Y});
        EXPECT_EQ(Searched, Expected);
        EXPECT_GT(SearchStats.AlphaBetaNodes, 0u);
    }
}

// Before the book lookup: when the best square stops an open three of the opponent, every
// square that neither makes nor stops a four is ruled out, stones included; otherwise only
// squares of value 0 change, to 20.
TEST(PrepareBookValuesTest, RulesOutQuietSquaresOrRaisesWorthlessOnes) {
    auto Board = std::make_unique<TBoard>();
    test::PlaceStones(*Board, {{5, 5, 'x'}});
    auto Set = [&](int X, int Y, uint8_t B0, uint8_t B1, int32_t V) {
        TCell& C = Board->Cell(X, Y);
        C.Best[0] = B0;
        C.Best[1] = B1;
        C.Value[0] = V;
    };
    Set(1, 1, 6, 6, 500);
    Set(1, 2, 7, 0, 500);
    Set(1, 3, 0, 7, 500);
    Set(1, 4, 0, 0, 0);
    Board->Cell(5, 5).Value[0] = -10000;
    auto Copy = std::make_unique<TBoard>(*Board);

    TCell E{};
    E.Best[1] = 8;
    PrepareBookValues(E, *Board);
    EXPECT_EQ(Board->Cell(1, 1).Value[0], -123456);
    EXPECT_EQ(Board->Cell(1, 2).Value[0], 500);
    EXPECT_EQ(Board->Cell(1, 3).Value[0], 500);
    EXPECT_EQ(Board->Cell(1, 4).Value[0], -123456);
    EXPECT_EQ(Board->Cell(5, 5).Value[0], -123456);

    for (uint8_t Other : {uint8_t(7), uint8_t(9)}) {
        auto Again = std::make_unique<TBoard>(*Copy);
        E.Best[1] = Other;
        PrepareBookValues(E, *Again);
        EXPECT_EQ(Again->Cell(1, 1).Value[0], 500);
        EXPECT_EQ(Again->Cell(1, 4).Value[0], 20);
        EXPECT_EQ(Again->Cell(5, 5).Value[0], -10000);
        EXPECT_EQ(Again->Cell(1, 4).Value[1], Copy->Cell(1, 4).Value[1]);
    }
}

// Reads "Val=%6d (%d/%d/%d)" back: the value (padded to six places), the tied count, the best
// index and the searched count; false when the text has any other form.
bool ReadValText(const std::string& Text, int& V, int& N, int& Best, int& Searched) {
    if (std::sscanf(Text.c_str(), "Val=%d (%d/%d/%d)", &V, &N, &Best, &Searched) != 4) return false;
    char Again[96];
    std::snprintf(Again, sizeof Again, "Val=%6d (%d/%d/%d)", V, N, Best, Searched);
    return Text == Again;
}

// A position from a real game searched to the end: the commentary gives the top value with the
// board balance, how many root moves share it, which root move was best and how many were
// searched; the move is one of the tied top moves.
TEST_F(MoveSelectionTest, ASearchedMoveIsCommentedWithItsValueAndCounts) {
    Position('o', {{7, 9, 'x'},
                   {9, 9, 'o'},
                   {8, 10, 'x'},
                   {9, 11, 'o'},
                   {8, 8, 'x'},
                   {9, 7, 'o'},
                   {9, 10, 'x'}});
    Settings.SearchDepth = 3;
    const TSquare2 Move = Select();
    int V = 0, N = 0, Best = 0, Searched = 0;
    ASSERT_TRUE(ReadValText(Message(), V, N, Best, Searched)) << Message();
    const TMoveList& Root = Plies.PlyMoves[1];
    EXPECT_EQ(V, Root[0].Value[0] + Evaluation.BoardBalance);
    int Tied = 1;
    while (Tied < MoveListLength && Root[size_t(Tied)].Value[0] == Root[0].Value[0]) ++Tied;
    EXPECT_EQ(N, Tied);
    EXPECT_EQ(Best, RootSearch.BestIndex);
    EXPECT_GE(Best, 1);
    EXPECT_EQ(Searched, MoveListLength);
    const auto Top = RootSquares(Tied);
    EXPECT_NE(std::find(Top.begin(), Top.end(), Move), Top.end());
}

// A position the book knows, with two recommended replies: the book's values decide among
// them, nothing is searched, and the commentary keeps the counts of the last root search.
TEST_F(MoveSelectionTest, ABookHitSkipsTheSearchAndKeepsTheRootCounts) {
    const std::string Folder = Dir.Path() + "/zivor";
    TBookPosition Known;
    Known.ToMove = {{9, 9}, {11, 10}};
    Known.Other = {{10, 9}, {9, 11}};
    TOpenning_Book Book;
    for (TBookSquare Reply : {TBookSquare{10, 11}, TBookSquare{8, 10}}) {
        Known.Reply = Reply;
        PutBookEntry(Book, MakeBookEntry(Known));
    }
    test::WriteFile(BookFileName(Folder, 4), EncodeBook(Book));

    TSquares Chosen;
    for (int32_t K = 0; K < 2; ++K) {
        SCOPED_TRACE(K);
        Position('x', {{9, 9, 'x'}, {11, 10, 'x'}, {10, 9, 'o'}, {9, 11, 'o'}});
        RootSearch = TRootSearch{7, 3}; // as a root search earlier in the process left them
        test::TScriptedRandom Script({K});
        SetRandom(&Script);
        const TSquare2 Move = Select();
        SetRandom(nullptr);
        Chosen.insert(Move);
        EXPECT_EQ(Move, RootSquares(2)[size_t(K)]);
        EXPECT_EQ(Plies.PlyBoards[1].Cell(Move.first, Move.second).Value[0], BookFavouriteValue);
        char Expected[64];
        std::snprintf(Expected, sizeof Expected, "Val=%6d (2/7/3)",
                      BookFavouriteValue + Evaluation.BoardBalance);
        EXPECT_EQ(Message(), Expected);
        EXPECT_EQ(SearchStats.AlphaBetaNodes, 0u);
        EXPECT_EQ(SearchStats.ProofNodes, 0u);
    }
    EXPECT_EQ(Chosen, (TSquares{{10, 11}, {8, 10}}));
}

// A clock that stands still until the root search is below the root in root move number
// Move, and from then on reads a day later.
class TRootMoveClock final : public IClock {
public:
    explicit TRootMoveClock(int32_t AMove) : Move(AMove) {}
    double Now() override {
        if (RootSearch.SearchedCount >= Move - 1 && Plies.Ply >= 2) Late = true;
        return Late ? Start + 1.0 : Start;
    }
    const int32_t Move;
    double Start = 45000.0;
    bool Late = false;
};

// The time runs out while the first or the second root move is searched. The first one keeps
// its value and heads the list; a second one gets the value of a cut search and goes last; the
// rest stay unsearched.
TEST_F(MoveSelectionTest, TimeRunningOutKeepsTheFirstRootMove) {
    for (int32_t CutMove : {1, 2}) {
        SCOPED_TRACE(CutMove);
        Position('x', {{7, 9, 'x'}, {9, 9, 'o'}, {8, 10, 'x'}, {9, 11, 'o'}});
        TRootMoveClock Late(CutMove);
        SetClock(&Late);
        TimeControl.StartTime = Late.Start;
        const TSquare2 Move = Select();
        SetClock(&Run->FixedClock);
        ASSERT_TRUE(Late.Late);
        EXPECT_EQ(RootSearch.SearchedCount, 1);
        EXPECT_EQ(RootSearch.BestIndex, 1);
        const TMoveList& Root = Plies.PlyMoves[1];
        EXPECT_GT(Root[0].Value[0], -10000500);
        int Cut = 0, Unsearched = 0;
        for (const TCell& R : Root) {
            Cut += R.Value[0] == -10050000;
            Unsearched += R.Value[0] == -10000500;
        }
        EXPECT_EQ(Cut, CutMove - 1);
        EXPECT_EQ(Unsearched, MoveListLength - CutMove);
        EXPECT_EQ(Root[MoveListLength - 1].Value[0], CutMove == 2 ? -10050000 : -10000500);
        char Expected[64];
        std::snprintf(Expected, sizeof Expected, "Val=%6d (1/1/1)",
                      Root[0].Value[0] + Evaluation.BoardBalance);
        EXPECT_EQ(Message(), Expected);
        // The root list rebuilt from the root board: its head was the first root move.
        BuildMoveList(1);
        EXPECT_EQ(Move, RootSquares(1)[0]);
    }
}

// Time already over when the root list is built: its head is played as it stands, with no
// search and no commentary.
TEST_F(MoveSelectionTest, TimeOverBeforeAnySearchPlaysTheHeadOfTheRootList) {
    Position('x', {{7, 9, 'x'}, {9, 9, 'o'}, {8, 10, 'x'}, {9, 11, 'o'}});
    TimeControl.StartTime = Run->FixedClock.Days - 1.0; // the turn began a day ago
    const TSquare2 Move = Select();
    EXPECT_EQ(Move, RootSquares(1)[0]);
    EXPECT_EQ(SearchStats.Total(), 0u);
    EXPECT_EQ(Message(), "");
}

} // namespace
} // namespace zivor
