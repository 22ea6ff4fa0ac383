// The alpha-beta search: the exact decisions before and after a move, the forced reply to a
// single five square, the threat extensions and the hard ply limit with its leaf bonus, the
// cut-off, and the restoring of the ply, the mover and the candidate lists on every return,
// shown on hand-made positions and on positions from real games.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/Board.h"
#include "board/Evaluation.h"
#include "proof/PNProof.h"
#include "runwide/SearchStats.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "staircase/AlphaBeta.h"
#include "staircase/MoveList.h"
#include "staircase/PlyState.h"
#include "tests/SearchPositions.h"

namespace zivor {
namespace {

using test::TStone;

// What one call of the search gave and how much work it did.
struct TScore {
    int32_t Value = 0;
    uint64_t Nodes = 0;     // calls of the alpha-beta search, this one included
    uint64_t FourSteps = 0; // steps of the four-sequence searches
    uint64_t ProofNodes = 0;
};

// A search set up at one ply of a run: the position of that ply evaluated, the side of the ply
// to move. Every call checks the search's promise to leave the ply, the mover, the candidate
// lists (as sets) and the ply's own board as it found them.
class AlphaBetaTest : public ::testing::Test {
protected:
    void SetUp() override { CreateProver(); }

    // Makes Stones the position of ply P, evaluated, with the side of that ply to move.
    void Position(int P, const std::vector<TStone>& Stones) {
        TBoard& Board = Plies.PlyBoards[P];
        test::ClearCandidateLists();
        test::PlaceStones(Board, Stones);
        Board.CandidateMargin = 4;
        EvaluateBoard(Board);
        Plies.Ply = P;
        Plies.MoverIndex = P % 2 == 1 ? 0 : 1;
    }

    // Scores the move (X, Y) at the current ply with the window A, B.
    TScore Score(int X, int Y, int32_t A = -9999999, int32_t B = -9999999) {
        const int32_t P = Plies.Ply;
        const uint8_t Mover = Plies.MoverIndex;
        Plies.PlyMove[P] = TPlyMove{int8_t(X), int8_t(Y)};
        Lists.ReplyLists[P - 1]->Clear();
        const auto Sets = test::CandidateSets();
        auto Board = std::make_unique<TBoard>();
        std::memcpy(Board.get(), &Plies.PlyBoards[P], sizeof(TBoard));
        SearchStats = TSearchStats{};
        TScore Result;
        Result.Value = AlphaBeta(A, B);
        Result.Nodes = SearchStats.AlphaBetaNodes;
        Result.FourSteps = SearchStats.FourSteps;
        Result.ProofNodes = SearchStats.ProofNodes;
        EXPECT_EQ(Plies.Ply, P);
        EXPECT_EQ(Plies.MoverIndex, Mover);
        EXPECT_EQ(test::CandidateSets(), Sets) << "the candidate lists changed";
        for (TCandidateList* List : test::CandidateLists()) EXPECT_TRUE(List->Consistent());
        EXPECT_EQ(std::memcmp(Board.get(), &Plies.PlyBoards[P], sizeof(TBoard)), 0)
            << "the ply's own board changed";
        return Result;
    }

