/*
 * Turns opening books into bytes and back, checks records against what the engine makes of them,
 * and edits a book in memory. For a file, ReadBookExact fills a book and notes faults in its
 * framing; CheckBookEntries then judges the records one by one and against each other. Both append
 * to a problem list in which record number −1 stands for the file as a whole. A single position
 * takes another path: ValidateBookPosition accepts or refuses it, MakeBookEntry builds a
 * normalised record from it, and PutBookEntry or RemoveBookEntries changes the book. EncodeBook
 * writes the result out again.
 */
#include "book/BookFile.h"

#include <algorithm>
#include <unordered_map>

#include "board/ZivorTypes.h"
#include "book/BookLookup.h"

namespace zivor {

namespace {

// Most stones on the board while the engine still consults its book.
constexpr int32_t MaxBookStones = 25;
// Most stones one list of a record can hold.
constexpr int32_t MaxStonesPerSide = 127;
// Margin the normalised frame keeps around the stones.
constexpr int FrameMargin = 5;
// Largest coordinate of the board.
constexpr int LastIndex = BoardSize - 1;

// Appends a little-endian 32-bit word.
void AppendWord(std::string& Out, uint32_t V) {
    // Shifting instead of copying memory keeps the bytes the same on any host: 258 (0x102) goes
    // out as 02 01 00 00.
    for (int Shift = 0; Shift < 32; Shift += 8)
        Out.push_back(static_cast<char>((V >> Shift) & 0xFF));
}

// Appends a signed byte.
void AppendByte(std::string& Out, int8_t V) {
    Out.push_back(static_cast<char>(V));
}

// A square written as "X,Y".
std::string SquareText(int X, int Y) {
    return std::to_string(X) + "," + std::to_string(Y);
}

// The stones of a list in list order, separated by blanks; "-" for an empty list.
std::string StonesText(const TOPlayerMoves& List) {
    std::string Text;
    for (int32_t I = 0; I < List.Count(); ++I) {
        if (I > 0) Text += ' ';
        Text += SquareText(List.Coord(I)->X, List.Coord(I)->Y);
    }
    return Text.empty() ? "-" : Text;
}

// Adds one problem to the list.
void Report(std::vector<TBookProblem>& Problems, int32_t Record, bool Error, std::string Text) {
    Problems.push_back(TBookProblem{Record, Error, std::move(Text)});
}

// Whether S ends with Tail.
bool EndsWith(const std::string& S, const std::string& Tail) {
    return S.size() >= Tail.size() && S.compare(S.size() - Tail.size(), Tail.size(), Tail) == 0;
}

// Reports a count field that the engine reads differently from its full value: it takes only
// the low byte, as a signed number.
void CheckCountField(int32_t Raw, const char* Field, int32_t Record,
                     std::vector<TBookProblem>& Problems) {
    if (Raw >= 0 && Raw <= MaxStonesPerSide) return;
    // Counts of 0 to 127 read the same either way. Beyond that, 300 (0x12C) leaves 0x2C and is
    // read as 44, while 200 (0xC8) becomes −56 and is raised to 0.
    int Read = std::max<int>(static_cast<int8_t>(Raw & 0xFF), 0);
    Report(Problems, Record, true,
           std::string(Field) + " field holds " + std::to_string(Raw) +
               "; the engine reads only its low byte, as " + std::to_string(Read) + " stones");
}

// Checks one extent of the box against the stones as Normalize leaves them. With the smallest
// coordinate below the margin the frame starts at the board's edge and the extent is fixed;
// with it at the margin the far edge of the board may have cut the box anywhere down to the
// largest coordinate.
void CheckExtent(const char* Name, int Extent, int Min, int Max, int32_t Record,
                 std::vector<TBookProblem>& Problems) {
    int Full = std::min(Max + FrameMargin, LastIndex);
    // With Min 3 and Max 12 only 17 is accepted; with Min 5 and Max 12 anything from 12 to 17 is.
    // A Max of 16 puts Full at 19, not 21.
    int Low = Min < FrameMargin ? Full : Max;
    if (Extent >= Low && Extent <= Full) return;
    std::string Expected =
        Low == Full ? std::to_string(Full) : std::to_string(Low) + " to " + std::to_string(Full);
    Report(Problems, Record, true,
           std::string("not normalised: ") + Name + " is " + std::to_string(Extent) +
               " where the stones give " + Expected +
               "; mirror images of the position would get a misplaced reply");
}

} // namespace

// The match is case-sensitive. A result of 0 means the name tells nothing, and CheckBookEntry then
// skips its test of stone count against file kind.
int BookFileDigit(const std::string& Path) {
    if (EndsWith(Path, ".ob1")) return 1;
    if (EndsWith(Path, ".ob2")) return 2;
    return 0;
}

// Nothing marks where a field begins, so a reader must take them in exactly this order. A record
// has 21 fixed bytes (five single bytes, two counters, two list counts) plus two per stone: three
// stones make 27.
void AppendBookRecord(std::string& Out, const TOpenning& Op) {
    AppendByte(Out, Op.Width);
    AppendByte(Out, Op.Height);
    AppendByte(Out, Op.MoveCount);
    AppendByte(Out, Op.ReplyX);
    AppendByte(Out, Op.ReplyY);
    AppendWord(Out, Op.PlusCount);
    AppendWord(Out, Op.MinusCount);
    for (const TOPlayerMoves* List : {&Op.FirstMoves, &Op.SecondMoves}) {
        AppendWord(Out, static_cast<uint32_t>(List->Count()));
        for (int32_t I = 0; I < List->Count(); ++I) {
            AppendByte(Out, List->Coord(I)->X);
            AppendByte(Out, List->Coord(I)->Y);
        }
    }
}

// Records follow the count directly, in list order and without padding; an empty book becomes four
// zero bytes.
std::string EncodeBook(const TOpenning_Book& Book) {
    std::string Out;
    AppendWord(Out, static_cast<uint32_t>(Book.Count()));
    for (int32_t I = 0; I < Book.Count(); ++I) AppendBookRecord(Out, *Book.Entry(I));
    return Out;
}

// Line number is Y and column is X, so "..x" on the second line yields the stone (2, 1). Only
// lowercase x and o count; other characters pass as empty squares. The stones are appended, so
// whatever the two vectors held before stays.
void ReadBoardText(const std::string& Text, std::vector<TBookSquare>& XStones,
                   std::vector<TBookSquare>& OStones) {
    size_t Pos = 0;
    for (int Y = 0; Y < BoardSize && Pos < Text.size(); ++Y) {
        size_t End = Text.find('\n', Pos);
        std::string Line = Text.substr(Pos, End == std::string::npos ? End : End - Pos);
        Pos = End == std::string::npos ? Text.size() : End + 1;
        // The carriage return has to go before the test for an empty line, or a blank line in a
        // file with CRLF endings would not end the board.
        if (!Line.empty() && Line.back() == '\r') Line.pop_back();
        if (Line.empty()) break;
        for (int X = 0; X < BoardSize && X < static_cast<int>(Line.size()); ++X) {
            if (Line[X] == 'x') XStones.push_back({X, Y});
            if (Line[X] == 'o') OStones.push_back({X, Y});
        }
    }
}

// The result is true only when the announced records fill the file to its last byte. Odd stone
// count fields and records beyond the engine's size limit are reported without making it false.
// Records read before a failure stay in Book, which is added to and not cleared first.
bool ReadBookExact(const std::vector<uint8_t>& Bytes, TOpenning_Book& Book,
                   std::vector<TBookProblem>& Problems) {
    const size_t Size = Bytes.size();
    if (Size < 4) {
        Report(Problems, -1, true,
               "the file holds " + std::to_string(Size) +
                   " bytes, too few for the opening count; the engine loads nothing");
        return false;
    }
    // The bytes are widened to unsigned before shifting, because a top byte of 0x80 or more would
    // not fit a signed int after a shift by 24.
    int32_t N = static_cast<int32_t>(
        static_cast<uint32_t>(Bytes[0]) | static_cast<uint32_t>(Bytes[1]) << 8 |
        static_cast<uint32_t>(Bytes[2]) << 16 | static_cast<uint32_t>(Bytes[3]) << 24);
    bool Exact = true;
    // No return is needed here: the loop below does not run for a negative N, and the cleared
    // Exact keeps the remaining bytes from being reported a second time.
    if (N < 0) {
        Report(Problems, -1, true,
               "the opening count is negative (" + std::to_string(N) +
                   "); the engine loads no record");
        Exact = false;
    }
    size_t Pos = 4;
    int32_t FirstBeyondLimit = -1;
    for (int32_t I = 0; I < N; ++I) {
        if (Pos >= Size) {
            Report(Problems, -1, true,
                   "the opening count announces " + std::to_string(N) +
                       " records, the file holds " + std::to_string(I));
            Exact = false;
            break;
        }
        auto Op = std::make_unique<TOpenning>();
        int32_t RawFirst = 0, RawSecond = 0;
        // Kept because Pos moves on during the read, while the message must name the byte where
        // the record began.
        size_t Start = Pos;
        if (!ReadBookRecord(Bytes.data(), Size, Pos, *Op, RawFirst, RawSecond)) {
            Report(Problems, I, true,
                   "truncated: the file ends inside this record (it starts at byte " +
                       std::to_string(Start) + "); the engine drops it and stops reading");
            Exact = false;
            break;
        }
        CheckCountField(RawFirst, "FirstCount", I, Problems);
        CheckCountField(RawSecond, "SecondCount", I, Problems);
        // The end of the record is what counts, so one that straddles the limit is already the
        // first unusable one. Reading goes on, and a single problem after the loop covers all the
        // later records.
        if (Pos > MaxBookBytes && FirstBeyondLimit < 0) FirstBeyondLimit = I;
        // From here on the book holds the record; on the failure path above, the unique_ptr still
        // frees it.
        Book.Add(Op.release());
    }
    if (FirstBeyondLimit >= 0)
        Report(Problems, -1, true,
               "the engine reads only the first " + std::to_string(MaxBookBytes) +
                   " bytes of a book; records from number " + std::to_string(FirstBeyondLimit) +
                   " on are never used");
    // Left-over bytes mean something only if every announced record was read; after an earlier
    // failure they are merely its consequence.
    if (Exact && Pos < Size) {
        Report(Problems, -1, true,
               std::to_string(Size - Pos) +
                   " bytes follow the last record; the engine ignores them");
        Exact = false;
    }
    return Exact;
}

// The checks do not stop at the first finding, so one record can add several problems. Those on
// the frame and the reply run only when there are stones and all of them are on the board.
// FileDigit 0 means the kind of file is unknown.
void CheckBookEntry(const TOpenning& Op, int32_t Record, int FileDigit,
                    std::vector<TBookProblem>& Problems) {
    const int32_t F = Op.FirstMoves.Count();
    const int32_t S = Op.SecondMoves.Count();
    if (Op.MoveCount != F + S)
        Report(Problems, Record, true,
               "MoveCount is " + std::to_string(Op.MoveCount) + " but the lists hold " +
                   std::to_string(F) + " + " + std::to_string(S) + " stones");
    if (FileDigit != 0 && BookDigitForStones(Op.MoveCount) != FileDigit)
        Report(Problems, Record, true,
               "holds " + std::to_string(Op.MoveCount) +
                   " stones, but the engine reads positions with that many stones from .ob" +
                   std::to_string(BookDigitForStones(Op.MoveCount)) + " files, not .ob" +
                   std::to_string(FileDigit));

    bool OnTheBoard = true;
    // The box starts inside out so that the first stone sets all four limits. Off-board stones
    // enter it too, but OnTheBoard then keeps it from being used.
    int MinX = LastIndex, MinY = LastIndex, MaxX = 0, MaxY = 0;
    for (const TOPlayerMoves* List : {&Op.FirstMoves, &Op.SecondMoves}) {
        const char* Name = List == &Op.FirstMoves ? "FirstMoves" : "SecondMoves";
        for (int32_t I = 0; I < List->Count(); ++I) {
            const TOCoord* C = List->Coord(I);
            if (!OnBoard(C->X, C->Y)) {
                Report(Problems, Record, true,
                       std::string(Name) + " stone " + SquareText(C->X, C->Y) +
                           " lies off the board");
                OnTheBoard = false;
            }
            MinX = std::min<int>(MinX, C->X);
            MinY = std::min<int>(MinY, C->Y);
            MaxX = std::max<int>(MaxX, C->X);
            MaxY = std::max<int>(MaxY, C->Y);
            if (I == 0) continue;
            const TOCoord* P = List->Coord(I - 1);
            // Comparing neighbours is enough: in an ordered list equal stones stand side by side,
            // and a list where they do not has at least one pair out of order, which is reported.
            int32_t Order = CompareCoords(List->Get(I - 1), List->Get(I));
            if (Order == 0)
                Report(Problems, Record, true,
                       std::string(Name) + " holds the stone " + SquareText(C->X, C->Y) + " twice");
            else if (Order > 0)
                Report(Problems, Record, true,
                       std::string(Name) + " is out of order: " + SquareText(P->X, P->Y) +
                           " stands before " + SquareText(C->X, C->Y) +
                           " (stones must run from the highest X down, within one X from the "
                           "highest Y down)");
        }
    }
    // Each stone of one list is compared with each of the other, since a shared square may stand
    // at different places in the two.
    for (int32_t I = 0; I < F; ++I)
        for (int32_t J = 0; J < S; ++J)
            if (Op.FirstMoves.Coord(I)->X == Op.SecondMoves.Coord(J)->X &&
                Op.FirstMoves.Coord(I)->Y == Op.SecondMoves.Coord(J)->Y)
                Report(Problems, Record, true,
                       "the square " +
                           SquareText(Op.FirstMoves.Coord(I)->X, Op.FirstMoves.Coord(I)->Y) +
                           " holds a stone of both sides");

    if (F + S == 0) {
        Report(Problems, Record, false,
               "the position has no stones; the engine never looks up an empty board");
    } else if (OnTheBoard) {
        // A smallest coordinate of 6 or more means the stones were not shifted into the frame, so
        // the extents are not worth checking.
        if (MinX > FrameMargin || MinY > FrameMargin) {
            Report(Problems, Record, true,
                   "not normalised: the smallest X is " + std::to_string(MinX) +
                       " and the smallest Y " + std::to_string(MinY) +
                       "; in the engine's frame neither exceeds " + std::to_string(FrameMargin));
        } else {
            CheckExtent("Width", Op.Width, MinX, MaxX, Record, Problems);
            CheckExtent("Height", Op.Height, MinY, MaxY, Record, Problems);
            // Any side lacking its full margin of 5 triggers this. A MaxX of 16 would need a Width
            // of 21, more than the largest coordinate 19, so even a correctly normalised record
            // gets the notice there.
            if (MinX < FrameMargin || MinY < FrameMargin || Op.Width < MaxX + FrameMargin ||
                Op.Height < MaxY + FrameMargin)
                Report(Problems, Record, false,
                       "stones lie within 5 squares of a board edge; some mirror or rotated "
                       "images of the position may not find this record");
        }
        for (const TOPlayerMoves* List : {&Op.FirstMoves, &Op.SecondMoves})
            for (int32_t I = 0; I < List->Count(); ++I)
                if (List->Coord(I)->X == Op.ReplyX && List->Coord(I)->Y == Op.ReplyY)
                    Report(Problems, Record, true,
                           "the reply " + SquareText(Op.ReplyX, Op.ReplyY) +
                               " is a stone of the position; the engine never changes an "
                               "occupied square");
    }
    if (Op.MoveCount > MaxBookStones)
        Report(Problems, Record, false,
               "holds " + std::to_string(Op.MoveCount) +
                   " stones; the engine consults its book only while at most 25 stones are on "
                   "the board");
    // FirstMoves belongs to the side to move, so with an odd total the other side must be one
    // ahead: three stones split as 1 and 2 pass, 2 and 1 do not.
    bool Alternate = (F + S) % 2 == 0 ? F == S : F + 1 == S;
    if (F + S > 0 && !Alternate)
        Report(Problems, Record, false,
               "the side to move has " + std::to_string(F) + " stones and the other side " +
                   std::to_string(S) + ": not a position of alternate play");
}

void CheckBookEntries(const TOpenning_Book& Book, int FileDigit,
                      std::vector<TBookProblem>& Problems) {
    // Sorting is done on a second list of the same pointers, which leaves the book's own order
    // alone. This map leads from a pointer back to its record number once the sort has lost it.
    std::unordered_map<const void*, int32_t> Number;
    TList Sorted;
    for (int32_t I = 0; I < Book.Count(); ++I) {
        CheckBookEntry(*Book.Entry(I), I, FileDigit, Problems);
        Number[Book.Get(I)] = I;
        Sorted.Add(Book.Get(I));
    }
    // Equal entries end up side by side once sorted.
    Sorted.Sort(CompareEntries);
    for (int32_t I = 1; I < Sorted.Count(); ++I)
        if (CompareEntries(Sorted.Get(I - 1), Sorted.Get(I)) == 0) {
            // Equal entries may come out of the sort in either order, so the problem is put on the
            // higher number and points to the lower. Three equal records give two problems, one
            // per neighbouring pair.
            int32_t A = Number[Sorted.Get(I - 1)], B = Number[Sorted.Get(I)];
            Report(Problems, std::max(A, B), false,
                   "repeats record " + std::to_string(std::min(A, B)) +
                       " (same position and reply); the engine applies both");
        }
}

// Returns the text of the first fault found, or an empty string if the position can be used.
std::string ValidateBookPosition(const TBookPosition& Position, bool CheckReply) {
    // One grid serves both lists, so a square given twice is caught within a side as well as
    // between the sides.
    bool Taken[BoardSize][BoardSize] = {};
    for (const auto* List : {&Position.ToMove, &Position.Other})
        for (const TBookSquare& S : *List) {
            // This test must stay ahead of the next one, which uses the coordinates as indices
            // into Taken.
            if (!OnBoard(S.X, S.Y))
                return "the stone " + SquareText(S.X, S.Y) + " is off the board";
            if (Taken[S.X][S.Y]) return "the square " + SquareText(S.X, S.Y) + " is given twice";
            Taken[S.X][S.Y] = true;
        }
    if (Position.ToMove.empty() && Position.Other.empty())
        return "the position has no stones; the engine never looks up an empty board";
    if (Position.ToMove.size() > MaxStonesPerSide || Position.Other.size() > MaxStonesPerSide)
        return "a book record holds at most 127 stones of each side";
    const TBookSquare& R = Position.Reply;
    // Without CheckReply the reply is never looked at, so a caller concerned only with the stones
    // may leave it unset.
    if (!CheckReply) return {};
    if (!OnBoard(R.X, R.Y)) return "the reply " + SquareText(R.X, R.Y) + " is off the board";
    if (Taken[R.X][R.Y]) return "the reply " + SquareText(R.X, R.Y) + " is already occupied";
    return {};
}

// Expects a position that ValidateBookPosition accepts, because the coordinates are cut to a
// signed byte: an X of 260 would silently turn into 4.
std::unique_ptr<TOpenning> MakeBookEntry(const TBookPosition& Position) {
    auto Op = std::make_unique<TOpenning>();
    for (const TBookSquare& S : Position.ToMove)
        Op->FirstMoves.Add(new TOCoord(static_cast<int8_t>(S.X), static_cast<int8_t>(S.Y)));
    for (const TBookSquare& S : Position.Other)
        Op->SecondMoves.Add(new TOCoord(static_cast<int8_t>(S.X), static_cast<int8_t>(S.Y)));
    Op->ReplyX = static_cast<int8_t>(Position.Reply.X);
    Op->ReplyY = static_cast<int8_t>(Position.Reply.Y);
    Op->PlusCount = Position.PlusCount;
    Op->MinusCount = Position.MinusCount;
    // Comes last so that the stones and the reply are all in place when the record is moved into
    // its frame.
    Op->Normalize();
    return Op;
}

// True when every stone has X and Y within 5 … 14, and also when there are none. The reply is not
// considered.
bool AwayFromEdges(const TBookPosition& Position) {
    for (const auto* List : {&Position.ToMove, &Position.Other})
        for (const TBookSquare& S : *List)
            if (S.X < FrameMargin || S.Y < FrameMargin || S.X > LastIndex - FrameMargin ||
                S.Y > LastIndex - FrameMargin)
                return false;
    return true;
}

// Returns true if the entry was added and false if the book already had the same position with the
// same reply. In that case the old record takes over the new counters, which replace its own and
// are not summed, and Entry is freed on return.
bool PutBookEntry(TOpenning_Book& Book, std::unique_ptr<TOpenning> Entry) {
    Book.SetSorted(false);
    // The comparison has to be set before Find and AddSorted, which depend on it to locate the
    // entry and its place.
    Book.SetSortCompare(CompareEntries);
    int32_t Index = -1;
    if (Book.Find(Entry.get(), Index)) {
        Book.Entry(Index)->PlusCount = Entry->PlusCount;
        Book.Entry(Index)->MinusCount = Entry->MinusCount;
        return false;
    }
    Book.AddSorted(Entry.release());
    return true;
}

// With MatchReply only records with the same reply go; without it, every record of the position
// does. Entry must not be an object held by Book, since the loop deletes matches and continues to
// compare against it.
int32_t RemoveBookEntries(TOpenning_Book& Book, const TOpenning& Entry, bool MatchReply) {
    TListSortCompare Same = MatchReply ? CompareEntries : ComparePositions;
    void* Key = const_cast<TObject*>(static_cast<const TObject*>(&Entry));
    int32_t Removed = 0;
    // Runs backwards because a deletion moves later records down: going forwards, removing record
    // 3 would put record 4 in its place and the next step would pass over it.
    for (int32_t I = Book.Count() - 1; I >= 0; --I)
        if (Same(Book.Get(I), Key) == 0) {
            delete Book.Entry(I);
            Book.Delete(I);
            ++Removed;
        }
    return Removed;
}

// Returns the number of the first symmetry that turns Entry's position into one in the book, or 0
// if none does. Replies play no part. The number describes the way from Entry to the book's
// record, not back, which matters for quarter turns.
int FindOtherOrientation(const TOpenning_Book& Book, const TOpenning& Entry) {
    void* Original = const_cast<TObject*>(static_cast<const TObject*>(&Entry));
    for (int T = 2; T <= SymmetryCount; ++T) {
        // A fresh copy per symmetry leaves Entry untouched and makes each transform start from the
        // original, not from the previous image.
        std::unique_ptr<TOpenning> Image(Entry.Clone());
        Image->Transform(T);
        void* Key = static_cast<TObject*>(Image.get());
        // A position that the symmetry maps onto itself is no other orientation.
        if (ComparePositions(Key, Original) == 0) continue;
        // A plain scan, so the book need not be sorted.
        for (int32_t I = 0; I < Book.Count(); ++I)
            if (ComparePositions(Book.Get(I), Key) == 0) return T;
    }
    return 0;
}

// The stone count shown is the stored MoveCount, not the length of the lists, so a record where
// the two disagree can be recognised from this line.
std::string DescribeBookEntry(const TOpenning& Op) {
    return "stones=" + std::to_string(Op.MoveCount) + " width=" + std::to_string(Op.Width) +
           " height=" + std::to_string(Op.Height) + " reply=" + SquareText(Op.ReplyX, Op.ReplyY) +
           " plus=" + std::to_string(Op.PlusCount) + " minus=" + std::to_string(Op.MinusCount) +
           " to-move=[" + StonesText(Op.FirstMoves) + "] other=[" + StonesText(Op.SecondMoves) +
           "]";
}

} // namespace zivor
