#include "staircase/PlyState.h"

#include <cstring>

namespace zivor {

// Zero-initialised static storage: nothing of it is written before a search uses it.
TPlyState Plies;

void ResetPlyState() {
    // Field by field rather than by assigning a fresh record, which would write all 800 KB and
    // so touch every page of every board at each turn's start.
    Plies.Ply = 0;
    Plies.MoverIndex = 0;
    for (int32_t& Eval : Plies.PlyEval) Eval = 0;
    for (int P = 0; P < Plies.BoardsWritten && P <= MaxPly; ++P)
        std::memset(&Plies.PlyBoards[P], 0, sizeof(TBoard));
    if (Plies.SpareWritten) std::memset(&Plies.SpareBoard, 0, sizeof(TBoard));
    std::memset(Plies.PlyMoves, 0, sizeof Plies.PlyMoves);
    std::memset(Plies.PlyMove, 0, sizeof Plies.PlyMove);
    std::memset(Plies.MovePath, 0, sizeof Plies.MovePath);
    for (int32_t& Index : Plies.NextIndex) Index = 0;
    for (int32_t& Value : Plies.BestReply) Value = 0;
    Plies.BoardsWritten = 0;
    Plies.SpareWritten = false;
    Plies.FramedBoards = 0;
    for (TBoardMaking& Making : Plies.BoardMaking) Making = TBoardMaking::Whole;
    std::memset(Plies.BoardMove, 0, sizeof Plies.BoardMove);
}

void SetupRootPly() {
    Plies.Ply = 1;
    Plies.PlyEval[0] = 0;
}

} // namespace zivor
