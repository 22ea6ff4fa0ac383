/*
 * Turns the manager's argument words into one checked TOptions, or into nothing plus a one-line
 * reason in Error. ParseOptions works in two stages: a loop stores the plain values and collects
 * every word that is no option as a player, then the steps after it settle what depends on several
 * options at once, such as openings that need the board and the rule, or players that must suit
 * the game. The number readers accept a whole word or refuse it. StdioCommand also serves the code
 * that builds the players, which relies on the command having been split successfully here first.
 */
#include "zivor-manager/Options.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "manager/CommandLine.h"
#include "manager/Display.h"
#include "manager/FilePlayer.h"
#include "manager/StdioPlayer.h"

namespace zivor::manager {

namespace {

// Reads a whole argument as a decimal integer within [Low, High]; false otherwise.
bool ReadNumber(const std::string& Text, long long Low, long long High, long long& Value) {
    // At most twelve digits are accepted, so Read stays far below the top of long long and the sum
    // in the loop needs no overflow test. Leading zeros count towards the twelve.
    if (Text.empty() || Text.size() > 12) return false;
    long long Read = 0;
    for (char C : Text) {
        // Signs, blanks and points end the reading here, so "-5", "+5" and "5 " all fail and Read
        // is never negative.
        if (C < '0' || C > '9') return false;
        Read = Read * 10 + (C - '0');
    }
    if (Read < Low || Read > High) return false;
    // Written only on success, so the caller's variable keeps its old value after a refusal.
    Value = Read;
    return true;
}

// True when Path names a regular file that this user may execute.
bool IsExecutableFile(const std::string& Path) {
    // With an error_code, is_regular_file answers false for a missing path where the other
    // overload would throw. The file type is tested because a directory can pass X_OK too. PATH is
    // not searched: a bare name is looked up in the current directory.
    std::error_code Error;
    return std::filesystem::is_regular_file(Path, Error) && access(Path.c_str(), X_OK) == 0;
}

// Reads seconds with up to three decimals ("5", "0.1", "2.25") as milliseconds within
// [0, HighMillis]; false otherwise.
bool ReadSeconds(const std::string& Text, long long HighMillis, long long& Millis) {
    size_t Dot = Text.find('.');
    // Without a point Dot is npos, and substr then yields the whole text.
    std::string Whole = Text.substr(0, Dot);
    std::string Fraction = Dot == std::string::npos ? "" : Text.substr(Dot + 1);
    // A point must be followed by one to three characters, so "5." fails here. ".5" fails one step
    // later, because ReadNumber refuses the empty Whole.
    if (Dot != std::string::npos && (Fraction.empty() || Fraction.size() > 3)) return false;
    long long Seconds = 0, Part = 0;
    if (!ReadNumber(Whole, 0, HighMillis / 1000, Seconds)) return false;
    if (!Fraction.empty() && !ReadNumber(Fraction, 0, 999, Part)) return false;
    // Scales the decimals to thousandths by the length of the text, not by the value of Part, so
    // leading zeros keep their weight: "25" becomes 250, "1" becomes 100 and "05" becomes 50. With
    // no decimals the loop multiplies zero.
    while (Fraction.size() < 3) {
        Fraction += '0';
        Part *= 10;
    }
    Millis = Seconds * 1000 + Part;
    // The bound on Whole alone is not enough: with HighMillis 2000000000, "2000000.5" passes both
    // reads, makes 2000000500 and is refused only here. Millis has already been overwritten by
    // then, unlike Value in ReadNumber.
    return Millis <= HighMillis;
}

} // namespace

// Searching backwards from position 0 can match only at the very front, so a path that contains
// the prefix further on is still an exchange-file engine.
bool IsStdioPlayer(const std::string& Player) {
    return Player.rfind(StdioPrefix, 0) == 0;
}

// Drops the prefix and leaves the splitting, and the error text for it, to SplitCommandLine.
// ParseOptions calls this to check the command and to find its program; the player is later built
// from a second call with the same text.
std::optional<std::vector<std::string>> StdioCommand(const std::string& Player,
                                                     std::string& Error) {
    if (!IsStdioPlayer(Player)) {
        Error = "not a stdio player";
        return std::nullopt;
    }
    return SplitCommandLine(Player.substr(std::string(StdioPrefix).size()), Error);
}

// When an option is repeated the last value wins, as each one simply overwrites the field. Checks
// that involve two options wait until the loop is over, so the order in which options are typed
// does not matter to them.
std::optional<TOptions> ParseOptions(const std::vector<std::string>& Args, std::string& Error) {
    TOptions Options;
    std::vector<std::string> Players;
    // Tells an explicit "--games 1" from the default of 1, which an openings file may replace.
    bool GamesGiven = false;
    bool OpeningGiven = false;
    // Openings are read once the board and the rule are known.
    std::optional<std::string> OpeningText, OpeningsPath;
    bool OptionsEnded = false;
    for (size_t I = 0; I < Args.size(); ++I) {
        std::string Arg = Args[I];
        // The emptiness test must come before Arg[0]. An empty word and a lone "-" count as
        // players here; they are refused later unless they name an executable file.
        if (OptionsEnded || Arg.empty() || Arg[0] != '-' || Arg == "-") {
            Players.push_back(Arg);
            continue;
        }
        // Everything after "--" is a player, which allows an engine path that begins with a dash.
        if (Arg == "--") {
            OptionsEnded = true;
            continue;
        }
        // "--name=value" is the same as "--name value".
        std::optional<std::string> Attached;
        // Only the first '=' splits, so a value may itself contain one. Short options have no such
        // form: "-g=5" stays whole and ends as an unknown option. Arg is cut to the bare name,
        // which the comparisons and the messages below rely on.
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
        // Switches call this to refuse an attached value, so "--verbose=no" is an error and does
        // not turn the switch on.
        auto Flag = [&]() {
            if (!Attached) return true;
            Error = Arg + " takes no value";
            return false;
        };
        std::string Text;
        long long Number = 0;
        if (Arg == "-h" || Arg == "--help") {
            if (!Flag()) return std::nullopt;
            // Parsing goes on after this, so a bad option later on the line is still reported in
            // place of the help.
            Options.Help = true;
        } else if (Arg == "-b" || Arg == "--show-board") {
            if (!Flag()) return std::nullopt;
            Options.ShowBoard = true;
        } else if (Arg == "--keep-dirs") {
            if (!Flag()) return std::nullopt;
            Options.KeepDirs = true;
        } else if (Arg == "-v" || Arg == "--verbose") {
            if (!Flag()) return std::nullopt;
            Options.Verbose = true;
        } else if (Arg == "-g" || Arg == "--games") {
            if (!Value(Text)) return std::nullopt;
            if (!ReadNumber(Text, 1, 1000000, Number)) {
                Error = "--games wants a whole number from 1 to 1000000, not \"" + Printable(Text) +
                        "\"";
                return std::nullopt;
            }
            Options.Games = static_cast<int>(Number);
            GamesGiven = true;
        } else if (Arg == "-t" || Arg == "--move-time") {
            if (!Value(Text)) return std::nullopt;
            // The limit is 2000000 seconds in milliseconds. Zero is accepted.
            if (!ReadSeconds(Text, 2000000000LL, Number)) {
                Error = "--move-time wants seconds from 0 to 2000000 (at most three decimals), "
                        "not \"" +
                        Printable(Text) + "\"";
                return std::nullopt;
            }
            Options.Time.MoveMillis = Number;
        } else if (Arg == "-m" || Arg == "--match-time") {
            if (!Value(Text)) return std::nullopt;
            // The message writes the upper limit out as a number, so it has to change together
            // with UnlimitedMatchMillis.
            if (!ReadNumber(Text, 1, UnlimitedMatchMillis, Number)) {
                Error = "--match-time wants milliseconds from 1 to 2147483647, not \"" +
                        Printable(Text) + "\"";
                return std::nullopt;
            }
            Options.Time.MatchMillis = Number;
        } else if (Arg == "--grace") {
            if (!Value(Text)) return std::nullopt;
            if (!ReadNumber(Text, 0, 3600000, Number)) {
                Error =
                    "--grace wants milliseconds from 0 to 3600000, not \"" + Printable(Text) + "\"";
                return std::nullopt;
            }
            Options.Time.GraceMillis = Number;
        } else if (Arg == "--size") {
            if (!Value(Text)) return std::nullopt;
            if (!ReadNumber(Text, SmallestSide, BoardSide, Number)) {
                Error = "--size wants a board side from " + std::to_string(SmallestSide) + " to " +
                        std::to_string(BoardSide) + ", not \"" + Printable(Text) + "\"";
                return std::nullopt;
            }
            Options.Game.Side = static_cast<int>(Number);
        } else if (Arg == "--rule") {
            if (!Value(Text)) return std::nullopt;
            std::optional<TRule> Rule;
            // Rule stays empty both for text that is no number up to 99 and for a number
            // RuleOfNumber has no rule for, so one message covers both.
            if (ReadNumber(Text, 0, 99, Number)) Rule = RuleOfNumber(Number);
            if (!Rule) {
                Error = "--rule wants 0 (freestyle), 1 (standard) or 4 (renju), not \"" +
                        Printable(Text) + "\"";
                return std::nullopt;
            }
            Options.Game.Rule = *Rule;
        } else if (Arg == "--opening") {
            if (!Value(Text)) return std::nullopt;
            OpeningText = Text;
            OpeningGiven = true;
        } else if (Arg == "--openings") {
            if (!Value(Text)) return std::nullopt;
            OpeningsPath = Text;
        } else if (Arg == "-j" || Arg == "--jobs") {
            if (!Value(Text)) return std::nullopt;
            if (!ReadNumber(Text, 1, MaxJobs, Number)) {
                Error = "--jobs wants a whole number from 1 to " + std::to_string(MaxJobs) +
                        ", not \"" + Printable(Text) + "\"";
                return std::nullopt;
            }
            Options.Jobs = static_cast<int>(Number);
        } else if (Arg == "--seed") {
            if (!Value(Text)) return std::nullopt;
            // The highest seed has twelve digits, the longest text ReadNumber takes. A seed the
            // manager draws itself is below 1000000000, so the printed one can always be given
            // back here.
            if (!ReadNumber(Text, 0, 999999999999LL, Number)) {
                Error = "--seed wants a whole number from 0 to 999999999999, not \"" +
                        Printable(Text) + "\"";
                return std::nullopt;
            }
            Options.Seed = static_cast<uint64_t>(Number);
        } else if (Arg == "--save") {
            if (!Value(Text)) return std::nullopt;
            // An empty SaveDir means that no games are saved, so an empty value is refused here;
            // otherwise it would silently switch saving off. The same holds for --moves below.
            if (Text.empty()) {
                Error = "--save needs a folder";
                return std::nullopt;
            }
            Options.SaveDir = Text;
        } else if (Arg == "--moves") {
            if (!Value(Text)) return std::nullopt;
            if (Text.empty()) {
                Error = "--moves needs a file name";
                return std::nullopt;
            }
            Options.MovesFile = Text;
        } else if (Arg == "--replay") {
            if (!Value(Text)) return std::nullopt;
            Options.ReplayFile = Text;
        } else {
            Error = "unknown option " + Printable(Arg);
            return std::nullopt;
        }
    }
    // Help needs no players and no readable openings, so it leaves before either is checked.
    if (Options.Help) return Options;
    if (OpeningText) {
        std::optional<TOpening> Opening = ParseOpening(*OpeningText, Error, Options.Game);
        if (!Opening) return std::nullopt;
        Options.Opening = *Opening;
    }
    if (OpeningsPath) {
        std::optional<std::vector<TOpening>> Openings =
            ReadOpeningsFile(*OpeningsPath, Error, Options.Game);
        if (!Openings) {
            // The reader's own message is still in Error while the right side is built, so it ends
            // up behind the path.
            Error = "--openings " + Printable(*OpeningsPath, 200) + ": " + Error;
            return std::nullopt;
        }
        Options.Openings = std::move(*Openings);
    }
    // A replay leaves before the player count is checked. Openings given along with it have
    // already been read, so a bad one still fails.
    if (!Options.ReplayFile.empty()) {
        if (!Players.empty()) {
            Error = "--replay shows a saved game and takes no players";
            return std::nullopt;
        }
        return Options;
    }
    if (OpeningGiven && OpeningsPath) {
        Error = "give --opening or --openings, not both";
        return std::nullopt;
    }
    // Two games for each opening: 30 openings make 60 games. The cap equals the highest --games
    // value and keeps the cast to int in range. An explicit --games stands, even if it is too
    // small to reach every opening.
    if (!Options.Openings.empty() && !GamesGiven)
        Options.Games = static_cast<int>(std::min<size_t>(2 * Options.Openings.size(), 1000000));
    if (Players.size() != 2) {
        Error = "give exactly two players (engine paths or \"" + std::string(HumanWord) +
                "\"), not " + std::to_string(Players.size());
        return std::nullopt;
    }
    for (int P = 0; P < 2; ++P) {
        Options.Players[P] = Players[P];
        if (Players[P] == HumanWord) {
            // Each crew gets its own human player, and all of them would read the same standard
            // input. The test looks at --jobs itself, so it refuses even a match of one game.
            if (Options.Jobs > 1) {
                Error = "a person plays one game at a time: no --jobs above 1 with \"" +
                        std::string(HumanWord) + "\"";
                return std::nullopt;
            }
            continue;
        }
        // For an exchange-file engine the whole argument is the path, blanks included; for a stdio
        // engine the first word of the command replaces it below.
        std::string Program = Players[P];
        // Compares with a default TGame, so asking for the default size and rule explicitly is
        // still accepted.
        if (!IsStdioPlayer(Players[P]) && !(Options.Game == TGame{})) {
            Error = "\"" + Printable(Players[P], 200) +
                    "\" is an exchange-file engine, which plays only the 20 x 20 freestyle "
                    "game: give a stdio engine for --size and --rule";
            return std::nullopt;
        }
        if (IsStdioPlayer(Players[P])) {
            std::string Why;
            // This check is what lets the player set-up take the command's value without testing
            // it again.
            std::optional<std::vector<std::string>> Command = StdioCommand(Players[P], Why);
            if (!Command) {
                Error = "player \"" + Printable(Players[P], 200) + "\": " + Why;
                return std::nullopt;
            }
            Program = Command->front();
        }
        if (!IsExecutableFile(Program)) {
            Error = "\"" + Printable(Program, 200) + "\" is not an executable file";
            return std::nullopt;
        }
    }
    return Options;
}

// The raw literal is printed exactly as it stands, with its quotes, backslashes and line breaks,
// and it ends at the first closing parenthesis directly followed by a double quote, so the text
// must not contain that pair. Its ranges and defaults are typed by hand and must follow the checks
// in ParseOptions. --version is listed although ParseOptions does not know it: main answers it
// before parsing.
std::string HelpText() {
    return R"(Usage: zivor-manager [options] PLAYER1 PLAYER2
       zivor-manager --replay FILE

Plays five-in-a-row games between two players, on the 20 x 20 board with five or more in a
row winning unless --size and --rule choose another game. A player is one of:
  PATH          an engine program of the exchange-file protocol, started once per move
                (it plays only the 20 x 20 freestyle game)
  stdio:COMMAND an engine program of the stdio line protocol (START, BEGIN, TURN, BOARD,
                INFO, END), started once per game; COMMAND is its path, possibly followed
                by arguments, e.g. stdio:/path/engine or, typed in a shell,
                'stdio:/usr/bin/env FOO=1 /path/engine --fast'
  human         a person typing moves at this terminal
The words of COMMAND are split as a shell splits them ('...', "...", and \ keep blanks and
quotes), but no shell runs and nothing is expanded: the program is started directly, so |, ;,
<, >, &, $, `, *, ? and a leading ~ or # must be quoted. A path with blanks is quoted inside
the argument, e.g. 'stdio:"/my engines/pbrain" -x' typed in a shell. The engine runs in its
working directory, so give paths in its arguments in full.

The same engine may be given twice. Every engine runs in a fresh temporary working directory
of its own, kept for the whole match (so its learning files carry over from game to game; a
stdio engine is told it as INFO folder) and removed at the end. They lie in a folder
zivor-manager-* of the temporary directory ($TMPDIR or /tmp). The engines end with the
manager, even one killed outright, and the next start removes the folder such a manager left.

In every game x moves first. PLAYER1 plays x in games 1, 3, 5, ... and PLAYER2 in games
2, 4, 6, ...

Options:
      --size N          play on the N x N board, N from 15 to 20 (default 20); a stdio engine
                        gets START N
      --rule R          the rule, sent as INFO rule R: 0 freestyle, five or more in a row
                        win (the default); 1 standard, exactly five win; 4 renju, x wins by
                        exactly five and loses by a forbidden move (a double three, a double
                        four or an overline that makes no five), o wins by five or more
  -g, --games N         play a match of N games (default 1, or each opening of --openings
                        twice) and print the score
  -t, --move-time S     seconds allowed per engine move, e.g. 5 or 0.1 (default 5): line 1
                        of TimeOuts.dat (rounded up to whole seconds; line 2 is then at most
                        five times the move time, so the engine's budget is still S), or
                        INFO timeout_turn in milliseconds
  -m, --match-time MS   time per engine for a whole game, in milliseconds; it shrinks by the
                        measured time of every move, is written as line 2 of TimeOuts.dat or
                        sent as INFO time_left before every move, and an engine that
                        overruns it loses (default: no match time; 2147483647 is sent)
      --grace MS        how long past its move limit (the per-move time, or the match time
                        left if smaller) an engine may take before it is stopped and loses
                        on time (default 1000)
  -b, --show-board      show the board after every move (it is always shown at the end of a
                        game, and before every move of a person)
      --opening MOVES   stones placed before every game, alternately x and o starting with x,
                        as squares X,Y separated by blanks or ';', e.g. "9,9 10,10 9,10"
      --openings FILE   one opening a line in the same form (empty lines and lines starting
                        with # are skipped); each is played twice, the colours swapped, so
                        games 1 and 2 play one opening, 3 and 4 the next, and so on
      --seed N          the seed of the manager's only random choice, the order in which
                        the openings of --openings are played (default: drawn at random and
                        printed, so a match can be repeated)
  -j, --jobs N          play N games at the same time (default 1), each with its own engine
                        processes and working directories; each game is printed whole, in
                        the order of the games, once it has ended
      --save DIR        save every game as a PSQ record DIR/game-001.psq, ... (the folder is
                        made if needed)
      --moves FILE      write a table of every move and game to FILE, one tab-separated
                        line each: "move", game, number, side, player (1 or 2), square X,Y
                        ("-" for a failed move), ms taken, ms allowed, the engine's peak
                        resident KiB (-1: unknown), "ok" or the failure, status text, the
                        lines a stdio engine sent before its answer (joined by " | "); then
                        "game", game, end (five, full, failure, abandoned), winner and loser
                        (1, 2, or 0), moves played, how player 1's and 2's
                        engine process ended ("-": none kept for the game), result
      --replay FILE     show a saved game record move by move and exit (2 if the file is no
                        readable record)
      --keep-dirs       keep the engines' working directories and print where they are
  -v, --verbose         show under every move the lines a stdio engine sent before its
                        answer (MESSAGE, DEBUG, ERROR, UNKNOWN, SUGGEST)
  -h, --help            show this text
      --version         show the version

Squares are X,Y: X is the column (0-19 on the 20 x 20 board, the character position in a line
of Plocha.dat), Y the row (0-19, the line number). A person types a move as "9,10" or "9 10"; an unreadable,
off-board or taken square is refused and asked again; "resign" gives up the game; the end of
the input abandons the game and ends the match.

An engine loses the game when it crashes (a non-zero exit status or a signal; a stdio engine
also when it ends during the game), is stopped at its time limit, overruns its match time,
leaves no answer in Tah.dat, or answers something that is not a move, a square off the board
or a taken square; under renju x also loses by a forbidden move. A stdio engine's MESSAGE, DEBUG, ERROR, UNKNOWN and SUGGEST lines before
its answer are logged (in the --moves table and with -v) and skipped, within the move's time
(a MESSAGE line is also shown as its status text); any other line is its answer. Lines to it
end in CR LF. A stdio engine that does not answer START (START 20 on the 20 x 20 board) with
OK within 5 seconds (an ERROR line is a refusal there) loses too.

A game record (PSQ) holds the line "Piskvorky 20x20, 11:11, 0" (15x15 on that board, and so
on), one line X,Y,ms per stone with 1-based squares (opening stones have time 0), the names
of the x and the o player, "-1" and the rule's number (0, 1 or 4). --replay also reads records without the last four lines, and with a UTF-8
byte-order mark at the start.

Exit status: 0 when the games were played (whatever their results), 2 on a usage error or
an unreadable record, 1 when a working directory (or the --moves file) cannot be made, 130
when interrupted.
)";
}

} // namespace zivor::manager
