// The static evaluation: the cell fields of one square, the single-direction mode, the full
// pass with its candidate lists and balance, and the incremental update after a move together
// with the list restore of its take-back.

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "board/Board.h"
#include "board/Candidates.h"
#include "board/Evaluation.h"
#include "board/RunLists.h"
#include "board/Threats.h"
#include "tests/TestSupport.h"
#include "turn/TurnDriver.h"

namespace zivor {
namespace {

using TSquares = std::vector<std::pair<int, int>>;

// The eight candidate lists in a fixed order: threes, fours, open fours, fives, each for colour
// index 0 then 1.
std::vector<TCandidateList*> AllCandidateLists() {
    std::vector<TCandidateList*> Result;
    for (auto* Pair :
         {&Lists.ThreeSquares, &Lists.FourSquares, &Lists.OpenFourSquares, &Lists.FiveSquares})
        for (auto& List : *Pair) Result.push_back(List.get());
    return Result;
}

// Position of a list in AllCandidateLists() that a best code of colour K selects, or −1.
int ListSlot(int K, int Code) {
    if (Code == 5 || Code == 6) return K;
    if (Code >= 7 && Code <= 9) return 2 * (Code - 6) + K;
    return -1;
}

// Every list's squares in list order.
std::vector<TSquares> Snapshot() {
    std::vector<TSquares> Result;
    for (TCandidateList* List : AllCandidateLists()) {
        TSquares Squares;
        for (int32_t I = 0; I < List->Count(); ++I)
            Squares.emplace_back(List->At(I)->X, List->At(I)->Y);
        Result.push_back(Squares);
    }
    return Result;
}

// The same, each list sorted: the sets of squares.
std::vector<TSquares> SortedSnapshot() {
    std::vector<TSquares> Result = Snapshot();
    for (TSquares& S : Result) std::sort(S.begin(), S.end());
    return Result;
}

// The lists a board's best codes call for, each in the column-major order of a full pass.
std::vector<TSquares> ListsCalledFor(const TBoard& Board) {
    std::vector<TSquares> Result(8);
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y)
            for (int K = 0; K < 2; ++K) {
                int Slot = ListSlot(K, Board.Cell(X, Y).Best[K]);
                if (Slot >= 0) Result[Slot].emplace_back(X, Y);
            }
    return Result;
}

class EvaluationTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetRunState();
        Sides.MySide = SideO;
        SetupSides();
        CreateRunObjects();
        Board = std::make_unique<TBoard>();
        Reset(*Board);
    }
    void TearDown() override {
        for (TCandidateList* List : AllCandidateLists()) EXPECT_TRUE(List->Consistent());
        FreeRunObjects();
    }
    static void Reset(TBoard& B) {
        std::memset(&B, 0, sizeof B);
        ResetBoard(B);
    }
    // Places a stone of colour index Colour.
    static void Place(TBoard& B, int Colour, int X, int Y) {
        PlaceStone(Sides.SideOfColour[Colour], static_cast<int8_t>(X), static_cast<int8_t>(Y), B);
    }
    static void ClearLists() {
        for (TCandidateList* List : AllCandidateLists()) List->Clear();
    }

    std::unique_ptr<TBoard> Board;
};

// Whether a line of direction D through (X, Y) has five board squares in a row through it.
bool FiveFits(int D, int X, int Y) {
    for (int S = -4; S <= 0; ++S) {
        bool All = true;
        for (int T = S; T < S + 5; ++T) All = All && OnBoard(X + T * DirDX[D], Y + T * DirDY[D]);
        if (All) return true;
    }
    return false;
}

