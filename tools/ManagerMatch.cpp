/*
 * Runs the move loop of a game and adds up the results of a series. PlayMatch resets both players,
 * picks who has 'x' and calls PlayGame, which asks the seats in turn for a square, updates its own
 * board and stops at a five, a full board or a failure. Seats are numbered 0 and 1 for the whole
 * match while the sides swap between games, so winners, losers and scores are kept by seat, and
 * SeatOf translates from the side.
 */
#include "tools/ManagerMatch.h"

#include <cstdio>
#include <ostream>

#include "tools/ManagerDisplay.h"
#include "tools/ManagerProcess.h"

namespace zivor::manager {

namespace {

// Loss reason recorded when the opponent completed a line.
constexpr const char* FiveReason = "opponent's five";

// The move line: number, side, square, time and the engine's log line.
std::string MoveLine(int Number, char Side, const TPlayerMove& Move) {
    // snprintf cuts the text off at the buffer size, so the log, whose length is not bounded here,
    // is appended to the string afterwards.
    char Head[64];
    std::snprintf(Head, sizeof Head, "%4d. %c %-5s %6lld ms", Number, Side,
                  SquareText(Move.Square).c_str(), static_cast<long long>(Move.Millis));
    std::string Line = Head;
    if (!Move.Log.empty()) Line += "  " + Move.Log;
    return Line;
}

// The line of a move that failed: its reason and details instead of a square.
std::string FailureLine(int Number, char Side, const TPlayerMove& Move) {
    char Head[64];
    // Uses the same column widths as MoveLine, with "--" in the square's place, so that failures
    // line up with moves.
    std::snprintf(Head, sizeof Head, "%4d. %c %-5s %6lld ms  ", Number, Side, "--",
                  static_cast<long long>(Move.Millis));
    std::string Line = Head + std::string(FailureName(Move.Failure));
    if (!Move.Detail.empty()) Line += ": " + Move.Detail;
    if (!Move.Log.empty()) Line += "  [log: " + Move.Log + "]";
    return Line;
}

// The words for a winning line of Length stones.
std::string RunWords(int Length) {
    static const char* const Names[] = {"five", "six", "seven", "eight", "nine"};
    // Names starts at five, so a length of 6 reads Names[1], "six"; a length outside 5 to 9 is
    // written in digits, as in "10 in a row".
    std::string Count = Length >= 5 && Length <= 9 ? Names[Length - 5] : std::to_string(Length);
    return Count + " in a row";
}

// The seat that plays Side in a game where XSeat plays 'x'.
int SeatOf(char Side, int XSeat) {
    // With XSeat 1, 'x' gives seat 1 and 'o' gives 1 - 1 = 0.
    return Side == 'x' ? XSeat : 1 - XSeat;
}

} // namespace

TGameResult PlayGame(const std::array<TSeat, 2>& Seats, int XSeat, const TGameRules& Rules,
                     std::ostream& Out) {
    TGameResult Result;
    TGameBoard Board;
    std::optional<TSquare> Last;
    char Side = 'x';
    int Number = 1;
    // The squares are placed without a check, so they must be free and on the board, as
    // ParseOpening ensures. Three opening stones go x, o, x, which leaves 'o' to make move number
    // 4; Result.Moves does not count them.
    for (const TSquare& S : Rules.Opening) {
        Board.Place(S.X, S.Y, Side);
        char Head[48];
        std::snprintf(Head, sizeof Head, "%4d. %c %-5s (opening)", Number, Side,
                      SquareText(S).c_str());
        Out << Head << "\n";
        Last = S;
        Side = Side == 'x' ? 'o' : 'x';
        ++Number;
    }

    bool BoardShown = false;
    auto ShowBoardIfWanted = [&](char ToMove) {
        // BoardShown remembers whether the current position has already been printed, so that the
        // end of the game does not print it twice.
        BoardShown = Rules.ShowBoard || Seats[SeatOf(ToMove, XSeat)].Player->IsHuman();
        if (BoardShown) Out << BoardPicture(Board, Last);
    };
    ShowBoardIfWanted(Side);

    for (;;) {
        // Tested before a player is asked, since no legal move would be left. A last stone that
        // makes five has already left the loop as a win, so it is not scored as a draw.
        if (Board.Full()) {
            Result.End = TGameEnd::Full;
            Result.Text = "draw: the board is full";
            break;
        }
        int Seat = SeatOf(Side, XSeat);
        TPlayerMove Move;
        // An interrupt that arrives between moves is turned into a failed move, so it takes the
        // same path as one reported by a player.
        if (InterruptRequested())
            Move.Failure = TMoveFailure::Interrupted;
        else
            Move = Seats[Seat].Player->Move(Board, Side, Last);
        if (Move.Failure != TMoveFailure::None) {
            Out << FailureLine(Number, Side, Move) << "\n";
            Result.Failure = Move.Failure;
            // An abandoned game leaves Winner and Loser at -1, so they must not be used as indices
            // then.
            if (AbandonsGame(Move.Failure)) {
                Result.End = TGameEnd::Abandoned;
                Result.Text = std::string("abandoned: ") + FailureName(Move.Failure);
            } else {
                Result.End = TGameEnd::Failure;
                Result.Loser = Seat;
                Result.Winner = 1 - Seat;
                char WinnerSide = Side == 'x' ? 'o' : 'x';
                Result.Text = Seats[Result.Winner].Name + " (" + WinnerSide +
                              ") wins: " + Seats[Seat].Name + " lost by " +
                              FailureName(Move.Failure);
                if (!Move.Detail.empty()) Result.Text += ", " + Move.Detail;
            }
            // Makes the final picture appear below the failure line even if this position was
            // shown before the move.
            BoardShown = false;
            break;
        }
        // The square is not checked here: a player that reports None must return a free square on
        // the board.
        Board.Place(Move.Square.X, Move.Square.Y, Side);
        ++Result.Moves;
        Last = Move.Square;
        Out << MoveLine(Number, Side, Move) << "\n" << std::flush;
        if (MakesFive(Board, Move.Square.X, Move.Square.Y)) {
            // The stone just placed is part of any new five, so looking at the runs through it is
            // enough.
            TRun Run = Board.LongestRun(Move.Square.X, Move.Square.Y);
            Result.End = TGameEnd::Five;
            Result.Winner = Seat;
            Result.Loser = 1 - Seat;
            Result.Text = Seats[Seat].Name + " (" + Side + ") wins: " + RunWords(Run.Length) +
                          " from " + SquareText(Run.From) + " to " + SquareText(Run.To);
            BoardShown = false;
            break;
        }
        Side = Side == 'x' ? 'o' : 'x';
        ++Number;
        ShowBoardIfWanted(Side);
    }
    if (!BoardShown) Out << BoardPicture(Board, Last);
    return Result;
}

TMatchScore PlayMatch(const std::array<TSeat, 2>& Seats, int Games, const TGameRules& Rules,
                      std::ostream& Out) {
    TMatchScore Score;
    for (int Game = 1; Game <= Games; ++Game) {
        // Game 1 gives 'x' to seat 0, game 2 to seat 1, game 3 to seat 0 again.
        int XSeat = Game % 2 == 1 ? 0 : 1;
        for (const TSeat& S : Seats) S.Player->NewGame();
        Out << "Game " << Game << " of " << Games << ": x = " << Seats[XSeat].Name
            << ", o = " << Seats[1 - XSeat].Name << "\n";
        TGameResult Result = PlayGame(Seats, XSeat, Rules, Out);
        Out << "Result of game " << Game << ": " << Result.Text << "\n\n" << std::flush;
        if (Result.End == TGameEnd::Abandoned) {
            Score.Abandoned = true;
            break;
        }
        // Reached only by games with a result, so an abandoned game is not counted in Played.
        ++Score.Played;
        if (Result.End == TGameEnd::Full) {
            ++Score.Seats[0].Draws;
            ++Score.Seats[1].Draws;
            // A draw has no winner or loser, and the -1 left in those fields would index outside
            // Score.Seats.
            continue;
        }
        ++Score.Seats[Result.Winner].Wins;
        TSeatScore& Loser = Score.Seats[Result.Loser];
        ++Loser.Losses;
        // The reason text is the map key, and a new key starts at zero before it is incremented.
        ++Loser
              .LossReasons[Result.End == TGameEnd::Five ? FiveReason : FailureName(Result.Failure)];
    }

    Out << "Score after " << Score.Played << (Score.Played == 1 ? " game" : " games");
    if (Score.Abandoned) Out << " (the match was abandoned)";
    Out << ":\n";
    for (int S = 0; S < 2; ++S) {
        const TSeatScore& Seat = Score.Seats[S];
        Out << "  " << Seats[S].Name << ": wins " << Seat.Wins << ", losses " << Seat.Losses
            << ", draws " << Seat.Draws << "\n";
        if (Seat.LossReasons.empty()) continue;
        Out << "      lost by:";
        const char* Separator = " ";
        // The map is sorted by text, so the reasons come out alphabetically, e.g. "lost by: crash
        // 1, time-out 2".
        for (const auto& [Reason, Count] : Seat.LossReasons) {
            Out << Separator << Reason << " " << Count;
            Separator = ", ";
        }
        Out << "\n";
    }
    return Score;
}

} // namespace zivor::manager
