// Tests of the full-time search: the incremental key and cell values against a computation
// from scratch after random move sequences, the transposition table, the time plan, the
// threat searches and the search on small positions, and node-limited determinism.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "board/Evaluation.h"
#include "board/RunLists.h"
#include "fullsearch/FullSearch.h"
#include "tests/SearchPositions.h"
#include "turn/RunState.h"
#include "turn/TurnDriver.h"

namespace zivor::test {

namespace {

// A run set up for the full-time search with the engine playing x.
class FullSearchTest : public ::testing::Test {
protected:
    TSearchRun Run{SideX};

    // The board of Stones, evaluated, its squares filed in the candidate lists.
    TBoard& Evaluated(const std::vector<TStone>& Stones) {
        ClearCandidateLists();
        PlaceStones(Position, Stones);
        EvaluateBoard(Position);
        return Position;
    }

    // A request of the full-time search for Stones, the side to move playing, after Nodes
    // nodes (0: by its time limits), in the game Rules.
    TMoveRequest Request(const std::vector<TStone>& Stones, int64_t Nodes,
                         const TGameRules& Rules = {}) const {
        TMoveRequest Request;
        Request.Rules = Rules;
        Request.Search = TSearchKind::Full;
        Request.NodeLimit = Nodes;
        Request.HashMiB = 4;
        int Xs = 0, Os = 0;
        for (const TStone& S : Stones) {
            Request.Position.Stones[S.X][S.Y] = S.Side == 'x' ? SideX : SideO;
            (S.Side == 'x' ? Xs : Os) += 1;
        }
        Request.Position.MySide = Xs > Os ? SideO : SideX;
        Request.StartTime = Run.FixedClock.Days;
        return Request;
    }

    // The engine's move for Stones by the turn path, node-limited, in the game Rules.
    TMoveAnswer Play(const std::vector<TStone>& Stones, int64_t Nodes = 20000,
                     const TGameRules& Rules = {}) {
        return Played(Request(Stones, Nodes, Rules));
    }

    // The turn path's answer; it makes the run objects of its own.
    static TMoveAnswer Played(const TMoveRequest& Request) {
        FreeRunObjects();
        return PlayMove(Request);
    }

    static TBoard Position;
};

TBoard FullSearchTest::Position;

// An observer that keeps what it hears: the root events in order ("start D", "pos M",
// "done M", "best M") and every iteration.
class TRecordingObserver final : public IFullObserver {
public:
    void OnIterationStart(int32_t Depth) override {
        Events.push_back("start " + std::to_string(Depth));
    }
    void OnRootMove(int32_t Move) override { Events.push_back("pos " + std::to_string(Move)); }
    void OnRootMoveDone(int32_t Move, int32_t, bool Best) override {
        Events.push_back("done " + std::to_string(Move));
        if (Best) Events.push_back("best " + std::to_string(Move));
    }
    void OnIteration(const TFullIteration& Iteration) override {
        Events.push_back("iteration " + std::to_string(Iteration.Depth));
        Iterations.push_back(Iteration);
    }
    std::vector<std::string> Events;
    std::vector<TFullIteration> Iterations;
};

// An opening without threats, for the searches that must run a while.
const std::vector<TStone> QuietStones = {{9, 9, 'x'}, {10, 10, 'o'}, {9, 10, 'x'}, {10, 9, 'o'}};

// Whether two boards hold the same stones, line words, box and cell values.
bool SameBoard(const TBoard& A, const TBoard& B) {
    if (std::memcmp(&A.Masks, &B.Masks, sizeof A.Masks) != 0) return false;
    if (A.MinX != B.MinX || A.MaxX != B.MaxX || A.MinY != B.MinY || A.MaxY != B.MaxY) return false;
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            const TCell &P = A.Cell(X, Y), &Q = B.Cell(X, Y);
            if (P.Content != Q.Content) return false;
            if (P.Content != SideNone) continue;
            if (P.DirCodes != Q.DirCodes || P.Best[0] != Q.Best[0] || P.Best[1] != Q.Best[1] ||
                P.Sum[0] != Q.Sum[0] || P.Sum[1] != Q.Sum[1] || P.Value[0] != Q.Value[0] ||
                P.RenjuMark != Q.RenjuMark)
                return false;
        }
    return true;
}

// Fresh as the stones of Board placed on an empty record and evaluated, the candidate lists
// filed from it alone.
void FromScratch(const TBoard& Board, TBoard& Fresh) {
    ClearCandidateLists();
    std::memset(&Fresh, 0, sizeof Fresh);
    ResetBoard(Fresh);
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y)
            if (Board.Cell(X, Y).Content != SideNone)
                PlaceStone(Board.Cell(X, Y).Content, int8_t(X), int8_t(Y), Fresh);
    EvaluateBoard(Fresh);
}

} // namespace

