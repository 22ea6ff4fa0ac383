// The program's positions on the engine's board record: stones placed through the board layer,
// the line codes of the empty squares computed as the engine computes them.

#include <cstring>

#include "board/Board.h"
#include "board/Evaluation.h"
#include "board/RunLists.h"
#include "fours/SearchNode.h"
#include "platform/Clock.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "turn/TurnDriver.h"
#include "zivor-fit/FitProgram.h"

namespace zivor::fit {

void SetUpFitRun() {
    Sides.MySide = SideX;
    SetupColourTables();
    if (!Lists.AllSquares) CreateRunObjects();
    // The search by fours watches the run's clock: here it has all the time it needs.
    TimeControl.StartTime = NowDays();
    Settings.TimeLimit = 1e6;
}

void SetUpPosition(const std::vector<int>& Moves, size_t Count, TBoard& Board) {
    std::memset(&Board, 0, sizeof Board);
    ResetBoard(Board);
    for (size_t I = 0; I < Count && I < Moves.size(); ++I)
        PlaceStone(I % 2 == 0 ? SideX : SideO, int8_t(Moves[I] / BoardSize),
                   int8_t(Moves[I] % BoardSize), Board);
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y)
            EvaluateSquare(-1, int16_t(X), int16_t(Y), Board, false);
}

void AddStone(TBoard& Board, int Square, size_t Index) {
    const int X = Square / BoardSize, Y = Square % BoardSize;
    PlaceStone(Index % 2 == 0 ? SideX : SideO, int8_t(X), int8_t(Y), Board);
    for (int D = 0; D < 4; ++D)
        for (int Sense = -1; Sense <= 1; Sense += 2)
            for (int K = 1; K <= 4; ++K) {
                const int QX = X + Sense * K * DirDX[D], QY = Y + Sense * K * DirDY[D];
                if (OnBoard(QX, QY) && Board.Cell(QX, QY).Content == SideNone)
                    EvaluateSquare(int16_t(D), int16_t(QX), int16_t(QY), Board, false);
            }
}

int StrongestCode(const TBoard& Board, int C) {
    int Best = 0;
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            const TCell& Cell = Board.Cell(X, Y);
            if (Cell.Content == SideNone && Cell.Best[C] > Best) Best = Cell.Best[C];
        }
    return Best;
}

bool WinsByFours(const std::vector<int>& Moves, size_t Count, int Mover) {
    // The search by fours wants a position whose squares are filed in the candidate lists: the
    // stones placed afresh and evaluated with the lists, which start empty.
    static TBoard Board;
    std::memset(&Board, 0, sizeof Board);
    ResetBoard(Board);
    for (size_t I = 0; I < Count && I < Moves.size(); ++I)
        PlaceStone(I % 2 == 0 ? SideX : SideO, int8_t(Moves[I] / BoardSize),
                   int8_t(Moves[I] % BoardSize), Board);
    for (auto* Pair :
         {&Lists.ThreeSquares, &Lists.FourSquares, &Lists.OpenFourSquares, &Lists.FiveSquares})
        for (auto& List : *Pair) List->Clear();
    EvaluateBoard(Board);
    Evaluation.BoardBalance = 0; // a run-wide total that would only grow here
    TimeControl.TimeOver = false;
    SearchNode->Reset(Lists.VisitedLists[2].get());
    return SearchNode->FindFoursWin(Board, *Lists.FourSquares[Mover], uint8_t(Mover));
}

} // namespace zivor::fit
