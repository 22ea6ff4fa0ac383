#include "staircase/MoveSelection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/Board.h"
#include "board/Candidates.h"
#include "board/Evaluation.h"
#include "board/RunLists.h"
#include "board/Threats.h"
#include "book/BookLookup.h"
#include "fours/SearchNode.h"
#include "platform/Random.h"
#include "proof/PNProof.h"
#include "proof/ProofEntry.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "runwide/ZivorConst.h"
#include "staircase/AlphaBeta.h"
#include "staircase/EarlyMoves.h"
#include "staircase/MoveList.h"
#include "staircase/PlyState.h"

namespace zivor {

TRootSearch RootSearch;

namespace {

// Value of a root move whose search was cut short by time; also where the best value starts.
constexpr int32_t TimeCutValue = -10050000;
// Mark of a root move that has not been searched yet.
constexpr int32_t UnsearchedValue = -10000500;

// The first empty square in scan order (X outer, Y inner); false, with X and Y −1, on a full
// board.
bool FirstEmptySquare(const TBoard& Board, int8_t& X, int8_t& Y) {
    for (int SX = 0; SX < BoardSize; ++SX)
        for (int SY = 0; SY < BoardSize; ++SY)
            if (Board.Cell(SX, SY).Content == SideNone) {
                X = static_cast<int8_t>(SX);
                Y = static_cast<int8_t>(SY);
                return true;
            }
    X = Y = -1;
    return false;
}

// Takes the move of a move-list entry.
void TakeEntry(const TCell& Entry, int8_t& X, int8_t& Y) {
    X = Entry.X;
    Y = Entry.Y;
}

// Formats a status text with one number.
std::string Formatted(const char* Pattern, int32_t A) {
    char Text[64];
    std::snprintf(Text, sizeof Text, Pattern, A);
    return Text;
}

// Formats a status text with two numbers.
std::string Formatted(const char* Pattern, int32_t A, int32_t B) {
    char Text[96];
    std::snprintf(Text, sizeof Text, Pattern, A, B);
    return Text;
}

// The game is lost: the engine gives up with a corner (or any empty square).
void GiveUpMove(const TBoard& Board, int8_t& X, int8_t& Y) {
    Turn.ChatMessage = DrawRemark(GiveUp);
    RememberLostDistance();
    for (int Try = 0; Try < 30; ++Try) {
        int CX = Random(2) * 19;
        int CY = Random(2) * 19;
        if (Board.Cell(CX, CY).Content == SideNone) {
            X = static_cast<int8_t>(CX);
            Y = static_cast<int8_t>(CY);
            return;
        }
    }
    FirstEmptySquare(Board, X, Y);
}

// Builds the defence set against the opponent's open three in ReplyLists[0]: the squares that
// stop it and are threats of the engine's own.
TList& BuildDefenceSet(const TBoard& Board) {
    TList& Set = *Lists.ReplyLists[0];
    Set.Clear();
    TLineMasks Scratch = Board.Masks;
    TXY* S1 = Lists.OpenFourSquares[1]->At(0);
    bool Double = false;
    uint8_t Codes[2];
    FindThreat(1, static_cast<int16_t>(S1->X), static_cast<int16_t>(S1->Y), Scratch, Codes, Double,
               &Set);
    if (Lists.OpenFourSquares[1]->Count() == 2) {
        TXY* S2 = Lists.OpenFourSquares[1]->At(1);
        bool Holds = Set.IndexOf(S2) >= 0;
        Set.Clear();
        if (Holds) {
            Set.Add(S1);
            Set.Add(S2);
        }
    }
    if (Set.Count() > 0) {
        for (int32_t I = Set.Count() - 1; I >= 0; --I)
            if (!IsThreatSquare(0, static_cast<TXY*>(Set.Get(I)))) Set.Delete(I);
        if (IsThreatSquare(0, S1)) Set.Insert(0, S1);
    }
    return Set;
}

// The proof attempts of the root, chosen by the opponent's open-four squares; each attempt runs
// with the root budget PNNodeLimits[0]. True when one proved the engine's win; the move and the
// status text are then set.
bool RootProofAttempts(int8_t& X, int8_t& Y) {
    TBoard& Root = Plies.PlyBoards[1];
    const int32_t OpenFours = Lists.OpenFourSquares[1]->Count();
    const char* Pattern = nullptr;
    bool Proved = false;
    if (OpenFours == 0) {
        Pattern = "WIN PN1 %d/%d ";
        Proved = ProvePN1(Root, X, Y);
        if (!Proved) {
            // The scan's values live only in the root list rebuilt from them.
            Plies.SpareWritten = true;
            std::memcpy(&Plies.SpareBoard, &Root, sizeof Root);
            if (ScanQuietMoves(Root, 0, Sides.MySide, Lists.RefutedLists[1].get(),
                               Settings.RootPNNodeLimit))
                BuildMoveList(1);
            std::memcpy(&Root, &Plies.SpareBoard, sizeof Root);
        }
    } else if (OpenFours <= 2) {
        TList& Defence = BuildDefenceSet(Root);
        if (Defence.Count() > 0) {
            Pattern = "WIN PN3 %d/%d ";
            Proved = ProvePN3(Root, Defence, X, Y);
        } else {
            Pattern = "WIN PN4 %d/%d ";
            Proved = ProvePN4(Root, X, Y);
        }
    } else {
        Pattern = "WIN PN2 %d/%d ";
        Proved = ProvePN2(Root, X, Y);
    }
    if (!Proved) return false;
    Turn.ChatMessage =
        Formatted(Pattern, Prover->NodeCount, Prover->SlotCount) + DrawRemark(WinSuffix);
    return true;
}

// The root alpha-beta search over the first RootMoveLimit entries of the root list.
void RootSearchMoves(int8_t& X, int8_t& Y, int32_t RootMoves) {
    int32_t BestValue = TimeCutValue;
    int32_t Running = -9999999;
    TMoveList& Root = Plies.PlyMoves[1];
    for (int32_t K = 1; K <= RootMoves; ++K) {
        TCell& R = Root[static_cast<size_t>(K - 1)];
        int32_t& Stored = R.Value[Plies.MoverIndex];
        if (Stored < -10001000) continue;
        Plies.PlyMove[1] = {R.X, R.Y};
        Lists.ReplyLists[0]->Clear();
        Stored = AlphaBeta(-9999999, Running);
        if (R.Best[1] >= 8) Stored += 1; // it also stops an open three of the opponent
        if (TimeUp() && K > 1)
            Stored = TimeCutValue;
        else
            RootSearch.SearchedCount = K;
        Running = std::max(Running, Stored);
        if (Stored > BestValue) {
            RootSearch.BestIndex = K;
            TakeEntry(R, X, Y);
            BestValue = Stored;
            // Once a win is found, later root moves only look for a quicker one.
            if (BestValue >= 9999950)
                Settings.SearchDepth = std::min(Settings.SearchDepth, WinBase - BestValue) - 2;
        }
        if (TimeUp()) break;
    }
    SortMoveList(Root);
}

// The final choice among the root moves that share the top value, with its commentary.
void FinalChoice(int8_t& X, int8_t& Y, int32_t RootMoves) {
    const TMoveList& Root = Plies.PlyMoves[1];
    const uint8_t M = Plies.MoverIndex;
    int32_t N = 1;
    while (N < RootMoves && Root[static_cast<size_t>(N)].Value[M] == Root[0].Value[M]) ++N;
    const int32_t V = Root[0].Value[M];
    if (V >= ReportedWin) {
        Turn.ChatMessage = Formatted("WIN AB %d ", Settings.SearchDepth) + DrawRemark(WinSuffix);
    } else if (V <= -ReportedWin) {
        Turn.ChatMessage = DrawRemark(Gloomy);
    } else {
        char Text[96];
        std::snprintf(Text, sizeof Text, "Val=%6d (%d/%d/%d)", V + Evaluation.BoardBalance, N,
                      RootSearch.BestIndex, RootSearch.SearchedCount);
        Turn.ChatMessage = Text;
    }
    TakeEntry(Root[static_cast<size_t>(Random(N))], X, Y);
}

// The phases of the move selection on the working board; the caller checks the move.
void SelectPhases(TBoard& Work, int8_t& X, int8_t& Y) {
    Work.CandidateMargin = 4;
    if (Turn.StoneCount == 1) {
        FirstReply(X, Y);
        return;
    }
    if (Turn.StoneCount == 2) {
        Turn.ChatMessage = DrawRemark(LetsStart);
        if (SecondMove(Work, X, Y)) return;
    }

    // Phase 1: the root list.
    Plies.Ply = 1;
    Plies.MoverIndex = 0;
    if (Turn.StoneCount == 2) {
        Work.MinX = Work.MinY = Work.MaxX = Work.MaxY = 9;
        Work.CandidateMargin = 1;
    } else if (Turn.StoneCount >= 3 && Turn.StoneCount <= 6) {
        Work.CandidateMargin = 1;
    }
    TBoard& Root = Plies.PlyBoards[1];
    NoteBoardWritten(1);
    std::memcpy(&Root, &Work, sizeof Work);
    if (Turn.StoneCount == 3) {
        // Three stones: the engine answers near the opponent's stones only.
        Root.MinX = Root.MinY = 50;
        Root.MaxX = Root.MaxY = -50;
        for (int SX = 0; SX < BoardSize; ++SX)
            for (int SY = 0; SY < BoardSize; ++SY)
                if (Root.Cell(SX, SY).Content == Sides.OppSide) {
                    Root.MinX = std::min(Root.MinX, SX);
                    Root.MaxX = std::max(Root.MaxX, SX);
                    Root.MinY = std::min(Root.MinY, SY);
                    Root.MaxY = std::max(Root.MaxY, SY);
                }
    }
    BuildMoveList(1);
    TMoveList& List = Plies.PlyMoves[1];
    TakeEntry(List[0], X, Y);
    if (TimeUp()) return;

    // Phase 2: immediate decisions on the best square.
    const TCell E = List[0];
    if (E.Best[0] >= 8) {
        Turn.ChatMessage = DrawRemark(YouLost);
        return;
    }
    if (E.Best[1] == 9) {
        if (List[1].Best[1] == 9) {
            GiveUpMove(Work, X, Y);
            return;
        }
        Turn.ChatMessage = DrawRemark(Bored);
        return;
    }

    // Phase 3: a win by fours, reported with the length of the sequence played: the shortest
    // one, unless the time ran out before the bounded search found one.
    SearchNode->Reset(Lists.VisitedLists[2].get());
    if (SearchNode->FindFoursWin(Root, *Lists.FourSquares[0], 0)) {
        X = static_cast<int8_t>(SearchNode->MoveX);
        Y = static_cast<int8_t>(SearchNode->MoveY);
        int32_t Length = SearchNode->FoundDepth;
        if (SearchNode->FindShortestFoursWin(Root, *Lists.FourSquares[0], 0)) {
            X = static_cast<int8_t>(SearchNode->MoveX);
            Y = static_cast<int8_t>(SearchNode->MoveY);
            Length = SearchNode->BestDepth;
        }
        Turn.ChatMessage = "WIN fours seq " + std::to_string(Length) + " " + DrawRemark(WinSuffix);
        return;
    }

    const int32_t RootMoves = std::clamp(Settings.RootMoveLimit, 1, MoveListLength);

    // Phase 4: the opening book.
    if (Turn.StoneCount <= 25) {
        PrepareBookValues(E, Root);
        bool Known = BookLookup(Root, E.Value[0]);
        BuildMoveList(1);
        if (Known) {
            FinalChoice(X, Y, RootMoves);
            return;
        }
    }

    // Phase 5: nothing worth a move, and the marking of the root moves.
    if (List[0].Value[0] < 1) {
        FirstEmptySquare(Work, X, Y);
        return;
    }
    for (int32_t K = 0; K < RootMoves; ++K) {
        TCell& R = List[static_cast<size_t>(K)];
        if (R.Value[0] > -10000000) R.Value[0] = R.Value[1] = UnsearchedValue;
    }

    // Phase 6: the proof attempts.
    if (RootProofAttempts(X, Y)) return;

    // Phase 7 and 8: the root search and the final choice.
    RootSearchMoves(X, Y, RootMoves);
    FinalChoice(X, Y, RootMoves);
}

} // namespace

void SelectMove(TBoard& Work, int8_t& X, int8_t& Y) {
    X = Y = -1;
    SelectPhases(Work, X, Y);
    // Whatever the phases chose, the answer must be an empty square; the phases change values
    // and the candidate window of the board, never its stones.
    if (!OnBoard(X, Y) || Work.Cell(X, Y).Content != SideNone) FirstEmptySquare(Work, X, Y);
}

} // namespace zivor
