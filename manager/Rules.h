#pragma once
// The rules of five-in-a-row as the game manager applies them: the board of 15 x 15 to 20 x 20
// squares, the line that wins under each rule (freestyle, standard, renju) and renju's
// forbidden moves, the full board, and the judgement of an engine's answer. The manager is the
// referee: it judges with a plain scan of the board of its own and shares nothing with the
// engine.

#include <optional>
#include <string>

namespace zivor::manager {

// Squares along each side of the largest board, the one played unless another is chosen, and of
// the smallest.
constexpr int BoardSide = 20;
constexpr int SmallestSide = 15;

// The rules, numbered as the brain protocol's INFO rule and a PSQ record's rule line number
// them.
enum class TRule {
    Freestyle = 0, // five or more in a row win
    Standard = 1,  // exactly five win; six or more win for neither side
    Renju = 4,     // x: exactly five win, and a double three, a double four or an overline is
                   // forbidden and loses; o: five or more win
};

// The rule's name: "freestyle", "standard" or "renju".
const char* RuleName(TRule Rule);
// The rule that Number names (0, 1 or 4), or nothing.
std::optional<TRule> RuleOfNumber(long long Number);

// The game: the side of its square board and its rule.
struct TGame {
    int Side = BoardSide;
    TRule Rule = TRule::Freestyle;
    bool operator==(const TGame&) const = default;
};

// Character of an empty square, as written to the board file and shown on the terminal.
constexpr char EmptySquare = '.';

// A square of the board as (X, Y): X is the column, Y the row.
struct TSquare {
    int X = -1;
    int Y = -1;
    bool operator==(const TSquare&) const = default;
};

// The longest line of one side's stones through a square: its length and its two end squares.
struct TRun {
    int Length = 0;
    TSquare From;
    TSquare To;
};

// The position of one game: its game, 'x', 'o' or EmptySquare on every square, and the stone
// count.
class TGameBoard {
public:
    explicit TGameBoard(TGame AGame = {});

    // The game played on the board, and the side of its board.
    const TGame& Game() const { return Rules; }
    int Side() const { return Rules.Side; }
    // True when (X, Y) lies on the board.
    bool OnBoard(int X, int Y) const { return X >= 0 && X < Side() && Y >= 0 && Y < Side(); }
    // The content of (X, Y), which must lie on the board.
    char At(int X, int Y) const { return Cells[Y][X]; }
    // Puts a stone of Side ('x' or 'o') on (X, Y), which must be on the board and empty.
    void Place(int X, int Y, char Side);
    // Takes the stone off (X, Y), which must hold one.
    void Remove(int X, int Y);
    // Number of stones on the board.
    int StoneCount() const { return Stones; }
    // True when no square is empty.
    bool Full() const { return Stones == Side() * Side(); }
    // The line of direction D (0 … 3: column, row and the two diagonals) of the stones of the
    // side that holds (X, Y); length 0 for an empty square.
    TRun RunIn(int X, int Y, int D) const;
    // The longest line, in any of the four directions, of the stones of the side that holds
    // (X, Y); length 0 for an empty square.
    TRun LongestRun(int X, int Y) const;
    // Same stones on the same squares.
    bool operator==(const TGameBoard&) const = default;
    // The board as the engine reads it: one line of characters per row, each ended by CR LF.
    std::string ExchangeText() const;

private:
    TGame Rules;
    char Cells[BoardSide][BoardSide];
    int Stones = 0;
};

// True when the stone on (X, Y) wins by the board's rule: it stands in a line of five or more of
// its side, and under the standard rule (and renju's for x) in a line of exactly five.
bool MakesFive(const TGameBoard& Board, int X, int Y);
// The line that makes the stone on (X, Y) win, as MakesFive tells it; length 0 when none does.
TRun WinningRun(const TGameBoard& Board, int X, int Y);

// True when the stone on (X, Y) is a move renju forbids: a stone of x that makes no five and
// makes an overline, two fours, or two threes, each a three only if a square that turns it into
// a straight four is not forbidden itself (with the stone on the board). False under any other
// rule and for o.
bool ForbiddenMove(const TGameBoard& Board, int X, int Y);

// The verdict on the move file an engine left behind.
enum class TAnswerVerdict {
    Legal,      // a move to an empty square
    NoAnswer,   // the file is missing, empty or exactly as the manager wrote it
    Unparsable, // the first line is not "X,Y"
    OffBoard,   // a coordinate lies outside the board (0 ... 19 on the 20 x 20 one)
    Occupied,   // the square already holds a stone
};

// An engine's answer: the verdict, the square it named (when it named one) and the first line
// of the file as it stood, for the report.
struct TAnswer {
    TAnswerVerdict Verdict = TAnswerVerdict::NoAnswer;
    TSquare Square;
    std::string Line;
};

// Reads "X,Y" (two decimal integers, each with an optional minus sign, and a comma, nothing
// else) into Square; false if Line has any other form.
bool ParseMoveLine(const std::string& Line, TSquare& Square);

// Judges a move line (without its line end) against the board: Unparsable, OffBoard, Occupied
// or Legal; an empty line is NoAnswer. A forbidden move is legal here: it loses when played.
TAnswer JudgeMoveLine(const std::string& Line, const TGameBoard& Board);

// Judges the move file: After is its content once the engine has exited (nothing if the file
// is gone), Written what the manager put there before the run.
TAnswer JudgeAnswer(const std::optional<std::string>& After, const std::string& Written,
                    const TGameBoard& Board);

} // namespace zivor::manager
