// The openings of the self-play games: a few stones drawn near the centre from the run's seed,
// the most even of a few by the learned evaluation, the same on every machine, so that shards
// of one run play distinct games.

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "platform/Random.h"
#include "zivor-fit/FitProgram.h"

namespace zivor::fit {

namespace {

// The stone counts of an opening: odd, so that white is to move with a stone less, which in the
// engine's games left black far fewer sure wins than an even count with black to move.
constexpr int StoneCounts[] = {3, 5};
// The first stone lies in the 6 × 6 squares around the centre, the others within two squares
// of a stone before them and within three of the first, so an opening stays compact.
constexpr int FirstFrom = 7, FirstSpan = 6, Spread = 3;
// Draws of one stone before the opening is started again.
constexpr int DrawsPerStone = 64;

// Whether Square lies within two squares (in both coordinates) of a stone of Stones.
bool NearAStone(const TOpeningStones& Stones, int Square) {
    const int X = Square / BoardSize, Y = Square % BoardSize;
    for (int S : Stones)
        if (std::abs(S / BoardSize - X) <= 2 && std::abs(S % BoardSize - Y) <= 2) return true;
    return false;
}

// Whether neither side has a four or an open three after Stones.
bool Quiet(const TOpeningStones& Stones) {
    static TBoard Board;
    SetUpPosition(Stones, Stones.size(), Board);
    return StrongestCode(Board, 0) < 8 && StrongestCode(Board, 1) < 8;
}

// Draws one more stone for Stones as DrawOpening describes; false when no draw fitted.
bool DrawStone(TOpeningStones& Stones, IRandom& Random) {
    for (int Draw = 0; Draw < DrawsPerStone; ++Draw) {
        int Square;
        if (Stones.empty()) {
            Square = (FirstFrom + Random.Next(FirstSpan)) * BoardSize + FirstFrom +
                     Random.Next(FirstSpan);
        } else {
            const int FX = Stones[0] / BoardSize, FY = Stones[0] % BoardSize;
            Square = (FX - Spread + Random.Next(2 * Spread + 1)) * BoardSize + FY - Spread +
                     Random.Next(2 * Spread + 1);
            if (!NearAStone(Stones, Square)) continue;
            bool Taken = false;
            for (int S : Stones) Taken = Taken || S == Square;
            if (Taken) continue;
        }
        Stones.push_back(Square);
        if (Quiet(Stones)) return true;
        Stones.pop_back();
    }
    return false;
}

} // namespace

TOpeningStones DrawOpening(uint64_t Seed, int Game, int Candidates) {
    uint64_t Mix = Seed * 0x9E3779B97F4A7C15ULL + uint64_t(Game);
    TXoshiroRandom Random;
    Random.Seed(SplitMix64(Mix));
    TOpeningStones Best;
    int32_t BestGap = 0;
    for (int Drawn = 0; Drawn < std::max(Candidates, 1);) {
        const int Count = StoneCounts[Random.Next(int(std::size(StoneCounts)))];
        TOpeningStones Stones;
        while (int(Stones.size()) < Count && DrawStone(Stones, Random)) {
        }
        if (int(Stones.size()) != Count) continue;
        ++Drawn;
        static TBoard Board;
        SetUpPosition(Stones, Stones.size(), Board);
        const int32_t Gap = std::abs(EvaluateFromScratch(Board, int(Stones.size() % 2)));
        if (Best.empty() || Gap < BestGap) {
            Best = Stones;
            BestGap = Gap;
        }
    }
    return Best;
}

std::vector<TOpeningStones> ShardOpenings(const TOpeningPlan& Plan) {
    std::vector<TOpeningStones> Openings;
    for (int Game = Plan.Shard; Game <= Plan.Count; Game += Plan.Shards)
        Openings.push_back(DrawOpening(Plan.Seed, Game, Plan.Candidates));
    return Openings;
}

std::string OpeningText(const TOpeningStones& Stones) {
    std::string Text;
    for (int S : Stones) {
        if (!Text.empty()) Text += ' ';
        Text += std::to_string(S / BoardSize) + "," + std::to_string(S % BoardSize);
    }
    return Text;
}

} // namespace zivor::fit
