#pragma once
// Games and matches: the move loop of one game with its end conditions, a series of games with
// the colours alternating, and the score.

#include <array>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/ManagerPlayer.h"

namespace zivor::manager {

// A player of the match with the name it is reported under, e.g. "1 (build/engine/zivor)".
struct TSeat {
    TPlayer* Player = nullptr;
    std::string Name;
};

// What the game loop needs to know besides the players: the stones placed before the first
// move (alternately x and o, x first) and whether to show the board after every move.
struct TGameRules {
    std::vector<TSquare> Opening;
    bool ShowBoard = false;
};

// How a game ended.
enum class TGameEnd {
    Five,      // the winner made five or more in a row
    Full,      // no empty square is left: a draw
    Failure,   // the loser failed to make a legal move
    Abandoned, // the input ended or the manager was interrupted: no result
};

// The result of one game: how it ended, the seat indices (0 or 1) of winner and loser for Five
// and Failure, the failure that ended it, the number of moves played after the opening, and
// the result as printed.
struct TGameResult {
    TGameEnd End = TGameEnd::Abandoned;
    int Winner = -1;
    int Loser = -1;
    TMoveFailure Failure = TMoveFailure::None;
    int Moves = 0;
    std::string Text;
};

// Plays one game between Seats[XSeat] (playing 'x', which moves first) and the other seat,
// printing every move, the final board and the result on Out.
TGameResult PlayGame(const std::array<TSeat, 2>& Seats, int XSeat, const TGameRules& Rules,
                     std::ostream& Out);

// The score of one seat over a match.
struct TSeatScore {
    int Wins = 0;
    int Losses = 0;
    int Draws = 0;
    std::map<std::string, int> LossReasons;
};

// The score of a match: per seat, and the number of games that counted.
struct TMatchScore {
    std::array<TSeatScore, 2> Seats;
    int Played = 0;
    bool Abandoned = false;
};

// Plays Games games; seat 0 plays 'x' in the odd-numbered games (1, 3, ...), seat 1 in the
// even-numbered ones. An abandoned game ends the match. Prints the score at the end.
TMatchScore PlayMatch(const std::array<TSeat, 2>& Seats, int Games, const TGameRules& Rules,
                      std::ostream& Out);

} // namespace zivor::manager
