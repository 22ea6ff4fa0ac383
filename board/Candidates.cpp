#include "board/Candidates.h"

#include "board/RuleCodes.h"
#include "board/RunLists.h"

namespace zivor {

void TCandidateList::Append(TXY* Square) {
    if (!Square) return;
    int Flag = FlagOf(Square);
    // Objects off the board have no flag to keep them single, so they are not taken.
    if (Flag == BoardSize * BoardSize || Present[Flag]) return;
    Present[Flag] = true;
    TList::Add(Square);
}

void TCandidateList::Erase(const TXY* Square) {
    if (!Contains(Square)) return;
    Present[FlagOf(Square)] = false;
    TList::Remove(Square);
}

void TCandidateList::Clear() {
    for (void* Item : Items) Present[FlagOf(static_cast<const TXY*>(Item))] = false;
    TList::Clear();
}

bool TCandidateList::Consistent() const {
    int Flagged = 0;
    for (int F = 0; F < BoardSize * BoardSize; ++F) Flagged += Present[F] ? 1 : 0;
    if (Present[BoardSize * BoardSize] || Flagged != Count()) return false;
    // With as many flags as items, every item flagged and held once means the two agree.
    for (int32_t I = 0; I < Count(); ++I) {
        const TXY* Square = At(I);
        if (!Contains(Square) || TList::IndexOf(Square) != I) return false;
    }
    return true;
}

void AddCandidate(int32_t X, int32_t Y, TCandidateList& List) {
    if (!OnBoard(X, Y)) return;
    List.Append(SquareObject(X, Y));
}

void RemoveCandidate(int32_t X, int32_t Y, TCandidateList& List) {
    if (!OnBoard(X, Y)) return;
    List.Erase(SquareObject(X, Y));
}

namespace {

// Which lists an updater keeps: all of them, all with a change between the two open threes
// ignored, or only the fours, open fours and fives.
enum class TUpdateMode { Full, KeepThrees, FoursOnly };

// The list of colour K that a best code files a square in under Mode, or null for none.
TCandidateList* ListFor(int K, uint8_t Code, TUpdateMode Mode) {
    switch (Code) {
    case 5:
    case 6:
        return Mode == TUpdateMode::FoursOnly ? nullptr : Lists.ThreeSquares[K].get();
    case 7:
        return Lists.FourSquares[K].get();
    case 8:
        return Lists.OpenFourSquares[K].get();
    case 9:
        return Lists.FiveSquares[K].get();
    default:
        return nullptr;
    }
}

// Whether a code is one of the two kinds of open three.
bool IsThree(uint8_t Code) {
    return Code == 5 || Code == 6;
}

// Moves (X, Y) between the lists of each colour as its best code goes from Before to After.
// The removal comes first, so a square that changes lists is appended at the new list's end.
void UpdateSquare(int32_t X, int32_t Y, TCodePair Before, TCodePair After, TUpdateMode Mode) {
    if (!OnBoard(X, Y)) return;
    for (int K = 0; K < 2; ++K) {
        uint8_t Old = Before.Code[K], New = After.Code[K];
        if (Old == New) continue;
        if (Mode != TUpdateMode::Full && IsThree(Old) && IsThree(New)) continue;
        if (TCandidateList* From = ListFor(K, Old, Mode)) RemoveCandidate(X, Y, *From);
        if (TCandidateList* To = ListFor(K, New, Mode)) AddCandidate(X, Y, *To);
    }
}

} // namespace

void UpdateCandidates(int32_t X, int32_t Y, TCodePair Before, TCodePair After) {
    UpdateSquare(X, Y, Before, After, TUpdateMode::Full);
}

void UpdateCandidatesKeepThrees(int32_t X, int32_t Y, TCodePair Before, TCodePair After) {
    UpdateSquare(X, Y, Before, After, TUpdateMode::KeepThrees);
}

void UpdateFourCandidates(int32_t X, int32_t Y, TCodePair Before, TCodePair After) {
    UpdateSquare(X, Y, Before, After, TUpdateMode::FoursOnly);
}

void UpdateCandidatesAround(int32_t X, int32_t Y, const TBoard& FromGrid, const TBoard& ToGrid) {
    // From farther out no square of the walk reaches the board.
    if (X < -5 || X > BoardSize + 4 || Y < -5 || Y > BoardSize + 4) return;
    // Squares off the board are in no list, so their cells are never read; this also keeps a
    // walk from a far-off square inside the grid.
    auto Visit = [&](int32_t SX, int32_t SY) {
        if (!OnBoard(SX, SY)) return;
        UpdateCandidates(SX, SY, CodePairOf(FromGrid.Cell(SX, SY).Best),
                         CodePairOf(ToGrid.Cell(SX, SY).Best));
    };
    Visit(X, Y);
    const int32_t Reach = LineReach();
    for (int32_t I = 1; I <= Reach; ++I)
        for (int D = 0; D < 4; ++D) {
            Visit(X + I * DirDX[D], Y + I * DirDY[D]);
            Visit(X - I * DirDX[D], Y - I * DirDY[D]);
        }
}

} // namespace zivor