// After every move of random sequences (passes among them) the incremental key, cell values,
// candidate lists, the learned weights of every cell and their totals, and the evaluation equal
// those computed from scratch; taking every move back restores the start. So under every rule
// and on a smaller board, where renju's forbidden squares also change through stones off their
// lines.
TEST_F(FullSearchTest, IncrementalStateMatchesAComputationFromScratch) {
    const TGameRules Games[] = {{},
                                {15, 15, TRule::Standard},
                                {15, 15, TRule::Renju},
                                {20, 20, TRule::Renju},
                                {16, 18, TRule::Freestyle}};
    for (const TGameRules& Game : Games)
        for (uint32_t Seed = 1; Seed <= 6; ++Seed) {
            GameRules = Game;
            TBoard Start;
            RandomPosition(Start, Seed, 14);
            ClearCandidateLists();
            EvaluateBoard(Start);
            const auto StartLists = CandidateSets();
            TSearchBoard B;
            B.Start(Start, 0);
            TTestRandom R(Seed * 7);
            static TBoard Fresh;
            for (int Step = 0; Step < 60; ++Step) {
                const bool Back = B.Ply() > 0 && (B.Ply() >= 24 || R.Next(3) == 0);
                if (Back) {
                    B.Unmake();
                } else if (R.Next(8) == 0) {
                    B.MakeNull();
                } else {
                    // The 20 × 20 freestyle walk keeps off the edge; the others reach it.
                    const bool Default = Game == TGameRules{};
                    int X, Y;
                    do {
                        X = Default ? 3 + R.Next(14) : R.Next(Game.Width);
                        Y = Default ? 3 + R.Next(14) : R.Next(Game.Height);
                    } while (B.Cell(X, Y).Content != SideNone);
                    B.Make(X, Y);
                }
                const std::string Where = std::string(RuleName(Game.Rule)) + " " +
                                          std::to_string(Game.Width) + " seed " +
                                          std::to_string(Seed) + " step " + std::to_string(Step);
                ASSERT_EQ(B.Key(), ComputeKey(B.Board(), B.Mover())) << Where;
                // The same stones evaluated from scratch.
                const auto Lists = CandidateSets();
                FromScratch(B.Board(), Fresh);
                ASSERT_TRUE(SameBoard(B.Board(), Fresh)) << Where;
                ASSERT_EQ(Lists, CandidateSets()) << Where;
                TSearchBoard Scratch;
                Scratch.Start(Fresh, B.Mover());
                for (int C = 0; C < 2; ++C)
                    for (int Role : {RoleMover, RoleOther})
                        ASSERT_EQ(B.Potential(C, Role), Scratch.Potential(C, Role)) << Where;
                ASSERT_EQ(B.Evaluate(), EvaluateFromScratch(Fresh, B.Mover())) << Where;
                for (int X = 0; X < Game.Width; ++X)
                    for (int Y = 0; Y < Game.Height; ++Y) {
                        const TCellWeights Kept = B.WeightsAt(X, Y);
                        const TCellWeights Computed = CellWeightsOf(Fresh.Cell(X, Y));
                        for (int C = 0; C < 2; ++C) {
                            ASSERT_EQ(Kept.Of[C].Mover, Computed.Of[C].Mover)
                                << Where << " square " << X << "," << Y;
                            ASSERT_EQ(Kept.Of[C].Other, Computed.Of[C].Other)
                                << Where << " square " << X << "," << Y;
                            ASSERT_EQ(B.PotentialAt(X, Y, C), CellPotential(Fresh.Cell(X, Y), C))
                                << Where << " square " << X << "," << Y;
                        }
                    }
                // The lists of a fresh evaluation are the same sets, so the walk goes on with them.
                FromScratch(B.Board(), Fresh);
            }
            while (B.Ply() > 0) B.Unmake();
            EXPECT_TRUE(SameBoard(B.Board(), Start));
            EXPECT_EQ(B.Key(), ComputeKey(Start, 0));
            EXPECT_EQ(StartLists, CandidateSets());
            EXPECT_EQ(B.Evaluate(), EvaluateFromScratch(Start, 0));
        }
    GameRules = TGameRules{};
}

