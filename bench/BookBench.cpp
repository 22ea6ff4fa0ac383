// Micro-benchmarks of the opening book: one whole lookup (read the file, search under the
// eight symmetries, weigh the replies) on books of growing size up to 100 000 records, for a
// position the book holds and for one it does not, and the loading of the file alone, into the
// flat book of the lookup and into the list of opening objects of the book tool.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "board/Board.h"
#include "book/BookFile.h"
#include "book/BookLookup.h"
#include "book/CompactBook.h"
#include "platform/Files.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"

namespace zivor {
namespace {

// Six stones near the centre, 'x' to move: the position of entry Seed of a generated book.
TBookPosition GeneratedPosition(uint32_t Seed) {
    std::mt19937 Gen(Seed);
    bool Taken[BoardSize][BoardSize] = {};
    auto Square = [&]() {
        for (;;) {
            TBookSquare S{5 + int(Gen() % 10), 5 + int(Gen() % 10)};
            if (!Taken[S.X][S.Y]) {
                Taken[S.X][S.Y] = true;
                return S;
            }
        }
    };
    TBookPosition P;
    for (int I = 0; I < 3; ++I) {
        P.ToMove.push_back(Square());
        P.Other.push_back(Square());
    }
    P.Reply = Square();
    P.PlusCount = Gen() % 20;
    P.MinusCount = Gen() % 3;
    return P;
}

// A book of Entries generated positions in a temporary folder, and a board for the lookups.
class TBookFixture {
public:
    explicit TBookFixture(int Entries) {
        char Template[] = "/tmp/zivor-bookbench-XXXXXX";
        Dir = mkdtemp(Template);
        Settings.BaseName = Dir + "/eng";
        std::filesystem::create_directories(Settings.BaseName);
        TOpenning_Book Book;
        for (int I = 0; I < Entries; ++I) Book.Add(MakeBookEntry(GeneratedPosition(I)).release());
        // Sorted, as zivor-book writes its books.
        Book.SetSorted(false);
        Book.SetSorted(true);
        WriteWholeFile(BookFileName(Settings.BaseName, 6), EncodeBook(Book));
        Turn.StoneCount = 6;
        Sides.MySide = SideX;
        SetupSides();
    }
    ~TBookFixture() {
        std::error_code Ignored;
        std::filesystem::remove_all(Dir, Ignored);
    }
    // Sets Board to the position of a generated entry.
    void SetBoard(const TBookPosition& P) {
        std::memset(Board.get(), 0, sizeof(TBoard));
        ResetBoard(*Board);
        for (TBookSquare S : P.ToMove) PlaceStone(SideX, int8_t(S.X), int8_t(S.Y), *Board);
        for (TBookSquare S : P.Other) PlaceStone(SideO, int8_t(S.X), int8_t(S.Y), *Board);
    }
    std::unique_ptr<TBoard> Board = std::make_unique<TBoard>();

private:
    std::string Dir;
};

void BM_BookLookupHit(benchmark::State& State) {
    TBookFixture Fixture(static_cast<int>(State.range(0)));
    Fixture.SetBoard(GeneratedPosition(0));
    for (auto _ : State) benchmark::DoNotOptimize(BookLookup(*Fixture.Board, 100));
}
BENCHMARK(BM_BookLookupHit)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_BookLookupMiss(benchmark::State& State) {
    TBookFixture Fixture(static_cast<int>(State.range(0)));
    Fixture.SetBoard(GeneratedPosition(999999));
    for (auto _ : State) benchmark::DoNotOptimize(BookLookup(*Fixture.Board, 100));
}
BENCHMARK(BM_BookLookupMiss)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// Reading and sorting the book file alone, the part of a lookup that grows with the book, as
// the lookup does it with the flat book.
void BM_BookLoad(benchmark::State& State) {
    TBookFixture Fixture(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        TCompactBook Book;
        benchmark::DoNotOptimize(Book.LoadFromFile(BookFileName(Settings.BaseName, 6)));
        if (Book.Count() != State.range(0)) State.SkipWithError("the book did not load whole");
    }
}
BENCHMARK(BM_BookLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same with the list of opening objects the book tool works on, for comparison.
void BM_OpeningListLoad(benchmark::State& State) {
    TBookFixture Fixture(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        TOpenning_Book Book;
        Book.Name = BookFileName(Settings.BaseName, Turn.StoneCount);
        benchmark::DoNotOptimize(Book.LoadFromFile());
        if (Book.Count() != State.range(0)) State.SkipWithError("the book did not load whole");
    }
}
BENCHMARK(BM_OpeningListLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zivor
