#pragma once
// The ways the move selection and the alpha-beta search call the proof-number searcher, one
// routine per kind of attempt, and the quiet-move scan that looks for squares after which a win
// by threats follows.

#include <cstdint>

#include "board/ZivorTypes.h"
#include "platform/List.h"

namespace zivor {

// The move selection's attempts for the engine (colour index 0, stones of MySide) on the root
// board, with the budget PNNodeLimits[0], avoiding VisitedLists[1] and collecting the refuted
// candidates in RefutedLists[1]. On success X, Y receive the winning first move.

// The opponent has no open-four square: fours directly, open threes screened.
bool ProvePN1(const TBoard& Board, int8_t& X, int8_t& Y);
// The opponent has three or more open-four squares: a win by fours only.
bool ProvePN2(const TBoard& Board, int8_t& X, int8_t& Y);
// The opponent has one or two open-four squares and some defences are also threats: those
// defences, screened.
bool ProvePN3(const TBoard& Board, const TList& DefenceSet, int8_t& X, int8_t& Y);
// The opponent has one or two open-four squares and no defence is a threat: fours only.
bool ProvePN4(const TBoard& Board, int8_t& X, int8_t& Y);

// The alpha-beta search's probes whether the colour O, to move on Board at search ply Ply, has
// a forced win; S = 1 − O is the colour that has just moved. Each uses the budget
// PNNodeLimits[Ply], avoids VisitedLists[Ply] and collects refuted candidates in
// RefutedLists[Ply + 1]. A ply outside 0 … 15 makes no probe and answers false.

// S has no threat pending: O's fours directly, O's open threes screened.
bool ProbeFullLists(const TBoard& Board, uint8_t O, int32_t Ply);
// S has one five-square, and blocking it makes a four for O: the block as the only direct move.
bool ProbeForcedFourBlock(const TBoard& Board, uint8_t O, int32_t Ply);
// S has one five-square, and blocking it makes an open three for O: the block, screened.
bool ProbeForcedThreeBlock(const TBoard& Board, uint8_t O, int32_t Ply);
// S made an open three: the defences that are also threats of O (the search's scratch list),
// screened, with level 6 for direct moves.
bool ProbeThreeDefences(const TBoard& Board, uint8_t O, int32_t Ply, const TList& Defences);

// For every square near the stones of Board, tries a quiet move of Side (stones Stone) and asks
// whether a win by fours, or a proved win by threats within Budget nodes, follows; such squares
// gain ordering value for Side, squares of Refuted lose 2000 and squares where a strong code is
// already at hand gain 900. Only the values of Board's squares change; the candidate lists are
// left as they were found. True when some square led to a win.
bool ScanQuietMoves(TBoard& Board, uint8_t Side, uint8_t Stone, const TList* Refuted,
                    int32_t Budget);

} // namespace zivor