// Under renju a black stone can lift the ban on a double three off its lines: (7, 7) makes two
// threes, and the last stone, far from them, makes the split three's only straight-four square
// (9, 7) a double four (with the row's four it makes there), which leaves that three false and (7,
// 7) allowed. Taking it back bans it again.
TEST_F(FullSearchTest, UnderRenjuAStoneOffADoubleThreesLinesLiftsItsBan) {
    GameRules = TGameRules{15, 15, TRule::Renju};
    const std::vector<TStone> Stones = {{8, 7, 'x'},  {10, 7, 'x'}, {7, 8, 'x'}, {7, 9, 'x'},
                                        {10, 8, 'x'}, {11, 9, 'x'}, {1, 1, 'o'}, {1, 3, 'o'},
                                        {1, 5, 'o'},  {1, 7, 'o'},  {1, 9, 'o'}, {1, 11, 'o'}};
    const TBoard& Start = Evaluated(Stones);
    const int Black = Sides.ColourIndex[SideX];
    ASSERT_EQ(Start.Cell(7, 7).RenjuMark, RenjuForbidden | RenjuFarReach);
    TSearchBoard B;
    B.Start(Start, Black);
    B.Make(12, 10);
    EXPECT_EQ(B.Cell(7, 7).RenjuMark, RenjuFarReach);
    EXPECT_EQ(B.Cell(7, 7).Best[Black], 6);
    EXPECT_TRUE(Lists.ThreeSquares[Black]->Contains(7, 7));
    static TBoard Fresh;
    const auto Incremental = CandidateSets();
    FromScratch(B.Board(), Fresh);
    EXPECT_TRUE(SameBoard(B.Board(), Fresh));
    EXPECT_EQ(Incremental, CandidateSets());
    B.Unmake();
    EXPECT_TRUE(SameBoard(B.Board(), Start));
    EXPECT_FALSE(Lists.ThreeSquares[Black]->Contains(7, 7));
    GameRules = TGameRules{};
}

// A square where one stone makes two shapes at once, each of which builds towards a threat, is
// worth more to its colour than the same shapes made on their own squares: x at 9,9 with the
// stones of Both makes what it makes with those of First and with those of Second together. (Two
// open threes at once are left to the fit: in the engine's games a side to move with such a
// square in a quiet position won little more often than one without.)
TEST_F(FullSearchTest, SquaresOfCombinedShapesOutweighTheirParts) {
    struct TCase {
        const char* Name;
        std::vector<TStone> First, Second;
    };
    const TCase Cases[] = {
        {"three and two", {{8, 9, 'x'}, {10, 9, 'x'}}, {{9, 10, 'x'}}},
        {"two and two", {{8, 9, 'x'}}, {{9, 10, 'x'}}},
        {"four and three",
         {{8, 9, 'x'}, {10, 9, 'x'}, {11, 9, 'x'}, {12, 9, 'o'}},
         {{9, 10, 'x'}, {9, 8, 'x'}}},
    };
    const int X = Sides.ColourIndex[SideX];
    for (const TCase& C : Cases) {
        const int32_t First = CellPotential(Evaluated(C.First).Cell(9, 9), X);
        const int32_t Second = CellPotential(Evaluated(C.Second).Cell(9, 9), X);
        std::vector<TStone> Both = C.First;
        Both.insert(Both.end(), C.Second.begin(), C.Second.end());
        const int32_t Together = CellPotential(Evaluated(Both).Cell(9, 9), X);
        // Each part alone, on a board of the other's stones only, shows the lone stone's value
        // too; the parts' sum is taken without counting that value twice.
        const int32_t Empty = CellPotential(Evaluated({{15, 15, 'o'}}).Cell(9, 9), X);
        EXPECT_GT(Together, First + Second - Empty) << C.Name;
    }
}

