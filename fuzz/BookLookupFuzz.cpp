// Fuzz target: the book loader and BookLookup on a position. The input is a flag byte, a byte
// that picks a reply square, a board in the "Plocha.dat" form and, after FileSeparator, the
// bytes of the book file. Flag bit 0 gives the engine the side 'o' (else 'x'); bit 1 puts an
// entry for the position itself into the book, made as zivor-book makes it.
//
// Checks: the lookup returns; no stone moves; an occupied square keeps its value; a square
// whose value the book changed beyond the blend with the bonus is an empty square; without a
// match every value is exactly the blend; with the position's own entry in the book a match
// is found, unless a record of the same stone count has lists of other lengths.

#include <filesystem>
#include <string>

#include "board/Board.h"
#include "board/Evaluation.h"
#include "book/BookFile.h"
#include "book/BookLookup.h"
#include "fuzz/FuzzSupport.h"
#include "runwide/Position.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "staircase/PlyState.h"

namespace {

using namespace zivor;

constexpr int32_t Bonus = 500;

// Whether every record with as many stones as Position also has as many of each side. Records
// are compared over the common length of their lists only, so one of the same stone count with
// lists of other lengths (a damaged or hand-made record) can compare equal to records that
// differ, and the halving search may then miss the position's own entry.
bool SameStoneCountsMatchFully(const TOpenning_Book& Book, const TBookPosition& Position) {
    const int32_t F = static_cast<int32_t>(Position.ToMove.size());
    const int32_t S = static_cast<int32_t>(Position.Other.size());
    for (int32_t I = 0; I < Book.Count(); ++I) {
        const TOpenning& Op = *Book.Entry(I);
        if (Op.MoveCount == F + S && (Op.FirstMoves.Count() != F || Op.SecondMoves.Count() != S))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::optional<fuzz::TInput> Input = fuzz::SplitInput(Data, Size, 2, 2);
    if (!Input) return 0;
    fuzz::StartInput();
    const uint8_t Flags = Input->Head[0], ReplyPick = Input->Head[1];
    const std::vector<std::string>& Parts = Input->Files;

    TPosition Position;
    Position.MySide = (Flags & 1) ? SideO : SideX;
    TBookPosition Entry;
    std::vector<TBookSquare> Empty;
    {
        size_t Pos = 0;
        for (int Y = 0; Y < BoardSize && Pos < Parts[0].size(); ++Y) {
            size_t End = std::min(Parts[0].find('\n', Pos), Parts[0].size());
            for (int X = 0; X < BoardSize && Pos + X < End; ++X) {
                char C = Parts[0][Pos + X];
                if (C != 'x' && C != 'o') continue;
                uint8_t Side = C == 'x' ? SideX : SideO;
                Position.Stones[X][Y] = Side;
                (Side == Position.MySide ? Entry.ToMove : Entry.Other).push_back({X, Y});
            }
            Pos = End + 1;
        }
        for (int X = 0; X < BoardSize; ++X)
            for (int Y = 0; Y < BoardSize; ++Y)
                if (Position.Stones[X][Y] == SideNone) Empty.push_back({X, Y});
    }

    const std::string Base = fuzz::SetUpProcess() + "/Zivor";
    std::filesystem::create_directory(Base);
    std::string BookBytes = Parts[1];
    bool OwnEntry = false;
    if ((Flags & 2) && !Empty.empty()) {
        Entry.Reply = Empty[ReplyPick % Empty.size()];
        Entry.PlusCount = 3;
        if (ValidateBookPosition(Entry).empty()) {
            TOpenning_Book Book;
            Book.LoadFromBytes(reinterpret_cast<const uint8_t*>(BookBytes.data()),
                               BookBytes.size());
            PutBookEntry(Book, MakeBookEntry(Entry));
            BookBytes = EncodeBook(Book);
            OwnEntry = BookBytes.size() <= MaxBookBytes && SameStoneCountsMatchFully(Book, Entry);
        }
    }
    fuzz::WriteFile(BookFileName(Base, 0), BookBytes);
    fuzz::WriteFile(BookFileName(Base, 1), BookBytes);

    static TBoard Board, Before;
    SetUpPosition(Position, Board);
    SetupSides();
    Settings.BaseName = Base;
    Plies.Ply = 0;
    EvaluateBoard(Board);
    Before = Board;
    const bool Found = BookLookup(Board, Bonus);

    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            const TCell &Old = Before.Cell(X, Y), &New = Board.Cell(X, Y);
            const std::string Where = std::to_string(X) + "," + std::to_string(Y);
            fuzz::Require(New.Content == Old.Content, "the lookup changed the stone on " + Where);
            const bool Stone = Old.Content != SideNone;
            const int32_t Blend =
                !Stone && Old.Value[0] > 0
                    ? static_cast<int32_t>((static_cast<int64_t>(Old.Value[0]) + Bonus) / 2)
                    : Old.Value[0];
            if (Stone)
                fuzz::Require(New.Value[0] == Old.Value[0],
                              "the book changed the value of the stone on " + Where);
            else if (New.Value[0] != Blend)
                fuzz::Require(Found && New.Value[0] >= 0,
                              "the book suggested " + Where + " without a match");
        }
    if (OwnEntry) fuzz::Require(Found, "the position's own entry was not found in the book");
    return 0;
}
