/*
 * Overwrites the run-wide state objects with default-constructed values, so it has to run before a
 * turn stores its rules, start time and position, which it would otherwise wipe.
 */
#include "turn/RunState.h"

#include <cstring>

#include "board/Board.h"
#include "board/Evaluation.h"
#include "runwide/SearchStats.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "staircase/AlphaBeta.h"
#include "staircase/EarlyMoves.h"
#include "staircase/MoveSelection.h"
#include "staircase/PlyState.h"

namespace zivor {

void ResetRunState() {
    Turn = TTurn{};
    GameRules = TGameRules{};
    Sides = TSides{};
    Settings = TSettings{};
    TimeControl = TTimeControl{};
    ResetPlyState();
    Evaluation = TEvaluationTotals{};
    SearchFlags = TSearchFlags{};
    RootSearch = TRootSearch{};
    NeighbourDraws = TNeighbourDraws{};
    SearchStats = TSearchStats{};
    // Cleared in place, since assigning a TBoard temporary could put its 44 KB on the stack.
    std::memset(&MainBoard, 0, sizeof MainBoard);
}

} // namespace zivor
