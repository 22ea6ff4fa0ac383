// Move generation and ordering of the full-time search: the threat-aware move sets (the block
// of a four, the defences against an open three, every move near the stones otherwise) and the
// static ordering score of a square for the side to move.

#include <algorithm>

#include "board/RuleCodes.h"
#include "board/RunLists.h"
#include "fullsearch/FullSearch.h"

namespace zivor {

namespace {

// Ordering weight of one direction's line code.
constexpr int32_t CodeOrder[16] = {0,    1,     3,     12,    14,    70,    80,    90,
                                   2000, 10000, 10000, 10000, 10000, 10000, 10000, 10000};

// The threat rank of four line codes (0 … 9 each), from scratch.
int32_t RankOfCodes(const int (&Codes)[4]) {
    int Fives = 0, OpenFours = 0, Fours = 0, Threes = 0;
    int32_t Total = 0;
    for (const int Code : Codes) {
        Total += CodeOrder[Code];
        Fives += Code >= 9;
        OpenFours += Code == 8;
        Fours += Code >= 7;
        Threes += Code >= 5;
    }
    if (Fives) return RankFive;
    if (OpenFours || Fours >= 2) return RankOpenFour;
    if (Fours && Threes >= 2) return RankFourThree;
    if (Threes >= 2) return RankDoubleThree;
    return Total;
}

// The threat rank of every set of four line codes, by the codes as the digits of a decimal
// number: the move ordering asks it for every square of every node.
struct TRankTable {
    int32_t Of[10000];
};
const TRankTable& Ranks() {
    static const TRankTable Table = [] {
        TRankTable T{};
        for (int I = 0; I < 10000; ++I) {
            const int Codes[4] = {I % 10, I / 10 % 10, I / 100 % 10, I / 1000};
            T.Of[I] = RankOfCodes(Codes);
        }
        return T;
    }();
    return Table;
}

// The quiet moves' order: PolicyOrderStep for each of the policy's points, from PolicyOrderBase,
// so that a killer (+40000) or a well-tried move (history up to +20000) still counts.
constexpr int32_t PolicyOrderBase = 30000;
constexpr int32_t PolicyOrderStep = 20;

} // namespace

int32_t ThreatRank(uint32_t DirCodes, int Colour) {
    const uint32_t C = Colour == 0 ? DirCodes : DirCodes >> 4;
    const uint32_t C0 = C & 15, C1 = (C >> 8) & 15, C2 = (C >> 16) & 15, C3 = (C >> 24) & 15;
    // Codes above 9 never occur; the bound keeps the index in the table whatever the cell holds.
    const uint32_t Index =
        std::min(C0, 9u) + 10 * std::min(C1, 9u) + 100 * std::min(C2, 9u) + 1000 * std::min(C3, 9u);
    return Ranks().Of[Index];
}

int32_t OrderScore(const TCell& Cell, int Mover) {
    const int32_t Attack = ThreatRank(Cell.DirCodes, Mover);
    const int32_t Defence = ThreatRank(Cell.DirCodes, 1 - Mover);
    if (Attack >= RankDoubleThree || Defence >= RankDoubleThree) return Attack + Defence * 7 / 8;
    // Below the threats, the learned policy's log-odds that the engine plays the square, kept
    // below every threat rank.
    const int32_t Policy = PolicyWeightTable[size_t(CodeDigits(Cell.DirCodes, Mover))].Mover +
                           PolicyWeightTable[size_t(CodeDigits(Cell.DirCodes, 1 - Mover))].Other;
    return std::clamp(PolicyOrderBase + Policy * PolicyOrderStep, 0, RankDoubleThree - 1);
}

TNodeKind ClassifyNode(int Mover) {
    const int O = 1 - Mover;
    if (Lists.FiveSquares[Mover]->Count() > 0) return TNodeKind::WinNow;
    const int32_t OFives = Lists.FiveSquares[O]->Count();
    if (OFives >= 2) return TNodeKind::LostNow;
    if (OFives == 1) return TNodeKind::BlockFour;
    if (Lists.OpenFourSquares[Mover]->Count() > 0) return TNodeKind::WinOpenFour;
    if (Lists.OpenFourSquares[O]->Count() > 0) return TNodeKind::DefendThree;
    return TNodeKind::Quiet;
}

int GenerateMoves(const TSearchBoard& B, TNodeKind Kind, TScoredMove* Moves) {
    const int S = B.Mover(), O = 1 - S;
    // Renju's black never plays a forbidden square.
    const bool Renju = RenjuBlack(S);
    int N = 0;
    auto AddList = [&](const TCandidateList& List) {
        for (int32_t I = 0; I < List.Count(); ++I) {
            const TXY* Q = List.At(I);
            const int16_t Sq = int16_t(Q->X * BoardSize + Q->Y);
            bool Seen = false;
            for (int J = 0; J < N && !Seen; ++J) Seen = Moves[J].Square == Sq;
            if (Seen || (Renju && !MayPlay(B.Board(), S, Q->X, Q->Y))) continue;
            Moves[N++] = TScoredMove{Sq, OrderScore(B.Cell(Q->X, Q->Y), S)};
        }
    };
    if (Kind == TNodeKind::BlockFour) {
        AddList(*Lists.FiveSquares[O]);
        return N;
    }
    if (Kind == TNodeKind::DefendThree) {
        // The squares that stop the three are among those where the opponent would make a four
        // or more; the mover's own fours win a tempo.
        AddList(*Lists.OpenFourSquares[O]);
        AddList(*Lists.FourSquares[O]);
        AddList(*Lists.FourSquares[S]);
        return N;
    }
    const TBoard& Board = B.Board();
    const int FromX = std::max(0, Board.MinX - 2), ToX = std::min(BoardSize - 1, Board.MaxX + 2);
    const int FromY = std::max(0, Board.MinY - 2), ToY = std::min(BoardSize - 1, Board.MaxY + 2);
    for (int X = FromX; X <= ToX; ++X)
        for (int Y = FromY; Y <= ToY; ++Y) {
            const TCell& C = Board.Cell(X, Y);
            if (C.Content != SideNone || !B.Near(X, Y)) continue;
            if (Renju && !MayPlay(Board, S, X, Y)) continue;
            Moves[N++] = TScoredMove{int16_t(X * BoardSize + Y), OrderScore(C, S)};
        }
    return N;
}

int GenerateVcfDefences(const TSearchBoard& B, const int16_t* Line, int LineCount,
                        TScoredMove* Moves) {
    const int S = B.Mover();
    int N = 0;
    auto Add = [&](int X, int Y) {
        const int16_t Sq = int16_t(X * BoardSize + Y);
        if (B.Cell(X, Y).Content != SideNone || !MayPlay(B.Board(), S, X, Y)) return;
        for (int J = 0; J < N; ++J)
            if (Moves[J].Square == Sq) return;
        Moves[N++] = TScoredMove{Sq, OrderScore(B.Cell(X, Y), S)};
    };
    for (int I = 0; I < LineCount; ++I) Add(Line[I] / BoardSize, Line[I] % BoardSize);
    const TCandidateList& Fours = *Lists.FourSquares[S];
    for (int32_t I = 0; I < Fours.Count(); ++I) Add(Fours.At(I)->X, Fours.At(I)->Y);
    return N;
}

void SortMoves(TScoredMove* Moves, int N) {
    // Insertion sort: stable, in place, and quick for the few dozen moves of a node.
    for (int I = 1; I < N; ++I) {
        const TScoredMove M = Moves[I];
        int J = I - 1;
        while (J >= 0 && Moves[J].Score < M.Score) {
            Moves[J + 1] = Moves[J];
            --J;
        }
        Moves[J + 1] = M;
    }
}

} // namespace zivor
