// Fuzz target: zivor-book's record reader, the path of its list and check commands, on the
// bytes of a book file (the input).
//
// Checks: reading returns; when the reader calls the bytes a well-formed book, writing the book
// back gives exactly those bytes (only a count field the engine reads by its low byte may be
// written as the value it reads, and then a problem names that record), and the bytes written
// read back as a well-formed book of the same records without any problem; the records read
// are the ones the engine's own loader takes, entry for entry; every record can be checked and
// described.

#include <algorithm>
#include <string>
#include <vector>

#include "book/BookFile.h"
#include "book/Opennings.h"
#include "fuzz/FuzzSupport.h"

namespace {

using namespace zivor;

// The descriptions of a book's records, sorted, to compare two books as sets of entries.
std::vector<std::string> SortedDescriptions(const TOpenning_Book& Book) {
    std::vector<std::string> Lines;
    for (int32_t I = 0; I < Book.Count(); ++I) Lines.push_back(DescribeBookEntry(*Book.Entry(I)));
    std::sort(Lines.begin(), Lines.end());
    return Lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::vector<uint8_t> Bytes(Data, Data + Size);
    TOpenning_Book Book;
    std::vector<TBookProblem> Problems;
    const bool Exact = ReadBookExact(Bytes, Book, Problems);
    bool RecordProblem = false;
    for (const TBookProblem& P : Problems) RecordProblem = RecordProblem || P.Record >= 0;
    if (Exact) {
        const std::string Written = EncodeBook(Book);
        fuzz::Require(RecordProblem || Written == std::string(Bytes.begin(), Bytes.end()),
                      "a book read as well-formed is not written back byte for byte");
        TOpenning_Book Again;
        std::vector<TBookProblem> None;
        fuzz::Require(
            ReadBookExact(std::vector<uint8_t>(Written.begin(), Written.end()), Again, None) &&
                (None.empty() || Written.size() > MaxBookBytes),
            "a book written back does not read as well-formed");
        fuzz::Require(EncodeBook(Again) == Written &&
                          SortedDescriptions(Again) == SortedDescriptions(Book),
                      "a book written back reads as other records");
    }
    for (const TBookProblem& P : Problems)
        fuzz::Require(!P.Text.empty() && P.Record >= -1 && P.Record < std::max(Book.Count(), 1) + 1,
                      "a problem without text or with a record number out of range");

    TOpenning_Book Engine;
    Engine.LoadFromBytes(Data, Size);
    fuzz::Require(SortedDescriptions(Engine) == SortedDescriptions(Book),
                  "the tool reads other records than the engine loads");

    for (int Digit = 0; Digit <= 2; ++Digit) {
        std::vector<TBookProblem> Checked;
        CheckBookEntries(Book, Digit, Checked);
    }
    return 0;
}
