// Tests of the full-time search's threat-space search: wins by fours and by threats on a table
// of known positions, each found within a node budget and each proof checked against every
// reply the defender has; positions whose attacking lines are all refuted, one of them by the
// defender's counter-fours; and the root threat guard.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/Evaluation.h"
#include "board/Patterns.h"
#include "board/RunLists.h"
#include "fullsearch/ThreatSpace.h"
#include "tests/SearchPositions.h"

namespace zivor::test {

namespace {

// A run set up for the threat searches with the engine playing x; every search starts with an
// empty table, so no result carries over from one position to the next.
class ThreatSpaceTest : public ::testing::Test {
protected:
    TSearchRun Run{SideX};

    // B set up on Stones, evaluated, with colour index Mover (0 x, 1 o) to move.
    void Start(const std::vector<TStone>& Stones, int Mover) {
        ClearCandidateLists();
        ClearThreatTable();
        PlaceStones(Position, Stones);
        EvaluateBoard(Position);
        B.Start(Position, Mover);
    }

    static TBoard Position;
    TSearchBoard B;
};

TBoard ThreatSpaceTest::Position;

// The stones of a game's moves "X,Y X,Y …", x first.
std::vector<TStone> GameStones(const std::string& Moves) {
    std::vector<TStone> Stones;
    std::istringstream In(Moves);
    std::string Move;
    while (In >> Move) {
        const size_t Comma = Move.find(',');
        Stones.push_back({std::stoi(Move.substr(0, Comma)), std::stoi(Move.substr(Comma + 1)),
                          Stones.size() % 2 == 0 ? 'x' : 'o'});
    }
    return Stones;
}

// Whether the side to move on B wins within Left attacking moves against every reply: the
// attacker plays the threat search's move, and every empty square within two of a stone (where
// every four, every defence of a three and every counter-four lies) is tried for the defender.
bool HoldsAgainstEveryReply(TSearchBoard& B, int Left) {
    const int A = B.Mover(), D = 1 - A;
    if (Lists.FiveSquares[A]->Count() > 0) return true;
    if (Lists.FiveSquares[D]->Count() >= 2) return false;
    if (Lists.OpenFourSquares[A]->Count() > 0 && Lists.FiveSquares[D]->Count() == 0) return true;
    if (Left <= 0) return false;
    TThreatBudget Budget{200000, 0};
    int32_t Move = -1;
    if (SolveVct(B, Left, Budget, Move) != TThreatResult::Win) return false;
    B.Make(Move / BoardSize, Move % BoardSize);
    bool Holds = true;
    for (int X = 0; X < BoardSize && Holds; ++X)
        for (int Y = 0; Y < BoardSize && Holds; ++Y) {
            if (B.Cell(X, Y).Content != SideNone) continue;
            bool Near = false;
            for (int DX = -2; DX <= 2 && !Near; ++DX)
                for (int DY = -2; DY <= 2 && !Near; ++DY)
                    Near = OnBoard(X + DX, Y + DY) && B.Cell(X + DX, Y + DY).Content != SideNone;
            if (!Near) continue;
            if (B.Cell(X, Y).Best[D] == CodeFive) {
                Holds = false; // the defender completes five
                break;
            }
            B.Make(X, Y);
            Holds = HoldsAgainstEveryReply(B, Left - 1);
            B.Unmake();
        }
    B.Unmake();
    return Holds;
}

// A known position: its stones, the side to move, the search and what it shows.
struct TThreatCase {
    const char* Name;
    std::vector<TStone> Stones;
    int Mover;          // colour index to move: 0 x, 1 o
    bool Vct;           // the search by threats, or else by fours
    bool Wins;          // whether the side to move wins
    int MinDepth;       // fewest attacking moves of a win (a shallower search finds none)
    int CheckDepth;     // attacking moves within which the proof is checked against every reply, 0:
                        // none
    int QuietMoves = 0; // quiet moves that threaten a win by fours a line may start with
};

// Scattered stones of o that take part in nothing.
const std::vector<TStone> QuietO = {{3, 3, 'o'}, {16, 16, 'o'}, {3, 16, 'o'}, {16, 3, 'o'}};

std::vector<TStone> With(std::vector<TStone> Stones, const std::vector<TStone>& More) {
    Stones.insert(Stones.end(), More.begin(), More.end());
    return Stones;
}

// A closed three of x on row 10 (o at 4,10) and two x stones on column 8: the four at 8,10,
// once blocked at 9,10, leaves x an open four on column 8.
const std::vector<TStone> FourThenOpenFour = With(
    {{4, 10, 'o'}, {5, 10, 'x'}, {6, 10, 'x'}, {7, 10, 'x'}, {8, 7, 'x'}, {8, 8, 'x'}}, QuietO);

// A closed three of o on column 9 (x at 9,6): o's block at 9,10 is a four of its own.
const std::vector<TStone> CounterColumn = {{9, 6, 'x'}, {9, 7, 'o'}, {9, 8, 'o'}, {9, 9, 'o'}};

// x's double three at 11,9 (row 9 and column 11).
const std::vector<TStone> DoubleThree =
    With({{9, 9, 'x'}, {10, 9, 'x'}, {11, 11, 'x'}, {11, 12, 'x'}}, QuietO);

// o's double four at 3,6 far from x's stones: column 3 and row 6, each closed by x.
const std::vector<TStone> FarDoubleFour = {{3, 2, 'x'},   {3, 3, 'o'}, {3, 4, 'o'}, {3, 5, 'o'},
                                           {7, 6, 'x'},   {4, 6, 'o'}, {5, 6, 'o'}, {6, 6, 'o'},
                                           {16, 16, 'o'}, {16, 3, 'o'}};

const std::vector<TThreatCase>& Cases() {
    static const std::vector<TThreatCase> Table = {
        {"two fours at once", TwoFoursAtOnce, 0, false, true, 1, 0},
        {"a four, then an open four", FourThenOpenFour, 0, false, true, 1, 0},
        {"the block of the four is a counter-four", With(FourThenOpenFour, CounterColumn), 0, false,
         false, 0, 0},
        {"every four is blocked for good",
         With({{4, 10, 'o'}, {5, 10, 'x'}, {6, 10, 'x'}, {7, 10, 'x'}}, QuietO), 0, false, false, 0,
         0},
        {"a double three", DoubleThree, 0, true, true, 1, 2},
        {"a double three, no win by fours", DoubleThree, 0, false, false, 0, 0},
        {"a double three against a win by fours", With(DoubleThree, FarDoubleFour), 0, true, false,
         0, 0},
        {"a lone open two", With({{9, 9, 'x'}, {10, 9, 'x'}}, QuietO), 0, true, false, 0, 0},
        {"a game's win by threats in the opening",
         GameStones("9,9 10,11 9,8 9,7 8,9 10,9 8,8 8,10"), 0, true, true, 2, 0},
        // o's quiet 7,8 threatens a win by fours that no answer stops (a strong engine's win
        // in nine plies).
        {"a game's win that starts with a quiet move",
         GameStones("6,4 7,5 8,4 8,6 6,6 8,5 9,5 9,7 9,6 8,7 10,9"), 1, true, true, 2, 0, 1},
    };
    return Table;
}

} // namespace

// Every known position: a win is found within the budget and not within fewer attacking moves
// than it needs, its proof holds against every reply, and the board is left as it was; a
// position without a win reports none.
TEST_F(ThreatSpaceTest, KnownPositions) {
    for (const TThreatCase& C : Cases()) {
        Start(C.Stones, C.Mover);
        const uint64_t Key = B.Key();
        TThreatBudget Budget{200000, 0};
        int32_t Move = -1;
        const TThreatResult R =
            C.Vct ? SolveVct(B, 12, Budget, Move, C.QuietMoves) : SolveVcf(B, 12, Budget, Move);
        EXPECT_EQ(R, C.Wins ? TThreatResult::Win : TThreatResult::Loss) << C.Name;
        if (!C.Vct) {
            // The node search on the masks sees the same, and names the squares of a win.
            TThreatBudget Node{200000, 0};
            TMaskLine Line;
            EXPECT_EQ(FindNodeVcf(B, C.Mover, 12, Node, &Line), R) << C.Name;
            EXPECT_EQ(Line.Count > 0, C.Wins) << C.Name;
        }
        EXPECT_EQ(B.Ply(), 0) << C.Name;
        EXPECT_EQ(B.Key(), Key) << C.Name;
        if (!C.Wins) continue;
        ASSERT_GE(Move, 0) << C.Name;
        EXPECT_EQ(B.Cell(Move / BoardSize, Move % BoardSize).Content, SideNone) << C.Name;
        if (C.MinDepth > 1) {
            Start(C.Stones, C.Mover);
            TThreatBudget Shallow{200000, 0};
            EXPECT_NE(C.Vct ? SolveVct(B, C.MinDepth - 1, Shallow, Move, C.QuietMoves)
                            : SolveVcf(B, C.MinDepth - 1, Shallow, Move),
                      TThreatResult::Win)
                << C.Name;
        }
        if (C.CheckDepth > 0) {
            Start(C.Stones, C.Mover);
            EXPECT_TRUE(HoldsAgainstEveryReply(B, C.CheckDepth)) << C.Name;
        }
    }
}

// On random positions a win by fours of the node search is one of the board's search too, for
// either colour, and neither changes the position.
TEST_F(ThreatSpaceTest, NodeSearchWinsAreWinsByFours) {
    int Wins = 0;
    for (uint32_t Seed = 1; Seed <= 300; ++Seed) {
        ClearCandidateLists();
        ClearThreatTable();
        RandomPosition(Position, Seed, 24 + int(Seed % 12));
        EvaluateBoard(Position);
        B.Start(Position, 0);
        if (ClassifyNode(0) != TNodeKind::Quiet) continue;
        for (int Attacker = 0; Attacker < 2; ++Attacker) {
            TThreatBudget Node{100000, 0};
            if (FindNodeVcf(B, Attacker, 12, Node, nullptr) != TThreatResult::Win) continue;
            ++Wins;
            if (Attacker != B.Mover()) B.MakeNull();
            TThreatBudget Full{1000000, 0};
            int32_t Move = -1;
            EXPECT_EQ(SolveVcf(B, 30, Full, Move), TThreatResult::Win) << "seed " << Seed;
            while (B.Ply() > 0) B.Unmake();
        }
        EXPECT_EQ(B.Key(), ComputeKey(Position, 0));
    }
    EXPECT_GT(Wins, 0) << "the random positions hold some wins by fours";
}

// Wins by fours that the rule decides: each position once under freestyle and once under the
// other rule, searched by fours and by threats, on the board and on the line masks.
TEST_F(ThreatSpaceTest, TheRuleDecidesWhatWins) {
    struct TRuleCase {
        const char* Name;
        std::vector<TStone> Stones;
        int Mover;
        TRule Rule;
        bool WinsUnderRule, WinsInFreestyle;
        int FirstMove; // X·20 + Y of the win under the rule, −1: any
    };
    // x's four on row 8 and three on column 9 meet at 9,8: two fours at once.
    const std::vector<TStone> DoubleFour = With({{5, 8, 'o'},
                                                 {6, 8, 'x'},
                                                 {7, 8, 'x'},
                                                 {8, 8, 'x'},
                                                 {9, 4, 'o'},
                                                 {9, 5, 'x'},
                                                 {9, 6, 'x'},
                                                 {9, 7, 'x'}},
                                                QuietO);
    // x's threes on row 9 and column 9 make 9,9 a double three; o's closed three on the
    // diagonal makes its five-square there after 13,13.
    const std::vector<TStone> BlockOnADoubleThree = {
        {7, 9, 'x'},   {8, 9, 'x'},   {9, 7, 'x'},   {9, 8, 'x'}, {8, 8, 'x'}, {14, 14, 'x'},
        {10, 10, 'o'}, {11, 11, 'o'}, {12, 12, 'o'}, {3, 3, 'o'}, {16, 3, 'o'}};
    const std::vector<TRuleCase> Table = {
        // An x stone at 9,10 turns the column's five into six, which wins only in freestyle.
        {"a double four whose second five is six", With(DoubleFour, {{9, 10, 'x'}, {16, 16, 'o'}}),
         0, TRule::Standard, false, true, -1},
        {"renju's black may not make two fours", DoubleFour, 0, TRule::Renju, false, true, -1},
        {"renju's white fours where black may not block", BlockOnADoubleThree, 1, TRule::Renju,
         true, false, 13 * BoardSize + 13},
    };
    for (const TRuleCase& C : Table)
        for (const bool UnderRule : {true, false}) {
            GameRules = TGameRules{20, 20, UnderRule ? C.Rule : TRule::Freestyle};
            const bool Wins = UnderRule ? C.WinsUnderRule : C.WinsInFreestyle;
            const std::string Name = std::string(C.Name) + (UnderRule ? " (rule)" : " (freestyle)");
            Start(C.Stones, C.Mover);
            TThreatBudget Budget{200000, 0};
            int32_t Move = -1;
            EXPECT_EQ(SolveVcf(B, 12, Budget, Move) == TThreatResult::Win, Wins) << Name;
            if (Wins && UnderRule && C.FirstMove >= 0) {
                EXPECT_EQ(Move, C.FirstMove) << Name;
            }
            TThreatBudget Node{200000, 0};
            EXPECT_EQ(FindNodeVcf(B, C.Mover, 12, Node, nullptr) == TThreatResult::Win, Wins)
                << Name;
            Start(C.Stones, C.Mover);
            // x has a longer win by threats in the first two positions; one attacking move
            // shows the rule.
            TThreatBudget Threats{200000, 0};
            EXPECT_EQ(SolveVct(B, 1, Threats, Move, 0) == TThreatResult::Win, Wins) << Name;
            EXPECT_EQ(B.Ply(), 0) << Name;
        }
    GameRules = TGameRules{};
}

// A search that runs out of budget says so instead of claiming a refutation.
TEST_F(ThreatSpaceTest, ExhaustedBudgetIsNoRefutation) {
    Start(GameStones("9,9 10,11 9,8 9,7 8,9 10,9 8,8 8,10"), 0);
    TThreatBudget Budget{3, 0};
    int32_t Move = -1;
    EXPECT_EQ(SolveVct(B, 12, Budget, Move), TThreatResult::Unknown);
}

// The guard drops the moves after which the opponent wins by threats and keeps the defences;
// when every move loses it keeps them all.
TEST_F(ThreatSpaceTest, RootGuardDropsLostMovesButNeverAll) {
    auto Square = [](int X, int Y) { return int16_t(X * BoardSize + Y); };
    // o's open three on row 9 (6,9 7,9 8,9): only its defences hold.
    const std::vector<TStone> OneThree = {{6, 9, 'o'},   {7, 9, 'o'},  {8, 9, 'o'},
                                          {12, 14, 'x'}, {14, 4, 'x'}, {4, 15, 'x'}};
    Start(OneThree, 0);
    TScoredMove Moves[4] = {
        {Square(12, 12), 0}, {Square(9, 9), 0}, {Square(2, 2), 0}, {Square(5, 9), 0}};
    int N = 4;
    TGuardReport Report = GuardRootMoves(B, Moves, N, 100000, 20000, 0);
    EXPECT_TRUE(Report.PassThreat);
    ASSERT_EQ(N, 2);
    EXPECT_EQ(Moves[0].Square, Square(9, 9));
    EXPECT_EQ(Moves[1].Square, Square(5, 9));
    EXPECT_EQ(B.Ply(), 0);

    // A second open three on column 12: no move stops both, and every move is kept.
    Start(With(OneThree, {{12, 3, 'o'}, {12, 4, 'o'}, {12, 5, 'o'}}), 0);
    TScoredMove All[3] = {{Square(9, 9), 0}, {Square(12, 6), 0}, {Square(2, 2), 0}};
    N = 3;
    Report = GuardRootMoves(B, All, N, 100000, 20000, 0);
    EXPECT_EQ(N, 3);
    EXPECT_EQ(Report.Dropped, 0);

    // No threat of o at all: nothing is checked.
    Start(With({{9, 9, 'o'}}, {{12, 14, 'x'}}), 0);
    TScoredMove Quiet[2] = {{Square(10, 10), 0}, {Square(2, 2), 0}};
    N = 2;
    Report = GuardRootMoves(B, Quiet, N, 100000, 20000, 0);
    EXPECT_EQ(N, 2);
    EXPECT_EQ(Report.Checked, 0);
    EXPECT_FALSE(Report.PassThreat);
}

} // namespace zivor::test
