// Speed of the proof-number searcher at the largest node budget: a middle-game position that
// exhausts the budget without deciding, and one whose win is proved deep in the tree.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "board/Board.h"
#include "board/Evaluation.h"
#include "board/RunLists.h"
#include "fours/SearchNode.h"
#include "platform/Clock.h"
#include "proof/PNProof.h"
#include "runwide/Settings.h"
#include "turn/TurnDriver.h"

namespace zivor {
namespace {

struct TBenchStone {
    int X, Y;
    char Side;
};

// Neither side decides this one within 111 011 nodes.
const std::vector<TBenchStone> Exhausting = {
    {7, 11, 'x'},  {13, 10, 'o'}, {12, 13, 'x'}, {12, 8, 'o'},  {7, 9, 'x'},
    {9, 9, 'o'},   {14, 10, 'x'}, {8, 11, 'o'},  {12, 12, 'x'}, {8, 6, 'o'},
    {11, 8, 'x'},  {6, 11, 'o'},  {14, 6, 'x'},  {10, 5, 'o'},  {10, 7, 'x'},
    {12, 10, 'o'}, {14, 5, 'x'},  {8, 9, 'o'},   {6, 7, 'x'},   {13, 11, 'o'}};

// 'x' wins here; the proof takes about 66 000 nodes and several verification passes.
const std::vector<TBenchStone> ProvedDeep = {
    {14, 12, 'x'}, {12, 6, 'o'}, {7, 12, 'x'}, {11, 6, 'o'},  {13, 6, 'x'},  {10, 6, 'o'},
    {10, 11, 'x'}, {12, 9, 'o'}, {12, 5, 'x'}, {11, 13, 'o'}, {13, 13, 'x'}, {5, 8, 'o'},
    {13, 8, 'x'},  {7, 8, 'o'},  {5, 12, 'x'}, {11, 10, 'o'}};

// Sets up the run-wide state a search needs and evaluates the position of Stones into Board.
void SetUpRun(const std::vector<TBenchStone>& Stones, TBoard& Board) {
    if (!Lists.AllSquares) CreateRunObjects();
    if (!SearchNode) SearchNode = std::make_unique<TSearchNode>();
    CreateProver();
    Sides.MySide = SideX;
    SetupSides();
    TimeControl = TTimeControl{};
    TimeControl.StartTime = NowDays();
    Settings.TimeLimit = 1.0;
    for (auto* Pair :
         {&Lists.ThreeSquares, &Lists.FourSquares, &Lists.OpenFourSquares, &Lists.FiveSquares})
        for (auto& List : *Pair) List->Clear();
    std::memset(&Board, 0, sizeof Board);
    ResetBoard(Board);
    for (const TBenchStone& S : Stones)
        PlaceStone(S.Side == 'x' ? SideX : SideO, static_cast<int8_t>(S.X),
                   static_cast<int8_t>(S.Y), Board);
    EvaluateBoard(Board);
}

// The move selection's first attempt, fours direct and open threes screened, at the largest
// budget; reports the nodes made per second.
void ProveAtLargestBudget(benchmark::State& State, const std::vector<TBenchStone>& Stones) {
    static TBoard Board;
    SetUpRun(Stones, Board);
    TList Avoid, Refuted;
    int64_t Nodes = 0;
    bool Won = false;
    for (auto _ : State) {
        Settings.PNNodeLimit = 111011;
        int8_t X = 0, Y = 0;
        Won = Prover->Prove(Board, 0, SideX, X, Y, 4, 4, &Avoid, &Refuted,
                            Lists.ThreeSquares[0].get(), Lists.FourSquares[0].get());
        benchmark::DoNotOptimize(X);
        Nodes += Prover->NodeCount;
    }
    State.counters["nodes"] = static_cast<double>(Prover->NodeCount);
    State.counters["slots"] = static_cast<double>(Prover->SlotCount);
    State.counters["won"] = Won ? 1 : 0;
    State.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(Nodes), benchmark::Counter::kIsRate);
}

void BM_ProveExhaustsBudget(benchmark::State& State) {
    ProveAtLargestBudget(State, Exhausting);
}
BENCHMARK(BM_ProveExhaustsBudget)->Unit(benchmark::kMillisecond);

void BM_ProveDeepWin(benchmark::State& State) {
    ProveAtLargestBudget(State, ProvedDeep);
}
BENCHMARK(BM_ProveDeepWin)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zivor
