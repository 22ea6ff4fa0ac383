#pragma once
// Writing, exact reading and checking of book files, for the book-making tool: the engine
// itself only reads books (TOpenning_Book::LoadFromFile). Everything here uses the engine's
// own record reader, normalisation and orderings, so a book made with it is read and matched
// exactly as the engine reads and matches it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/Opennings.h"

namespace zivor {

// Something found wrong with a book file or one of its records.
struct TBookProblem {
    int32_t Record = -1; // record number in file order, or −1 for the file as a whole
    bool Error = true;   // the engine misreads the file or never uses the record as meant;
                         // otherwise a warning about a record it uses but may not help
    std::string Text;
};

// 1 or 2 for a file name ending in ".ob1" or ".ob2", the stone-count parity the engine reads
// from it; 0 for any other name.
int BookFileDigit(const std::string& Path);

// Appends the byte form of one record (without the file's opening count) to Out.
void AppendBookRecord(std::string& Out, const TOpenning& Op);
// The byte form of a whole book: the opening count, then every opening in list order.
std::string EncodeBook(const TOpenning_Book& Book);

// Reads the bytes of a book file into Book in file order, without re-sorting, and reports
// every way the bytes differ from a well-formed book: a short or negative count, a truncated
// record, count fields outside 0 … 127, bytes after the last record, a file longer than the
// engine reads. Reading stops at the first truncated record. Returns true when the bytes are
// exactly a well-formed book, so that writing Book back loses nothing.
bool ReadBookExact(const std::vector<uint8_t>& Bytes, TOpenning_Book& Book,
                   std::vector<TBookProblem>& Problems);

// Checks one record, number Record, for what keeps the engine from matching it or applying
// its reply as meant. FileDigit is the file's parity digit (1, 2, or 0 when unknown).
void CheckBookEntry(const TOpenning& Op, int32_t Record, int FileDigit,
                    std::vector<TBookProblem>& Problems);
// Checks every record of Book (in list order) and reports records that repeat one another.
void CheckBookEntries(const TOpenning_Book& Book, int FileDigit,
                      std::vector<TBookProblem>& Problems);

// A square in board coordinates.
struct TBookSquare {
    int X = 0;
    int Y = 0;
};

// Appends the stones of a board text to XStones and OStones, as the engine reads "Plocha.dat":
// up to 20 lines, ending at LF or CR LF, reading stopping at the first empty line; 'x' and 'o'
// in the first 20 characters of a line are stones.
void ReadBoardText(const std::string& Text, std::vector<TBookSquare>& XStones,
                   std::vector<TBookSquare>& OStones);

// A position to put in the book, in board coordinates.
struct TBookPosition {
    std::vector<TBookSquare> ToMove; // stones of the side to move
    std::vector<TBookSquare> Other;  // stones of the other side
    TBookSquare Reply;               // the recommended move
    uint32_t PlusCount = 0;
    uint32_t MinusCount = 0;
};

// Why the position cannot become a book entry, or empty when it can: no stones, squares off the
// board or given twice, too many stones for the format, and, when CheckReply is set, a reply
// that is off the board or occupied.
std::string ValidateBookPosition(const TBookPosition& Position, bool CheckReply = true);
// The entry as the engine stores and compares it: the side to move in FirstMoves, the whole
// position normalised. The position must be valid.
std::unique_ptr<TOpenning> MakeBookEntry(const TBookPosition& Position);
// Whether every stone of the position keeps 5 squares from every edge of the board, so that
// the entry is found under all eight symmetries with its reply mapped exactly.
bool AwayFromEdges(const TBookPosition& Position);

// Puts Entry into Book, which is re-sorted by CompareEntries. When an entry with the same
// position and reply exists, it takes over Entry's counters and Entry is dropped. Returns
// true when Entry was added, false when an existing entry was updated.
bool PutBookEntry(TOpenning_Book& Book, std::unique_ptr<TOpenning> Entry);
// Removes and frees the entries with Entry's position, and only those with its reply too when
// MatchReply is set. Returns how many were removed.
int32_t RemoveBookEntries(TOpenning_Book& Book, const TOpenning& Entry, bool MatchReply);
// A symmetry 2 … 8 that maps Entry's position onto a different position already in Book, or
// 0 when there is none: the book then already knows the position in another orientation.
int FindOtherOrientation(const TOpenning_Book& Book, const TOpenning& Entry);

// One line of text describing an entry: counts, box, reply, counters and both stone lists.
std::string DescribeBookEntry(const TOpenning& Op);

} // namespace zivor