TEST_F(EvaluationTest, EmptyBoardGivesCodeOneWhereAFiveFits) {
    EvaluateBoard(*Board);
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            SCOPED_TRACE(testing::Message() << X << "," << Y);
            const TCell& C = Board->Cell(X, Y);
            uint32_t Codes = 0;
            int Fits = 0;
            for (int D = 0; D < 4; ++D)
                if (FiveFits(D, X, Y)) {
                    Codes |= uint32_t{0x11} << (8 * D);
                    ++Fits;
                }
            EXPECT_EQ(C.DirCodes, Codes);
            for (int K = 0; K < 2; ++K) {
                EXPECT_EQ(C.Best[K], 1);
                EXPECT_EQ(C.Sum[K], Fits);
                EXPECT_EQ(C.Value[K], 4 * Fits);
            }
        }
    EXPECT_EQ(Board->Cell(10, 10).Value[0], 16);
    EXPECT_EQ(Board->Cell(0, 0).Sum[1], 3);
    EXPECT_EQ(Board->Cell(0, 0).Value[1], 12);
    EXPECT_EQ(Evaluation.BoardBalance, 0);
    for (const TSquares& L : Snapshot()) EXPECT_TRUE(L.empty());
}

TEST_F(EvaluationTest, SingleStoneMakesAnOpenTwoNextToIt) {
    Place(*Board, 0, 10, 10);
    EvaluateSquare(-1, 10, 11, *Board, true);
    const TCell& C = Board->Cell(10, 11);
    EXPECT_EQ(C.DirCodes, 0x11111113u);
    EXPECT_EQ(C.Best[0], 3);
    EXPECT_EQ(C.Best[1], 1);
    EXPECT_EQ(C.Sum[0], 23);
    EXPECT_EQ(C.Sum[1], 4);
    EXPECT_EQ(C.Value[0], 73);
    EXPECT_EQ(C.Value[1], 35);
}

TEST_F(EvaluationTest, OpenFourSquareIsFiled) {
    for (int Y : {7, 8, 9}) Place(*Board, 0, 10, Y);
    EvaluateSquare(-1, 10, 10, *Board, true);
    EXPECT_EQ(Board->Cell(10, 10).Best[0], 8);
    EXPECT_EQ(Board->Cell(10, 10).Sum[0], 1003);
    EXPECT_EQ(Snapshot()[ListSlot(0, 8)], (TSquares{{10, 10}}));

    // The same square evaluated again without list updates leaves the lists as they are.
    ClearLists();
    EvaluateSquare(-1, 10, 10, *Board, false);
    for (const TSquares& L : Snapshot()) EXPECT_TRUE(L.empty());
}

TEST_F(EvaluationTest, OccupiedSquareOnlyGetsItsValuesAndSquaresOffTheBoardNothing) {
    Place(*Board, 1, 4, 4);
    TCell& C = Board->Cell(4, 4);
    // Stale best codes of an occupied square are reported as unchanged, so the list keeps it.
    C.Best[0] = 7;
    C.DirCodes = 0x12345678;
    C.Value[0] = 5;
    C.Value[1] = 6;
    AddCandidate(4, 4, *Lists.FourSquares[0]);
    for (int16_t Dir : {-1, 2}) {
        TCell Want = C;
        Want.Value[0] = Want.Value[1] = -10000;
        EvaluateSquare(Dir, 4, 4, *Board, true);
        EXPECT_EQ(std::memcmp(&C, &Want, sizeof C), 0);
        EXPECT_EQ(Snapshot()[ListSlot(0, 7)], (TSquares{{4, 4}}));
    }

    auto Copy = std::make_unique<TBoard>(*Board);
    for (auto [X, Y] : TSquares{{-1, 0}, {0, -1}, {20, 5}, {5, 20}, {-300, 300}})
        EvaluateSquare(-1, static_cast<int16_t>(X), static_cast<int16_t>(Y), *Board, true);
    EXPECT_EQ(std::memcmp(Copy.get(), Board.get(), sizeof(TBoard)), 0);
}

