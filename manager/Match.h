#pragma once
// Games and matches: the move loop of one game with its clock and end conditions, a series of
// games with the colours alternating and the openings in turn, played one after another or
// several at once, and the score.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "manager/Openings.h"
#include "manager/Player.h"
#include "manager/Record.h"

namespace zivor::manager {

// A player of the match with the name it is reported under, e.g. "1 (build/engine/zivor)",
// and the name written into game records (the player as given on the command line).
struct TSeat {
    TPlayer* Player = nullptr;
    std::string Name;
    std::string RecordName;
};

// The time rules of a match for every engine: the per-move time, the match time for a whole
// game (none: unlimited) and the grace past a move's limit.
struct TTimeRules {
    int64_t MoveMillis = 5000;
    std::optional<int64_t> MatchMillis;
    int64_t GraceMillis = 1000;
};

// What the game loop needs to know besides the players: the stones placed before the first
// move (alternately x and o, x first), whether to show the board after every move, the time
// rules, whether to show the lines an engine sent besides its answer, and the game: its board
// and its rule.
struct TGameRules {
    TOpening Opening;
    bool ShowBoard = false;
    TTimeRules Time;
    bool Verbose = false;
    TGame Game;
};

// How a game ended.
enum class TGameEnd {
    Five,      // the winner made five in a row (or more, where the rule lets them win)
    Full,      // no empty square is left: a draw
    Failure,   // the loser failed to make a legal move
    Abandoned, // the input ended or the manager was interrupted: no result
};

// One move asked of a player as the game loop saw it: its number in the game (opening stones
// included), the side, the seat index that played it, the time it was allowed and the
// player's answer.
struct TMoveNote {
    int Number = 0;
    char Side = 'x';
    int Seat = 0;
    int64_t AllowedMillis = 0;
    TPlayerMove Move;
};

// The result of one game: how it ended, the seat indices (0 or 1) of winner and loser for Five
// and Failure, the failure that ended it, the number of moves played after the opening, the
// result as printed, the record of every stone (the opening's with time 0), a note of every
// move asked of a player, and how each seat's engine process ended after the game (empty for
// none).
struct TGameResult {
    TGameEnd End = TGameEnd::Abandoned;
    int Winner = -1;
    int Loser = -1;
    TMoveFailure Failure = TMoveFailure::None;
    int Moves = 0;
    std::string Text;
    TGameRecord Record;
    int OpeningStones = 0;
    std::vector<TMoveNote> Notes;
    std::array<std::string, 2> Endings;
};

// Plays one game between Seats[XSeat] (playing 'x', which moves first) and the other seat,
// printing every move, the final board and the result on Out. Each player's NewGame comes
// before the first move and EndGame after the last.
TGameResult PlayGame(const std::array<TSeat, 2>& Seats, int XSeat, const TGameRules& Rules,
                     std::ostream& Out);

// Move times in milliseconds, each with the number of moves that took it: as few entries as
// there are distinct times, however long the match.
using TMillisCounts = std::map<int64_t, int64_t>;

// The score of one seat over a match, with the times of its moves.
struct TSeatScore {
    int Wins = 0;
    int Losses = 0;
    int Draws = 0;
    std::map<std::string, int> LossReasons;
    TMillisCounts MoveMillis;
};

// The score of a match: per seat, and the number of games that counted.
struct TMatchScore {
    std::array<TSeatScore, 2> Seats;
    int Played = 0;
    bool Abandoned = false;
};

// How a match is played: the number of games, the openings taken in turn (see
// OpeningOfGame; none: the rules' own opening in every game), the folder for the game
// records (empty: none saved), the rules of every game, and the stream that receives the move
// table of every game in its order (none: no table).
struct TMatchPlan {
    int Games = 1;
    std::vector<TOpening> Openings;
    std::string SaveDir;
    TGameRules Rules;
    std::ostream* MoveTable = nullptr;
};

// The name of the record file of game Game in a match of Games games, e.g. "game-007.psq".
std::string RecordFileName(int Game, int Games);

// The median of the times (the mean of the middle two for an even count; 0 for none).
int64_t MedianMillis(const TMillisCounts& Millis);

// Plays the match. Each crew is one set of the two seats' players; with more than one crew the
// crews play games at the same time (every player object in one game only at a time), each
// game's text is kept until it is complete and the games are printed in their order. Every
// game is printed, written to the move table and counted as soon as the games before it are,
// then forgotten but for its score; a crew starts no game more than a few games ahead of the
// first one still playing, so the memory stays flat however many games the match has. Seat 0
// plays 'x' in the odd-numbered games (1, 3, ...), seat 1 in the even-numbered ones. An
// abandoned game ends the match: no later game starts or counts. Prints the score at the end.
TMatchScore PlayMatch(const std::vector<std::array<TSeat, 2>>& Crews, const TMatchPlan& Plan,
                      std::ostream& Out);

} // namespace zivor::manager
