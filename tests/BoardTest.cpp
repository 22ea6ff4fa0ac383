// The board record: reset state, edge words, stone placement on boards and bare masks, and the
// side tables.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "board/Board.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

// Checks the board record at two levels: through its accessors and as raw bytes, so that a shifted
// field or a stray write shows up as well as a wrong value. A fresh fixture resets the shared run
// state and the board before each test. Tests that place stones call SetSide first, because the
// global Sides tables turn a stone's side into colour index 0 (the engine) or 1 (the opponent),
// and that index picks the mask words the stone enters. The edge and copy tests then compare the
// record with board geometry worked out separately in the test.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetRunState();
        // Zeroing first gives every byte, padding included, a known value before ResetBoard fills
        // in the record.
        std::memset(&Board, 0, sizeof Board);
        ResetBoard(Board);
    }
    // Sides is global, so this changes the colour index for every later placement; stones already
    // in the masks stay under the index they were given.
    void SetSide(uint8_t Side) {
        Sides.MySide = Side;
        SetupSides();
    }
    TBoard Board;
};

TEST_F(BoardTest, ResetGivesEmptyBoardFramedByOffBoardCells) {
    // The range covers the 20 squares plus a frame of five on each side, 30 cells per axis.
    for (int X = -5; X < 25; ++X)
        for (int Y = -5; Y < 25; ++Y) {
            const TCell& C = Board.Cell(X, Y);
            if (OnBoard(X, Y)) {
                EXPECT_EQ(C.Content, SideNone);
                EXPECT_EQ(C.X, X);
                EXPECT_EQ(C.Y, Y);
            } else {
                EXPECT_EQ(C.Content, SideOffBoard);
            }
        }
    // An empty box is inverted: the minimum lies above and the maximum below every coordinate, so
    // the first stone replaces all four bounds without a special case.
    EXPECT_EQ(Board.MinX, 50);
    EXPECT_EQ(Board.MinY, 50);
    EXPECT_EQ(Board.MaxX, -50);
    EXPECT_EQ(Board.MaxY, -50);
    EXPECT_EQ(Board.CandidateMargin, 0);
    // The cell of (X, Y) sits at byte (X + 5) × 1440 + (Y + 5) × 48.
    auto* Base = reinterpret_cast<const uint8_t*>(&Board);
    // One X step is 30 cells of 48 bytes, 1440 in all, so (3, 7) lies at byte 8 × 1440 + 12 × 48 =
    // 12096.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&Board.Cell(3, 7)) - Base, 8 * 1440 + 12 * 48);
}

TEST_F(BoardTest, EdgeWordsMarkEveryOffBoardPosition) {
    const TLineMasks& M = Board.Masks;
    for (int I = 0; I < 20; ++I) {
        // Position K of a line is bit K + 5. Bits 0 to 4 and 25 to 29 are therefore the frame, and
        // the 20 squares between them stay clear.
        EXPECT_EQ(M.EdgeByX[I], 0x3E00001Fu);
        EXPECT_EQ(M.EdgeByY[I], 0x3E00001Fu);
    }
    // Diagonal X - Y + 19 = 0 holds just the square (0, 19), so bit 24 alone is clear among the
    // 30. Diagonal 18 has 19 squares: at Y = 0 its X would be -1, which adds bit 5 to the frame.
    EXPECT_EQ(M.EdgeDiag[0], 0x3EFFFFFFu);
    EXPECT_EQ(M.EdgeDiag[18], 0x3E00003Fu);
    EXPECT_EQ(M.EdgeDiag[19], 0x3E00001Fu);
    EXPECT_EQ(M.EdgeDiag[20], 0x3F00001Fu);
    EXPECT_EQ(M.EdgeDiag[38], 0x3FFFFFDFu);
    EXPECT_EQ(M.EdgeAntiDiag[0], 0x3FFFFFDFu);
    EXPECT_EQ(M.EdgeAntiDiag[18], 0x3F00001Fu);
    EXPECT_EQ(M.EdgeAntiDiag[20], 0x3E00003Fu);
    EXPECT_EQ(M.EdgeAntiDiag[38], 0x3EFFFFFFu);
    // Independently: position Y of a diagonal is off the board exactly when its X is.
    for (int Line = 0; Line < 39; ++Line)
        for (int K = -5; K < 25; ++K) {
            int XDiag = Line - 19 + K, XAnti = Line - K;
            bool InLine = K >= 0 && K < 20;
            EXPECT_EQ((M.EdgeDiag[Line] & CellBit(K)) != 0, !(InLine && XDiag >= 0 && XDiag < 20))
                << Line << " " << K;
            EXPECT_EQ((M.EdgeAntiDiag[Line] & CellBit(K)) != 0,
                      !(InLine && XAnti >= 0 && XAnti < 20))
                << Line << " " << K;
        }
    // Bits 30 and 31 are never set.
    for (uint32_t W : M.EdgeDiag) EXPECT_EQ(W >> 30, 0u);
}

