#pragma once
// The swap2 opening as a brain plays it: the three stones of an opening, then SWAP, white's
// fourth stone or two more stones, then SWAP or a move. Every choice is judged by the engine's own
// evaluation and short searches through the shared turn path, within the time of one turn.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/ZivorTypes.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"

namespace zivor {

// One swap2 decision asked of the engine: the stones so far (black is x, who moved first;
// white is o), the game and the time it may take.
struct TSwap2Request {
    uint8_t Stones[BoardSize][BoardSize] = {}; // [X][Y]: SideX, SideO or SideNone
    double StartTime = 0;                      // date-time the request arrived
    std::optional<TTimeBudget> Budget;         // none: at most the longest search of a choice
    std::string BookBase = DefaultBaseName;    // base name of the book files
    TGameRules Rules;                          // the board and the rule of the game
    const std::atomic<bool>* Stop = nullptr;   // a listening front end's: answer now
};

// The engine's choice: SWAP (it takes black and white is to move), or the stones it places, in
// the order of the answer (black, white, black; white, black; or white's move, after three or
// five stones, with which the engine stays white).
struct TSwap2Answer {
    bool Swap = false;
    std::vector<TSquare> Placed;
};

// The stone counts of the opening at which a choice is due: no stones, three (two black and a
// white) and five (three black and two white).
bool IsSwap2Count(int Stones);

// Makes the choice due at the stone count of Request, which IsSwap2Count accepts: an opening
// the evaluation finds balanced; after three stones the best of SWAP (black), white's best
// move (white) and the most balanced two more stones (the opponent's choice), SWAP winning
// ties; SWAP when white's best move leaves white worse, else that move. Placed stones are
// distinct empty squares of the board.
TSwap2Answer ChooseSwap2(const TSwap2Request& Request);

} // namespace zivor
