// Making and choosing search moves: the incremental re-evaluation after any sequence of moves
// against a fresh full evaluation, the neighbourhood balance, the selectivity filter at the
// plies around the filter ply, the relevance of threat moves and the two distance tests.

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/Board.h"
#include "board/Candidates.h"
#include "board/Evaluation.h"
#include "staircase/MoveList.h"
#include "staircase/PlyState.h"
#include "staircase/SearchMoves.h"
#include "tests/SearchPositions.h"

namespace zivor {
namespace {

using TSquares = std::vector<std::pair<int, int>>;

// Expects Board to hold exactly what a full evaluation of its stones gives, read afresh on a
// new record, and the candidate lists to hold the squares that evaluation files. Afterwards
// the lists are those of the fresh evaluation (the same sets).
void ExpectMatchesFreshEvaluation(const TBoard& Board) {
    auto Fresh = std::make_unique<TBoard>();
    std::memset(Fresh.get(), 0, sizeof(TBoard));
    ResetBoard(*Fresh);
    for (int X = 0; X < 20; ++X)
        for (int Y = 0; Y < 20; ++Y)
            if (const uint8_t S = Board.Cell(X, Y).Content; S != SideNone)
                PlaceStone(S, int8_t(X), int8_t(Y), *Fresh);
    const std::vector<test::TSquareSet> Incremental = test::CandidateSets();
    test::ClearCandidateLists();
    EvaluateBoard(*Fresh);
    EXPECT_EQ(Incremental, test::CandidateSets());

    EXPECT_EQ(std::memcmp(&Board.Masks, &Fresh->Masks, sizeof(TLineMasks)), 0);
    EXPECT_EQ(Board.MinX, Fresh->MinX);
    EXPECT_EQ(Board.MaxY, Fresh->MaxY);
    int Wrong = 0;
    for (int X = 0; X < 20; ++X)
        for (int Y = 0; Y < 20; ++Y) {
            const TCell &A = Board.Cell(X, Y), &B = Fresh->Cell(X, Y);
            bool Same =
                A.Content == B.Content && A.Value[0] == B.Value[0] && A.Value[1] == B.Value[1];
            if (A.Content == SideNone)
                Same = Same && A.DirCodes == B.DirCodes && A.Best[0] == B.Best[0] &&
                       A.Best[1] == B.Best[1] && A.Sum[0] == B.Sum[0] && A.Sum[1] == B.Sum[1];
            if (!Same && ++Wrong <= 5) ADD_FAILURE() << "square (" << X << ", " << Y << ")";
        }
}

// Makes the first ply's board a random position of Stones stones from Seed, evaluated in full,
// with the search at ply 1 and the first colour to move, and returns that board.
TBoard& StartRandomRoot(uint32_t Seed, int Stones) {
    TBoard& Root = Plies.PlyBoards[1];
    test::RandomPosition(Root, Seed, Stones);
    Root.CandidateMargin = 2;
    EvaluateBoard(Root);
    Plies.Ply = 1;
    Plies.MoverIndex = 0;
    return Root;
}

// The property that the whole incremental scheme rests on: after any sequence of search moves
// from a real position, including threats and fives, every square carries the values a full
// evaluation gives and the candidate lists hold the squares that evaluation files.
TEST(SearchMovesProperty, IncrementalMovesMatchAFreshFullEvaluation) {
    for (uint8_t MySide : {SideX, SideO})
        for (uint32_t Seed = 1; Seed <= 10; ++Seed) {
            SCOPED_TRACE(Seed + 100 * MySide);
            test::TSearchRun Run(MySide);
            StartRandomRoot(Seed, 8 + 3 * int(Seed));
            test::TTestRandom R(Seed);
            auto Before = std::make_unique<TBoard>();

            for (int P = 1; P <= MaxSearchPly; ++P) {
                SCOPED_TRACE(P);
                const TBoard& Board = Plies.PlyBoards[P];
                int X = -1, Y = -1;
                if (R.Next(3) != 0) {
                    // One of the best squares for the mover: threats, blocks and fives.
                    BuildMoveList(P);
                    const TCell& E = Plies.PlyMoves[P][R.Next(3)];
                    if (E.Value[Plies.MoverIndex] > 0) X = E.X, Y = E.Y;
                }
                while (X < 0) {
                    const int QX = R.Next(20), QY = R.Next(20);
                    if (Board.Cell(QX, QY).Content == SideNone) X = QX, Y = QY;
                }
                Plies.PlyMove[P] = TPlyMove{int8_t(X), int8_t(Y)};
                std::memcpy(Before.get(), &Board, sizeof(TBoard));
                MakeSearchMove();

                EXPECT_EQ(std::memcmp(Before.get(), &Board, sizeof(TBoard)), 0)
                    << "the ply's own board is left as it was";
                const TCell& Placed = Plies.PlyBoards[P + 1].Cell(X, Y);
                EXPECT_EQ(Placed.Content, Sides.PlySide[P]);
                ExpectMatchesFreshEvaluation(Plies.PlyBoards[P + 1]);
                if (HasFailure()) return;
                Plies.Ply = P + 1;
                Plies.MoverIndex ^= 1;
            }
        }
}

// A node's replies are played one after another from its position, each after the first only
// taking back the one before: every board so made is byte for byte the board a whole copy
// makes, whether the move before was played, could not be played or made a threat.
TEST(SearchMovesProperty, SiblingMovesMakeTheBoardsOfWholeCopies) {
    for (uint32_t Seed = 1; Seed <= 6; ++Seed) {
        SCOPED_TRACE(Seed);
        test::TSearchRun Run(SideX);
        TBoard& Root = StartRandomRoot(Seed, 10 + 3 * int(Seed));
        BuildMoveList(1);
        std::vector<TPlyMove> Moves;
        for (const TCell& E : Plies.PlyMoves[1])
            if (E.Value[0] > 0) Moves.push_back(TPlyMove{E.X, E.Y});
        ASSERT_GE(Moves.size(), 4u);
        // A stone's square and a square off the board, which place nothing, between the others.
        for (int X = 0; X < 20; ++X)
            if (Root.Cell(X, 7).Content != SideNone) {
                Moves.insert(Moves.begin() + 1, TPlyMove{int8_t(X), 7});
                break;
            }
        Moves.insert(Moves.begin() + 3, TPlyMove{-2, 3});

        auto Sibling = std::make_unique<TBoard>();
        const TBoard& Made = Plies.PlyBoards[2];
        // Plays Move at ply 1 and takes the lists back, as the search does after each reply.
        auto Play = [&](TPlyMove Move) {
            Plies.PlyMove[1] = Move;
            MakeSearchMove();
            UpdateCandidatesAround(Move.X, Move.Y, Made, Root);
        };
        Plies.BoardMaking[2] = TBoardMaking::FirstSibling;
        for (const TPlyMove Move : Moves) {
            SCOPED_TRACE(std::to_string(Move.X) + "," + std::to_string(Move.Y));
            Play(Move);
            EXPECT_EQ(Plies.BoardMaking[2], TBoardMaking::Sibling);
            std::memcpy(Sibling.get(), &Made, sizeof(TBoard));
            Plies.BoardMaking[2] = TBoardMaking::Whole;
            Play(Move);
            EXPECT_EQ(std::memcmp(Sibling.get(), &Made, sizeof(TBoard)), 0);
            // The whole copy left the board as the sibling would have: the loop goes on.
            Plies.BoardMaking[2] = TBoardMaking::Sibling;
        }
        Plies.BoardMaking[2] = TBoardMaking::Whole;
    }
}

class SearchMovesTest : public ::testing::Test {
protected:
    test::TSearchRun Run;
};

TEST_F(SearchMovesTest, TheEvaluationSpeaksForTheSideThatHasJustMoved) {
    TBoard& Root = Plies.PlyBoards[1];
    test::PlaceStones(Root, {});
    EvaluateBoard(Root);
    // Far from all stones both colours have equal sums on every square.
    EXPECT_EQ(NeighbourBalance(Root, 10, 10), 0);
    EXPECT_EQ(NeighbourBalance(Root, 0, 0), 0);

    Plies.Ply = 1;
    Plies.MoverIndex = 0;
    Plies.PlyMove[1] = TPlyMove{10, 10};
    MakeSearchMove();
    const int32_t Gain = Plies.PlyEval[1];
    EXPECT_GT(Gain, 0) << "the mover's lines gained";
    // The same move after a ply valued 100 for the other side.
    Plies.PlyEval[0] = 100;
    MakeSearchMove();
    EXPECT_EQ(Plies.PlyEval[1], Gain - 100);

    // The reply is valued for its own mover, and its gain takes the first ply's value away.
    Plies.Ply = 2;
    Plies.MoverIndex = 1;
    Plies.PlyMove[2] = TPlyMove{0, 0};
    MakeSearchMove();
    EXPECT_EQ(Plies.PlyBoards[3].Cell(0, 0).Content, Sides.PlySide[2]);
    EXPECT_LT(Plies.PlyEval[2], -Gain + 100 + 100) << "a corner move gains little";
}

TEST_F(SearchMovesTest, AMoveThatCannotBePlayedPlacesNothing) {
    TBoard& Root = Plies.PlyBoards[1];
    test::PlaceStones(Root, {{10, 10, 'x'}});
    EvaluateBoard(Root);
    const std::vector<test::TSquareSet> Lists = test::CandidateSets();
    Plies.Ply = 1;
    Plies.PlyEval[0] = 37;
    for (TPlyMove Move : {TPlyMove{10, 10}, TPlyMove{20, 3}, TPlyMove{-1, -1}}) {
        Plies.PlyMove[1] = Move;
        MakeSearchMove();
        EXPECT_EQ(std::memcmp(&Plies.PlyBoards[2], &Root, sizeof(TBoard)), 0);
        EXPECT_EQ(Plies.PlyEval[1], -37);
        EXPECT_EQ(test::CandidateSets(), Lists);
    }
}

// A move-list entry for the mover Mover with the fields the filter reads.
TCell Entry(int Mover, int X, int Y, int32_t Value, uint8_t BestMover, uint8_t BestOther,
            int32_t SumOther = 0) {
    TCell C{};
    C.X = int8_t(X);
    C.Y = int8_t(Y);
    C.Value[Mover] = Value;
    C.Best[Mover] = BestMover;
    C.Best[1 - Mover] = BestOther;
    C.Sum[1 - Mover] = SumOther;
    return C;
}

// A path cell of the move of ply K: its square and the codes it made for its mover and took
// from the other side.
void SetPath(int K, int X, int Y, uint8_t BestOwn, uint8_t BestTaken) {
    const int Mover = K % 2 == 1 ? 0 : 1;
    Plies.MovePath[K] = Entry(Mover, X, Y, 0, BestOwn, BestTaken);
}

// Every move NextSearchMove delivers at ply P from a fresh start, in order. A ply beyond the
// deepest has no state to start afresh.
TSquares Delivered(int P, bool Regenerated) {
    Plies.Ply = P;
    Plies.MoverIndex = P % 2 == 1 ? 0 : 1;
    if (P <= MaxSearchPly) Plies.NextIndex[P] = 0;
    TSquares Result;
    while (NextSearchMove(Regenerated) && Result.size() < 40)
        Result.emplace_back(Plies.PlyMove[P].X, Plies.PlyMove[P].Y);
    return Result;
}

// Fills the move list of ply P with the entries below, the rest empty. Squares (0, Y) are
// far from every path square the filter tests use.
void FillList(int P) {
    const int M = P % 2 == 1 ? 0 : 1;
    TMoveList& L = Plies.PlyMoves[P];
    for (TCell& C : L) C = Entry(M, 0, 19, EmptyMoveKey, 0, 0);
    L[0] = Entry(M, 0, 0, 900, 5, 0);      // a threat far from the fight
    L[1] = Entry(M, 0, 1, 800, 3, 6, 209); // a quiet block of a three, small sum
    L[2] = Entry(M, 0, 2, 700, 3, 6, 210); // the same with the sum that counts
    L[3] = Entry(M, 0, 3, 600, 2, 4, 500); // quiet, no block, big sum
    L[4] = Entry(M, 0, 4, 0, 9, 9);        // worthless: ends the list
    L[5] = Entry(M, 0, 5, 500, 9, 9);      // never reached
}

TEST_F(SearchMovesTest, TheFilterDecidesByPly) {
    struct TFilterCase {
        const char* Name;
        int Ply;
        uint8_t Threat2, Threat4; // codes of the mover's moves two and four plies back
        bool Regenerated;
        TSquares Expected;
    };
    const TFilterCase Cases[] = {
        {"a list not built here is taken as it stands",
         8,
         7,
         7,
         false,
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {"before ply 5 everything", 4, 7, 7, true, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {"ply 5 after a single threat: everything",
         5,
         7,
         4,
         true,
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {"ply 5 after two threats: the filter", 5, 7, 5, true, {{0, 2}, {0, 3}}},
        {"ply 6: threats and blocks of threats", 6, 7, 7, true, {{0, 0}, {0, 1}, {0, 2}}},
        {"ply 8: relevant threats and big sums", 8, 7, 7, true, {{0, 2}, {0, 3}}},
    };
    for (const TFilterCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::memset(Plies.MovePath, 0, sizeof Plies.MovePath);
        // The mover's earlier moves, far from the list's squares; the opponent's moves were
        // dead, so no earlier threat makes the far threat relevant.
        if (C.Ply >= 3) SetPath(C.Ply - 2, 15, 15, C.Threat2, 0);
        if (C.Ply >= 5) SetPath(C.Ply - 4, 15, 10, C.Threat4, 0);
        SetPath(C.Ply - 1, 10, 15, 3, 0);
        FillList(C.Ply);
        EXPECT_EQ(Delivered(C.Ply, C.Regenerated), C.Expected);
    }
}

TEST_F(SearchMovesTest, RepliesToTheLastThreatComeAloneAndInOrder) {
    FillList(4);
    Lists.ReplyLists[2]->Add(SquareObject(7, 8));
    Lists.ReplyLists[2]->Add(SquareObject(3, 2));
    EXPECT_EQ(Delivered(4, true), (TSquares{{7, 8}, {3, 2}}));
    // The root has no earlier move and so no replies: its list is walked.
    FillList(1);
    Lists.ReplyLists[0]->Add(SquareObject(7, 8));
    EXPECT_EQ(Delivered(1, true), (TSquares{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
    EXPECT_EQ(Delivered(2, true), (TSquares{{7, 8}}));
    // Plies beyond the deepest have no moves.
    EXPECT_EQ(Delivered(16, true), TSquares{});
}

TEST_F(SearchMovesTest, AThreatIsRelevantWhenItBelongsToTheFight) {
    // Ply 8, mover colour 1. Its previous move (ply 6) was a threat at (5, 5); the opponent's
    // last move (ply 7) stands at (15, 15); its move of ply 4 was a threat at (10, 2).
    auto SetUp = [](uint8_t Own6, uint8_t Own4, uint8_t Taken4, uint8_t Reply5) {
        std::memset(Plies.MovePath, 0, sizeof Plies.MovePath);
        SetPath(6, 5, 5, Own6, 0);
        SetPath(7, 15, 15, 3, 0);
        SetPath(5, 12, 18, Reply5, 0);
        SetPath(4, 10, 2, Own4, Taken4);
        Plies.Ply = 8;
        Plies.MoverIndex = 1;
    };
    struct TRelevanceCase {
        const char* Name;
        uint8_t Own6, Own4, Taken4, Reply5;
        int X, Y;
        uint8_t BestMover, BestOther;
        bool Relevant;
    };
    const TRelevanceCase Cases[] = {
        {"far and off every line", 6, 5, 0, 3, 0, 19, 5, 0, false},
        {"an open four is always relevant", 6, 5, 0, 3, 0, 19, 8, 0, true},
        {"stopping an open four too", 6, 5, 0, 3, 0, 19, 5, 8, true},
        {"near the own previous move", 6, 5, 0, 3, 9, 1, 5, 0, true},
        {"on a line through the opponent's move", 6, 5, 0, 3, 15, 11, 5, 0, true},
        {"on a line through an earlier threat", 6, 5, 0, 3, 10, 6, 5, 0, true},
        {"an earlier block of a four counts as well", 6, 2, 7, 3, 10, 6, 5, 0, true},
        {"an earlier quiet move does not", 6, 2, 6, 3, 10, 6, 5, 0, false},
        {"the chain ends at a dead reply", 6, 5, 0, 0, 10, 6, 5, 0, false},
        {"after a quiet own move anything goes", 4, 5, 0, 3, 0, 19, 5, 0, true},
    };
    for (const TRelevanceCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetUp(C.Own6, C.Own4, C.Taken4, C.Reply5);
        EXPECT_EQ(IsRelevantMove(Entry(1, C.X, C.Y, 100, C.BestMover, C.BestOther)), C.Relevant);
    }
    Plies.Ply = 4;
    EXPECT_TRUE(IsRelevantMove(Entry(1, 0, 19, 100, 5, 0))) << "before ply 5";
}

TEST(SearchMovesGeometry, OnSameLineAndWithinReach) {
    struct TCase {
        int DX, DY;
        bool SameLine, Reach;
    };
    const TCase Cases[] = {{3, 3, true, true},   {0, 4, true, true},   {4, 0, true, true},
                           {0, 0, true, true},   {-4, 4, true, true},  {1, 2, false, true},
                           {5, 0, false, false}, {5, 5, false, false}, {4, -5, false, false}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.DX * 100 + C.DY);
        TCell A{}, B{};
        A.X = 9, A.Y = 9;
        B.X = int8_t(9 + C.DX), B.Y = int8_t(9 + C.DY);
        EXPECT_EQ(OnSameLine(A, B), C.SameLine);
        EXPECT_EQ(OnSameLine(B, A), C.SameLine);
        EXPECT_EQ(WithinReach(A, B), C.Reach);
    }
}

} // namespace
} // namespace zivor
