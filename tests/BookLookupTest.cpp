// The book lookup on a board: the file chosen by the stone count's parity, the value blend,
// the counters' thresholds and scaling, occupied and off-board replies, and hostile files.

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "board/Board.h"
#include "book/BookFile.h"
#include "book/BookLookup.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

TEST(BookFileNameTest, JoinsBaseNameFilePartAndParityDigit) {
    struct TCase {
        const char* Base;
        int32_t Stones;
        const char* Name;
    } Cases[] = {{"Zivor", 4, "Zivor/Zivor.ob1"},
                 {"Zivor", 5, "Zivor/Zivor.ob2"},
                 {"/opt/games/zivor", 0, "/opt/games/zivor/zivor.ob1"},
                 {"/usr/local/bin/Zivor", 3, "/usr/local/bin/Zivor/Zivor.ob2"},
                 {"D:\\play\\beta", 7, "D:/play/beta/beta.ob2"},
                 {"rel/dir\\eng", 2, "rel/dir/eng/eng.ob1"}};
    for (const TCase& C : Cases) EXPECT_EQ(BookFileName(C.Base, C.Stones), C.Name) << C.Base;
}

TEST(BookFileNameTest, ThresholdAddsTenForEvenAndFiveForOddCounts) {
    EXPECT_EQ(BookThreshold(4), 14);
    EXPECT_EQ(BookThreshold(5), 10);
    EXPECT_EQ(BookThreshold(6), 16);
    EXPECT_EQ(BookThreshold(25), 30);
}

// A square given as X, Y.
struct TSq {
    int X, Y;
};

// A board with stones for the engine ('x' unless changed) and its opponent, every empty
// square at one value, and a book folder inside a scratch directory.
class BookLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetRunState();
        Settings.BaseName = Scratch.Path() + "/eng";
        std::filesystem::create_directories(Settings.BaseName);
        std::memset(&Board, 0, sizeof Board);
        ResetBoard(Board);
    }
    // Sets up the position: the engine plays Engine; stones of 'x' and 'o'; empty squares
    // get Value.
    void SetPosition(uint8_t Engine, const std::vector<TSq>& XStones,
                     const std::vector<TSq>& OStones, int32_t Value) {
        Sides.MySide = Engine;
        SetupSides();
        for (TSq S : XStones) Place(SideX, S);
        for (TSq S : OStones) Place(SideO, S);
        for (int X = 0; X < BoardSize; ++X)
            for (int Y = 0; Y < BoardSize; ++Y)
                if (Board.Cell(X, Y).Content == SideNone) Board.Cell(X, Y).Value[0] = Value;
    }
    void Place(uint8_t Side, TSq S) {
        PlaceStone(Side, int8_t(S.X), int8_t(S.Y), Board);
        ++Turn.StoneCount;
    }
    // Writes one book file, of parity digit Digit, holding Records.
    void WriteBook(int Digit, const std::vector<TOpenning*>& Records) {
        TOpenning_Book Book;
        for (TOpenning* R : Records) Book.Add(R);
        test::WriteFile(Settings.BaseName + "/eng.ob" + std::to_string(Digit), EncodeBook(Book));
    }
    // The record of the current board with the engine to move and the given reply.
    TOpenning* Record(TSq Reply, uint32_t Plus, uint32_t Minus) {
        auto* Op = new TOpenning();
        for (int X = 0; X < BoardSize; ++X)
            for (int Y = 0; Y < BoardSize; ++Y) {
                uint8_t C = Board.Cell(X, Y).Content;
                if (C == Sides.MySide) Op->FirstMoves.Add(new TOCoord(int8_t(X), int8_t(Y)));
                if (C == Sides.OppSide) Op->SecondMoves.Add(new TOCoord(int8_t(X), int8_t(Y)));
            }
        Op->ReplyX = int8_t(Reply.X);
        Op->ReplyY = int8_t(Reply.Y);
        Op->PlusCount = Plus;
        Op->MinusCount = Minus;
        Op->Normalize();
        return Op;
    }
    int32_t& ValueAt(TSq S) { return Board.Cell(S.X, S.Y).Value[0]; }

    test::TScratchDir Scratch;
    TBoard Board;
};

