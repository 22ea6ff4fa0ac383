#pragma once
// zivor-fit: the pipeline that learns the full-time search's evaluation from the engine's own
// games. It draws the openings of the self-play games, turns the saved games into positions
// with their results, and fits the evaluation's weights to those results by logistic
// regression, writing them as the weight file the build turns into the engine's table.
//
// A position line is the result from the view of the side to move (1 it won, 0 it lost, 0.5 a
// draw) and then the game's moves up to the position, each "X,Y" from 0, x first, separated by
// blanks: "1 9,9 10,10 8,8". The positions of one game follow each other, each one move longer
// than the one before, so files of positions can be joined by concatenation.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "board/ZivorTypes.h"

namespace zivor::fit {

// ---------------------------------------------------------------------------------------------
// Boards

// Makes x colour index 0 and o colour index 1 for every board of the program.
void UseFixedColours();

// Board as the position after the first Count of Moves (squares X·20 + Y, x first) on a fresh
// record, with the line codes of every empty square computed through the board layer; the
// run's candidate lists are left alone.
void SetUpPosition(const std::vector<int>& Moves, size_t Count, TBoard& Board);

// Places the stone of move number Index (from 0: x on even numbers) on Square of Board and
// recomputes the line codes of the squares on its four lines.
void AddStone(TBoard& Board, int Square, size_t Index);

// The best line code any empty square of Board gives colour index C: 9 when C has a four on
// the board (a square makes five), 8 when it has an open three (a square makes an open four).
int StrongestCode(const TBoard& Board, int C);

// ---------------------------------------------------------------------------------------------
// Openings

// One opening: its squares X·20 + Y, placed alternately x and o, x first.
using TOpeningStones = std::vector<int>;

// How the openings of the self-play games are drawn.
struct TOpeningPlan {
    uint64_t Seed = 1;
    int Count = 100; // openings of the whole run, over every shard
    int Shard = 1;   // this shard, 1 … Shards
    int Shards = 1;  // how many shards share the run
};

// The opening of game Game (from 1) of a run with seed Seed: three to six stones near the
// centre, each within two squares of one before it and within three of the first, with no four
// and no open three on the board. The same seed and game give the same opening on every machine.
TOpeningStones DrawOpening(uint64_t Seed, int Game);

// The openings of one shard, in game order: games Shard, Shard + Shards, … up to Count.
std::vector<TOpeningStones> ShardOpenings(const TOpeningPlan& Plan);

// An opening in the form zivor-manager's --opening reads: "X,Y X,Y …".
std::string OpeningText(const TOpeningStones& Stones);

// ---------------------------------------------------------------------------------------------
// Positions from games

// How a game record ended.
enum class TGameOutcome { XWon, OWon, Draw, Unfinished };

// A game's moves (squares X·20 + Y, x first) and how it ended.
struct TPlayedGame {
    std::vector<int> Moves;
    TGameOutcome Outcome = TGameOutcome::Unfinished;
};

// Reads a PSQ record and judges its end: a five made by the last move wins for its side, a full
// board is a draw, anything else (a loss on time, a crash, an abandoned game) is unfinished.
// False with Error set when the file is no record.
bool ReadPlayedGame(const std::string& Path, TPlayedGame& Game, std::string& Error);

// Writes the position lines of a finished game: every position from the first stone to the
// one before the last move, with the result for its side to move. An unfinished game writes
// nothing.
void WritePositionLines(const TPlayedGame& Game, std::ostream& Out);

// ---------------------------------------------------------------------------------------------
// The program's commands

// zivor-fit openings: prints the openings of one shard, one a line.
int OpeningsCommand(const std::vector<std::string>& Args);
// zivor-fit positions: prints the position lines of saved games.
int PositionsCommand(const std::vector<std::string>& Args);

} // namespace zivor::fit
