#include "turn/TurnDriver.h"

#include <cstring>

#include "board/Board.h"
#include "board/Evaluation.h"
#include "board/RunLists.h"
#include "fours/SearchNode.h"
#include "platform/Clock.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "runwide/ZivorConst.h"
#include "staircase/MoveSelection.h"
#include "staircase/PlyState.h"
#include "turn/FullTurn.h"
#include "turn/RunState.h"

namespace zivor {

void CreateRunObjects() {
    Lists.ScratchList = std::make_unique<TList>();
    SearchNode = std::make_unique<TSearchNode>();
    for (auto* Pair :
         {&Lists.ThreeSquares, &Lists.FourSquares, &Lists.OpenFourSquares, &Lists.FiveSquares})
        for (auto& List : *Pair) List = std::make_unique<TCandidateList>();
    Lists.AllSquares = std::make_unique<TXYList>();
    Lists.AllSquares->SetCapacity(BoardSize * BoardSize);
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) Lists.AllSquares->Add(new TXY(X, Y));
    for (int K = 0; K < VisitedListCount; ++K) {
        Lists.VisitedLists[K] = std::make_unique<TList>();
        Lists.RefutedLists[K] = std::make_unique<TList>();
    }
    Lists.ReplyLists[15] = std::make_unique<TList>();
    Lists.ReplyLists[16] = std::make_unique<TList>();
    for (int K = 0; K < 15; ++K) Lists.ReplyLists[K] = std::make_unique<TList>();
}

void FreeRunObjects() {
    for (auto* Pair :
         {&Lists.ThreeSquares, &Lists.FourSquares, &Lists.OpenFourSquares, &Lists.FiveSquares})
        for (auto& List : *Pair) List.reset();
    if (Lists.AllSquares) {
        while (Lists.AllSquares->Count() > 0) {
            delete Lists.AllSquares->At(0);
            Lists.AllSquares->Delete(0);
        }
        Lists.AllSquares.reset();
    }
    SearchNode.reset();
    Lists.ScratchList.reset();
    for (int K = 0; K < VisitedListCount; ++K) {
        Lists.VisitedLists[K].reset();
        Lists.RefutedLists[K].reset();
    }
    Lists.ReplyLists[15].reset();
    Lists.ReplyLists[16].reset();
    for (int K = 0; K < 15; ++K) Lists.ReplyLists[K].reset();
}

bool Think(int8_t& X, int8_t& Y, const TBoard& Board) {
    if (Turn.StoneCount == 0) {
        X = 9;
        Y = 9;
        Turn.ChatMessage = DrawRemark(Greetings);
        return true;
    }
    // The private copy, made only once there is something to think about: the empty board's
    // answer touches none of its pages. Static so the 44 KB record stays off the stack.
    static TBoard Work;
    std::memcpy(&Work, &Board, sizeof Work);
    Plies.Ply = 0;
    EvaluateBoard(Work);
    SelectMove(Work, X, Y); // works on this copy and always answers an empty square
    return OnBoard(X, Y);
}

TClockLimits ClockLimitsOf(const TMoveRequest& Request) {
    if (Request.Limits) return *Request.Limits;
    TClockLimits Limits;
    // The exchange files' budget: T1 bounds the turn, T2 is what is left of the game.
    if (Request.Budget) {
        Limits.TurnMs = Request.Budget->T1ms;
        Limits.LeftMs = Request.Budget->T2;
    }
    return Limits;
}

namespace {

// Puts the run state back to program start and sets up Position on the main board, with the
// run objects the evaluation files its squares in.
void SetUpRun(const TPosition& Position, double StartTime, const TGameRules& Rules) {
    ResetRunState();
    GameRules = Rules;
    TimeControl.StartTime = StartTime;
    CreateRunObjects();
    SetUpPosition(Position, MainBoard);
    SetupSides();
    SetupRootPly();
}

} // namespace

int32_t StaticBalance(const TPosition& Position, const TGameRules& Rules) {
    // The evaluation reads only the board, the sides and the lists it files squares in, so the
    // rest of the run state (the 800 KB of the searches' plies above all) is left alone.
    static TBoard Board; // 44 KB: kept off the stack
    Evaluation = TEvaluationTotals{};
    GameRules = Rules;
    CreateRunObjects();
    SetUpPosition(Position, Board);
    EvaluateBoard(Board);
    const int32_t Balance = Evaluation.BoardBalance;
    FreeRunObjects();
    return Balance;
}

TMoveAnswer PlayMove(const TMoveRequest& Request) {
    SetUpRun(Request.Position, Request.StartTime, Request.Rules);
    LoadSettings(Request.BookBase, Request.LearningFolder, Request.Budget);
    TimeControl.Stop = Request.Control.Stop; // the staircase stops through its time check
    TMoveAnswer Answer;
    if (Request.Search == TSearchKind::Full || !(Request.Rules == TGameRules{}))
        Answer.Moved = FullThink(Answer.X, Answer.Y, MainBoard, ClockLimitsOf(Request),
                                 Request.HashMiB, Request.NodeLimit, Request.Control);
    else
        Answer.Moved = Think(Answer.X, Answer.Y, MainBoard);
    Answer.Status = Turn.ChatMessage;
    FreeRunObjects();
    return Answer;
}

} // namespace zivor
