// The candidate square lists: the single-copy list, the three updaters with their list moves,
// and the walk around a move with its take-back.

#include <cstring>
#include <utility>
#include <vector>

#include "board/Board.h"
#include "board/Candidates.h"
#include "board/RunLists.h"
#include "tests/TestSupport.h"
#include "turn/TurnDriver.h"

namespace zivor {
namespace {

using TSquares = std::vector<std::pair<int, int>>;

// The squares of a list in list order.
TSquares SquaresOf(const TList& List) {
    TSquares Result;
    for (int32_t I = 0; I < List.Count(); ++I) {
        const auto* S = static_cast<const TXY*>(List.Get(I));
        Result.emplace_back(S->X, S->Y);
    }
    return Result;
}

// The eight candidate lists in a fixed order: threes, fours, open fours, fives, each for colour
// index 0 then 1.
std::vector<TCandidateList*> AllCandidateLists() {
    std::vector<TCandidateList*> Result;
    for (auto* Pair :
         {&Lists.ThreeSquares, &Lists.FourSquares, &Lists.OpenFourSquares, &Lists.FiveSquares})
        for (auto& List : *Pair) Result.push_back(List.get());
    return Result;
}

// Every list's contents in list order.
std::vector<TSquares> Snapshot() {
    std::vector<TSquares> Result;
    for (TCandidateList* List : AllCandidateLists()) Result.push_back(SquaresOf(*List));
    return Result;
}

class CandidatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetRunState();
        CreateRunObjects();
    }
    void TearDown() override {
        for (TCandidateList* List : AllCandidateLists()) EXPECT_TRUE(List->Consistent());
        FreeRunObjects();
    }
    TCandidateList& Three(int K) { return *Lists.ThreeSquares[K]; }
    TCandidateList& Four(int K) { return *Lists.FourSquares[K]; }
    TCandidateList& OpenFour(int K) { return *Lists.OpenFourSquares[K]; }
    TCandidateList& Five(int K) { return *Lists.FiveSquares[K]; }
};