    test::TSearchRun Run; // the engine plays 'x', colour index 0
};

// Closed threes of 'x' that cross at (8, 5): the stone there makes two fours, with the five
// squares (9, 5) and (8, 4).
const std::vector<TStone> CrossingThrees = {{5, 5, 'x'}, {6, 5, 'x'}, {7, 5, 'x'}, {4, 5, 'o'},
                                            {8, 6, 'x'}, {8, 7, 'x'}, {8, 8, 'x'}, {8, 9, 'o'}};

// Joins stone lists.
std::vector<TStone> Join(std::vector<TStone> A, const std::vector<TStone>& B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// A four of 'o' blocked below by 'x': its only five square is (12, 14).
const std::vector<TStone> OFour = {
    {12, 10, 'o'}, {12, 11, 'o'}, {12, 12, 'o'}, {12, 13, 'o'}, {12, 9, 'x'}};
// An open four of 'o': five squares (12, 9) and (12, 14).
const std::vector<TStone> OOpenFour = {{12, 10, 'o'}, {12, 11, 'o'}, {12, 12, 'o'}, {12, 13, 'o'}};
// An open three of 'o': open-four squares (12, 9) and (12, 13).
const std::vector<TStone> OOpenThree = {{12, 10, 'o'}, {12, 11, 'o'}, {12, 12, 'o'}};
// An open three of 'x' on row 14: (12, 14) would make it an open four.
const std::vector<TStone> XOpenThree = {{9, 14, 'x'}, {10, 14, 'x'}, {11, 14, 'x'}};

// Positions that the lists decide at once, before or right after the move: the value is exact
// and no search of any kind runs (one node, no four-sequence step, no proof node).
TEST_F(AlphaBetaTest, ListsDecideAtOnceWithoutAnySearch) {
    struct TCase {
        const char* Name;
        std::vector<TStone> Stones;
        int X, Y;
        int32_t Value;
    };
    const std::vector<TCase> Cases = {
        // Before the move.
        {"own five square",
         {{5, 5, 'x'}, {6, 5, 'x'}, {7, 5, 'x'}, {8, 5, 'x'}, {4, 5, 'o'}},
         2,
         2,
         WinAt(1)},
        {"own five square beats two of the opponent's",
         Join(OOpenFour, {{5, 5, 'x'}, {6, 5, 'x'}, {7, 5, 'x'}, {8, 5, 'x'}, {4, 5, 'o'}}), 2, 2,
         WinAt(1)},
        {"two five squares of the opponent", OOpenFour, 2, 2, LossAt(1)},
        {"two five squares of the opponent beat an own open-four square",
         Join(OOpenFour, XOpenThree), 2, 2, LossAt(1)},
        {"the block of the single five makes an open four", Join(OFour, XOpenThree), 2, 2,
         WinAt(1)},
        {"own open-four square, no five of the opponent", XOpenThree, 2, 2, WinAt(1)},
        // After the move.
        {"the move makes two five squares", CrossingThrees, 8, 5, WinAt(1)},
        {"the opponent keeps a five square after a quiet move", Join(OFour, CrossingThrees), 2, 2,
         LossAt(1)},
        {"the opponent keeps a five square after a four", Join(OFour, CrossingThrees), 9, 5,
         LossAt(1)},
        {"the opponent keeps a five square after two fours", Join(OFour, CrossingThrees), 8, 5,
         LossAt(1)},
        {"the opponent has an open three after a quiet move", Join(OOpenThree, CrossingThrees), 2,
         2, LossAt(1)},
        {"the opponent has an open three, the mover only a closed three",
         Join(OOpenThree, {{5, 5, 'x'}, {6, 5, 'x'}, {4, 5, 'o'}}), 7, 5, LossAt(1)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Position(1, C.Stones);
        const TScore S = Score(C.X, C.Y);
        EXPECT_EQ(S.Value, C.Value);
        EXPECT_EQ(S.Nodes, 1u);
        EXPECT_EQ(S.FourSteps, 0u);
        EXPECT_EQ(S.ProofNodes, 0u);
    }
}

// A move that makes a five square and an open three at once: the opponent's only reply is the
// block, tried alone, after which the open three wins.
TEST_F(AlphaBetaTest, FiveSquareAndOpenThreeLeaveTheBlockAsTheOnlyReply) {
    Position(1, {{5, 5, 'x'}, {6, 5, 'x'}, {7, 5, 'x'}, {4, 5, 'o'}, {8, 6, 'x'}, {8, 7, 'x'}});
    const TScore S = Score(8, 5);
    EXPECT_EQ(S.Value, WinAt(2));
    EXPECT_EQ(S.Nodes, 2u) << "exactly one reply was searched";
    EXPECT_EQ(Plies.PlyMove[2].X, 9);
    EXPECT_EQ(Plies.PlyMove[2].Y, 5);
    EXPECT_EQ(Plies.PlyMoves[2][0].X, 9);
    EXPECT_EQ(Plies.PlyMoves[2][0].Y, 5);
    EXPECT_EQ(Plies.PlyMoves[2][1].Value[1], -1) << "the forced reply ends the list";
}

// The opponent's proof probes after the move, one case of each kind, each proving the
// opponent's win at once (a loss at ply 1) where searching on would find it only later.
TEST_F(AlphaBetaTest, TheOpponentsProofProbesFindItsWinAtOnce) {
    // A closed three of 'x' on row 5 that the move (8, 5) makes a four: 'o' must block (9, 5).
    const std::vector<TStone> XFourAtF = {{5, 5, 'x'}, {6, 5, 'x'}, {7, 5, 'x'}, {4, 5, 'o'}};
    // An open two of 'o' on the anti-diagonal through (9, 5).
    const std::vector<TStone> OAntiDiagonal = {{10, 4, 'o'}, {11, 3, 'o'}};
    struct TCase {
        const char* Name;
        std::vector<TStone> Stones;
        int X, Y;
    };
    const std::vector<TCase> Cases = {
        {"no threat of the mover: the opponent's double three",
         {{8, 11, 'o'}, {8, 12, 'o'}, {9, 9, 'o'}, {10, 8, 'o'}, {15, 15, 'x'}, {16, 3, 'x'}},
         2,
         2},
        {"the forced block makes a four and an open three",
         Join(Join(XFourAtF, OAntiDiagonal), {{9, 6, 'o'}, {9, 7, 'o'}, {9, 8, 'o'}, {9, 9, 'x'}}),
         8, 5},
        {"the forced block makes two open threes",
         Join(Join(XFourAtF, OAntiDiagonal), {{9, 6, 'o'}, {9, 7, 'o'}}), 8, 5},
        {"a square that stops the open three makes two open threes",
         {{5, 10, 'x'}, {6, 10, 'x'}, {8, 11, 'o'}, {8, 12, 'o'}, {9, 9, 'o'}, {10, 8, 'o'}},
         7,
         10},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Position(1, C.Stones);
        const TScore S = Score(C.X, C.Y);
        EXPECT_EQ(S.Value, LossAt(1));
        EXPECT_EQ(S.Nodes, 1u);
        EXPECT_GT(S.ProofNodes, 0u);
    }
}

// Whether a node searches on: the nominal depth, the extension while the mover has an
// open-four square, and the hard limit at ply 14, where a mover with more than two open-four
// squares gets the leaf bonus.
TEST_F(AlphaBetaTest, DepthExtensionsAndThePlyLimit) {
    // The side to move has an open two on row 10, and with TwoThrees one on column 7 too:
    // (7, 10) makes an open three of each. (15, 15) is a quiet move far from every stone.
    struct TCase {
        const char* Name;
        int Ply;
        int32_t SearchDepth;
        bool TwoThrees; // the move makes two open threes (four open-four squares), else one
        bool Quiet;     // the move makes no threat at all
        bool Leaf;
        int32_t Bonus;
    };
    const std::vector<TCase> Cases = {
        {"ply 3 at depth 3, quiet: a leaf", 3, 3, false, true, true, 0},
        {"ply 3 at depth 3, open three: one ply deeper", 3, 3, false, false, false, 0},
        {"ply 13, open three: one ply deeper", 13, 20, false, false, false, 0},
        {"ply 14, open three: a leaf", 14, 20, false, false, true, 0},
        {"ply 14, two open threes: a leaf with the bonus", 14, 20, true, false, true,
         OpenFourLeafBonus},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const char Own = C.Ply % 2 == 1 ? 'x' : 'o';
        const char Other = C.Ply % 2 == 1 ? 'o' : 'x';
        std::vector<TStone> Stones = {{5, 10, Own}, {6, 10, Own}, {16, 2, Other}, {2, 16, Other}};
        if (C.TwoThrees) Stones.insert(Stones.end(), {{7, 11, Own}, {7, 12, Own}});
        Position(C.Ply, Stones);
        Settings.SearchDepth = C.SearchDepth;
        const TScore S = C.Quiet ? Score(15, 15) : Score(7, 10);
        if (C.Leaf) {
            EXPECT_EQ(S.Nodes, 1u);
            EXPECT_EQ(S.Value, Plies.PlyEval[C.Ply] + C.Bonus);
        } else {
            // Every reply is one of the squares that stop the three, each a leaf.
            const int32_t Replies = Lists.ReplyLists[C.Ply - 1]->Count();
            EXPECT_GE(Replies, 2);
            EXPECT_EQ(S.Nodes, 1u + uint64_t(Replies));
        }
    }
}

// Against an open three the defender's replies are the squares that stop it, but a four of the
// defender's own forces the block first: a win is claimed only once those fours fail as well.
TEST_F(AlphaBetaTest, TheDefendersFoursAreTriedBeforeAWinIsClaimed) {
    // (7, 10) makes two open threes of 'x'; the closed three of 'o' on column 15 gives it the
    // fours (15, 6) and (15, 7). Every block loses at once, so without the fours the win came
    // at ply 2; the four and 'x''s forced block put it off to ply 4, and there it still stands.
    Position(1, {{5, 10, 'x'},
                 {6, 10, 'x'},
                 {7, 11, 'x'},
                 {7, 12, 'x'},
                 {15, 2, 'x'},
                 {15, 3, 'o'},
                 {15, 4, 'o'},
                 {15, 5, 'o'},
                 {2, 16, 'o'}});
    Settings.SearchDepth = 0;
    EXPECT_EQ(Score(7, 10).Value, WinAt(4));

    // A game of the soak, 'o' to move at the settings of 111 ms: 8,9 makes an open three, and
    // 'o' wins by fours after each of its three blocks. 'x''s four 10,13 forces 10,16 and
    // leaves 'o' no win; the search once claimed one here.
    const int Moves[][2] = {{13, 10}, {8, 13},  {9, 13},  {12, 6},  {6, 13}, {11, 12},
                            {12, 10}, {11, 10}, {12, 9},  {12, 12}, {11, 9}, {10, 9},
                            {13, 12}, {13, 11}, {10, 14}, {8, 12},  {8, 14}, {9, 14},
                            {10, 15}, {10, 11}, {10, 12}, {11, 11}, {12, 11}};
    std::vector<TStone> Game;
    for (size_t K = 0; K < std::size(Moves); ++K)
        Game.push_back({Moves[K][0], Moves[K][1], K % 2 == 0 ? 'x' : 'o'});
    Sides.MySide = SideO;
    SetupSides();
    SetupRootPly();
    Turn.StoneCount = int32_t(Game.size());
    ApplyTimeBudget(555, 1000);
    Position(1, Game);
    const TScore Refuted = Score(8, 9);
    EXPECT_LT(Refuted.Value, ReportedWin);
    EXPECT_GT(Refuted.Nodes, 4u) << "more than the open three's three blocks were searched";
}

// The cut-off: once the replies seen so far bring the move's value below B, the rest are
// skipped and that upper bound is returned; a value equal to B is no reason to stop.
TEST_F(AlphaBetaTest, CutOffReturnsTheBoundBelowB) {
    Position(1, {{9, 9, 'x'}, {10, 10, 'o'}, {11, 8, 'x'}, {8, 11, 'o'}});
    Settings.SearchDepth = 2; // the replies are leaves
    const TScore Full = Score(9, 6);
    ASSERT_GT(Full.Nodes, 3u);

    const TScore Stopped = Score(9, 6, -9999999, 9999999);
    EXPECT_EQ(Stopped.Nodes, 2u) << "one reply, then the cut";
    EXPECT_EQ(Stopped.Value, -Plies.PlyEval[2]) << "the value given the one reply seen";
    EXPECT_LT(Stopped.Value, 9999999);
    EXPECT_GE(Stopped.Value, Full.Value);

    const TScore AtB = Score(9, 6, -9999999, Full.Value);
    EXPECT_EQ(AtB.Nodes, Full.Nodes) << "the value never falls below B";
    EXPECT_EQ(AtB.Value, Full.Value);

    const TScore AboveB = Score(9, 6, -9999999, Full.Value + 1);
    EXPECT_EQ(AboveB.Value, Full.Value) << "the cut comes at the best reply";
    EXPECT_LE(AboveB.Nodes, Full.Nodes);
}

// A is where the running maximum over the replies starts and is every reply's B: with A at the
// top of the scale each reply stops after its first own reply. Few stones far apart, so no move
// of the three plies makes a threat and every node at ply 3 is a leaf.
TEST_F(AlphaBetaTest, TheRunningMaximumBoundsEveryReply) {
    Position(1, {{9, 9, 'x'}, {10, 10, 'o'}, {15, 4, 'o'}});
    Settings.SearchDepth = 2;
    const uint64_t Replies = Score(3, 3).Nodes - 1;
    ASSERT_EQ(Replies, uint64_t(MoveListLength));
    Settings.SearchDepth = 3;
    const TScore Free = Score(3, 3);
    const TScore Bounded = Score(3, 3, 9999999, -9999999);
    EXPECT_EQ(Bounded.Nodes, 1 + 2 * Replies);
    // Without a bound the later replies are still cut by the maximum the earlier ones reached.
    EXPECT_GT(Free.Nodes, Bounded.Nodes);
    EXPECT_LT(Free.Nodes, 1 + Replies + Replies * MoveListLength);
}

// The search's promise, on many positions: after every call, whatever it found and wherever it
// stopped, the ply, the mover, the candidate lists (as sets) and the ply's board are as on
// entry (checked by Score). Positions from real games with the side to move at ply 1, and
// random scatters searched from ply 2 for the opponent.
TEST_F(AlphaBetaTest, EveryCallLeavesThePlyTheMoverAndTheListsAsItFoundThem) {
    const auto Games = test::GamePositions();
    ASSERT_GE(Games.size(), 10u);
    Settings.SearchDepth = 4;
    for (size_t G = 0; G < Games.size(); G += 6) {
        SCOPED_TRACE("game position " + std::to_string(G + 1));
        Sides.MySide = Games[G].size() % 2 == 0 ? SideX : SideO;
        SetupSides();
        SetupRootPly();
        Position(1, Games[G]);
        BuildMoveList(1);
        const TMoveList Moves = Plies.PlyMoves[1];
        for (int K = 0; K < 2; ++K) Score(Moves[size_t(K)].X, Moves[size_t(K)].Y);
        Score(Moves[2].X, Moves[2].Y, -9999999, 9999999);
    }
    Sides.MySide = SideX;
    SetupSides();
    SetupRootPly();
    for (uint32_t Seed = 1; Seed <= 6; ++Seed) {
        SCOPED_TRACE("random position " + std::to_string(Seed));
        test::ClearCandidateLists();
        test::RandomPosition(Plies.PlyBoards[2], Seed, 10 + 3 * int(Seed));
        Plies.PlyBoards[2].CandidateMargin = 4;
        EvaluateBoard(Plies.PlyBoards[2]);
        Plies.Ply = 2;
        Plies.MoverIndex = 1;
        BuildMoveList(2);
        const TMoveList Moves = Plies.PlyMoves[2];
        Score(Moves[0].X, Moves[0].Y);
        Score(Moves[1].X, Moves[1].Y, 9999999, -9999999);
    }
}

} // namespace
} // namespace zivor
