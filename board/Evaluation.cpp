#include "board/Evaluation.h"

#include <bit>
#include <cstring>

#include "board/Candidates.h"
#include "board/Patterns.h"
#include "board/RuleCodes.h"

namespace zivor {

TEvaluationTotals Evaluation;

namespace {

// Recomputes byte Dir of the cell's line codes from the line of direction Dir through (X, Y).
// The direction is a constant here, so the line's words are found without the layout table.
template <int Dir>
inline void StoreDirection(int X, int Y, const TLineMasks& Masks, uint32_t& Codes) {
    const TLineWords L = LineWordsAt(Masks, Dir, X, Y);
    StoreDirCodes(Dir, L.Pos, L.Colour[0], L.Colour[1], L.Edge, Codes);
}

// What one byte of a cell's line codes adds to the square, for every byte value: the weights
// of its two codes (colour 0 in the low half-word, colour 1 in the high one; four weights of at
// most 10000 never carry out of a half-word), and the codes as bits (code c of colour 0 at bit
// c, of colour 1 at bit c + 16). The tables never give a code above 9; a stray nibble above it
// weighs as a five, so a damaged cell cannot index past the weights.
struct TByteWeights {
    uint32_t SumPair[256];
    uint32_t CodeBits[256];
};

constexpr TByteWeights ByteWeights = [] {
    TByteWeights T{};
    for (int B = 0; B < 256; ++B) {
        const int Lo = B & 15, Hi = B >> 4;
        const int32_t W0 = CodeWeights[Lo <= 9 ? Lo : 9], W1 = CodeWeights[Hi <= 9 ? Hi : 9];
        T.SumPair[B] = uint32_t(W0) | (uint32_t(W1) << 16);
        T.CodeBits[B] = (uint32_t{1} << Lo) | (uint32_t{1} << (Hi + 16));
    }
    return T;
}();

static_assert(4 * CodeWeights[9] < 65536, "four weights must fit a half-word");

// The line codes of the empty square (X, Y) under a rule other than freestyle, with the cell's
// mark of a square forbidden to renju's black.
uint32_t RuleCodes(int X, int Y, TBoard& Board) {
    uint8_t Mark = 0;
    const uint32_t Codes = RuleDirCodes(Board.Masks, X, Y, Mark);
    Board.Cell(X, Y).RenjuMark = Mark;
    return Codes;
}

// EvaluateSquare for one direction (0 … 3) or for all four (Dir = −1). Each kind is a routine
// of its own, so the one-direction evaluations of the search run a short path.
template <int Dir>
__attribute__((noinline)) void EvaluateIn(int X, int Y, TBoard& Board, bool UpdateLists) {
    TCell& Cell = Board.Cell(X, Y);
    if (Cell.Content == SideX || Cell.Content == SideO) {
        // The best codes stay as they are, so the lists see no change.
        Cell.Value[0] = Cell.Value[1] = -10000;
        return;
    }
    // The best-code pair is handled as one 16-bit word: one load, one store, one comparison.
    uint16_t OldBest;
    std::memcpy(&OldBest, Cell.Best, sizeof OldBest);

    uint32_t Codes = Cell.DirCodes;
    if (!FreestyleRule()) [[unlikely]] {
        // Another rule's codes: all four lines at once, as renju's forbidden squares depend on
        // every line through the square and on the squares beyond.
        Codes = RuleCodes(X, Y, Board);
    } else if constexpr (Dir >= 0) {
        StoreDirection<Dir>(X, Y, Board.Masks, Codes);
    } else {
        StoreDirection<0>(X, Y, Board.Masks, Codes);
        StoreDirection<1>(X, Y, Board.Masks, Codes);
        StoreDirection<2>(X, Y, Board.Masks, Codes);
        StoreDirection<3>(X, Y, Board.Masks, Codes);
    }
    Cell.DirCodes = Codes;

    // Sums and best codes of both colours over the four bytes at once.
    uint32_t Sums = 0, Bits = 0;
    for (int D = 0; D < 4; ++D) {
        const uint32_t Byte = (Codes >> (8 * D)) & 0xFF;
        Sums += ByteWeights.SumPair[Byte];
        Bits |= ByteWeights.CodeBits[Byte];
    }
    const int32_t Sum0 = static_cast<int32_t>(Sums & 0xFFFF);
    const int32_t Sum1 = static_cast<int32_t>(Sums >> 16);
    // Each half holds at least the bit of one code; the 1 only tells the compiler so.
    const uint8_t Best0 = static_cast<uint8_t>(std::bit_width((Bits & 0xFFFF) | 1) - 1);
    const uint8_t Best1 = static_cast<uint8_t>(std::bit_width((Bits >> 16) | 1) - 1);
    const uint8_t NewBestBytes[2] = {Best0, Best1};
    uint16_t NewBest;
    std::memcpy(&NewBest, NewBestBytes, sizeof NewBest);
    std::memcpy(Cell.Best, &NewBest, sizeof NewBest);
    Cell.Sum[0] = Sum0;
    Cell.Sum[1] = Sum1;
    Cell.Value[0] = 3 * Sum0 + Sum1;
    Cell.Value[1] = 3 * Sum1 + Sum0;

    // Most evaluations leave the best codes as they were; the lists need no call then.
    if (UpdateLists && OldBest != NewBest) {
        TCodePair Old;
        std::memcpy(Old.Code, &OldBest, sizeof OldBest);
        UpdateCandidates(X, Y, Old, TCodePair{{Best0, Best1}});
    }
}

// RefreshCodes for one direction: the line codes and the best codes without the weights.
template <int Dir> void RefreshIn(int X, int Y, TBoard& Board) {
    TCell& Cell = Board.Cell(X, Y);
    if (Cell.Content == SideX || Cell.Content == SideO) return;
    uint32_t Codes = Cell.DirCodes;
    if (!FreestyleRule()) [[unlikely]]
        Codes = RuleCodes(X, Y, Board);
    else
        StoreDirection<Dir>(X, Y, Board.Masks, Codes);
    Cell.DirCodes = Codes;
    uint32_t Bits = 0;
    for (int D = 0; D < 4; ++D) Bits |= ByteWeights.CodeBits[(Codes >> (8 * D)) & 0xFF];
    Cell.Best[0] = static_cast<uint8_t>(std::bit_width((Bits & 0xFFFF) | 1) - 1);
    Cell.Best[1] = static_cast<uint8_t>(std::bit_width((Bits >> 16) | 1) - 1);
}

} // namespace

void RefreshCodes(int Dir, int X, int Y, TBoard& Board) {
    if (!OnBoard(X, Y)) return;
    switch (Dir) {
    case 0:
        return RefreshIn<0>(X, Y, Board);
    case 1:
        return RefreshIn<1>(X, Y, Board);
    case 2:
        return RefreshIn<2>(X, Y, Board);
    case 3:
        return RefreshIn<3>(X, Y, Board);
    default:
        return;
    }
}

void EvaluateSquare(int16_t Dir, int16_t X, int16_t Y, TBoard& Board, bool UpdateLists) {
    if (!OnBoard(X, Y)) return;
    switch (Dir) {
    case 0:
        return EvaluateIn<0>(X, Y, Board, UpdateLists);
    case 1:
        return EvaluateIn<1>(X, Y, Board, UpdateLists);
    case 2:
        return EvaluateIn<2>(X, Y, Board, UpdateLists);
    case 3:
        return EvaluateIn<3>(X, Y, Board, UpdateLists);
    default:
        return EvaluateIn<-1>(X, Y, Board, UpdateLists);
    }
}

void EvaluateBoard(TBoard& Board) {
    for (int16_t X = 0; X < BoardSize; ++X)
        for (int16_t Y = 0; Y < BoardSize; ++Y) {
            EvaluateSquare(-1, X, Y, Board, true);
            const TCell& Cell = Board.Cell(X, Y);
            Evaluation.BoardBalance += Cell.Sum[0] - Cell.Sum[1];
        }
}

} // namespace zivor