// Stores come back from probes; a bucket keeps its deeper entries and gives way first with
// entries of earlier searches; win scores are kept as distances from the node.
TEST(TransTableTest, StoreProbeAndReplacement) {
    TTransTable Table;
    Table.Resize(1);
    const uint64_t N = Table.BucketCount();
    ASSERT_GT(N, 0u);
    EXPECT_FALSE(Table.Probe(12345).Hit);
    Table.Store(12345, 77, 5, TBound::Exact, 210);
    TProbe P = Table.Probe(12345);
    ASSERT_TRUE(P.Hit);
    EXPECT_EQ(P.Score, 77);
    EXPECT_EQ(P.Depth, 5);
    EXPECT_EQ(P.Bound, TBound::Exact);
    EXPECT_EQ(P.Move, 210);
    // A result without a move keeps the stored one.
    Table.Store(12345, 80, 6, TBound::Lower, -1);
    EXPECT_EQ(Table.Probe(12345).Move, 210);
    EXPECT_EQ(Table.Probe(12345).Bound, TBound::Lower);

    // Five keys of one bucket, depths 9, 3, 7, 8 and then 4: the shallowest (3) goes.
    Table.Clear();
    const uint64_t K[5] = {7, 7 + N, 7 + 2 * N, 7 + 3 * N, 7 + 4 * N};
    const int Depths[5] = {9, 3, 7, 8, 4};
    for (int I = 0; I < 5; ++I) Table.Store(K[I], I, Depths[I], TBound::Exact, I);
    EXPECT_FALSE(Table.Probe(K[1]).Hit);
    for (int I : {0, 2, 3, 4}) EXPECT_TRUE(Table.Probe(K[I]).Hit) << I;

    // After two new searches the old deep entries count as shallower than a fresh one.
    Table.NewSearch();
    Table.NewSearch();
    Table.Store(7 + 5 * N, 0, 2, TBound::Exact, 0);
    EXPECT_TRUE(Table.Probe(7 + 5 * N).Hit);
    EXPECT_TRUE(Table.Probe(K[0]).Hit); // depth 9 − 8 still beats the depth-4 entry's 4 − 8
    EXPECT_FALSE(Table.Probe(K[4]).Hit);

    for (int Ply : {0, 3, 17}) {
        const int32_t Win = FullWinScore - 25, Loss = -(FullWinScore - 25);
        EXPECT_EQ(ScoreFromTable(ScoreToTable(Win, Ply), Ply), Win);
        EXPECT_EQ(ScoreFromTable(ScoreToTable(Loss, Ply), Ply), Loss);
        EXPECT_EQ(ScoreToTable(123, Ply), 123);
    }
    // The same node reached two plies later from the root: its win lies two plies further.
    EXPECT_EQ(ScoreFromTable(ScoreToTable(FullWinScore - 25, 3), 5), FullWinScore - 27);
}

