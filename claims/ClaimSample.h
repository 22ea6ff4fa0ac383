#pragma once
// Harvesting the engine's "WIN …" claims for the independent checker: positions from
// self-play games and random openings, generated from a seed; one engine turn at a time
// budget through the library's turn path; and the check of the answer when it is a claim.

#include <cstdint>
#include <string>
#include <vector>

#include "runwide/Turn.h"
#include "winchecker/WinChecker.h"

namespace zivor::claims {

// A position as the moves that led to it, 'x' first; the side to move is the engine's.
using TMoves = std::vector<check::TPoint>;

// The game the positions are of: the side of its board and its rule.
struct TGame {
    int Side = check::Size;
    check::TRule Rule = check::TRule::Freestyle;
};

// The moves as "X,Y X,Y …".
std::string MovesText(const TMoves& Moves);
// Reads moves written by MovesText; false for malformed text, squares off the board of Game or
// taken.
bool ParseMoves(const std::string& Text, TMoves& Moves, const TGame& Game = {});
// The position after Moves in Game.
check::TPosition PositionOf(const TMoves& Moves, const TGame& Game = {});
// The side to move after Moves: 'x' after an even count.
char SideToMove(const TMoves& Moves);

// Count positions of Game from self-play games: each game starts from a few random stones near
// the centre and is played on by the engine for both sides at a small budget with the clock
// frozen (outside the 20 × 20 freestyle game, which the staircase plays, the full-time search
// bounded by nodes), so the games depend on Seed only. Every position before one of the
// engine's moves is kept, up to the game's end. Runs in the working directory and needs the
// prover created.
std::vector<TMoves> SelfPlayPositions(int Count, uint64_t Seed, const TGame& Game = {});
// Count positions of random stones near the centre (4 to 23 of them, alternately x and o)
// with no five on the board, in Game.
std::vector<TMoves> RandomOpenings(int Count, uint64_t Seed, const TGame& Game = {});
// Count positions of random stones like RandomOpenings, each with a trap for the side to
// move: a four whose only block gives the opponent two five squares at once, while neither
// side has a five square yet.
std::vector<TMoves> TrapPositions(int Count, uint64_t Seed, const TGame& Game = {});

// How the engine's clock runs during a turn.
enum class TClock {
    Real,  // the budget is real time, as in a game
    Frozen // time never runs out; the budget's search settings alone bound the work
};

// The engine's answer to one turn.
struct TAnswer {
    bool Moved = false;
    check::TPoint Move;
    std::string Status; // the status text of the log line
};

// Runs one turn of the engine through the library's turn path on the position after Moves in
// Game, with a budget of BudgetMs, the random generator seeded with Seed and the move chosen
// by Search; no book or learning file is used. The prover must be created.
TAnswer AskEngine(const TMoves& Moves, int BudgetMs, TClock Clock, uint64_t Seed,
                  TSearchKind Search = TSearchKind::Staircase, const TGame& Game = {});

// Whether the status text claims a win.
bool IsWinClaim(const std::string& Status);

// The engine's claim on one position and the checker's verdict on it.
struct TClaimReport {
    TAnswer Answer;
    bool Claimed = false;
    check::TCheckResult Check;
};

// Asks the engine and checks its answer when it claims a win.
TClaimReport AskAndCheck(const TMoves& Moves, int BudgetMs, TClock Clock, uint64_t Seed,
                         const check::TCheckLimits& Limits = {},
                         TSearchKind Search = TSearchKind::Staircase, const TGame& Game = {});

// The status text with every byte outside printable ASCII shown as '?'.
std::string PrintableStatus(std::string Status);

// One line describing a refuted claim, enough to reproduce it.
std::string RefutationText(const TMoves& Moves, int BudgetMs, const TClaimReport& Report);

} // namespace zivor::claims
