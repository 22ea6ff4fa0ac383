// The pattern tables and their lookups: the code counts of the generated tables and of the
// generator itself, characteristic windows with their codes and reply words, the board edges, and
// the structural rules that every read entry obeys.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/Patterns.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

// The table index of a window written from bit 0 to bit 8 (X own stone, O blocker, . empty).
uint32_t IndexOf(const char* Window) {
    uint32_t Own = 0, Blockers = 0;
    for (int J = 0; J < 9; ++J) {
        if (Window[J] == 'X') Own |= 1u << J;
        if (Window[J] == 'O') Blockers |= 1u << J;
    }
    return PatternIndex(Own, Blockers);
}

// How often each line code occurs among the entries that are read.
const long ExpectedCounts[10] = {118784, 569, 2155, 463, 3953, 549, 48, 3271, 256, 1024};

TEST(PatternsTest, CompiledTablesHoldTheExpectedCodeCounts) {
    long Counts[10] = {};
    for (uint32_t Index = 0; Index < PatternTableSize; ++Index) {
        if ((Index & (1u << 13)) == 0) continue;
        ASSERT_LE(LineCodeTable[Index], 9) << Index;
        ++Counts[LineCodeTable[Index]];
    }
    for (int Code = 0; Code < 10; ++Code) EXPECT_EQ(Counts[Code], ExpectedCounts[Code]) << Code;
}

TEST(PatternsTest, GeneratorPrintsTheCodeCounts) {
    std::unique_ptr<FILE, int (*)(FILE*)> Pipe(popen(ZIVOR_PATTERN_GENERATOR " --stats", "r"),
                                               pclose);
    ASSERT_NE(Pipe, nullptr);
    std::string Output;
    char Buffer[256];
    while (std::fgets(Buffer, sizeof Buffer, Pipe.get()) != nullptr) Output += Buffer;
    std::string Expected;
    for (int Code = 0; Code < 10; ++Code) {
        Expected +=
            "code " + std::to_string(Code) + ": " + std::to_string(ExpectedCounts[Code]) + "\n";
    }
    EXPECT_EQ(Output, Expected);
}

// A window with its table index (0 when the index is not checked), code and reply word.
struct TWindowCase {
    const char* Window;
    uint32_t Index;
    int Code;
    int32_t Word;
};

TEST(PatternsTest, WindowsHaveTheirCodesAndReplyWords) {
    const TWindowCase Cases[] = {
        {"....X....", 8192, 1, 4088},
        {"X...X....", 8704, 2, 4088},
        {"....X...X", 139264, 2, 4092},
        {".X..X....", 9216, 3, 4088},
        {"O..XX..O.", 12417, 3, 4089},
        {"XX..X....", 9728, 4, 4088},
        {"OOO.XX.OO", 24967, 0, 0},
        {"..XXX....", 14336, 6, 3913},
        {"O.XXX....", 14337, 5, 3401},
        {"..XXX.O..", 14400, 5, 3208},
        {".XX.X....", 11264, 5, 3168},
        // Two cells make an open four, but without three in a row this is no straight three.
        {".X.XX.X..", 46080, 5, 3160},
        {"XXX.X....", 11776, 7, 4064},
        {"OXXXX....", 15361, 7, 4073},
        // Two completing squares, but the four stones are not consecutive: a four, not open.
        {"X.XXX.X..", 47616, 7, 4048},
        {".XXXX....", 15360, 8, 3976},
        {"XXXXX....", 15872, 9, 4088},
        // An overline counts as five.
        {"XXXXXX...", 0, 9, 4088},
        // A centre taken by the other colour is dead, whatever the own window says.
        {"....O....", 0, 0, 0},
        {"XXXXOXXXX", 0, 0, 0},
    };
    for (const TWindowCase& C : Cases) {
        const uint32_t Index = IndexOf(C.Window);
        if (C.Index != 0) {
            EXPECT_EQ(Index, C.Index) << C.Window;
        }
        EXPECT_EQ(LineCodeTable[Index], C.Code) << C.Window;
        EXPECT_EQ(ReplyWordTable[Index], C.Word) << C.Window;
    }
}

// The reply square (window bit) of reply field Field of Word, or −1 when the field is empty.
int ReplyCell(int32_t Word, int Field) {
    const int Value = (Word >> (3 + 3 * Field)) & 7;
    return Value == 7 ? -1 : (Word & 7) + Value - 1;
}

