#include "fours/SearchNode.h"

#include <algorithm>
#include <cstring>

#include "board/Board.h"
#include "board/Evaluation.h"
#include "board/Neighbourhood.h"
#include "board/Patterns.h"
#include "board/RuleCodes.h"
#include "board/RunLists.h"
#include "board/Threats.h"
#include "runwide/SearchStats.h"
#include "runwide/Settings.h"

namespace zivor {

std::unique_ptr<TSearchNode> SearchNode;

namespace {

// The colour index an entry's Side argument selects: 0 for 0, 1 for anything else.
inline int AttackerOf(uint8_t Side) {
    return Side == 0 ? 0 : 1;
}

// Whether a stone on (BX, BY) lies in one of the four line windows of (QX, QY): on a line
// through it and at most four steps away, or on the square itself. Only such a stone can
// change what a stone on (QX, QY) would make.
inline bool WithinLineReach(int QX, int QY, int BX, int BY) {
    const int DX = QX > BX ? QX - BX : BX - QX, DY = QY > BY ? QY - BY : BY - QY;
    return DX <= 4 && DY <= 4 && (DX == 0 || DY == 0 || DX == DY);
}

// Re-reads the codes of (X, Y) of Board in direction Dir and returns its cell. The search's
// copies are read for their best codes alone, so their sums and values are left stale.
inline const TCell& Refreshed(TBoard& Board, int X, int Y, int Dir) {
    RefreshCodes(Dir, X, Y, Board);
    return Board.Cell(X, Y);
}

} // namespace

TSearchNode::TSearchNode() = default;
TSearchNode::~TSearchNode() = default;

void TSearchNode::Reset(TList* AVisited) {
    MoveX = MoveY = 111;
    Visited = AVisited;
}

void TSearchNode::Record(int X, int Y) {
    if (!Visited || !OnBoard(X, Y) || !Lists.AllSquares) return;
    TXY* Square = SquareObject(X, Y);
    if (Visited->IndexOf(Square) < 0) Visited->Add(Square);
}

TBoard& TSearchNode::BoardCopy(int Level) {
    // Left uninitialised: a level's copy is written whole at its first use and only its
    // position later, and pages of levels never reached are never touched.
    if (!Boards) Boards = std::make_unique_for_overwrite<TBoard[]>(MaxLevels);
    return Boards[Level];
}

TBoard& TSearchNode::StartCopy(const TBoard& Board, int Level, int X, int Y) {
    TBoard& P = BoardCopy(Level);
    TLevelCopy& Copy = Copies[Level];
    if (Copy.Framed) {
        CopyPositionTail(Board, P);
        CopyMoveCells(Board, P, X, Y);
        Copy.Complete = false;
    } else {
        std::memcpy(&P, &Board, sizeof P);
        Copy.Framed = Copy.Complete = true;
    }
    Copy.X = int8_t(X);
    Copy.Y = int8_t(Y);
    Copy.RX = Copy.RY = -1;
    return P;
}

void TSearchNode::AddReplyCells(const TBoard& Board, int Level, int RX, int RY) {
    TLevelCopy& Copy = Copies[Level];
    Copy.RX = int8_t(RX);
    Copy.RY = int8_t(RY);
    if (Copy.Complete) return;
    // The reply square lies on a line of the first stone; the cells on the lines of both are
    // copied already, and may have been re-evaluated since.
    TBoard& P = Boards[Level];
    ScanLineNeighbours(RX, RY, [&](int QX, int QY, int) {
        if (!WithinLineReach(QX, QY, Copy.X, Copy.Y)) P.Cell(QX, QY) = Board.Cell(QX, QY);
        return false;
    });
}

void TSearchNode::CompleteCopy(const TBoard& Board, int Level) {
    TLevelCopy& Copy = Copies[Level];
    if (Copy.Complete) return;
    // The step's own cells are put aside while the whole grid is copied, then put back.
    TBoard& P = Boards[Level];
    struct TKept {
        int8_t X, Y;
        TCell Cell;
    } Kept[2 * 33];
    int Count = 0;
    auto Keep = [&](int QX, int QY) {
        Kept[Count++] = TKept{int8_t(QX), int8_t(QY), P.Cell(QX, QY)};
    };
    Keep(Copy.X, Copy.Y);
    ScanLineNeighbours(Copy.X, Copy.Y, [&](int QX, int QY, int) {
        Keep(QX, QY);
        return false;
    });
    if (Copy.RX >= 0)
        ScanLineNeighbours(Copy.RX, Copy.RY, [&](int QX, int QY, int) {
            if (!WithinLineReach(QX, QY, Copy.X, Copy.Y)) Keep(QX, QY);
            return false;
        });
    CopyGrid(Board, P);
    for (int I = 0; I < Count; ++I) P.Cell(Kept[I].X, Kept[I].Y) = Kept[I].Cell;
    Copy.Complete = true;
}

TLineMasks& TSearchNode::MaskCopy(int Level) {
    if (!Masks) Masks = std::make_unique_for_overwrite<TLineMasks[]>(MaxLevels);
    return Masks[Level];
}

uint8_t TSearchNode::MaskCode(const TLineMasks& M, int X, int Y, int K, uint8_t Floor) {
    return CodeFrom(K, int16_t(X), int16_t(Y), M, Floor);
}

template <bool Bounded>
bool TSearchNode::BoardStep(const TBoard& Board, int X, int Y, int A, int Level) {
    ++SearchStats.FourSteps;
    // The bounded search counts the attacking moves of the current path in Depth, restored on
    // every way out.
    struct TDepthGuard {
        int32_t* Depth;
        ~TDepthGuard() {
            if (Depth) --*Depth;
        }
    } Guard{Bounded ? &Depth : nullptr};
    if constexpr (Bounded) ++Depth;
    // A win recognised at this level shortens the bound for every later path; the plain search
    // stops at its first win, so the length of its sequence is the level's.
    auto Win = [&] {
        if constexpr (Bounded)
            BestDepth = std::min(BestDepth, Depth);
        else
            FoundDepth = Level + 1;
        return true;
    };
    // A deeper level of the bounded search runs only while it can still beat the shortest win
    // known.
    auto Deeper = [&](TBoard& From, int QX, int QY) {
        if constexpr (Bounded)
            if (Depth >= BestDepth) return false;
        CompleteCopy(Board, Level);
        return BoardStep<Bounded>(From, QX, QY, A, Level + 1);
    };

    const int D = 1 - A;
    if constexpr (Bounded) {
        // The bound alone does not keep the number of paths small: once the time is over no
        // deeper level is searched, so the search ends within the thinking time.
        if (Level > 0 && TimeUp()) return false;
    } else {
        Record(X, Y); // recorded even when the clock has run out
        if (TimeUp()) return false;
    }
    if (!OnBoard(X, Y)) return false;
    const TCell& First = Board.Cell(X, Y);
    if (First.Best[A] == CodeFive) return Win();
    // Only an empty square can be played; no sequence is that deep, but the bound is kept.
    if (First.Content != SideNone || Level >= MaxLevels) return false;

    TBoard& P = StartCopy(Board, Level, X, Y);
    PlaceStone(Sides.SideOfColour[A], int8_t(X), int8_t(Y), P);

    // The forced reply: the last five-square of the attacker, unless the defender completes
    // his own five there.
    int RX = -1, RY = -1;
    if (ScanLineNeighbours(X, Y, [&](int QX, int QY, int Dir) {
            const TCell& Q = Refreshed(P, QX, QY, Dir);
            if (Q.Best[A] != CodeFive) return false;
            if (Q.Best[D] == CodeFive) return true;
            RX = QX;
            RY = QY;
            return false;
        }))
        return false;
    // No five-square: the move was no four, so no sequence starts with it.
    if (RX < 0) return false;
    AddReplyCells(Board, Level, RX, RY);
    PlaceStone(Sides.SideOfColour[D], int8_t(RX), int8_t(RY), P);

    int Counter = 0, OpenFours = 0, KX = -1, KY = -1;
    if (ScanLineNeighbours(RX, RY, [&](int QX, int QY, int Dir) {
            const TCell& Q = Refreshed(P, QX, QY, Dir);
            if (Q.Best[A] == CodeFive) return true; // the four was double
            if (Q.Best[D] == CodeFive) {
                ++Counter;
                KX = QX;
                KY = QY;
            }
            if (Q.Best[A] == CodeOpenFour) ++OpenFours;
            return false;
        }))
        return Win();
    if (ScanLineNeighbours(X, Y, [&](int QX, int QY, int) {
            const TCell& Q = P.Cell(QX, QY);
            if (Q.Best[A] == CodeFive) return true;
            if (Q.Best[A] == CodeOpenFour) ++OpenFours;
            return false;
        }))
        return Win();

    if (Counter >= 2) return false;
    if (Counter == 1) {
        // The reply made a four of the defender's: the attacker must block it.
        const uint8_t B = P.Cell(KX, KY).Best[A];
        if (B == CodeOpenFour) return Win();
        if (B < CodeFour) return false;
        return Deeper(P, KX, KY);
    }
    if (OpenFours >= 1) return Win();
    return ScanLineNeighbours(X, Y, [&](int QX, int QY, int) {
        return P.Cell(QX, QY).Best[A] == CodeFour && Deeper(P, QX, QY);
    });
}

bool TSearchNode::MaskStep(const TLineMasks& M, int X, int Y, int A, int Level) {
    ++SearchStats.FourSteps;
    const int D = 1 - A;
    // A win found at this level: the length of its sequence is the level's.
    auto Win = [&] {
        FoundDepth = Level + 1;
        return true;
    };
    if (TimeUp()) return false;
    if (!OnBoard(X, Y)) return false;
    const uint8_t Own = MaskCode(M, X, Y, A, CodeFour);
    if (Own == CodeFive) return Win();
    // Only fours and open fours start or continue a sequence; anything else is not recorded.
    if (Own < CodeFour) return false;
    Record(X, Y);
    if (Level >= MaxLevels) return false;

    TLineMasks& P = MaskCopy(Level);
    std::memcpy(&P, &M, sizeof P);
    PlaceStoneOnMasks(Sides.SideOfColour[A], int8_t(X), int8_t(Y), P);

    // The attacker's codes around X with his stone placed, in scan order. Once the defender
    // has answered, only the squares whose lines reach the answer can read differently.
    uint8_t BeforeAnswer[32];
    int Scanned = 0;
    int RX = -1, RY = -1;
    if (ScanLineNeighbours(X, Y, [&](int QX, int QY, int) {
            const uint8_t Code = MaskCode(P, QX, QY, A, CodeFour);
            BeforeAnswer[Scanned++] = Code;
            if (Code != CodeFive) return false;
            if (MaskCode(P, QX, QY, D, CodeFive) == CodeFive) return true;
            RX = QX;
            RY = QY;
            return false;
        }))
        return false;
    if (RX < 0) return false;
    // Renju's black may not block on a forbidden square: the five follows.
    if (RenjuBlack(D) && IsForbidden(P, RX, RY)) return Win();
    PlaceStoneOnMasks(Sides.SideOfColour[D], int8_t(RX), int8_t(RY), P);
    // Under renju a stone can change black's codes beyond its lines, through the squares that
    // make a double three real or not: then no code read before the answer is kept.
    const bool KeepCodes = GameRules.Rule != TRule::Renju;

    int Counter = 0, OpenFours = 0, KX = -1, KY = -1;
    uint8_t B = 0; // the attacker's code at the defender's five-square, as found
    // The attacker's codes around X in the final position, in scan order: the search for the
    // next four visits the same squares in the same position, so it reads them from here.
    uint8_t AroundX[32];
    int Visited = 0;
    if (ScanLineNeighbours(RX, RY, [&](int QX, int QY, int) {
            const uint8_t Code = MaskCode(P, QX, QY, A, CodeFour);
            if (Code == CodeFive) return true;
            if (MaskCode(P, QX, QY, D, CodeFive) == CodeFive) {
                ++Counter;
                KX = QX;
                KY = QY;
                B = Code;
            }
            if (Code == CodeOpenFour) ++OpenFours;
            return false;
        }))
        return Win();
    if (ScanLineNeighbours(X, Y, [&](int QX, int QY, int) {
            const uint8_t Code = !KeepCodes || WithinLineReach(QX, QY, RX, RY)
                                     ? MaskCode(P, QX, QY, A, CodeFour)
                                     : BeforeAnswer[Visited];
            AroundX[Visited++] = Code;
            if (Code == CodeFive) return true;
            if (Code == CodeOpenFour) ++OpenFours;
            return false;
        }))
        return Win();

    if (Counter >= 2) return false;
    if (Counter == 1) {
        if (B == CodeOpenFour) return Win();
        if (B < CodeFour) return false;
        return MaskStep(P, KX, KY, A, Level + 1);
    }
    if (OpenFours >= 1) return Win();
    int Next = 0;
    return ScanLineNeighbours(X, Y, [&](int QX, int QY, int) {
        return AroundX[Next++] == CodeFour && MaskStep(P, QX, QY, A, Level + 1);
    });
}

bool TSearchNode::FoursWinFrom(const TBoard& Board, int8_t X, int8_t Y, uint8_t Side) {
    return BoardStep<false>(Board, X, Y, AttackerOf(Side), 0);
}

bool TSearchNode::ShortestFoursWinFrom(const TBoard& Board, int8_t X, int8_t Y, uint8_t Side) {
    return BoardStep<true>(Board, X, Y, AttackerOf(Side), 0);
}

bool TSearchNode::MaskFoursWinFrom(const TLineMasks& M, int8_t X, int8_t Y, uint8_t Side) {
    return MaskStep(M, X, Y, AttackerOf(Side), 0);
}

bool TSearchNode::FindFoursWin(const TBoard& Board, const TList& Moves, uint8_t Side) {
    if (Visited) Visited->Clear();
    const int A = AttackerOf(Side);
    for (int32_t I = 0; I < Moves.Count(); ++I) {
        const auto* T = static_cast<const TXY*>(Moves.Get(I));
        if (BoardStep<false>(Board, T->X, T->Y, A, 0)) {
            MoveX = uint8_t(T->X);
            MoveY = uint8_t(T->Y);
            return true;
        }
    }
    return false;
}

bool TSearchNode::FindShortestFoursWin(const TBoard& Board, const TList& Moves, uint8_t Side) {
    Depth = 0;
    BestDepth = 10000;
    const int A = AttackerOf(Side);
    bool Found = false;
    for (int32_t I = 0; I < Moves.Count(); ++I) {
        const auto* T = static_cast<const TXY*>(Moves.Get(I));
        if (BoardStep<true>(Board, T->X, T->Y, A, 0)) {
            MoveX = uint8_t(T->X);
            MoveY = uint8_t(T->Y);
            Found = true;
        }
    }
    return Found;
}

bool TSearchNode::FindMaskFoursWin(const TLineMasks& M, const TList& Moves, uint8_t Side) {
    if (Visited) Visited->Clear();
    const int A = AttackerOf(Side);
    for (int32_t I = 0; I < Moves.Count(); ++I) {
        const auto* T = static_cast<const TXY*>(Moves.Get(I));
        if (MaskStep(M, T->X, T->Y, A, 0)) {
            MoveX = uint8_t(T->X);
            MoveY = uint8_t(T->Y);
            return true;
        }
    }
    return false;
}

} // namespace zivor