// Four stones with 'x' to move, five with 'o' to move, six with 'x' again.
const std::vector<TSq> X4 = {{9, 9}, {11, 10}};
const std::vector<TSq> O4 = {{10, 9}, {9, 11}};
const std::vector<TSq> X5 = {{9, 9}, {11, 10}, {12, 12}};
const std::vector<TSq> O6 = {{10, 9}, {9, 11}, {8, 12}};
const TSq Reply = {10, 11};

TEST_F(BookLookupTest, EvenCountReadsTheFirstFileAndOddCountTheSecond) {
    SetPosition(SideX, X4, O4, 300);
    WriteBook(2, {Record(Reply, 1, 0)});
    EXPECT_FALSE(BookLookup(Board, 300));
    EXPECT_EQ(ValueAt(Reply), 300);
    WriteBook(1, {Record(Reply, 1, 0)});
    EXPECT_TRUE(BookLookup(Board, 300));
    EXPECT_EQ(ValueAt(Reply), 20000);

    SetUp();
    SetPosition(SideO, X5, O4, 300);
    WriteBook(1, {Record(Reply, 1, 0)});
    EXPECT_FALSE(BookLookup(Board, 300));
    WriteBook(2, {Record(Reply, 1, 0)});
    EXPECT_TRUE(BookLookup(Board, 300));
    EXPECT_EQ(ValueAt(Reply), 20000);
}

// The counters against the threshold: 4 stones give T = 14, 5 stones T = 10, 6 stones T = 16.
TEST_F(BookLookupTest, CountersRaiseOrScaleTheReplyAgainstTheThreshold) {
    struct TCase {
        int Stones;
        uint32_t Plus, Minus;
        int32_t Value;
    } Cases[] = {
        {4, 0, 0, 20000},         {4, 4000000000u, 0, 20000}, {4, 14, 1, 300 * 15 / 2},
        {4, 15, 1, 20000},        {5, 10, 1, 300 * 11 / 2},   {5, 11, 1, 20000},
        {6, 30, 2, 300 * 31 / 3}, {6, 50, 2, 20000},          {6, 0, 7, 300 / 8},
    };
    for (const TCase& C : Cases) {
        SetUp();
        uint8_t Engine = C.Stones % 2 == 0 ? SideX : SideO;
        SetPosition(Engine, C.Stones == 4 ? X4 : X5, C.Stones == 6 ? O6 : O4, 300);
        WriteBook(C.Stones % 2 + 1, {Record(Reply, C.Plus, C.Minus)});
        EXPECT_TRUE(BookLookup(Board, 300)) << C.Stones << " " << C.Plus << "/" << C.Minus;
        EXPECT_EQ(ValueAt(Reply), C.Value) << C.Stones << " " << C.Plus << "/" << C.Minus;
    }
}

TEST_F(BookLookupTest, ScalingUsesASixtyFourBitProduct) {
    SetPosition(SideX, X5, O6, 100000000);
    WriteBook(1, {Record(Reply, 30, 2)});
    EXPECT_TRUE(BookLookup(Board, 100000000));
    EXPECT_EQ(ValueAt(Reply), 1033333333); // 10^8 × 31 / 3: the product exceeds 32 bits
}

TEST_F(BookLookupTest, BlendsEveryEmptySquareWithTheBonusWithOrWithoutABook) {
    SetPosition(SideX, X4, O4, 0);
    ValueAt({3, 3}) = 40;
    ValueAt({4, 4}) = 41;
    ValueAt({5, 5}) = -123456;
    EXPECT_FALSE(BookLookup(Board, 10)); // no book file at all
    EXPECT_EQ(ValueAt({3, 3}), 25);
    EXPECT_EQ(ValueAt({4, 4}), 25);
    EXPECT_EQ(ValueAt({5, 5}), -123456);
    EXPECT_EQ(ValueAt({0, 0}), 0);
    EXPECT_EQ(ValueAt(X4[0]), -10000);

    ValueAt({3, 3}) = 41;
    BookLookup(Board, -100);
    EXPECT_EQ(ValueAt({3, 3}), -29); // rounded toward zero
}

