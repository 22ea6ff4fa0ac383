/*
 * Asks a person for a move on one stream and reads lines from another until one can be played or
 * the game has to end. Each line is first parsed by form alone, and only then are its numbers
 * checked against the board, so unreadable text, a square off the board and a taken square get
 * different messages. A mistake leads back to the prompt.
 */
#include "manager/HumanPlayer.h"

#include <cctype>
#include <chrono>
#include <istream>
#include <ostream>

#include "manager/Display.h"
#include "manager/Process.h"

namespace zivor::manager {

namespace {

// Longest typed line taken into account; the rest of a longer line is ignored.
constexpr size_t TypedLineLimit = 200;

// Reads one unsigned or negative decimal integer at Pos, skipping blanks before it.
bool ReadTypedInteger(const std::string& Line, size_t& Pos, int& Value) {
    while (Pos < Line.size() && std::isspace(static_cast<unsigned char>(Line[Pos]))) ++Pos;
    // A minus sign is accepted so that "-1,3" is reported as off the board and not as unreadable.
    bool Negative = Pos < Line.size() && Line[Pos] == '-';
    if (Negative) ++Pos;
    size_t Start = Pos;
    int Magnitude = 0;
    while (Pos < Line.size() && std::isdigit(static_cast<unsigned char>(Line[Pos]))) {
        // Capped: a long number is off the board all the same.
        if (Magnitude < 100000) Magnitude = Magnitude * 10 + (Line[Pos] - '0');
        ++Pos;
    }
    if (Pos == Start) return false;
    Value = Negative ? -Magnitude : Magnitude;
    return true;
}

} // namespace

TTyped ParseTypedMove(const std::string& Line) {
    TTyped Typed;
    std::string Word;
    // Blanks are dropped from this copy only; the numbers are read from Line, where blanks
    // separate them.
    for (char C : Line)
        if (!std::isspace(static_cast<unsigned char>(C)))
            Word += static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    if (Word == "resign") {
        Typed.Kind = TTypedKind::Resign;
        return Typed;
    }
    size_t Pos = 0;
    TSquare Square;
    // Typed starts as Junk, so every early return reports an unreadable line.
    if (!ReadTypedInteger(Line, Pos, Square.X)) return Typed;
    // Between the numbers: blanks, at most one comma, blanks; at least one separator.
    size_t SeparatorStart = Pos;
    while (Pos < Line.size() && std::isspace(static_cast<unsigned char>(Line[Pos]))) ++Pos;
    if (Pos < Line.size() && Line[Pos] == ',') ++Pos;
    // Without this test "9-10" would be read as 9 and -10. A second comma, as in "9,,10", fails in
    // the next read.
    if (Pos == SeparatorStart) return Typed;
    if (!ReadTypedInteger(Line, Pos, Square.Y)) return Typed;
    while (Pos < Line.size() && std::isspace(static_cast<unsigned char>(Line[Pos]))) ++Pos;
    // Anything left after the second number, as in "9,10x", makes the line junk.
    if (Pos != Line.size()) return Typed;
    Typed.Kind = TTypedKind::Square;
    Typed.Square = Square;
    return Typed;
}

TPlayerMove THumanPlayer::Move(const TMoveRequest& Request) {
    const TGameBoard& Board = Request.Board;
    const char Side = Request.Side;
    TPlayerMove Reply;
    // Started once, before the first prompt, so Millis covers the mistyped lines too; PlayGame
    // takes it off the seat's match time.
    auto Start = std::chrono::steady_clock::now();
    for (;;) {
        Out << "Your move (" << Side << "), column X and row Y, e.g. 9,10 or 9 10: " << std::flush;
        std::string Line;
        if (!std::getline(In, Line)) {
            Out << "\n";
            // A failed read alone does not tell an interrupt from the end of the input.
            Reply.Failure =
                InterruptRequested() ? TMoveFailure::Interrupted : TMoveFailure::InputEnded;
            break;
        }
        if (Line.size() > TypedLineLimit) Line.resize(TypedLineLimit);
        if (EchoInput) Out << Printable(Line, TypedLineLimit) << "\n";
        TTyped Typed = ParseTypedMove(Line);
        if (Typed.Kind == TTypedKind::Resign) {
            Reply.Failure = TMoveFailure::Resigned;
            break;
        }
        if (Typed.Kind == TTypedKind::Junk) {
            Out << "Cannot read \"" << Printable(Line)
                << "\": type two numbers, the column X and the row Y (0-" << Board.Side() - 1
                << "), e.g. 9,10, or \"resign\".\n";
            continue;
        }
        const TSquare& S = Typed.Square;
        // Must come before Board.At, which is asked only about squares on the board.
        if (!Board.OnBoard(S.X, S.Y)) {
            Out << SquareText(S) << " is off the board: X and Y run from 0 to " << Board.Side() - 1
                << ".\n";
            continue;
        }
        if (Board.At(S.X, S.Y) != EmptySquare) {
            Out << SquareText(S) << " is taken by " << Board.At(S.X, S.Y) << ".\n";
            continue;
        }
        Reply.Square = S;
        break;
    }
    // Reached by every way out of the loop, so a resignation or ended input carries its time as
    // well.
    Reply.Millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - Start)
                       .count();
    return Reply;
}

} // namespace zivor::manager