TEST(PatternsTest, EveryReadEntryHasAWellFormedReplyWord) {
    // Reply squares each code carries.
    const int RepliesOfCode[10] = {0, 0, 0, 0, 0, 3, 2, 1, 2, 0};
    int32_t Largest = 0;
    for (uint32_t Index = 1u << 13; Index < PatternTableSize; ++Index) {
        if ((Index & (1u << 13)) == 0) continue;
        const uint32_t Own = Index >> 9, Blockers = Index & 0x1FF;
        const int Code = LineCodeTable[Index];
        const int32_t Word = ReplyWordTable[Index];
        ASSERT_GE(Word, 0) << Index;
        ASSERT_LT(Word, 4096) << Index;
        if (Word > Largest) Largest = Word;
        if (Code == 0) {
            ASSERT_EQ(Word, 0) << Index;
            continue;
        }
        ASSERT_LE(Word & 7, 4) << Index;
        int Replies = 0;
        for (int Field = 0; Field < 3; ++Field) {
            ASSERT_NE((Word >> (3 + 3 * Field)) & 7, 0) << Index;
            const int Cell = ReplyCell(Word, Field);
            if (Cell < 0) continue;
            // Unused fields come last, so every used one follows a used one.
            ASSERT_EQ(Replies, Field) << Index;
            ++Replies;
            ASSERT_LE(Cell, 8) << Index;
            ASSERT_NE(Cell, 4) << Index;
            ASSERT_EQ(((Own | Blockers) >> Cell) & 1, 0u) << "reply on a taken cell " << Index;
        }
        ASSERT_EQ(Replies, RepliesOfCode[Code]) << Index;
        // A four and an open four are completed to five on each of their reply squares.
        if (Code == 7 || Code == 8) {
            for (int Field = 0; Field < Replies; ++Field) {
                const uint32_t Next = PatternIndex(Own | (1u << ReplyCell(Word, Field)), Blockers);
                ASSERT_EQ(LineCodeTable[Next], 9) << Index;
            }
        }
    }
    EXPECT_EQ(Largest, 4092);
}

TEST(PatternsTest, CompactTablesAgreeWithTheFullTablesOnEveryWindowPair) {
    for (uint32_t Own = 0; Own < 512; ++Own)
        for (uint32_t Blockers = 0; Blockers < 512; ++Blockers) {
            const uint32_t Full = PatternIndex(Own, Blockers);
            const uint32_t Compact = CompactIndex(Own, Blockers);
            ASSERT_LT(Compact, uint32_t(CompactTableSize));
            ASSERT_EQ(CompactLineCodeTable[Compact], LineCodeTable[Full]) << Own << " " << Blockers;
            ASSERT_EQ(CompactReplyWordTable[Compact], ReplyWordTable[Full])
                << Own << " " << Blockers;
            // The short form for a free centre and disjoint windows names the same entry, and
            // stays inside the table for any windows.
            ASSERT_LT(EmptySquareIndex(Own, Blockers), uint32_t(CompactTableSize));
            if ((Own & Blockers) == 0 && (Blockers & 16) == 0) {
                ASSERT_EQ(EmptySquareIndex(Own, Blockers), CompactIndex(Own | 16, Blockers));
            }
        }
}

// A board with colour 0 playing 'x' and colour 1 playing 'o'.
class PatternsBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetRunState();
        Sides.MySide = SideX;
        SetupSides();
        Board = std::make_unique<TBoard>();
        ResetBoard(*Board);
    }
    void TearDown() override { test::ResetRunState(); }
    std::unique_ptr<TBoard> Board;
};

