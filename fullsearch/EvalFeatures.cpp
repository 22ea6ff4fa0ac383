// The learned evaluation's features and weights: the code sets of four line codes, the tables of
// their weights (the evaluation's and the move policy's) built at compile time from the weight
// files, and the features and evaluation of
// a position computed from scratch.

#include <algorithm>

#include "fullsearch/FullSearch.h"

namespace zivor {

namespace {

// One line of the weight file: the code set's four codes as digits, largest first, and its
// weights in the two roles.
struct TWeightLine {
    int Digits;
    int Mover;
    int Other;
};

// The weight files as the build turned them into constants: the evaluation's WeightFileScale,
// WeightFileBias and WeightFileLines, and the move policy's PolicyFile… of the same form.
#include "EvalWeights.inc"
#include "PolicyWeights.inc"

// The digits of four codes (0–9 each) sorted largest first, as one number.
constexpr int SortedDigits(int Digits) {
    int D[4] = {Digits / 1000, Digits / 100 % 10, Digits / 10 % 10, Digits % 10};
    for (int I = 1; I < 4; ++I)
        for (int J = I; J > 0 && D[J - 1] < D[J]; --J) std::swap(D[J - 1], D[J]);
    return D[0] * 1000 + D[1] * 100 + D[2] * 10 + D[3];
}

// The code set of every digits index: the sets numbered in increasing order of their sorted
// digits.
constexpr std::array<int16_t, 10000> BuildSetTable() {
    std::array<int16_t, 10000> SetOfSorted{};
    int16_t Next = 0;
    for (int N = 0; N < 10000; ++N)
        if (SortedDigits(N) == N) SetOfSorted[size_t(N)] = Next++;
    std::array<int16_t, 10000> Table{};
    for (int N = 0; N < 10000; ++N) Table[size_t(N)] = SetOfSorted[size_t(SortedDigits(N))];
    return Table;
}
constexpr std::array<int16_t, 10000> SetTable = BuildSetTable();

// Whether a weight file's Lines hold every code set exactly once, each written largest code
// first.
template <size_t N> constexpr bool WeightFileComplete(const TWeightLine (&Lines)[N]) {
    bool Seen[10000] = {};
    for (const TWeightLine& L : Lines) {
        if (L.Digits < 0 || L.Digits >= 10000 || SortedDigits(L.Digits) != L.Digits) return false;
        if (Seen[L.Digits]) return false;
        Seen[L.Digits] = true;
    }
    return N == size_t(CodeSetCount);
}
static_assert(WeightFileComplete(WeightFileLines), "the weight file must name every code set once");
static_assert(WeightFileScale == EvalScale, "the weight file was fitted for another scale");
static_assert(WeightFileComplete(PolicyFileLines), "the policy file must name every code set once");
static_assert(PolicyFileScale == PolicyPoints, "the policy file was fitted for another scale");

// The weights of every digits index, from a weight file's Lines.
template <size_t N>
constexpr std::array<TCodeWeights, 10000> BuildWeightTable(const TWeightLine (&Lines)[N]) {
    std::array<TCodeWeights, 10000> OfSorted{};
    for (const TWeightLine& L : Lines)
        OfSorted[size_t(L.Digits)] = TCodeWeights{int16_t(L.Mover), int16_t(L.Other)};
    std::array<TCodeWeights, 10000> Table{};
    for (int I = 0; I < 10000; ++I) Table[size_t(I)] = OfSorted[size_t(SortedDigits(I))];
    return Table;
}

} // namespace

extern constexpr std::array<TCodeWeights, 10000> CodeWeightTable =
    BuildWeightTable(WeightFileLines);
extern constexpr std::array<TCodeWeights, 10000> PolicyWeightTable =
    BuildWeightTable(PolicyFileLines);
extern constexpr int32_t EvalBias = WeightFileBias;

int CodeSetOf(uint32_t DirCodes, int Colour) {
    return SetTable[size_t(CodeDigits(DirCodes, Colour))];
}

std::array<int, 4> CodeSetCodes(int Set) {
    for (int N = 0; N < 10000; ++N)
        if (SortedDigits(N) == N && SetTable[size_t(N)] == Set)
            return {N / 1000, N / 100 % 10, N / 10 % 10, N % 10};
    return {0, 0, 0, 0};
}

void CountEvalFeatures(const TBoard& Board, int Mover, TEvalFeatures& Features) {
    std::fill(&Features.Count[0][0], &Features.Count[0][0] + 2 * CodeSetCount, 0);
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            const TCell& C = Board.Cell(X, Y);
            if (C.Content != SideNone) continue;
            ++Features.Count[RoleMover][CodeSetOf(C.DirCodes, Mover)];
            ++Features.Count[RoleOther][CodeSetOf(C.DirCodes, 1 - Mover)];
        }
}

int32_t EvaluateFromScratch(const TBoard& Board, int Mover) {
    int32_t Value = EvalBias;
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            const TCell& C = Board.Cell(X, Y);
            if (C.Content != SideNone) continue;
            Value += CellWeights(C, Mover).Mover - CellWeights(C, 1 - Mover).Other;
        }
    return std::clamp(Value, -EvalLimit, EvalLimit);
}

} // namespace zivor
