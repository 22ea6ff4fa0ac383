#include "staircase/EarlyMoves.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Files.h"
#include "platform/Random.h"
#include "runwide/EnginePaths.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "runwide/ZivorConst.h"

namespace zivor {

TNeighbourDraws NeighbourDraws;

namespace {

// A shape of the second move: distances of the square from the centre (E, F) and from the
// opponent's stone (G, H), along X and Y.
struct TShape {
    int32_t E, F, G, H;
    bool operator==(const TShape&) const = default;
};

constexpr TShape DiagonalShapes[] = {
    {2, 0, 1, 1}, {1, 0, 0, 1}, {1, 1, 0, 2}, {1, 1, 2, 2}, {1, 0, 2, 1},
};

constexpr TShape OrthogonalShapes[] = {
    {1, 1, 1, 0}, {1, 1, 0, 1}, {0, 1, 1, 2}, {1, 0, 2, 1},
    {1, 0, 1, 1}, {0, 1, 0, 2}, {1, 0, 2, 0},
};

template <size_t N> bool InTable(const TShape (&Table)[N], const TShape& S) {
    return std::find(std::begin(Table), std::end(Table), S) != std::end(Table);
}

// Manhattan distance of (X, Y) from the first stone.
int32_t DistanceFromFirstStone(int32_t X, int32_t Y) {
    return std::abs(X - Turn.FirstStone.X) + std::abs(Y - Turn.FirstStone.Y);
}

// Whether the second-move square (X, Y) is acceptable: empty, and of the shape the situation
// asks for.
bool SecondMoveFits(const TBoard& Board, int32_t X, int32_t Y, int32_t XO, int32_t YO) {
    if (Board.Cell(X, Y).Content != SideNone) return false;
    if (std::abs(9 - XO) == std::abs(9 - YO)) return SecondMoveDiagonalFits(X, Y, XO, YO);
    return SecondMoveOrthogonalFits(X, Y, XO, YO);
}

// Whether (X, Y) is an empty square close enough to the centre for a free second move.
bool NearCentreFits(const TBoard& Board, int32_t X, int32_t Y) {
    return Board.Cell(X, Y).Value[0] >= 0 && Board.Cell(X, Y).Content == SideNone &&
           std::abs(X - 9) + std::abs(Y - 9) <= 4;
}

// Draws squares of the 5 × 5 block around the centre, X first and then Y, until Fits accepts
// one. The block is checked first, so the draws end whenever some square fits; false when none
// does.
template <typename TFits> bool DrawCentreSquare(TFits Fits, int8_t& X, int8_t& Y) {
    bool Any = false;
    for (int32_t CX = 7; CX <= 11 && !Any; ++CX)
        for (int32_t CY = 7; CY <= 11 && !Any; ++CY) Any = Fits(CX, CY);
    if (!Any) return false;
    for (;;) {
        int32_t CX = 7 + Random(5);
        int32_t CY = 7 + Random(5);
        if (Fits(CX, CY)) {
            X = static_cast<int8_t>(CX);
            Y = static_cast<int8_t>(CY);
            return true;
        }
    }
}

} // namespace

std::string ReplyDistancePath() {
    return LearningFilePath(Settings.LearningFolder, ReplyDistanceFileName);
}
std::string AvoidDistancePath() {
    return LearningFilePath(Settings.LearningFolder, LostDistanceFileName);
}

void FirstReply(int8_t& X, int8_t& Y) {
    int32_t X0 = Turn.FirstStone.X, Y0 = Turn.FirstStone.Y;
    if (std::min(X0, Y0) < 2 || std::max(X0, Y0) > 18) {
        X = 9;
        Y = 9;
        Turn.ChatMessage = DrawRemark(Cheeky);
        return;
    }
    Turn.ChatMessage = DrawRemark(Greetings);
    NeighbourDraws.TowardsCentre = false;
    int32_t Avoid = LoadAvoidDistance();
    int32_t NX = 0, NY = 0;
    RandomNeighbour(NX, NY);
    NeighbourDraws.NeighbourTries = 1000;
    while (DistanceFromFirstStone(NX, NY) == Avoid && NeighbourDraws.NeighbourTries > 0)
        RandomNeighbour(NX, NY);
    SaveReplyDistance(DistanceFromFirstStone(NX, NY));
    X = static_cast<int8_t>(NX);
    Y = static_cast<int8_t>(NY);
}

void RandomNeighbour(int32_t& X, int32_t& Y) {
    int32_t X0 = Turn.FirstStone.X, Y0 = Turn.FirstStone.Y;
    --NeighbourDraws.NeighbourTries;
    X = X0 - 1 + 2 * Random(2);
    Y = Y0 - 1 + 2 * Random(2);
    if (X0 - 9 > 2) {
        X = X0 - 1;
        NeighbourDraws.TowardsCentre = true;
    } else if (9 - X0 > 2) {
        X = X0 + 1;
        NeighbourDraws.TowardsCentre = true;
    } else {
        X = X0 - 1 + Random(3);
    }
    if (Y0 - 9 > 2) {
        Y = Y0 - 1;
        NeighbourDraws.TowardsCentre = true;
    } else if (9 - Y0 > 2) {
        Y = Y0 + 1;
        NeighbourDraws.TowardsCentre = true;
    }
    if (NeighbourDraws.TowardsCentre) {
        // Half of the diagonal answers become the orthogonal one straight towards the centre.
        if (Random(2) == 1 && X != X0 && Y != Y0) Y = Y0;
    } else {
        Y = Y0 - 1 + Random(3);
        if (X == X0 && Y == Y0) {
            if (Random(2) == 0)
                X = X - 1 + 2 * Random(2);
            else
                Y = Y - 1 + 2 * Random(2);
        }
    }
}

bool SecondMoveDiagonalFits(int32_t X, int32_t Y, int32_t XO, int32_t YO) {
    TShape S{std::abs(X - 9), std::abs(Y - 9), std::abs(X - XO), std::abs(Y - YO)};
    return InTable(DiagonalShapes, S) || InTable(DiagonalShapes, TShape{S.F, S.E, S.H, S.G});
}

bool SecondMoveOrthogonalFits(int32_t X, int32_t Y, int32_t XO, int32_t YO) {
    TShape S{std::abs(X - 9), std::abs(Y - 9), std::abs(X - XO), std::abs(Y - YO)};
    if (XO == 9) return InTable(OrthogonalShapes, S);
    return InTable(OrthogonalShapes, TShape{S.F, S.E, S.H, S.G});
}

bool SecondMove(const TBoard& Board, int8_t& X, int8_t& Y) {
    int Central = 0;
    for (int CX = 8; CX <= 10; ++CX)
        for (int CY = 8; CY <= 10; ++CY) Central += Board.Cell(CX, CY).Content != SideNone;
    if (Central < 2) return false;
    int32_t XO = Turn.EarlyOpponentStone.X, YO = Turn.EarlyOpponentStone.Y;
    if (std::abs(9 - XO) <= 1 && std::abs(9 - YO) <= 1)
        return DrawCentreSquare(
            [&](int32_t CX, int32_t CY) { return SecondMoveFits(Board, CX, CY, XO, YO); }, X, Y);
    return DrawCentreSquare([&](int32_t CX, int32_t CY) { return NearCentreFits(Board, CX, CY); },
                            X, Y);
}

void SaveReplyDistance(int32_t D) {
    if (Settings.LearningFolder.empty()) return;
    WriteInt32File(ReplyDistancePath(), D);
}

int32_t LoadAvoidDistance() {
    // Without a learning folder the reply is drawn as if no avoid file existed. A file that
    // exists but cannot be opened or read whole is an error, which skips the default; only a
    // missing file draws it.
    TInt32Read Read;
    if (!Settings.LearningFolder.empty()) Read = ReadInt32File(AvoidDistancePath());
    if (Read.Exists && !Read.Complete) return Read.Value;
    int32_t V = Read.Value;
    if (V == 0) V = 1 + Random(2);
    return V;
}

void RememberLostDistance() {
    if (Turn.StoneCount % 2 == 0 || Settings.LearningFolder.empty()) return;
    TInt32Read Read = ReadInt32File(ReplyDistancePath());
    if (Read.Exists && !Read.Complete) return; // a failed or short read writes nothing
    int32_t V = std::max(0, std::min(2, Read.Value));
    WriteInt32File(AvoidDistancePath(), V);
}

} // namespace zivor