TEST_F(PatternsBoardTest, LineWordsAtFindsTheWordsOfEveryLine) {
    const int Stones[][3] = {{0, 0, SideX},  {3, 4, SideO},  {19, 19, SideX}, {7, 12, SideO},
                             {12, 7, SideX}, {0, 19, SideO}, {19, 0, SideX}};
    for (const auto& S : Stones) PlaceStone(uint8_t(S[2]), int8_t(S[0]), int8_t(S[1]), *Board);
    const TLineMasks& M = Board->Masks;
    for (int X = 0; X < BoardSize; ++X) {
        for (int Y = 0; Y < BoardSize; ++Y) {
            const uint32_t Expected[4][3] = {
                {M.ByX(0)[X], M.ByX(1)[X], M.EdgeByX[X]},
                {M.ByY(0)[Y], M.ByY(1)[Y], M.EdgeByY[Y]},
                {M.Diag(0)[X - Y + 19], M.Diag(1)[X - Y + 19], M.EdgeDiag[X - Y + 19]},
                {M.AntiDiag(0)[X + Y], M.AntiDiag(1)[X + Y], M.EdgeAntiDiag[X + Y]}};
            for (int Dir = 0; Dir < 4; ++Dir) {
                const TLineWords W = LineWordsAt(M, Dir, X, Y);
                EXPECT_EQ(W.Colour[0], Expected[Dir][0]) << X << "," << Y << " dir " << Dir;
                EXPECT_EQ(W.Colour[1], Expected[Dir][1]) << X << "," << Y << " dir " << Dir;
                EXPECT_EQ(W.Edge, Expected[Dir][2]) << X << "," << Y << " dir " << Dir;
                EXPECT_EQ(W.Pos, Dir == 1 ? X : Y) << X << "," << Y << " dir " << Dir;
            }
        }
    }
}

// Stones of colour 0 on a line, a square examined in one direction, and what each colour
// would make there.
struct TBoardCase {
    const char* What;
    std::vector<std::pair<int, int>> Stones;
    int X, Y, Dir;
    int OwnCode, OtherCode;
    int32_t OwnWord;
};

TEST_F(PatternsBoardTest, BoardEdgesBlockTheWindow) {
    // Near an end of a line the edge word fills the window bits past the board.
    EXPECT_EQ(Window(Board->Masks.EdgeByX[5], 0), 0x00Fu);
    EXPECT_EQ(Window(Board->Masks.EdgeByY[5], 19), 0x1E0u);

    const TBoardCase Cases[] = {
        {"four at p = 0, blocked below", {{5, 1}, {5, 2}, {5, 3}}, 5, 0, 0, 7, 0, 4076},
        {"four at p = 19, blocked beyond", {{16, 7}, {17, 7}, {18, 7}}, 19, 7, 1, 7, 0, 4040},
        {"the same four away from the edge", {{5, 8}, {5, 9}, {5, 10}}, 5, 7, 0, 8, 1, 3979},
        {"a diagonal of four squares has no room", {{17, 1}, {18, 2}, {19, 3}}, 16, 0, 2, 0, 0, 0},
        {"five on a short anti-diagonal", {{3, 1}, {2, 2}, {1, 3}, {0, 4}}, 4, 0, 3, 9, 0, 4092},
    };
    for (const TBoardCase& C : Cases) {
        auto Copy = std::make_unique<TBoard>(*Board);
        for (auto [X, Y] : C.Stones) PlaceStone(SideX, int8_t(X), int8_t(Y), *Copy);
        const TLineWords W = LineWordsAt(Copy->Masks, C.Dir, C.X, C.Y);
        uint8_t Own = 99, Other = 99;
        LookupLineCodes(C.Dir, W.Pos, W.Colour[0], W.Colour[1], W.Edge, Own, Other);
        EXPECT_EQ(Own, C.OwnCode) << C.What;
        EXPECT_EQ(Other, C.OtherCode) << C.What;
        EXPECT_EQ(LookupReplyWord(C.Dir, W.Pos, W.Colour[0], W.Colour[1], W.Edge), C.OwnWord)
            << C.What;
    }
}

TEST_F(PatternsBoardTest, CodesOfBothColoursGoIntoTheirDirectionByte) {
    // Around (9, 9): colour 0 has three stones below it in the column, colour 1 two stones to
    // its right in the row.
    for (int Y : {10, 11, 12}) PlaceStone(SideX, 9, int8_t(Y), *Board);
    for (int X : {10, 11}) PlaceStone(SideO, int8_t(X), 9, *Board);
    uint32_t Codes = 0xA5A5A5A5;
    for (int Dir : {0, 1}) {
        const TLineWords W = LineWordsAt(Board->Masks, Dir, 9, 9);
        StoreDirCodes(Dir, W.Pos, W.Colour[0], W.Colour[1], W.Edge, Codes);
    }
    // Column: an open four for colour 0; colour 1 keeps room for five only above the square.
    // Row: room alone for colour 0; a straight three for colour 1. Other bytes stay.
    EXPECT_EQ(Codes, 0xA5A50000u | (0x61u << 8) | 0x18u);
}

} // namespace
} // namespace zivor
