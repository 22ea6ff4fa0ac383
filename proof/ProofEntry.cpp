// The call shapes of the proof-number searcher for the move selection and the alpha-beta
// search, and the quiet-move scan.

#include "proof/ProofEntry.h"

#include <algorithm>
#include <cstdlib>

#include "board/Board.h"
#include "board/RunLists.h"
#include "fours/SearchNode.h"
#include "proof/PNProof.h"
#include "runwide/Settings.h"

namespace zivor {

namespace {

// The searcher, made on first use should the program not have made it at start.
TPNProof& TheProver() {
    CreateProver();
    return *Prover;
}

// One attempt of the move selection for the engine's colour on the root board.
bool RootAttempt(const TBoard& Board, int8_t& X, int8_t& Y, uint8_t LevelScreened,
                 uint8_t LevelDirect, const TList* ScreenedList, const TList* DirectList) {
    Settings.PNNodeLimit = Settings.PNNodeLimits[0];
    return TheProver().Prove(Board, 0, Sides.MySide, X, Y, LevelScreened, LevelDirect,
                             Lists.VisitedLists[1].get(), Lists.RefutedLists[1].get(), ScreenedList,
                             DirectList);
}

// One probe of the alpha-beta search for the colour O at search ply Ply.
bool Probe(const TBoard& Board, uint8_t O, int32_t Ply, uint8_t LevelDirect,
           const TList* ScreenedList, const TList* DirectList) {
    if (Ply < 0 || Ply >= PNNodeLimitCount) return false;
    const uint8_t Colour = O == 0 ? 0 : 1;
    Settings.PNNodeLimit = Settings.PNNodeLimits[Ply];
    int8_t X = 0, Y = 0; // the probe only asks whether the win exists
    return TheProver().Prove(Board, Colour, Sides.SideOfColour[Colour], X, Y, 4, LevelDirect,
                             Lists.VisitedLists[Ply].get(), Lists.RefutedLists[Ply + 1].get(),
                             ScreenedList, DirectList);
}

// Clears List and fills it with the squares of Source within four squares of (X, Y) in both
// coordinates, in Source's order.
void GatherNear(const TList& Source, int X, int Y, TList& List) {
    List.Clear();
    for (void* Item : Source.Raw()) {
        const auto* Square = static_cast<const TXY*>(Item);
        if (std::abs(Square->X - X) <= 4 && std::abs(Square->Y - Y) <= 4) List.Add(Item);
    }
}

} // namespace

bool ProvePN1(const TBoard& Board, int8_t& X, int8_t& Y) {
    return RootAttempt(Board, X, Y, 4, 4, Lists.ThreeSquares[0].get(), Lists.FourSquares[0].get());
}

bool ProvePN2(const TBoard& Board, int8_t& X, int8_t& Y) {
    return RootAttempt(Board, X, Y, 9, 6, nullptr, Lists.FourSquares[0].get());
}

bool ProvePN3(const TBoard& Board, const TList& DefenceSet, int8_t& X, int8_t& Y) {
    return RootAttempt(Board, X, Y, 4, 4, &DefenceSet, nullptr);
}

bool ProvePN4(const TBoard& Board, int8_t& X, int8_t& Y) {
    return RootAttempt(Board, X, Y, 9, 6, nullptr, Lists.FourSquares[0].get());
}

bool ProbeFullLists(const TBoard& Board, uint8_t O, int32_t Ply) {
    const int C = O == 0 ? 0 : 1;
    return Probe(Board, O, Ply, 4, Lists.ThreeSquares[C].get(), Lists.FourSquares[C].get());
}

bool ProbeForcedFourBlock(const TBoard& Board, uint8_t O, int32_t Ply) {
    const int S = O == 0 ? 1 : 0;
    return Probe(Board, O, Ply, 4, nullptr, Lists.FiveSquares[S].get());
}

bool ProbeForcedThreeBlock(const TBoard& Board, uint8_t O, int32_t Ply) {
    const int S = O == 0 ? 1 : 0;
    return Probe(Board, O, Ply, 4, Lists.FiveSquares[S].get(), nullptr);
}

bool ProbeThreeDefences(const TBoard& Board, uint8_t O, int32_t Ply, const TList& Defences) {
    return Probe(Board, O, Ply, 6, &Defences, nullptr);
}

bool ScanQuietMoves(TBoard& Board, uint8_t Side, uint8_t Stone, const TList* Refuted,
                    int32_t Budget) {
    bool Result = false;
    if (!Settings.RootPNEnabled || Budget == 0) return false;
    Settings.PNNodeLimit = Budget;
    const int S = Side == 0 ? 0 : 1;

    if (Refuted)
        for (void* Item : Refuted->Raw()) {
            const auto* Square = static_cast<const TXY*>(Item);
            if (OnBoard(Square->X, Square->Y)) Board.Cell(Square->X, Square->Y).Value[S] -= 2000;
        }

    // The margin widens the window only below the bounding box; the upper ends are the box's.
    // Formed in 64 bits and kept on the board, so that no margin can overflow or reach past it.
    const int64_t M = Board.CandidateMargin;
    const int FromX = static_cast<int>(std::clamp<int64_t>(Board.MinX - M, 0, BoardSize));
    const int FromY = static_cast<int>(std::clamp<int64_t>(Board.MinY - M, 0, BoardSize));
    const int ToX = std::min(Board.MaxX, BoardSize - 1), ToY = std::min(Board.MaxY, BoardSize - 1);

    TList& NearFours = *Lists.ReplyLists[15];
    TList& NearThrees = *Lists.ReplyLists[16];
    TLineMasks After;
    for (int X = FromX; X <= ToX; ++X)
        for (int Y = FromY; Y <= ToY; ++Y) {
            TCell& Cell = Board.Cell(X, Y);
            if (Cell.Best[1 - S] > 5) Cell.Value[S] += 900;
            if (Cell.Best[S] > 5) {
                Cell.Value[S] += 900;
                continue;
            }
            // The quiet move on the masks only; the candidate lists follow it.
            After = Board.Masks;
            PlaceStoneOnMasks(Stone, static_cast<int8_t>(X), static_cast<int8_t>(Y), After);
            UpdateCandidatesAroundMasks(static_cast<uint8_t>(S), Board.Masks, After, X, Y, false);

            GatherNear(*Lists.FourSquares[S], X, Y, NearFours);
            if (SearchNode && SearchNode->FindMaskFoursWin(After, NearFours, S)) {
                Cell.Value[S] += 999;
                Result = true;
            } else {
                GatherNear(*Lists.ThreeSquares[S], X, Y, NearThrees);
                int8_t WinX = 0, WinY = 0; // the first move of the win is not used
                if (TheProver().ProveMasks(After, S, Stone, WinX, WinY, 4, 4,
                                           Lists.VisitedLists[0].get(), Lists.RefutedLists[0].get(),
                                           &NearThrees, &NearFours)) {
                    Cell.Value[S] += 900;
                    Result = true;
                }
                Lists.RefutedLists[0]->Clear();
            }
            UpdateCandidatesAroundMasks(static_cast<uint8_t>(S), After, Board.Masks, X, Y, false);
        }
    return Result;
}

} // namespace zivor
