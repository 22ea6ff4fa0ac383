#include "manager/Match.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>

#include "manager/Display.h"
#include "manager/MoveTable.h"
#include "manager/Process.h"

namespace zivor::manager {

namespace {

// Loss reason recorded when the opponent completed a line.
constexpr const char* FiveReason = "opponent's five";

// The move line: number, side, square, time and the engine's log line.
std::string MoveLine(int Number, char Side, const TPlayerMove& Move) {
    char Head[64];
    // The padded columns line up with those of FailureLine and the opening stones. The log can
    // have any length, so it is appended to the string rather than formatted into the fixed
    // buffer, where snprintf would cut it.
    std::snprintf(Head, sizeof Head, "%4d. %c %-5s %6lld ms", Number, Side,
                  SquareText(Move.Square).c_str(), static_cast<long long>(Move.Millis));
    std::string Line = Head;
    if (!Move.Log.empty()) Line += "  " + Move.Log;
    return Line;
}

// The line of a move that failed: its reason and details instead of a square.
std::string FailureLine(int Number, char Side, const TPlayerMove& Move) {
    char Head[64];
    std::snprintf(Head, sizeof Head, "%4d. %c %-5s %6lld ms  ", Number, Side, "--",
                  static_cast<long long>(Move.Millis));
    std::string Line = Head + std::string(FailureName(Move.Failure));
    if (!Move.Detail.empty()) Line += ": " + Move.Detail;
    if (!Move.Log.empty()) Line += "  [log: " + Move.Log + "]";
    return Line;
}

// The lines an engine sent besides its answer, one under the other below the move line.
std::string EngineLinesText(const TPlayerMove& Move) {
    std::string Text;
    for (const std::string& Line : Move.EngineLines) Text += "        engine: " + Line + "\n";
    if (Move.EngineLinesDropped > 0)
        Text += "        engine: (" + std::to_string(Move.EngineLinesDropped) + " more lines)\n";
    return Text;
}

// The words for a winning line of Length stones.
std::string RunWords(int Length) {
    static const char* const Names[] = {"five", "six", "seven", "eight", "nine"};
    // Length 5 takes index 0 and length 9 index 4; a length outside the table is written in
    // digits, as in "10 in a row".
    std::string Count = Length >= 5 && Length <= 9 ? Names[Length - 5] : std::to_string(Length);
    return Count + " in a row";
}

// The seat that plays Side in a game where XSeat plays 'x'.
int SeatOf(char Side, int XSeat) {
    // Seats are 0 and 1, so 1 - XSeat is the other one: with XSeat 1, 'x' gives seat 1 and 'o'
    // gives seat 0.
    return Side == 'x' ? XSeat : 1 - XSeat;
}

// The seat that plays 'x' in game Game (from 1).
int XSeatOfGame(int Game) {
    // This alternation goes with OpeningOfGame, which gives games 1 and 2 the same opening: each
    // seat then plays it once as 'x' and once as 'o'.
    return Game % 2 == 1 ? 0 : 1;
}

// Plays game Game of the plan on Out: its heading, the game, its result line, and the record
// saved when the plan asks for it.
TGameResult PlayPlannedGame(const std::array<TSeat, 2>& Seats, int Game, const TMatchPlan& Plan,
                            std::ostream& Out) {
    int XSeat = XSeatOfGame(Game);
    // A copy, because the opening changes with each game while the plan is shared by crews playing
    // at the same time.
    TGameRules Rules = Plan.Rules;
    if (!Plan.Openings.empty()) Rules.Opening = OpeningOfGame(Game, Plan.Openings);
    Out << "Game " << Game << " of " << Plan.Games << ": x = " << Seats[XSeat].Name
        << ", o = " << Seats[1 - XSeat].Name << "\n";
    TGameResult Result = PlayGame(Seats, XSeat, Rules, Out);
    Out << "Result of game " << Game << ": " << Result.Text << "\n";
    // A failed save is only reported; the result still stands and the match goes on.
    if (!Plan.SaveDir.empty() && Result.End != TGameEnd::Abandoned) {
        std::string Path = Plan.SaveDir + "/" + RecordFileName(Game, Plan.Games);
        std::string Error;
        if (WritePsqFile(Path, Result.Record, Error))
            Out << "Saved as " << Path << "\n";
        else
            Out << "Not saved: " << Error << "\n";
    }
    Out << "\n" << std::flush;
    return Result;
}

// Adds a counted game to the score.
void CountGame(const TGameResult& Result, int XSeat, TMatchScore& Score) {
    ++Score.Played;
    const std::vector<TRecordMove>& Moves = Result.Record.Moves;
    for (size_t I = static_cast<size_t>(Result.OpeningStones); I < Moves.size(); ++I)
        ++Score.Seats[SeatOf(Moves[I].Side, XSeat)].MoveMillis[Moves[I].Millis];
    if (Result.End == TGameEnd::Full) {
        ++Score.Seats[0].Draws;
        ++Score.Seats[1].Draws;
        return;
    }
    ++Score.Seats[Result.Winner].Wins;
    TSeatScore& Loser = Score.Seats[Result.Loser];
    ++Loser.Losses;
    ++Loser.LossReasons[Result.End == TGameEnd::Five ? FiveReason : FailureName(Result.Failure)];
}

// Prints the score table with every seat's loss reasons and move times.
void PrintScore(const std::array<TSeat, 2>& Seats, const TMatchScore& Score, std::ostream& Out) {
    Out << "Score after " << Score.Played << (Score.Played == 1 ? " game" : " games");
    if (Score.Abandoned) Out << " (the match was abandoned)";
    Out << ":\n";
    for (int S = 0; S < 2; ++S) {
        const TSeatScore& Seat = Score.Seats[S];
        Out << "  " << Seats[S].Name << ": wins " << Seat.Wins << ", losses " << Seat.Losses
            << ", draws " << Seat.Draws << "\n";
        if (!Seat.LossReasons.empty()) {
            Out << "      lost by:";
            const char* Separator = " ";
            for (const auto& [Reason, Count] : Seat.LossReasons) {
                Out << Separator << Reason << " " << Count;
                Separator = ", ";
            }
            Out << "\n";
        }
        int64_t Moves = 0;
        for (const auto& [Millis, Count] : Seat.MoveMillis) Moves += Count;
        if (Moves > 0)
            Out << "      move times: median " << MedianMillis(Seat.MoveMillis) << " ms, worst "
                << Seat.MoveMillis.rbegin()->first << " ms over " << Moves
                << (Moves == 1 ? " move\n" : " moves\n");
    }
}

} // namespace

TGameResult PlayGame(const std::array<TSeat, 2>& Seats, int XSeat, const TGameRules& Rules,
                     std::ostream& Out) {
    TGameResult Result;
    TGameBoard Board(Rules.Game);
    Result.Record.Game = Rules.Game;
    std::optional<TSquare> Last;
    char Side = 'x';
    int Number = 1;
    for (const TSquare& S : Rules.Opening) {
        Board.Place(S.X, S.Y, Side);
        Result.Record.Moves.push_back({S, Side, 0});
        char Head[48];
        std::snprintf(Head, sizeof Head, "%4d. %c %-5s (opening)", Number, Side,
                      SquareText(S).c_str());
        Out << Head << "\n";
        Last = S;
        Side = Side == 'x' ? 'o' : 'x';
        ++Number;
    }
    Result.OpeningStones = static_cast<int>(Rules.Opening.size());
    Result.Record.Names = {Seats[XSeat].RecordName, Seats[1 - XSeat].RecordName};
    for (const TSeat& S : Seats) S.Player->NewGame();
    // The match time left of each seat in this game.
    std::array<std::optional<int64_t>, 2> MatchLeft = {Rules.Time.MatchMillis,
                                                       Rules.Time.MatchMillis};

    bool BoardShown = false;
    auto ShowBoardIfWanted = [&](char ToMove) {
        BoardShown = Rules.ShowBoard || Seats[SeatOf(ToMove, XSeat)].Player->IsHuman();
        if (BoardShown) Out << BoardPicture(Board, Last);
    };
    ShowBoardIfWanted(Side);

    for (;;) {
        if (Board.Full()) {
            Result.End = TGameEnd::Full;
            Result.Text = "draw: the board is full";
            break;
        }
        int Seat = SeatOf(Side, XSeat);
        TPlayerMove Move;
        TMoveLimits Limits{Rules.Time.MoveMillis, MatchLeft[Seat], Rules.Time.GraceMillis};
        if (InterruptRequested()) {
            Move.Failure = TMoveFailure::Interrupted;
        } else {
            Move = Seats[Seat].Player->Move(TMoveRequest{Board, Side, Last, Limits});
            if (MatchLeft[Seat]) *MatchLeft[Seat] -= Move.Millis;
        }
        Result.Notes.push_back({Number, Side, Seat, Limits.AllowedMillis(), Move});
        if (Move.Failure != TMoveFailure::None) {
            Out << FailureLine(Number, Side, Move) << "\n";
            if (Rules.Verbose) Out << EngineLinesText(Move);
            Result.Failure = Move.Failure;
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
            BoardShown = false;
            break;
        }
        Board.Place(Move.Square.X, Move.Square.Y, Side);
        Result.Record.Moves.push_back({Move.Square, Side, Move.Millis});
        ++Result.Moves;
        Last = Move.Square;
        Out << MoveLine(Number, Side, Move) << "\n";
        if (Rules.Verbose) Out << EngineLinesText(Move);
        Out << std::flush;
        if (ForbiddenMove(Board, Move.Square.X, Move.Square.Y)) {
            // Renju's x loses by the move itself; the stone stays in the record.
            Result.End = TGameEnd::Failure;
            Result.Failure = TMoveFailure::Forbidden;
            Result.Loser = Seat;
            Result.Winner = 1 - Seat;
            Result.Text = Seats[Result.Winner].Name + " (o) wins: " + Seats[Seat].Name +
                          " lost by " + FailureName(TMoveFailure::Forbidden) + " at " +
                          SquareText(Move.Square);
            BoardShown = false;
            break;
        }
        if (MakesFive(Board, Move.Square.X, Move.Square.Y)) {
            TRun Run = WinningRun(Board, Move.Square.X, Move.Square.Y);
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
    for (int S = 0; S < 2; ++S) Result.Endings[S] = Seats[S].Player->EndGame();
    if (!BoardShown) Out << BoardPicture(Board, Last);
    return Result;
}

std::string RecordFileName(int Game, int Games) {
    // The width is that of the highest game number but at least 3, so names sort in playing order:
    // game 7 of 12 gives "game-007.psq", game 7 of 1000 "game-0007.psq". The inner maximum with 0
    // keeps a negative padding from turning into a huge size_t.
    int Width = std::max<int>(3, static_cast<int>(std::to_string(Games).size()));
    std::string Number = std::to_string(Game);
    return "game-" +
           std::string(
               static_cast<size_t>(std::max<int>(0, Width - static_cast<int>(Number.size()))),
               '0') +
           Number + ".psq";
}

int64_t MedianMillis(const TMillisCounts& Millis) {
    int64_t Total = 0;
    for (const auto& [Time, Count] : Millis) Total += Count;
    if (Total == 0) return 0;
    // The times at sorted places Total / 2 (and Total / 2 - 1 for an even count).
    int64_t Upper = Total / 2, Lower = Total % 2 == 1 ? Upper : Upper - 1;
    int64_t Seen = 0, LowerTime = 0;
    for (const auto& [Time, Count] : Millis) {
        if (Seen <= Lower && Lower < Seen + Count) LowerTime = Time;
        if (Seen <= Upper && Upper < Seen + Count) return (LowerTime + Time) / 2;
        Seen += Count;
    }
    return LowerTime;
}

TMatchScore PlayMatch(const std::vector<std::array<TSeat, 2>>& Crews, const TMatchPlan& Plan,
                      std::ostream& Out) {
    TMatchScore Score;
    // A finished game waiting for the games before it.
    struct TDoneGame {
        std::string Text;
        TGameResult Result;
    };
    std::mutex Lock;
    std::condition_variable Changed;
    // Under Lock: the finished games not yet shown, the next game no crew has taken yet, the
    // next game to show, and whether the match was stopped.
    std::map<int, TDoneGame> Waiting;
    int NextGame = 1;
    int NextShown = 1;
    bool Stopped = false;
    const bool Live = Crews.size() == 1;
    // How far ahead of the next game to show a crew may start one, so a slow game keeps only
    // a few finished ones waiting.
    const int Ahead = 4 * static_cast<int>(Crews.size());

    // Prints, writes to the table and counts the finished games whose turn has come; under
    // Lock. A live game was printed as it was played.
    auto ShowReady = [&] {
        for (auto It = Waiting.find(NextShown); It != Waiting.end() && !Score.Abandoned;
             It = Waiting.find(NextShown)) {
            if (!Live) Out << It->second.Text << std::flush;
            if (Plan.MoveTable)
                *Plan.MoveTable << MoveTableText(NextShown, It->second.Result) << std::flush;
            if (It->second.Result.End == TGameEnd::Abandoned)
                Score.Abandoned = true;
            else
                CountGame(It->second.Result, XSeatOfGame(NextShown), Score);
            Waiting.erase(It);
            ++NextShown;
        }
        Changed.notify_all();
    };

    // One crew's loop: take the next game, play it, hand it over.
    auto Work = [&](const std::array<TSeat, 2>& Seats) {
        for (;;) {
            int Game = 0;
            {
                std::unique_lock<std::mutex> Guard(Lock);
                Changed.wait(Guard, [&] {
                    return Stopped || NextGame > Plan.Games || NextGame < NextShown + Ahead;
                });
                if (Stopped || NextGame > Plan.Games) return;
                Game = NextGame++;
            }
            std::ostringstream Buffer;
            TGameResult Result = PlayPlannedGame(Seats, Game, Plan, Live ? Out : Buffer);
            std::lock_guard<std::mutex> Guard(Lock);
            if (Result.End == TGameEnd::Abandoned) Stopped = true;
            Waiting.emplace(Game, TDoneGame{Buffer.str(), std::move(Result)});
            ShowReady();
        }
    };

    if (Live) {
        Work(Crews[0]);
    } else {
        std::vector<std::thread> Threads;
        for (const auto& Seats : Crews) Threads.emplace_back(Work, std::cref(Seats));
        for (std::thread& T : Threads) T.join();
    }
    PrintScore(Crews[0], Score, Out);
    return Score;
}

} // namespace zivor::manager