TEST_F(BoardTest, PlaceStoneSetsCellBitsAndBoundingBox) {
    SetSide(SideO);
    // The engine plays SideO here, so this SideX stone belongs to colour index 1.
    EXPECT_TRUE(PlaceStone(SideX, 3, 4, Board));
    const TCell& C = Board.Cell(3, 4);
    EXPECT_EQ(C.Content, SideX);
    EXPECT_EQ(C.Value[0], -10000);
    EXPECT_EQ(C.Sum[1], -10000);
    EXPECT_EQ(C.Best[0], 0);
    const TLineMasks& M = Board.Masks;
    EXPECT_EQ(M.ByX(1)[3], 1u << 9);
    EXPECT_EQ(M.ByY(1)[4], 1u << 8);
    EXPECT_EQ(M.Diag(1)[18], 1u << 9);
    EXPECT_EQ(M.AntiDiag(1)[7], 1u << 9);
    EXPECT_EQ(M.ByX(0)[3], 0u);
    // Same words by their byte position in the record.
    uint32_t Words[LineMaskWords];
    std::memcpy(Words, &Board.Masks, sizeof Words);
    // Colour 1 starts at word 40 for ByX, 60 for ByY, 158 for Diag and 197 for AntiDiag. Code that
    // reads the masks as a flat array depends on these offsets.
    EXPECT_EQ(Words[40 + 3], 1u << 9);
    EXPECT_EQ(Words[60 + 4], 1u << 8);
    EXPECT_EQ(Words[158 + 18], 1u << 9);
    EXPECT_EQ(Words[197 + 7], 1u << 9);
    EXPECT_EQ(Board.MinX, 3);
    EXPECT_EQ(Board.MaxX, 3);
    EXPECT_EQ(Board.MinY, 4);
    EXPECT_EQ(Board.MaxY, 4);
}

TEST_F(BoardTest, PlaceStoneOffTheBoardChangesNothing) {
    SetSide(SideX);
    TBoard Before;
    std::memcpy(&Before, &Board, sizeof Board);
    // These squares still have frame cells in the record, so a write there would stay in bounds
    // and only the byte comparison reveals it. The call returns true even so, unlike
    // PlaceStoneOnMasks, which returns false off the board.
    for (auto [X, Y] : {std::pair{20, 0}, {0, 20}, {-1, 5}, {5, -1}})
        EXPECT_TRUE(PlaceStone(SideX, static_cast<int8_t>(X), static_cast<int8_t>(Y), Board));
    EXPECT_EQ(std::memcmp(&Before, &Board, sizeof Board), 0);
}

