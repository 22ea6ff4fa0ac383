#include "staircase/SearchMoves.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/Board.h"
#include "board/Candidates.h"
#include "board/Evaluation.h"
#include "board/RunLists.h"
#include "staircase/PlyState.h"

namespace zivor {

namespace {

// The eight steps of the neighbourhood balance, in the order its squares are visited.
constexpr int BalanceDX[8] = {0, 0, 1, 1, -1, -1, 1, -1};
constexpr int BalanceDY[8] = {1, -1, 1, -1, 1, -1, 0, 0};

// The move-path cell of ply K, or an all-zero cell for a ply that has none. The filter reads
// the path at plies relative to the current one; this keeps every such read inside the array.
const TCell& PathCell(int K) {
    static const TCell None{};
    return K >= 0 && K <= MaxSearchPly ? Plies.MovePath[K] : None;
}

} // namespace

int32_t NeighbourBalance(const TBoard& Board, int X, int Y) {
    if (!OnBoard(X, Y)) return 0;
    const int Mover = Plies.MoverIndex & 1, Other = 1 - Mover;
    int32_t Total = 0;
    for (int I = 1; I <= 4; ++I) {
        // The 32 squares may lie in the off-board frame, whose sums are 0.
        for (int S = 0; S < 8; ++S)
            Total += std::max(0, Board.Cell(X + I * BalanceDX[S], Y + I * BalanceDY[S]).Sum[Mover]);
        for (int S = 0; S < 8; ++S)
            Total -= std::max(0, Board.Cell(X + I * BalanceDX[S], Y + I * BalanceDY[S]).Sum[Other]);
    }
    return Total;
}

void MakeSearchMove() {
    const int P = Plies.Ply;
    if (P < 1 || P > MaxSearchPly) return;
    const int Mover = Plies.MoverIndex & 1, Other = 1 - Mover;
    const int X = Plies.PlyMove[P].X, Y = Plies.PlyMove[P].Y;
    // The new position is built in place in the next ply's board.
    TBoard& W = Plies.PlyBoards[P + 1];
    NoteBoardWritten(P + 1);
    // The first copy into a board of this run takes the whole record; later ones only the
    // position, as the off-board frame is already in place; a sibling of the move last played
    // here only takes that move back.
    const uint32_t Framed = uint32_t{1} << (P + 1);
    TBoardMaking& Making = Plies.BoardMaking[P + 1];
    if (Making == TBoardMaking::Sibling) {
        const TPlyMove Last = Plies.BoardMove[P + 1];
        CopyMoveCells(Plies.PlyBoards[P], W, Last.X, Last.Y);
        CopyPositionTail(Plies.PlyBoards[P], W);
    } else if (Plies.FramedBoards & Framed) {
        CopyPosition(Plies.PlyBoards[P], W);
    } else {
        std::memcpy(&W, &Plies.PlyBoards[P], sizeof W);
        Plies.FramedBoards |= Framed;
    }
    if (Making != TBoardMaking::Whole) Making = TBoardMaking::Sibling;
    Plies.BoardMove[P + 1] = TPlyMove{int8_t(X), int8_t(Y)};

    if (!OnBoard(X, Y) || W.Cell(X, Y).Content != SideNone) {
        // Nothing can be played there; a stone on a stone would corrupt the line masks.
        Plies.PlyEval[P] = -Plies.PlyEval[P - 1];
        return;
    }

    const TCell& Sq = W.Cell(X, Y);
    const TCodePair Before = CodePairOf(Sq.Best);
    const int32_t E1 = NeighbourBalance(W, X, Y);
    Plies.PlyEval[P] = Sq.Sum[Other] - Sq.Sum[Mover] - E1 - Plies.PlyEval[P - 1];

    PlaceStone(Sides.PlySide[P], static_cast<int8_t>(X), static_cast<int8_t>(Y), W);
    UpdateCandidates(X, Y, Before, TCodePair{{0, 0}});
    for (int I = 1; I <= 4; ++I)
        for (int D = 0; D < 4; ++D) {
            EvaluateSquare(int16_t(D), int16_t(X + I * DirDX[D]), int16_t(Y + I * DirDY[D]), W,
                           true);
            EvaluateSquare(int16_t(D), int16_t(X - I * DirDX[D]), int16_t(Y - I * DirDY[D]), W,
                           true);
        }
    Plies.PlyEval[P] += NeighbourBalance(W, X, Y);
}

bool NextSearchMove(bool Regenerated) {
    const int P = Plies.Ply;
    if (P < 1 || P > MaxSearchPly) return false;
    const int Mover = Plies.MoverIndex & 1, Other = 1 - Mover;
    int32_t& Next = Plies.NextIndex[P];

    // The replies to the opponent's threat of ply p − 1, if the search collected any. The root
    // ply has no earlier move, so it has no replies either.
    const TList* Replies = P >= 2 ? Lists.ReplyLists[P - 2].get() : nullptr;
    if (Replies && Replies->Count() > 0) {
        if (Next < 0 || Next >= Replies->Count()) return false;
        const auto* Square = static_cast<const TXY*>(Replies->Get(Next));
        Plies.PlyMove[P] = TPlyMove{int8_t(Square->X), int8_t(Square->Y)};
        ++Next;
        return true;
    }

    const TMoveList& Moves = Plies.PlyMoves[P];
    while (Next < MoveListLength) {
        ++Next;
        // A negative index (never set by the search) starts the list from its first entry.
        if (Next < 1) Next = 1;
        const TCell& R = Moves[Next - 1];
        if (R.Value[Mover] < 1) return false; // the rest is empty or worthless
        Plies.PlyMove[P] = TPlyMove{R.X, R.Y};
        if (!Regenerated) return true;

        // Before the filter ply a move is taken unless both of the mover's two previous moves
        // were threats.
        if (FilterPly > P &&
            (P < 5 || PathCell(P - 2).Best[Mover] < 5 || PathCell(P - 4).Best[Mover] < 5))
            return true;

        if (R.Best[Mover] >= 5) {
            if (P == FilterPly || IsRelevantMove(R)) return true;
        } else if (P == FilterPly) {
            if (R.Best[Other] >= 5) return true; // it blocks a threat
        } else if (R.Sum[Other] >= 210) {
            return true;
        }
    }
    return false;
}

bool IsRelevantMove(const TCell& R) {
    const int P = Plies.Ply;
    const int Mover = Plies.MoverIndex & 1, Other = 1 - Mover;
    if (P < 5 || R.Best[Mover] >= 8 || R.Best[Other] >= 8) return true;
    if (WithinReach(R, PathCell(P - 2))) return true;
    if (OnSameLine(R, PathCell(P - 1))) return true;
    for (int K = P - 4; K > 0 && PathCell(K + 1).Best[Other] > 0; K -= 2) {
        const TCell& Earlier = PathCell(K);
        if ((Earlier.Best[Mover] >= 5 || Earlier.Best[Other] >= 7) && OnSameLine(R, Earlier))
            return true;
    }
    return PathCell(P - 2).Best[Mover] < 5;
}

bool OnSameLine(const TCell& A, const TCell& B) {
    const int DX = std::abs(A.X - B.X), DY = std::abs(A.Y - B.Y);
    return DX < 5 && DY < 5 && (DX == DY || DX == 0 || DY == 0);
}

bool WithinReach(const TCell& A, const TCell& B) {
    return std::abs(A.X - B.X) < 5 && std::abs(A.Y - B.Y) < 5;
}

} // namespace zivor