// The time plan for the limits a front end may send.
TEST(TimePlanTest, TargetAndHardLimitFromTheTurnsLimits) {
    struct TCase {
        const char* Name;
        TClockLimits Limits;
        int64_t MinTarget, MaxTarget, MinHard, MaxHard;
    };
    const TCase Cases[] = {
        {"turn only", {1000, std::nullopt, std::nullopt}, 500, 800, 800, 960},
        {"turn and plenty left", {5000, 120000, 120000}, 3000, 6000, 4000, 4960},
        {"match only", {std::nullopt, 60000, std::nullopt}, 1000, 3000, 3000, 12000},
        {"little left", {5000, 120000, 1000}, 1, 60, 1, 200},
        {"nothing left", {5000, 120000, 0}, 1, 1, 1, 1},
        {"zero turn", {0, std::nullopt, std::nullopt}, 1, 100, 1, 100},
        {"no limits", {}, 1000, DefaultTurnMs, 1000, DefaultTurnMs},
        {"protocol's no limit",
         {2147483647, 0, 2147483647},
         1000,
         DefaultTurnMs,
         1000,
         DefaultTurnMs},
        {"tiny turn", {30, std::nullopt, std::nullopt}, 1, 30, 1, 29},
        {"until stopped",
         {std::nullopt, std::nullopt, std::nullopt, true},
         UntilStoppedMs,
         UntilStoppedMs,
         UntilStoppedMs,
         UntilStoppedMs},
    };
    for (const TCase& C : Cases) {
        const TTimePlan Plan = PlanTime(C.Limits);
        EXPECT_GE(Plan.TargetMs, C.MinTarget) << C.Name;
        EXPECT_LE(Plan.TargetMs, C.MaxTarget) << C.Name;
        EXPECT_GE(Plan.HardMs, C.MinHard) << C.Name;
        EXPECT_LE(Plan.HardMs, C.MaxHard) << C.Name;
        EXPECT_LE(Plan.TargetMs, Plan.HardMs) << C.Name;
        if (C.Limits.TurnMs && *C.Limits.TurnMs > 0) {
            EXPECT_LT(Plan.HardMs, *C.Limits.TurnMs) << C.Name;
        }
        if (C.Limits.LeftMs && *C.Limits.LeftMs > 0) {
            EXPECT_LT(Plan.HardMs, *C.Limits.LeftMs) << C.Name;
        }
    }
}

// The threat searches find the wins of small positions, and no win where the defender holds.
TEST_F(FullSearchTest, ThreatSearchesFindWinsByFoursAndByThrees) {
    TSearchBoard B;
    // Fours only: 10,9 makes two fours at once.
    Evaluated(TwoFoursAtOnce);
    B.Start(Position, 0);
    TThreatBudget Budget{10000, 0};
    int32_t Move = -1;
    ASSERT_TRUE(FindVcf(B, 10, Budget, Move));
    EXPECT_EQ(Move, 10 * BoardSize + 9);
    EXPECT_EQ(B.Ply(), 0);

    // Threes: 9,9 10,9 and 11,11 11,12 cross at 11,9 in a double three; no four at hand.
    Evaluated({{9, 9, 'x'},
               {10, 9, 'x'},
               {11, 11, 'x'},
               {11, 12, 'x'},
               {3, 3, 'o'},
               {16, 16, 'o'},
               {3, 16, 'o'},
               {16, 3, 'o'}});
    B.Start(Position, 0);
    Budget = {10000, 0};
    EXPECT_FALSE(FindVcf(B, 10, Budget, Move));
    Budget = {100000, 0};
    ASSERT_TRUE(FindVct(B, 6, Budget, Move));
    EXPECT_EQ(B.Ply(), 0);

    // A lone open two wins nothing.
    Evaluated({{9, 9, 'x'}, {10, 9, 'x'}, {3, 3, 'o'}, {16, 16, 'o'}});
    B.Start(Position, 0);
    Budget = {100000, 0};
    EXPECT_FALSE(FindVct(B, 6, Budget, Move));
}

