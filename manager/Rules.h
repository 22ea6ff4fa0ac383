#pragma once
// The rules of freestyle five-in-a-row on the 20 x 20 board as the game manager applies them:
// the board, five or more in a row, the full board, and the judgement of an engine's answer.

#include <optional>
#include <string>

namespace zivor::manager {

// Number of squares along each side of the board.
constexpr int BoardSide = 20;

// Character of an empty square, as written to the board file and shown on the terminal.
constexpr char EmptySquare = '.';

// A square of the board as (X, Y): X is the column, Y the row.
struct TSquare {
    int X = -1;
    int Y = -1;
    bool operator==(const TSquare&) const = default;
};

// True when (X, Y) lies on the board.
bool OnBoard(int X, int Y);

// The longest line of one side's stones through a square: its length and its two end squares.
struct TRun {
    int Length = 0;
    TSquare From;
    TSquare To;
};

// The position of one game: 'x', 'o' or EmptySquare on every square, and the stone count.
class TGameBoard {
public:
    TGameBoard();

    // The content of (X, Y), which must lie on the board.
    char At(int X, int Y) const { return Cells[Y][X]; }
    // Puts a stone of Side ('x' or 'o') on (X, Y), which must be on the board and empty.
    void Place(int X, int Y, char Side);
    // Number of stones on the board.
    int StoneCount() const { return Stones; }
    // True when no square is empty.
    bool Full() const { return Stones == BoardSide * BoardSide; }
    // The longest line, in any of the four directions, of the stones of the side that holds
    // (X, Y); length 0 for an empty square.
    TRun LongestRun(int X, int Y) const;
    // Same stones on the same squares.
    bool operator==(const TGameBoard&) const = default;
    // The board as the engine reads it: 20 lines of 20 characters, each ended by CR LF.
    std::string ExchangeText() const;

private:
    char Cells[BoardSide][BoardSide];
    int Stones = 0;
};

// True when the stone on (X, Y) stands in a line of five or more of its side.
bool MakesFive(const TGameBoard& Board, int X, int Y);

// The verdict on the move file an engine left behind.
enum class TAnswerVerdict {
    Legal,      // a move to an empty square
    NoAnswer,   // the file is missing, empty or exactly as the manager wrote it
    Unparsable, // the first line is not "X,Y"
    OffBoard,   // a coordinate lies outside 0 ... 19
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
// or Legal; an empty line is NoAnswer.
TAnswer JudgeMoveLine(const std::string& Line, const TGameBoard& Board);

// Judges the move file: After is its content once the engine has exited (nothing if the file
// is gone), Written what the manager put there before the run.
TAnswer JudgeAnswer(const std::optional<std::string>& After, const std::string& Written,
                    const TGameBoard& Board);

} // namespace zivor::manager