TEST_F(BookLookupTest, OccupiedAndOffBoardRepliesChangeNothing) {
    SetPosition(SideX, X4, O4, 300);
    ValueAt({12, 12}) = -123456;
    TOpenning* OnStone = Record(O4[1], 5, 0);
    TOpenning* Marked = Record({12, 12}, 5, 0);
    TOpenning* FarAway = Record({0, 0}, 5, 0);
    FarAway->ReplyX = -60; // lands at −56 on the board
    TOpenning* Beyond = Record({0, 0}, 5, 0);
    Beyond->ReplyX = 100;
    Beyond->ReplyY = 120;
    WriteBook(1, {OnStone, Marked, FarAway, Beyond});
    TBoard Before;
    std::memcpy(&Before, &Board, sizeof Board);
    EXPECT_TRUE(BookLookup(Board, 300));
    EXPECT_EQ(ValueAt(O4[1]), -10000);
    EXPECT_EQ(ValueAt({12, 12}), -123456);
    EXPECT_EQ(std::memcmp(&Before, &Board, sizeof Board), 0);
}

TEST_F(BookLookupTest, TheEnginesOwnStonesAreTheSideToMove) {
    SetPosition(SideX, X4, O4, 300);
    WriteBook(1, {Record(Reply, 1, 0)});
    SetUp();
    SetPosition(SideO, X4, O4, 300); // the same stones, but the engine plays 'o'
    EXPECT_FALSE(BookLookup(Board, 300));
    EXPECT_EQ(ValueAt(Reply), 300);
}

TEST_F(BookLookupTest, WithoutASideOfItsOwnTheEngineMatchesNothingAndStillBlends) {
    SetPosition(SideNone, X4, O4, 40);
    WriteBook(1, {Record(Reply, 1, 0)});
    EXPECT_FALSE(BookLookup(Board, 10));
    EXPECT_EQ(ValueAt(Reply), 25);
}

// Crafted and random book files: the lookup returns, and the blend still happens.
TEST_F(BookLookupTest, HostileFilesNeverBreakTheLookup) {
    SetPosition(SideX, X4, O4, 40);
    const std::string Path = Settings.BaseName + "/eng.ob1";
    TOpenning_Book Good;
    Good.Add(Record(Reply, 1, 0));
    const std::string Record = EncodeBook(Good).substr(4);
    auto Count = [](uint32_t N) {
        return std::string{char(N), char(N >> 8), char(N >> 16), char(N >> 24)};
    };
    const std::vector<std::string> Files = {
        "",
        std::string("\xFF\xFF", 2),
        Count(0x7FFFFFFF),
        Count(0x80000000) + Record,
        Count(1000000) + Record + Record.substr(0, 20),
        Count(1) + Record.substr(0, Record.size() - 1),
        Count(1) + std::string(13, '\x7F') + Count(0xFFFFFF7F) + std::string(8, '\x80'),
        Count(3) + Record + std::string(4000, '\xFF'),
    };
    for (size_t I = 0; I < Files.size(); ++I) {
        test::WriteFile(Path, Files[I]);
        ValueAt({3, 3}) = 40;
        bool Found = BookLookup(Board, 10);
        EXPECT_EQ(ValueAt({3, 3}), 25) << I;
        // Only the files whose count admits the whole record know the position.
        EXPECT_EQ(Found, I == 4 || I == 7) << I;
    }

    std::mt19937 Gen(7);
    for (int Round = 0; Round < 300; ++Round) {
        std::string Bytes(Gen() % 600, '\0');
        for (char& B : Bytes) B = char(Gen());
        if (Round % 3 == 0 && Bytes.size() >= 4) Bytes.replace(0, 4, Count(Gen() % 50));
        test::WriteFile(Path, Bytes);
        ValueAt({3, 3}) = 40;
        BookLookup(Board, 10);
        EXPECT_EQ(ValueAt({3, 3}), 25) << Round;
    }

    // A file far beyond the size the engine reads, and a folder in place of the file.
    std::string Huge = Count(0x7FFFFFFF);
    while (Huge.size() < MaxBookBytes + 4096) Huge += Record;
    test::WriteFile(Path, Huge);
    EXPECT_TRUE(BookLookup(Board, 10));
    std::filesystem::remove(Path);
    std::filesystem::create_directories(Path);
    EXPECT_FALSE(BookLookup(Board, 10));
}

} // namespace
} // namespace zivor
