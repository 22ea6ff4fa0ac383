#include "book/BookLookup.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "board/Board.h"
#include "book/CompactBook.h"
#include "book/Opennings.h"
#include "runwide/EnginePaths.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"

namespace zivor {

namespace {

// Ordering value of a square that the book phase rules out.
constexpr int32_t RuledOutValue = -123456;

// Most stones one list of a stored record can hold: the file keeps the count in a signed byte.
constexpr int32_t MaxStonesPerSide = 127;

// Whether a cell content is a stone of either side.
bool IsStone(uint8_t Content) {
    return Content == SideX || Content == SideO;
}

// The new value of a reply square with the counters of one matching entry.
int32_t WeighReply(int32_t Value, uint32_t PlusCount, uint32_t MinusCount, int32_t Threshold) {
    if (MinusCount == 0) return BookFavouriteValue;
    if (static_cast<double>(Threshold) <
        static_cast<double>(PlusCount) / static_cast<double>(MinusCount))
        return BookFavouriteValue;
    // Value is not negative here and the product fits in 64 bits; several results on one
    // square multiply again, so the stored value is held at the largest 32-bit one.
    int64_t Scaled = static_cast<int64_t>(Value) * (static_cast<int64_t>(PlusCount) + 1) /
                     (static_cast<int64_t>(MinusCount) + 1);
    return static_cast<int32_t>(std::min<int64_t>(Scaled, std::numeric_limits<int32_t>::max()));
}

} // namespace

std::string BookFileName(const std::string& BaseName, int32_t StoneCount) {
    std::string Folder = EngineFolder(BaseName);
    return Folder + "/" + FolderName(Folder) + ".ob" +
           std::to_string(BookDigitForStones(StoneCount));
}

int BookDigitForStones(int32_t StoneCount) {
    return StoneCount % 2 == 0 ? 1 : 2;
}

int32_t BookThreshold(int32_t StoneCount) {
    return StoneCount % 2 == 0 ? StoneCount + 10 : StoneCount + 5;
}

bool BookLookup(TBoard& Board, int32_t Bonus) {
    // The flat book: a large book loads and searches without an object per record or stone.
    TCompactBook Book;
    TOpenning Query;
    std::vector<TBookMatch> Results;
    Book.LoadFromFile(BookFileName(Settings.BaseName, Turn.StoneCount));
    const int32_t Threshold = BookThreshold(Turn.StoneCount);

    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            TCell& C = Board.Cell(X, Y);
            // Only a stone is a side's stone: with no side of its own (0) the engine has none,
            // and an empty square must not count as one.
            if (IsStone(C.Content) && C.Content == Sides.MySide) {
                Query.FirstMoves.Add(new TOCoord(static_cast<int8_t>(X), static_cast<int8_t>(Y)));
            } else if (IsStone(C.Content) && C.Content == Sides.OppSide) {
                Query.SecondMoves.Add(new TOCoord(static_cast<int8_t>(X), static_cast<int8_t>(Y)));
            } else if (C.Value[0] > 0) {
                C.Value[0] = static_cast<int32_t>((static_cast<int64_t>(C.Value[0]) + Bonus) / 2);
            }
        }
    Query.MoveCount = static_cast<int8_t>(Query.FirstMoves.Count() + Query.SecondMoves.Count());

    // A side with more stones than a record can hold has no entry to match.
    bool Found = false;
    if (Query.FirstMoves.Count() <= MaxStonesPerSide &&
        Query.SecondMoves.Count() <= MaxStonesPerSide)
        Found = Book.Search(Results, Query);

    if (Found)
        for (const TBookMatch& R : Results) {
            if (!OnBoard(R.X, R.Y)) continue;
            TCell& C = Board.Cell(R.X, R.Y);
            if (C.Value[0] < 0) continue; // an occupied square keeps its value
            C.Value[0] = WeighReply(C.Value[0], R.PlusCount, R.MinusCount, Threshold);
        }
    return Found;
}

void PrepareBookValues(const TCell& E, TBoard& Board) {
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            TCell& C = Board.Cell(X, Y);
            if (E.Best[1] == 8) {
                if (C.Best[0] < 7 && C.Best[1] < 7) C.Value[0] = RuledOutValue;
            } else if (C.Value[0] == 0) {
                C.Value[0] = 20;
            }
        }
}

} // namespace zivor