TEST_F(EvaluationTest, OneDirectionRecomputesOnlyItsByteButRebuildsTheRest) {
    Place(*Board, 0, 9, 9);
    Place(*Board, 0, 8, 8);
    Place(*Board, 1, 12, 12);
    EvaluateBoard(*Board);
    const uint32_t Fresh = Board->Cell(10, 10).DirCodes;
    const uint32_t Diagonal = Fresh & 0x00FF0000;
    EXPECT_NE(Diagonal, 0x00110000u); // the two stones make more than a one there

    // Bytes 0, 1 and 3 hold made-up codes; byte 2 is stale.
    TCell& C = Board->Cell(10, 10);
    C.DirCodes = 0x57000072;
    EvaluateSquare(2, 10, 10, *Board, true);
    EXPECT_EQ(C.DirCodes, 0x57000072u | Diagonal);
    const uint8_t Code0[4] = {2, 0, static_cast<uint8_t>((Diagonal >> 16) & 15), 7};
    const uint8_t Code1[4] = {7, 0, static_cast<uint8_t>((Diagonal >> 20) & 15), 5};
    for (int K = 0; K < 2; ++K) {
        const uint8_t* Codes = K == 0 ? Code0 : Code1;
        int32_t Sum = 0;
        for (int D = 0; D < 4; ++D) Sum += CodeWeights[Codes[D]];
        EXPECT_EQ(C.Sum[K], Sum);
        EXPECT_EQ(C.Best[K], *std::max_element(Codes, Codes + 4));
    }
    EXPECT_EQ(C.Value[0], 3 * C.Sum[0] + C.Sum[1]);
    EXPECT_EQ(C.Value[1], 3 * C.Sum[1] + C.Sum[0]);
    // Both colours now show a four there, so the square is in both fours lists.
    EXPECT_TRUE(Lists.FourSquares[0]->Contains(10, 10));
    EXPECT_TRUE(Lists.FourSquares[1]->Contains(10, 10));

    // Any other direction number recomputes all four bytes.
    EvaluateSquare(7, 10, 10, *Board, true);
    EXPECT_EQ(C.DirCodes, Fresh);
}

// Builds a position of Stones stones that grows from a random first stone, each further stone
// next to an earlier one and the colours taking turns, as in a game.
void RandomPosition(TBoard& B, std::mt19937& Rng, int Stones) {
    std::vector<std::pair<int, int>> Placed;
    auto Pick = [&](int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); };
    int Colour = 0;
    for (int Tries = 0; static_cast<int>(Placed.size()) < Stones && Tries < 10000; ++Tries) {
        int X, Y;
        if (Placed.empty()) {
            X = Pick(BoardSize);
            Y = Pick(BoardSize);
        } else {
            auto [PX, PY] = Placed[static_cast<size_t>(Pick(static_cast<int>(Placed.size())))];
            X = PX + Pick(5) - 2;
            Y = PY + Pick(5) - 2;
        }
        if (!OnBoard(X, Y) || B.Cell(X, Y).Content != SideNone) continue;
        PlaceStone(Sides.SideOfColour[Colour], static_cast<int8_t>(X), static_cast<int8_t>(Y), B);
        Placed.emplace_back(X, Y);
        Colour = 1 - Colour;
    }
}

