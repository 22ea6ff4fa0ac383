/*
 * Puts the run's global state back to its starting values, so that a later move in the same
 * process inherits nothing from the one before. MainBoard is cleared as raw bytes, while the
 * assigned globals take freshly constructed values.
 */
#include "engine/RunState.h"

#include <cstring>

#include "board/Board.h"
#include "board/Evaluation.h"
#include "engine/Settings.h"
#include "engine/Turn.h"
#include "search/AlphaBeta.h"
#include "search/EarlyMoves.h"
#include "search/MoveSelection.h"
#include "search/PlyState.h"
#include "search/SearchStats.h"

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
    std::memset(&MainBoard, 0, sizeof MainBoard);
}

} // namespace zivor