// The turn path with the full-time search blocks a four, stops an open three and wins at once.
TEST_F(FullSearchTest, SearchAnswersTheThreatsOfSmallPositions) {
    // o has a four on row 9 (closed at 4,9): the only answer is 9,9.
    TMoveAnswer A = Play({{4, 9, 'x'},
                          {5, 9, 'o'},
                          {6, 9, 'o'},
                          {7, 9, 'o'},
                          {8, 9, 'o'},
                          {12, 14, 'x'},
                          {14, 4, 'x'}});
    ASSERT_TRUE(A.Moved);
    EXPECT_EQ(std::make_pair(int(A.X), int(A.Y)), std::make_pair(9, 9));

    // o has an open three on row 9: x stops it next to it.
    A = Play({{6, 9, 'o'}, {7, 9, 'o'}, {8, 9, 'o'}, {12, 14, 'x'}, {14, 4, 'x'}});
    ASSERT_TRUE(A.Moved);
    EXPECT_TRUE((A.X == 5 || A.X == 9) && A.Y == 9) << int(A.X) << "," << int(A.Y);

    // x has a four of its own: it wins instead of blocking.
    A = Play({{6, 9, 'o'},
              {7, 9, 'o'},
              {8, 9, 'o'},
              {9, 9, 'o'},
              {16, 16, 'o'},
              {5, 9, 'x'},
              {3, 3, 'x'},
              {3, 4, 'x'},
              {3, 5, 'x'},
              {3, 6, 'x'}});
    ASSERT_TRUE(A.Moved);
    EXPECT_TRUE(A.X == 3 && (A.Y == 2 || A.Y == 7));
    EXPECT_EQ(A.Status.rfind("WIN ", 0), std::string::npos) << "a five needs no claim";
}

// A search score never claims a win; the report carries depth, score, nodes, speed and line.
TEST_F(FullSearchTest, ReportOfASearchedMove) {
    const TMoveAnswer A = Play({{9, 9, 'x'}, {10, 10, 'o'}, {9, 10, 'x'}, {10, 9, 'o'}}, 30000);
    ASSERT_TRUE(A.Moved);
    EXPECT_EQ(A.Status.rfind("depth ", 0), 0u) << A.Status;
    for (const char* Part : {" score ", " nodes ", " nps ", " pv "})
        EXPECT_NE(A.Status.find(Part), std::string::npos) << A.Status;
    EXPECT_LE(A.Status.size(), 200u);
}

// A full board has no move; one empty square is the move.
TEST_F(FullSearchTest, FullBoardIsADraw) {
    std::vector<TStone> Stones;
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y)
            Stones.push_back({X, Y, (X / 2 + Y) % 2 == 0 ? 'x' : 'o'});
    EXPECT_FALSE(Play(Stones).Moved);
    Stones.erase(Stones.begin() + 7 * BoardSize + 3); // 7,3
    const TMoveAnswer A = Play(Stones);
    ASSERT_TRUE(A.Moved);
    EXPECT_EQ(std::make_pair(int(A.X), int(A.Y)), std::make_pair(7, 3));
}