// Taking back a move copies the cell of its square and those of the board squares on its four
// lines up to four steps away, and no other byte of the record: at the centre, along the edges
// and in the corners, and nothing at all for a square off the board.
TEST_F(BoardTest, CopyMoveCellsCopiesExactlyTheLineNeighbourhood) {
    auto From = std::make_unique<TBoard>();
    // Source bytes are all 0xAB and target bytes all zero, so each byte of the target tells
    // whether it was copied.
    std::memset(From.get(), 0xAB, sizeof(TBoard));
    // Each square with the number of cells a move there changes.
    const struct {
        // The count is the square itself plus its reach in eight directions: 1 + 8 × 4 = 33 at the
        // centre, 1 + 3 × 4 = 13 in a corner. At (3, 17) it is 1 + 7 along X, 6 along Y, and 2 + 3
        // + 4 + 2 on the diagonals, 25.
        int X, Y, Cells;
    } Cases[] = {{10, 10, 33}, {0, 0, 13},  {19, 19, 13}, {0, 19, 13},
                 {19, 0, 13},  {3, 17, 25}, {20, 4, 0},   {-1, -1, 0}};
    for (const auto& [X, Y, Cells] : Cases) {
        SCOPED_TRACE(std::to_string(X) + "," + std::to_string(Y));
        auto To = std::make_unique<TBoard>();
        std::memset(To.get(), 0, sizeof(TBoard));
        CopyMoveCells(*From, *To, X, Y);
        int Copied = 0;
        for (int QX = -5; QX < 25; ++QX)
            for (int QY = -5; QY < 25; ++QY) {
                const int DX = std::abs(QX - X), DY = std::abs(QY - Y);
                const bool Line = DX <= 4 && DY <= 4 && (DX == 0 || DY == 0 || DX == DY);
                const bool Wanted = OnBoard(X, Y) && OnBoard(QX, QY) && Line;
                const TCell& C = To->Cell(QX, QY);
                const auto* Bytes = reinterpret_cast<const uint8_t*>(&C);
                const bool AllFrom =
                    std::all_of(Bytes, Bytes + sizeof C, [](uint8_t B) { return B == 0xAB; });
                const bool AllZero =
                    std::all_of(Bytes, Bytes + sizeof C, [](uint8_t B) { return B == 0; });
                EXPECT_TRUE(Wanted ? AllFrom : AllZero) << QX << "," << QY;
                // This counts the cells the test expects, so the table checks the geometry above
                // while the byte comparison checks the copy itself.
                Copied += Wanted;
            }
        const auto* Tail = reinterpret_cast<const uint8_t*>(&To->Masks);
        EXPECT_TRUE(std::all_of(Tail, Tail + sizeof(TBoard) - offsetof(TBoard, Masks),
                                [](uint8_t B) { return B == 0; }))
            << "the masks and the box are left alone";
        EXPECT_EQ(Copied, Cells);
    }
}

TEST_F(BoardTest, PlaceStoneOnMasksRefusesOccupiedAndOffBoardSquares) {
    SetSide(SideX);
    // Works on a copy of the masks alone; occupancy has to be read from the bits, as there are no
    // cells to consult.
    TLineMasks Masks = Board.Masks;
    EXPECT_TRUE(PlaceStoneOnMasks(SideO, 10, 10, Masks));
    EXPECT_EQ(Masks.ByX(1)[10], CellBit(10));
    TLineMasks Before = Masks;
    // The square holds a stone of the other colour, so a refusal needs both colours' masks to be
    // looked at.
    EXPECT_FALSE(PlaceStoneOnMasks(SideX, 10, 10, Masks));
    EXPECT_FALSE(PlaceStoneOnMasks(SideX, 20, 3, Masks));
    EXPECT_FALSE(PlaceStoneOnMasks(SideX, 3, -1, Masks));
    EXPECT_EQ(std::memcmp(&Before, &Masks, sizeof Masks), 0);
}

TEST_F(BoardTest, SideTablesFollowTheEnginesSide) {
    SetSide(SideO);
    EXPECT_EQ(Sides.OppSide, SideX);
    EXPECT_EQ(Sides.ColourIndex[SideO], 0);
    EXPECT_EQ(Sides.ColourIndex[SideX], 1);
    EXPECT_EQ(Sides.SideOfColour[0], SideO);
    EXPECT_EQ(Sides.SideOfColour[1], SideX);
    EXPECT_EQ(Sides.OppOfColour[0], SideX);
    EXPECT_EQ(Sides.OppOfColour[1], SideO);
    // Odd plies belong to the engine and even plies to its opponent, whichever colour the engine
    // has.
    for (int P = 1; P <= 15; ++P) EXPECT_EQ(Sides.PlySide[P], P % 2 ? SideO : SideX) << P;
}

TEST_F(BoardTest, WithoutASideBothColoursShareIndexZero) {
    SetSide(SideNone);
    EXPECT_EQ(Sides.ColourIndex[SideX], 0);
    EXPECT_EQ(Sides.ColourIndex[SideO], 0);
    EXPECT_EQ(Sides.SideOfColour[0], SideX);
    EXPECT_EQ(Sides.OppOfColour[0], SideO);
    PlaceStone(SideX, 1, 1, Board);
    PlaceStone(SideO, 1, 2, Board);
    // Both stones land in the same word, bits 6 and 7, so with no side set the masks can't tell
    // the colours apart.
    EXPECT_EQ(Board.Masks.ByX(0)[1], CellBit(1) | CellBit(2));
    EXPECT_EQ(Board.Masks.ByX(1)[1], 0u);
}

} // namespace
} // namespace zivor
