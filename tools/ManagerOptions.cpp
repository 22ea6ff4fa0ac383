/*
 * Turns the argument list into a checked TOptions, or into a one-line error at the first thing it
 * cannot accept. ParseOptions walks the arguments once, collecting players and options in whatever
 * order they come, and judges the players after the loop. Numbers go through ReadNumber with a
 * range for each option. The opening goes through ParseOpening, which plays the stones on a
 * scratch board to catch repeated squares and a game that is already won.
 */
#include "tools/ManagerOptions.h"

#include <unistd.h>

#include <filesystem>

#include "tools/ManagerDisplay.h"

namespace zivor::manager {

namespace {

// Reads a whole argument as a decimal integer within [Low, High]; false otherwise.
bool ReadNumber(const std::string& Text, long long Low, long long High, long long& Value) {
    // Twelve digits are at most 999999999999, so the sum below cannot overflow a long long.
    // Leading zeros count towards the twelve.
    if (Text.empty() || Text.size() > 12) return false;
    long long Read = 0;
    for (char C : Text) {
        // Signs, blanks and decimal points are refused too, so "+5" and "5 " are not numbers here.
        if (C < '0' || C > '9') return false;
        Read = Read * 10 + (C - '0');
    }
    if (Read < Low || Read > High) return false;
    // Set only on success; a refused text leaves the caller's Value as it was.
    Value = Read;
    return true;
}

// True when Path names a regular file that this user may execute.
bool IsExecutableFile(const std::string& Path) {
    // With the error code, a path that cannot be examined gives false instead of an exception. A
    // bare name is looked up in the current directory, not in PATH.
    std::error_code Error;
    return std::filesystem::is_regular_file(Path, Error) && access(Path.c_str(), X_OK) == 0;
}

} // namespace

std::optional<std::vector<TSquare>> ParseOpening(const std::string& Text, std::string& Error) {
    std::vector<TSquare> Opening;
    TGameBoard Board;
    size_t Pos = 0;
    while (Pos < Text.size()) {
        size_t End = Text.find_first_of(" \t;", Pos);
        // The last token has no separator after it and runs to the end of the text. Pos then
        // becomes one past the size, which ends the loop.
        if (End == std::string::npos) End = Text.size();
        std::string Token = Text.substr(Pos, End - Pos);
        Pos = End + 1;
        // Two separators in a row, as in "9,9; 10,10", leave an empty token between them. An empty
        // text gives an empty opening, which is valid.
        if (Token.empty()) continue;
        TSquare S;
        if (!ParseMoveLine(Token, S)) {
            Error = "opening: cannot read \"" + Printable(Token) + "\" (write squares as X,Y)";
            return std::nullopt;
        }
        // Must come before Board.At, which is then asked only about squares on the board.
        if (!OnBoard(S.X, S.Y)) {
            Error = "opening: " + SquareText(S) + " is off the board";
            return std::nullopt;
        }
        if (Board.At(S.X, S.Y) != EmptySquare) {
            Error = "opening: " + SquareText(S) + " is given twice";
            return std::nullopt;
        }
        // The number of squares accepted so far decides the side: 0 gives 'x', 1 gives 'o', 2
        // gives 'x'. The square is therefore added to Opening only after this.
        Board.Place(S.X, S.Y, Opening.size() % 2 == 0 ? 'x' : 'o');
        // Checked after every stone, so a five is reported at the square that completes it.
        if (MakesFive(Board, S.X, S.Y)) {
            Error = "opening: " + SquareText(S) + " completes five in a row";
            return std::nullopt;
        }
        Opening.push_back(S);
    }
    return Opening;
}

std::optional<TOptions> ParseOptions(const std::vector<std::string>& Args, std::string& Error) {
    TOptions Options;
    std::vector<std::string> Players;
    bool OptionsEnded = false;
    for (size_t I = 0; I < Args.size(); ++I) {
        std::string Arg = Args[I];
        // A lone "-" and an empty argument count as players, as does everything after "--", which
        // lets a path begin with a dash.
        if (OptionsEnded || Arg.empty() || Arg[0] != '-' || Arg == "-") {
            Players.push_back(Arg);
            continue;
        }
        if (Arg == "--") {
            OptionsEnded = true;
            continue;
        }
        // "--name=value" is the same as "--name value".
        std::optional<std::string> Attached;
        // "--games=3" becomes Arg "--games" with "3" attached. Only the first '=' splits, so the
        // value may contain more of them. Short options are not split: "-g=3" ends up as an
        // unknown option.
        if (size_t Eq = Arg.find('='); Arg.rfind("--", 0) == 0 && Eq != std::string::npos) {
            Attached = Arg.substr(Eq + 1);
            Arg = Arg.substr(0, Eq);
        }
        auto Value = [&](std::string& Out) {
            if (Attached) {
                Out = *Attached;
                return true;
            }
            if (I + 1 >= Args.size()) {
                Error = Arg + " needs a value";
                return false;
            }
            Out = Args[++I];
            return true;
        };
        // For options without a value: "--help=1" is an error rather than being silently accepted.
        auto Flag = [&]() {
            if (!Attached) return true;
            Error = Arg + " takes no value";
            return false;
        };
        std::string Text;
        long long Number = 0;
        if (Arg == "-h" || Arg == "--help") {
            if (!Flag()) return std::nullopt;
            Options.Help = true;
        } else if (Arg == "-b" || Arg == "--show-board") {
            if (!Flag()) return std::nullopt;
            Options.ShowBoard = true;
        } else if (Arg == "--keep-dirs") {
            if (!Flag()) return std::nullopt;
            Options.KeepDirs = true;
        } else if (Arg == "-g" || Arg == "--games") {
            if (!Value(Text)) return std::nullopt;
            if (!ReadNumber(Text, 1, 1000000, Number)) {
                Error = "--games wants a whole number from 1 to 1000000, not \"" + Printable(Text) +
                        "\"";
                return std::nullopt;
            }
            // The range check comes first, so the cast to int loses nothing. When an option is
            // repeated, the last value stands.
            Options.Games = static_cast<int>(Number);
        } else if (Arg == "-t" || Arg == "--move-time") {
            if (!Value(Text)) return std::nullopt;
            // The upper limit equals 2000000000 milliseconds, which is still below 2147483647.
            if (!ReadNumber(Text, 0, 2000000, Number)) {
                Error = "--move-time wants whole seconds from 0 to 2000000, not \"" +
                        Printable(Text) + "\"";
                return std::nullopt;
            }
            Options.Clock.MoveSeconds = static_cast<int>(Number);
        } else if (Arg == "-m" || Arg == "--match-time") {
            if (!Value(Text)) return std::nullopt;
            // The highest value accepted is the one that also stands for no match time in
            // "TimeOuts.dat".
            if (!ReadNumber(Text, 1, UnlimitedMatchMillis, Number)) {
                Error = "--match-time wants milliseconds from 1 to 2147483647, not \"" +
                        Printable(Text) + "\"";
                return std::nullopt;
            }
            Options.Clock.MatchMillis = Number;
        } else if (Arg == "--grace") {
            if (!Value(Text)) return std::nullopt;
            if (!ReadNumber(Text, 0, 3600000, Number)) {
                Error =
                    "--grace wants milliseconds from 0 to 3600000, not \"" + Printable(Text) + "\"";
                return std::nullopt;
            }
            Options.Clock.GraceMillis = Number;
        } else if (Arg == "--opening") {
            if (!Value(Text)) return std::nullopt;
            // ParseOpening writes its own message into Error, so a failure is passed on unchanged.
            std::optional<std::vector<TSquare>> Opening = ParseOpening(Text, Error);
            if (!Opening) return std::nullopt;
            Options.Opening = *Opening;
        } else {
            Error = "unknown option " + Printable(Arg);
            return std::nullopt;
        }
    }
    // Help needs no players, so it returns before they are checked. A bad option anywhere on the
    // line still wins, because the loop has already returned with its error.
    if (Options.Help) return Options;
    if (Players.size() != 2) {
        Error = "give exactly two players (engine paths or \"" + std::string(HumanWord) +
                "\"), not " + std::to_string(Players.size());
        return std::nullopt;
    }
    for (int P = 0; P < 2; ++P) {
        Options.Players[P] = Players[P];
        // Checked here so that a mistyped path is a usage error before any game starts, rather
        // than a lost game.
        if (Players[P] != HumanWord && !IsExecutableFile(Players[P])) {
            Error = "\"" + Printable(Players[P], 200) + "\" is not an executable file";
            return std::nullopt;
        }
    }
    return Options;
}

// The text is a raw string, printed exactly as laid out. Its defaults and ranges are typed by
// hand, so a change to TOptions, TEngineClock or ParseOptions has to be repeated here.
std::string HelpText() {
    return R"(Usage: zivor-manager [options] PLAYER1 PLAYER2

Plays five-in-a-row games on the 20 x 20 board (five or more in a row wins) between two
players. A player is the path of an engine program that speaks the exchange-file protocol, or
the word "human" for a person typing moves at this terminal. The same engine may be given
twice; every engine runs in a fresh temporary working directory of its own, kept for the
whole match (so its learning files carry over from game to game) and removed at the end.

In every game x moves first. PLAYER1 plays x in games 1, 3, 5, ... and PLAYER2 in games
2, 4, 6, ...

Options:
  -g, --games N         play a match of N games (default 1) and print the score
  -t, --move-time S     whole seconds allowed per engine move, written as line 1 of
                        TimeOuts.dat (default 5)
  -m, --match-time MS   time per engine for a whole game, in milliseconds; it shrinks by the
                        measured time of every move, is written as line 2 of TimeOuts.dat,
                        and an engine that overruns it loses (default: no match time; line 2
                        is then 2147483647)
      --grace MS        how long past its move limit (the per-move time, or the match time
                        left if smaller) an engine may run before it is killed and loses on
                        time (default 1000)
  -b, --show-board      show the board after every move (it is always shown at the end of a
                        game, and before every move of a person)
      --opening MOVES   stones placed before every game, alternately x and o starting with x,
                        as squares X,Y separated by blanks or ';', e.g. "9,9 10,10 9,10"
      --keep-dirs       keep the engines' working directories and print where they are
  -h, --help            show this text

Squares are X,Y: X is the column (0-19, the character position in a line of Plocha.dat), Y
the row (0-19, the line number). A person types a move as "9,10" or "9 10"; an unreadable,
off-board or taken square is refused and asked again; "resign" gives up the game; the end of
the input abandons the game and ends the match.

An engine loses the game when it crashes (non-zero exit status or a signal), is killed at its
time limit, overruns its match time, leaves no answer in Tah.dat, or answers a square that
cannot be read, lies off the board or is taken.

Exit status: 0 when the games were played (whatever their results), 2 on a usage error,
1 when a working directory cannot be made, 130 when interrupted.
)";
}

} // namespace zivor::manager
