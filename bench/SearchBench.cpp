// Speed of the search steps: making a search move (with the take-back of the candidate lists
// that the alpha-beta search does when it leaves the ply), building a move list, a move of the
// full-time search made, evaluated and taken back, and the four-sequence searches on a long
// winning sequence and on a wide failing one. The searches report their cost per step: every
// step polls the clock once, so the clock's call counter counts the steps.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "board/Board.h"
#include "board/Candidates.h"
#include "board/Evaluation.h"
#include "board/RunLists.h"
#include "fours/SearchNode.h"
#include "fullsearch/FullSearch.h"
#include "platform/Clock.h"
#include "runwide/Settings.h"
#include "staircase/MoveList.h"
#include "staircase/PlyState.h"
#include "staircase/SearchMoves.h"
#include "turn/TurnDriver.h"

namespace zivor {
namespace {

// The run-wide objects a search needs, created at the first benchmark and freed at exit.
struct TBenchRun {
    TBenchRun() {
        CreateRunObjects();
        SearchNode = std::make_unique<TSearchNode>();
        Sides.MySide = SideX;
        SetupSides();
        SetupRootPly();
        TimeControl.StartTime = NowDays();
    }
    ~TBenchRun() {
        FreeRunObjects();
        SearchNode.reset();
    }
};

void StartRun() {
    static TBenchRun Run;
}

// Empties the candidate lists, evaluates Board and so files its squares in them.
void Evaluate(TBoard& Board) {
    for (auto* Pair :
         {&Lists.ThreeSquares, &Lists.FourSquares, &Lists.OpenFourSquares, &Lists.FiveSquares})
        for (auto& List : *Pair) List->Clear();
    EvaluateBoard(Board);
}

// Resets Board and places the stones of a picture: rows are Y, columns X, 'x' and 'o' stones.
void Draw(TBoard& Board, const std::vector<const char*>& Rows) {
    std::memset(&Board, 0, sizeof Board);
    ResetBoard(Board);
    for (int Y = 0; Y < int(Rows.size()); ++Y)
        for (int X = 0; Rows[Y][X] != '\0'; ++X)
            if (Rows[Y][X] == 'x' || Rows[Y][X] == 'o')
                PlaceStone(Rows[Y][X] == 'x' ? SideX : SideO, int8_t(X), int8_t(Y), Board);
}

// A mid-game scatter of 40 stones around the centre.
void MidGame(TBoard& Board) {
    std::memset(&Board, 0, sizeof Board);
    ResetBoard(Board);
    uint32_t State = 12345;
    for (int I = 0; I < 40; ++I) {
        State = State * 1103515245u + 12345u;
        const int X = 5 + int((State >> 16) % 10), Y = 5 + int((State >> 8) % 10);
        if (Board.Cell(X, Y).Content == SideNone)
            PlaceStone(I % 2 == 0 ? SideX : SideO, int8_t(X), int8_t(Y), Board);
    }
    Board.CandidateMargin = 4;
}

// Six capped columns three apart: a chain of six fours along row 9 that ends in an open
// three beside the last one.
void LongWin(TBoard& Board) {
    Draw(Board, {"", "", "", "", "", "", "", "..................x.", ".................x..", "", "",
                 ".x..x..x..x..x..x...", ".x..x..x..x..x..x...", ".x..x..x..x..x..x...",
                 ".o..o..o..o..o..o..."});
}

// Three bands of six capped columns: 36 four squares, each a chain along its row that never
// wins.
void WideFail(TBoard& Board) {
    std::vector<const char*> Rows;
    for (int Band = 0; Band < 3; ++Band) {
        Rows.insert(Rows.end(), {"", "", ".x..x..x..x..x..x...", ".x..x..x..x..x..x...",
                                 ".x..x..x..x..x..x...", ".o..o..o..o..o..o..."});
    }
    Draw(Board, Rows);
}

// One ply step of the alpha-beta search: the move is made on the next ply's board, then the
// candidate lists are taken back as the search does when it leaves the ply. The moves cycle
// through the 20 entries of the root move list.
void BM_MakeSearchMove(benchmark::State& State) {
    StartRun();
    MidGame(Plies.PlyBoards[1]);
    Evaluate(Plies.PlyBoards[1]);
    Plies.Ply = 1;
    Plies.MoverIndex = 0;
    BuildMoveList(1);
    int I = 0;
    for (auto _ : State) {
        const TCell& E = Plies.PlyMoves[1][I++ % MoveListLength];
        Plies.PlyMove[1] = TPlyMove{E.X, E.Y};
        MakeSearchMove();
        UpdateCandidatesAround(E.X, E.Y, Plies.PlyBoards[2], Plies.PlyBoards[1]);
        benchmark::DoNotOptimize(Plies.PlyEval[1]);
    }
}
BENCHMARK(BM_MakeSearchMove);

// The take-back of the candidate lists alone, to separate it from the move itself.
void BM_TakeBackLists(benchmark::State& State) {
    StartRun();
    MidGame(Plies.PlyBoards[1]);
    Evaluate(Plies.PlyBoards[1]);
    Plies.Ply = 1;
    Plies.MoverIndex = 0;
    BuildMoveList(1);
    const TCell E = Plies.PlyMoves[1][0];
    Plies.PlyMove[1] = TPlyMove{E.X, E.Y};
    MakeSearchMove();
    for (auto _ : State) {
        // Going back and forth keeps the lists in one of the two states.
        UpdateCandidatesAround(E.X, E.Y, Plies.PlyBoards[2], Plies.PlyBoards[1]);
        UpdateCandidatesAround(E.X, E.Y, Plies.PlyBoards[1], Plies.PlyBoards[2]);
    }
    State.SetItemsProcessed(2 * State.iterations());
}
BENCHMARK(BM_TakeBackLists);

// Building the root move list of the mid-game position: about 200 squares scanned.
void BM_BuildMoveList(benchmark::State& State) {
    StartRun();
    MidGame(Plies.PlyBoards[1]);
    Evaluate(Plies.PlyBoards[1]);
    Plies.MoverIndex = 0;
    for (auto _ : State) {
        BuildMoveList(1);
        benchmark::DoNotOptimize(Plies.PlyMoves[1][0]);
    }
}
BENCHMARK(BM_BuildMoveList);

// One node's move of the full-time search on its search board: made with the incremental cell
// values, key and evaluation totals, the evaluation read, and the move taken back, cycling
// through the empty squares around the stones of the mid-game position.
void BM_FullMakeEvaluateUnmake(benchmark::State& State) {
    StartRun();
    static TBoard Board;
    MidGame(Board);
    Evaluate(Board);
    static TSearchBoard B;
    B.Start(Board, 0);
    std::vector<int> Squares;
    for (int X = 3; X < 17; ++X)
        for (int Y = 3; Y < 17; ++Y)
            if (Board.Cell(X, Y).Content == SideNone && B.Near(X, Y))
                Squares.push_back(X * BoardSize + Y);
    size_t I = 0;
    for (auto _ : State) {
        const int S = Squares[I++ % Squares.size()];
        B.Make(S / BoardSize, S % BoardSize);
        benchmark::DoNotOptimize(B.Evaluate());
        B.Unmake();
    }
}
BENCHMARK(BM_FullMakeEvaluateUnmake);

// Which entry of the searcher a benchmark runs.
enum class TEntry { Full, Mask, Shortest };

// Runs one entry on a position, over the attacker's four squares, and reports the steps of a
// search and the time per step.
void RunFoursSearch(benchmark::State& State, void (*Setup)(TBoard&), TEntry Entry) {
    StartRun();
    static TBoard Board;
    Setup(Board);
    Evaluate(Board);
    TList Visited;
    const TList& Fours = *Lists.FourSquares[0];
    int64_t Steps = 0;
    bool Found = false;
    for (auto _ : State) {
        const int64_t Before = TimeControl.TimeCheckCounter;
        SearchNode->Reset(&Visited);
        switch (Entry) {
        case TEntry::Full:
            Found = SearchNode->FindFoursWin(Board, Fours, 0);
            break;
        case TEntry::Mask:
            Found = SearchNode->FindMaskFoursWin(Board.Masks, Fours, 0);
            break;
        case TEntry::Shortest:
            Found = SearchNode->FindShortestFoursWin(Board, Fours, 0);
            break;
        }
        Steps += TimeControl.TimeCheckCounter - Before;
    }
    State.counters["won"] = Found;
    if (Entry != TEntry::Shortest) {
        State.counters["steps"] = double(Steps) / double(State.iterations());
        State.counters["time_per_step"] = benchmark::Counter(
            double(Steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

void BM_FindFoursWin_LongWin(benchmark::State& S) {
    RunFoursSearch(S, LongWin, TEntry::Full);
}
void BM_FindFoursWin_WideFail(benchmark::State& S) {
    RunFoursSearch(S, WideFail, TEntry::Full);
}
void BM_FindMaskFoursWin_LongWin(benchmark::State& S) {
    RunFoursSearch(S, LongWin, TEntry::Mask);
}
void BM_FindMaskFoursWin_WideFail(benchmark::State& S) {
    RunFoursSearch(S, WideFail, TEntry::Mask);
}
void BM_FindShortestFoursWin_LongWin(benchmark::State& S) {
    RunFoursSearch(S, LongWin, TEntry::Shortest);
}
BENCHMARK(BM_FindFoursWin_LongWin);
BENCHMARK(BM_FindFoursWin_WideFail);
BENCHMARK(BM_FindMaskFoursWin_LongWin);
BENCHMARK(BM_FindMaskFoursWin_WideFail);
BENCHMARK(BM_FindShortestFoursWin_LongWin);

} // namespace
} // namespace zivor