// The four search's refresh of a square agrees with the one-direction evaluation on the line
// codes and best codes of every empty square around a new stone, and writes nothing else: the
// sums and values stay as they were, stones and squares off the board are not touched, and
// the lists see no change.
TEST_F(EvaluationTest, RefreshCodesGivesTheBestCodesOfAnEvaluationAndNothingMore) {
    std::mt19937 Rng(19);
    for (int Round = 0; Round < 8; ++Round) {
        SCOPED_TRACE(Round);
        Reset(*Board);
        RandomPosition(*Board, Rng, 6 + 5 * Round);
        EvaluateBoard(*Board);
        ClearLists();
        int X = 0, Y = 0;
        while (Board->Cell(X, Y).Content != SideNone) X = int(Rng() % 20), Y = int(Rng() % 20);
        Place(*Board, Round % 2, X, Y);
        auto Evaluated = std::make_unique<TBoard>(*Board);
        auto Refreshed = std::make_unique<TBoard>(*Board);
        for (int D = 0; D < 4; ++D)
            for (int I = -5; I <= 5; ++I) {
                const int QX = X + I * DirDX[D], QY = Y + I * DirDY[D];
                if (QX < -5 || QX > 24 || QY < -5 || QY > 24) continue;
                EvaluateSquare(int16_t(D), int16_t(QX), int16_t(QY), *Evaluated, false);
                RefreshCodes(D, QX, QY, *Refreshed);
            }
        for (int QX = -5; QX < 25; ++QX)
            for (int QY = -5; QY < 25; ++QY) {
                const TCell &R = Refreshed->Cell(QX, QY), &E = Evaluated->Cell(QX, QY),
                            &Before = Board->Cell(QX, QY);
                const bool Empty = OnBoard(QX, QY) && R.Content == SideNone;
                // Only the two code fields may change, and only on empty squares.
                TCell Expected = Before;
                if (Empty) {
                    Expected.DirCodes = E.DirCodes;
                    std::memcpy(Expected.Best, E.Best, sizeof E.Best);
                }
                EXPECT_EQ(std::memcmp(&R, &Expected, sizeof R), 0) << QX << "," << QY;
            }
        EXPECT_EQ(std::memcmp(&Refreshed->Masks, &Board->Masks, sizeof(TLineMasks)), 0);
        for (TCandidateList* List : AllCandidateLists()) EXPECT_EQ(List->Count(), 0);
    }
}

// Evaluates a copy of B from scratch, without touching the lists.
std::unique_ptr<TBoard> FreshlyEvaluated(const TBoard& B) {
    auto Copy = std::make_unique<TBoard>(B);
    for (int16_t X = 0; X < BoardSize; ++X)
        for (int16_t Y = 0; Y < BoardSize; ++Y) EvaluateSquare(-1, X, Y, *Copy, false);
    return Copy;
}

// Makes the move (X, Y) of colour index Colour on B as the search does: the square itself is
// reported with the codes of a stone, then every square within four steps along each line is
// re-evaluated in that line's direction only.
void MakeMove(TBoard& B, int Colour, int X, int Y) {
    const TCodePair Old = CodePairOf(B.Cell(X, Y).Best);
    PlaceStone(Sides.SideOfColour[Colour], static_cast<int8_t>(X), static_cast<int8_t>(Y), B);
    UpdateCandidates(X, Y, Old, TCodePair{{0, 0}});
    for (int I = 1; I <= 4; ++I)
        for (int16_t D = 0; D < 4; ++D) {
            EvaluateSquare(D, static_cast<int16_t>(X + I * DirDX[D]),
                           static_cast<int16_t>(Y + I * DirDY[D]), B, true);
            EvaluateSquare(D, static_cast<int16_t>(X - I * DirDX[D]),
                           static_cast<int16_t>(Y - I * DirDY[D]), B, true);
        }
}

// Expects the evaluation fields of every board cell of A and B to agree.
void ExpectSameEvaluation(const TBoard& A, const TBoard& B) {
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            const TCell &CA = A.Cell(X, Y), &CB = B.Cell(X, Y);
            SCOPED_TRACE(testing::Message() << X << "," << Y);
            EXPECT_EQ(CA.Value[0], CB.Value[0]);
            EXPECT_EQ(CA.Value[1], CB.Value[1]);
            EXPECT_EQ(CA.Sum[0], CB.Sum[0]);
            EXPECT_EQ(CA.Sum[1], CB.Sum[1]);
            EXPECT_EQ(CA.Best[0], CB.Best[0]);
            EXPECT_EQ(CA.Best[1], CB.Best[1]);
            if (CA.Content == SideNone) {
                EXPECT_EQ(CA.DirCodes, CB.DirCodes);
            }
        }
}