// Each game is played by its rule: renju's black leaves its double three alone where freestyle
// plays it, white wins by a four that black could block only on a forbidden square, and under
// the standard rule a stone that makes six is no five, so the opponent's four is blocked.
TEST_F(FullSearchTest, EveryGameIsPlayedByItsRule) {
    const TGameRules Renju{15, 15, TRule::Renju}, Freestyle{15, 15, TRule::Freestyle},
        Standard{15, 15, TRule::Standard};
    const std::vector<TStone> DoubleThree = {{8, 7, 'x'},  {9, 7, 'x'}, {7, 8, 'x'},
                                             {7, 9, 'x'},  {3, 3, 'o'}, {11, 11, 'o'},
                                             {3, 11, 'o'}, {11, 3, 'o'}};
    TMoveAnswer A = Play(DoubleThree, 20000, Renju);
    ASSERT_TRUE(A.Moved);
    EXPECT_FALSE(A.X == 7 && A.Y == 7) << A.Status;
    A = Play(DoubleThree, 20000, Freestyle);
    EXPECT_TRUE(A.X == 7 && A.Y == 7) << A.Status;

    const std::vector<TStone> ForbiddenBlock = {{8, 7, 'x'}, {9, 7, 'x'},  {7, 8, 'x'}, {7, 9, 'x'},
                                                {2, 2, 'x'}, {8, 8, 'x'},  {4, 4, 'o'}, {5, 5, 'o'},
                                                {6, 6, 'o'}, {12, 1, 'o'}, {1, 12, 'o'}};
    A = Play(ForbiddenBlock, 20000, Renju);
    EXPECT_EQ(A.X * 100 + A.Y, 303) << A.Status;
    EXPECT_EQ(A.Status.rfind("WIN fours seq 1 ", 0), 0u) << A.Status;
    A = Play(ForbiddenBlock, 20000, Freestyle);
    EXPECT_NE(A.Status.rfind("WIN", 0), 0u) << A.Status;

    const std::vector<TStone> Overline = {
        {3, 5, 'x'},   {4, 5, 'x'},   {6, 5, 'x'},   {7, 5, 'x'},   {8, 5, 'x'}, {14, 10, 'x'},
        {10, 10, 'o'}, {11, 10, 'o'}, {12, 10, 'o'}, {13, 10, 'o'}, {1, 1, 'o'}, {1, 13, 'o'}};
    A = Play(Overline, 20000, Standard);
    EXPECT_EQ(A.X * 100 + A.Y, 910) << A.Status;
    A = Play(Overline, 20000, Freestyle);
    EXPECT_EQ(A.X * 100 + A.Y, 505) << A.Status;
}

// Node-limited runs repeat exactly; a clock that stands still and a near-zero time budget still
// give a legal move.
TEST_F(FullSearchTest, NodeLimitedRunsRepeatAndTinyBudgetsMove) {
    const std::vector<TStone> Stones = {{9, 9, 'x'},  {10, 10, 'o'}, {9, 10, 'x'},
                                        {10, 9, 'o'}, {8, 11, 'x'},  {11, 8, 'o'}};
    const TMoveAnswer A = Play(Stones, 15000), B = Play(Stones, 15000);
    EXPECT_EQ(A.X, B.X);
    EXPECT_EQ(A.Y, B.Y);
    EXPECT_EQ(A.Status, B.Status);

    // A clock that stands still never runs out: the search still ends.
    {
        TMoveRequest Still;
        Still.Search = TSearchKind::Full;
        Still.Limits = TClockLimits{100, std::nullopt, std::nullopt};
        Still.HashMiB = 4;
        Still.Position.MySide = SideX;
        for (const TStone& S : Stones)
            Still.Position.Stones[S.X][S.Y] = S.Side == 'x' ? SideX : SideO;
        Still.StartTime = Run.FixedClock.Days;
        const TMoveAnswer D = Played(Still);
        ASSERT_TRUE(D.Moved);
        EXPECT_EQ(Still.Position.Stones[D.X][D.Y], SideNone);
    }

    TMoveRequest Request;
    Request.Search = TSearchKind::Full;
    Request.Limits = TClockLimits{0, 1, 1};
    Request.Position.MySide = SideX;
    for (const TStone& S : Stones)
        Request.Position.Stones[S.X][S.Y] = S.Side == 'x' ? SideX : SideO;
    // The clock runs on by a second at every reading: every limit is past at once.
    struct TRunningClock final : IClock {
        double Days = 45000.0;
        double Now() override { return Days += 1.0 / 86400.0; }
    } Clock;
    SetClock(&Clock);
    Request.StartTime = Clock.Days;
    const TMoveAnswer C = Played(Request);
    SetClock(nullptr);
    ASSERT_TRUE(C.Moved);
    EXPECT_EQ(Request.Position.Stones[C.X][C.Y], SideNone);
}