TEST_F(CandidatesTest, AddKeepsOneCopyInItsPlaceAndRemoveClosesTheGap) {
    AddCandidate(1, 1, Three(0));
    AddCandidate(2, 2, Three(0));
    AddCandidate(1, 1, Three(0));
    AddCandidate(3, 3, Three(0));
    EXPECT_EQ(SquaresOf(Three(0)), (TSquares{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(Three(0).Get(0), SquareObject(1, 1));

    RemoveCandidate(2, 2, Three(0));
    RemoveCandidate(2, 2, Three(0));
    RemoveCandidate(7, 7, Three(0));
    EXPECT_EQ(SquaresOf(Three(0)), (TSquares{{1, 1}, {3, 3}}));

    // A square removed and added again goes to the end.
    RemoveCandidate(1, 1, Three(0));
    AddCandidate(1, 1, Three(0));
    EXPECT_EQ(SquaresOf(Three(0)), (TSquares{{3, 3}, {1, 1}}));

    // Squares off the board are neither added nor looked up.
    for (auto [X, Y] : TSquares{{-1, 0}, {0, -1}, {20, 0}, {0, 20}, {-1000, 5}}) {
        AddCandidate(X, Y, Three(0));
        RemoveCandidate(X, Y, Three(0));
        EXPECT_FALSE(Three(0).Contains(X, Y));
    }
    EXPECT_EQ(SquaresOf(Three(0)), (TSquares{{3, 3}, {1, 1}}));
}

TEST_F(CandidatesTest, ClearThroughTheListBaseResetsMembership) {
    AddCandidate(4, 5, Four(1));
    AddCandidate(6, 7, Four(1));
    TList& Base = Four(1);
    Base.Clear();
    EXPECT_EQ(Four(1).Count(), 0);
    EXPECT_FALSE(Four(1).Contains(4, 5));
    AddCandidate(6, 7, Four(1));
    AddCandidate(4, 5, Four(1));
    EXPECT_EQ(SquaresOf(Four(1)), (TSquares{{6, 7}, {4, 5}}));
}

// Which updater a case runs.
enum class TUpdater { Full, KeepThrees, FoursOnly };

void RunUpdater(TUpdater U, int X, int Y, TCodePair Before, TCodePair After) {
    switch (U) {
    case TUpdater::Full:
        UpdateCandidates(X, Y, Before, After);
        break;
    case TUpdater::KeepThrees:
        UpdateCandidatesKeepThrees(X, Y, Before, After);
        break;
    case TUpdater::FoursOnly:
        UpdateFourCandidates(X, Y, Before, After);
        break;
    }
}

// One update of the square (5, 5): the lists that Before selects hold it first and then the
// square (1, 1); every other list holds (1, 1) only.
struct TUpdateCase {
    const char* Name;
    TUpdater Updater;
    TCodePair Before, After;
    std::vector<TSquares> Expected; // in the order of AllCandidateLists()
};

TEST_F(CandidatesTest, UpdatersMoveTheSquareBetweenLists) {
    const TSquares O = {{1, 1}};             // the other square only
    const TSquares Last = {{1, 1}, {5, 5}};  // the square appended at the end
    const TSquares First = {{5, 5}, {1, 1}}; // the square left where it was
    // Lists: Three0, Three1, Four0, Four1, OpenFour0, OpenFour1, Five0, Five1.
    const std::vector<TUpdateCase> Cases = {
        {"three rises to four", TUpdater::Full, {{6, 0}}, {{7, 0}}, {O, O, Last, O, O, O, O, O}},
        {"four rises to open four",
         TUpdater::Full,
         {{7, 0}},
         {{8, 0}},
         {O, O, O, O, Last, O, O, O}},
        {"stone placed on five and open four",
         TUpdater::Full,
         {{9, 8}},
         {{0, 0}},
         {O, O, O, O, O, O, O, O}},
        {"three kind changes", TUpdater::Full, {{5, 0}}, {{6, 0}}, {Last, O, O, O, O, O, O, O}},
        {"three kind changes, threes kept",
         TUpdater::KeepThrees,
         {{5, 0}},
         {{6, 0}},
         {First, O, O, O, O, O, O, O}},
        {"three kind changes, fours only",
         TUpdater::FoursOnly,
         {{5, 0}},
         {{6, 0}},
         {First, O, O, O, O, O, O, O}},
        {"three rises to four, threes kept",
         TUpdater::KeepThrees,
         {{6, 0}},
         {{7, 0}},
         {O, O, Last, O, O, O, O, O}},
        // Threes are not kept at all, so the square stays in its threes list.
        {"three rises to four, fours only",
         TUpdater::FoursOnly,
         {{6, 0}},
         {{7, 0}},
         {First, O, Last, O, O, O, O, O}},
        {"weak code rises to three, fours only",
         TUpdater::FoursOnly,
         {{4, 0}},
         {{5, 0}},
         {O, O, O, O, O, O, O, O}},
        {"colour 1 only", TUpdater::Full, {{0, 5}}, {{0, 9}}, {O, O, O, O, O, O, O, Last}},
        {"both colours at once",
         TUpdater::KeepThrees,
         {{8, 6}},
         {{7, 0}},
         {O, O, Last, O, O, O, O, O}},
    };
    for (const TUpdateCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        for (TCandidateList* List : AllCandidateLists()) List->Clear();
        // File the square as a full evaluation would have left it for Before.
        for (int K = 0; K < 2; ++K) {
            uint8_t Code = C.Before.Code[K];
            if (Code == 5 || Code == 6) AddCandidate(5, 5, Three(K));
            if (Code == 7) AddCandidate(5, 5, Four(K));
            if (Code == 8) AddCandidate(5, 5, OpenFour(K));
            if (Code == 9) AddCandidate(5, 5, Five(K));
        }
        for (TCandidateList* List : AllCandidateLists()) AddCandidate(1, 1, *List);
        RunUpdater(C.Updater, 5, 5, C.Before, C.After);
        EXPECT_EQ(Snapshot(), C.Expected);
    }

    // Equal pairs and squares off the board change nothing, whatever the updater.
    for (TCandidateList* List : AllCandidateLists()) List->Clear();
    AddCandidate(5, 5, Three(0));
    AddCandidate(5, 5, Five(1));
    const std::vector<TSquares> Before = Snapshot();
    for (TUpdater U : {TUpdater::Full, TUpdater::KeepThrees, TUpdater::FoursOnly}) {
        RunUpdater(U, 5, 5, {{6, 9}}, {{6, 9}});
        RunUpdater(U, -1, 5, {{0, 0}}, {{9, 9}});
        RunUpdater(U, 5, 20, {{0, 0}}, {{9, 9}});
        RunUpdater(U, 20, 5, {{6, 9}}, {{0, 0}});
    }
    EXPECT_EQ(Snapshot(), Before);
}

// Two boards whose only difference is the best codes of the cells around one move.
class CandidatesAroundTest : public CandidatesTest {
protected:
    void SetUp() override {
        CandidatesTest::SetUp();
        std::memset(&From, 0, sizeof From);
        std::memset(&To, 0, sizeof To);
        ResetBoard(From);
        ResetBoard(To);
    }
    // Gives every cell of To within four steps of (X, Y) along a line, and (X, Y) itself, the
    // best code 7 for colour 0, padding cells included.
    void MarkStar(int X, int Y) {
        To.Cell(X, Y).Best[0] = 7;
        for (int I = 1; I <= 4; ++I)
            for (int D = 0; D < 4; ++D) {
                To.Cell(X + I * DirDX[D], Y + I * DirDY[D]).Best[0] = 7;
                To.Cell(X - I * DirDX[D], Y - I * DirDY[D]).Best[0] = 7;
            }
    }
    TBoard From, To;
};

TEST_F(CandidatesAroundTest, VisitsTheSquareThenEachDistanceAndDirectionBothWays) {
    MarkStar(10, 10);
    UpdateCandidatesAround(10, 10, From, To);
    TSquares Want = {{10, 10}};
    for (int I = 1; I <= 4; ++I)
        for (int D = 0; D < 4; ++D) {
            Want.emplace_back(10 + I * DirDX[D], 10 + I * DirDY[D]);
            Want.emplace_back(10 - I * DirDX[D], 10 - I * DirDY[D]);
        }
    EXPECT_EQ(SquaresOf(Four(0)), Want);
    EXPECT_EQ(Four(0).Count(), 33);

    // The take-back runs the same walk with the boards exchanged and empties the list again.
    UpdateCandidatesAround(10, 10, To, From);
    EXPECT_EQ(Four(0).Count(), 0);
}

TEST_F(CandidatesAroundTest, SquaresPastTheEdgeAreSkipped) {
    MarkStar(0, 19);
    UpdateCandidatesAround(0, 19, From, To);
    // On the board from (0, 19): up along direction 0 (negative sense), right along direction 1
    // (positive sense), and up-right along direction 3 (negative sense).
    TSquares Want = {{0, 19}};
    for (int I = 1; I <= 4; ++I) {
        Want.emplace_back(0, 19 - I);
        Want.emplace_back(I, 19);
        Want.emplace_back(I, 19 - I);
    }
    EXPECT_EQ(SquaresOf(Four(0)), Want);

    // Moves far off the board reach nothing and read no cell.
    UpdateCandidatesAround(100, -100, From, To);
    UpdateCandidatesAround(-5, 24, From, To);
    EXPECT_EQ(Four(0).Count(), 13);
}

} // namespace
} // namespace zivor