TEST_F(EvaluationTest, FullPassFilesEverySquareByItsBestCodes) {
    std::mt19937 Rng(2024);
    int Strong = 0;
    for (int Round = 0; Round < 40; ++Round) {
        SCOPED_TRACE(testing::Message() << "round " << Round);
        test::ResetRunState();
        Sides.MySide = Round % 2 == 0 ? SideX : SideO;
        SetupSides();
        ClearLists();
        Reset(*Board);
        RandomPosition(*Board, Rng, 8 + Round);
        EvaluateBoard(*Board);

        // The lists hold exactly the squares their codes call for, in the order of the pass.
        const std::vector<TSquares> Filed = Snapshot();
        EXPECT_EQ(Filed, ListsCalledFor(*Board));
        for (const TSquares& L : Filed) Strong += static_cast<int>(L.size());

        int32_t Balance = 0;
        for (int X = 0; X < BoardSize; ++X)
            for (int Y = 0; Y < BoardSize; ++Y) {
                const TCell& C = Board->Cell(X, Y);
                Balance += C.Sum[0] - C.Sum[1];
                if (C.Content != SideNone) {
                    EXPECT_EQ(C.Value[0], -10000);
                    EXPECT_EQ(C.Value[1], -10000);
                    continue;
                }
                // The detector, reading only the masks, finds the same best codes.
                uint8_t Codes[2];
                bool Double = false;
                FindThreat(0, static_cast<int16_t>(X), static_cast<int16_t>(Y), Board->Masks, Codes,
                           Double, nullptr);
                EXPECT_EQ(Codes[0], C.Best[0]) << X << "," << Y;
                EXPECT_EQ(Codes[1], C.Best[1]) << X << "," << Y;
            }
        EXPECT_EQ(Evaluation.BoardBalance, Balance);

        // A second pass changes no list and adds the same balance again.
        EvaluateBoard(*Board);
        EXPECT_EQ(Snapshot(), Filed);
        EXPECT_EQ(Evaluation.BoardBalance, 2 * Balance);
    }
    // The positions are meant to be rich in threats; make sure they are.
    EXPECT_GT(Strong, 100);
}

TEST_F(EvaluationTest, MoveUpdatesMatchAFullPassAndTakeBackRestoresTheLists) {
    std::mt19937 Rng(77);
    auto After = std::make_unique<TBoard>();
    for (int Round = 0; Round < 30; ++Round) {
        SCOPED_TRACE(testing::Message() << "round " << Round);
        ClearLists();
        Reset(*Board);
        RandomPosition(*Board, Rng, 6 + Round);
        EvaluateBoard(*Board);
        const std::vector<TSquares> Before = SortedSnapshot();

        for (int Move = 0; Move < 8; ++Move) {
            // A free square within two of the stones' bounding box, where moves matter.
            int X, Y;
            do {
                X = Board->MinX - 2 + static_cast<int>(Rng() % (Board->MaxX - Board->MinX + 5));
                Y = Board->MinY - 2 + static_cast<int>(Rng() % (Board->MaxY - Board->MinY + 5));
            } while (!OnBoard(X, Y) || Board->Cell(X, Y).Content != SideNone);
            SCOPED_TRACE(testing::Message() << "move " << X << "," << Y);

            std::memcpy(After.get(), Board.get(), sizeof(TBoard));
            MakeMove(*After, Move % 2, X, Y);
            ExpectSameEvaluation(*After, *FreshlyEvaluated(*After));
            std::vector<TSquares> Called = ListsCalledFor(*After);
            for (TSquares& S : Called) std::sort(S.begin(), S.end());
            EXPECT_EQ(SortedSnapshot(), Called);

            UpdateCandidatesAround(X, Y, *After, *Board);
            EXPECT_EQ(SortedSnapshot(), Before);
        }
    }
}

} // namespace
} // namespace zivor