// An observer that asks for three lines hears of every iteration, in order of depth, with
// three distinct root moves, each line starting with its move; every move searched at the root
// is entered before it is done, and each iteration's first line was once its best.
TEST_F(FullSearchTest, ObserverHearsTheRankedLinesOfEveryIteration) {
    TRecordingObserver Observer;
    TMoveRequest Asked = Request(QuietStones, 60000);
    Asked.Control.Observer = &Observer;
    Asked.Control.Lines = 3;
    const TMoveAnswer A = Played(Asked);
    ASSERT_TRUE(A.Moved);
    ASSERT_GE(Observer.Iterations.size(), 3u) << A.Status;
    for (size_t I = 0; I < Observer.Iterations.size(); ++I) {
        const TFullIteration& It = Observer.Iterations[I];
        EXPECT_EQ(It.Depth, int32_t(I + 1));
        ASSERT_EQ(It.Lines.size(), 3u) << It.Depth;
        std::set<int32_t> Moves;
        for (const TFullLine& L : It.Lines) {
            Moves.insert(L.Move);
            ASSERT_TRUE(L.Move >= 0 && L.Move < BoardSize * BoardSize);
            EXPECT_EQ(Asked.Position.Stones[L.Move / BoardSize][L.Move % BoardSize], SideNone);
            const std::string First =
                std::to_string(L.Move / BoardSize) + "," + std::to_string(L.Move % BoardSize);
            EXPECT_EQ(L.Pv.substr(0, L.Pv.find(' ')), First) << L.Pv;
        }
        EXPECT_EQ(Moves.size(), 3u) << It.Depth;
    }
    std::string Entered;
    bool FirstWasBest = false;
    size_t Reported = 0;
    for (const std::string& E : Observer.Events) {
        if (E.rfind("pos ", 0) == 0) {
            EXPECT_EQ(Entered, "") << "entered before " << Entered << " was done";
            Entered = E.substr(4);
        } else if (E.rfind("done ", 0) == 0) {
            EXPECT_EQ(E.substr(5), Entered);
            Entered.clear();
        } else if (E.rfind("best ", 0) == 0) {
            // The node limit cuts the last iteration short: it is never reported.
            FirstWasBest =
                FirstWasBest ||
                (Reported < Observer.Iterations.size() &&
                 E.substr(5) == std::to_string(Observer.Iterations[Reported].Lines[0].Move));
        } else if (E.rfind("start ", 0) == 0) {
            EXPECT_EQ(E, "start " + std::to_string(Reported + 1));
            FirstWasBest = false;
        } else {
            EXPECT_TRUE(FirstWasBest) << E;
            ++Reported;
        }
    }
    EXPECT_EQ(Reported, Observer.Iterations.size());
}

// An observer of one line only listens: the search decides exactly as without it.
TEST_F(FullSearchTest, AnObserverOfOneLineChangesNoDecision) {
    for (const std::vector<TStone>& Stones : GamePositions()) {
        const TMoveAnswer Plain = Play(Stones, 6000);
        TRecordingObserver Observer;
        TMoveRequest Asked = Request(Stones, 6000);
        Asked.Control.Observer = &Observer;
        const TMoveAnswer Watched = Played(Asked);
        EXPECT_EQ(Watched.X, Plain.X);
        EXPECT_EQ(Watched.Y, Plain.Y);
        EXPECT_EQ(Watched.Status, Plain.Status);
    }
}

// Thinking without a limit, on a clock that stands still, ends only when another thread sets
// the stop flag; both searches then answer with a legal move. A flag already set answers at
// once.
TEST_F(FullSearchTest, TheStopFlagEndsASearchWithoutALimit) {
    for (TSearchKind Kind : {TSearchKind::Full, TSearchKind::Staircase})
        for (bool SetBefore : {true, false}) {
            std::atomic<bool> Stop{SetBefore};
            TMoveRequest Asked = Request(QuietStones, 0);
            Asked.Search = Kind;
            Asked.Budget = TTimeBudget{2147483647, 2000000};
            Asked.Limits = TClockLimits{2000000, 100000000, 100000000, true};
            Asked.Control.Stop = &Stop;
            std::thread Stopper([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                Stop = true;
            });
            const TMoveAnswer A = Played(Asked);
            Stopper.join();
            ASSERT_TRUE(A.Moved);
            EXPECT_EQ(Asked.Position.Stones[A.X][A.Y], SideNone);
        }
}

} // namespace zivor::test
