/*
 * Turns a list of moves on a 20x20 board into PSQ text and back. Squares count from 0 in memory
 * and from 1 in the text, so the text "1,1,0" stands for square 0,0 with 0 ms. The writer checks
 * nothing, while the reader replays the moves on an empty board, 'x' and 'o' taking turns from
 * 'x', and refuses a move off the board, on a taken square or after five in a row. A refusal comes
 * back as nullopt with Error set.
 */
#include "tools/BoardPsq.h"

#include <sstream>

#include "tools/BoardEngine.h"

namespace zivor::board {

namespace {

// The first line of every record of a 20 x 20 game.
constexpr const char* PsqHeader = "Piskvorky 20x20, 11:11, 0";

// Longest line the reader looks at; a move line is a dozen bytes.
constexpr size_t LineLimit = 200;

// Reads "X,Y,ms" (three unsigned decimal numbers, blanks allowed around each) into Move,
// converting the coordinates to start from 0; false for any other form.
bool ReadMoveLine(const std::string& Line, TPsqMove& Move) {
    long long Values[3] = {0, 0, 0};
    size_t Pos = 0;
    for (int I = 0; I < 3; ++I) {
        while (Pos < Line.size() && Line[Pos] == ' ') ++Pos;
        size_t Start = Pos;
        // At most twelve digits are taken, so the sum cannot overflow; a thirteenth stays unread
        // and fails the comma or end test that follows.
        while (Pos < Line.size() && Line[Pos] >= '0' && Line[Pos] <= '9' && Pos - Start < 12)
            Values[I] = Values[I] * 10 + (Line[Pos++] - '0');
        if (Pos == Start) return false;
        while (Pos < Line.size() && Line[Pos] == ' ') ++Pos;
        if (I < 2 && (Pos >= Line.size() || Line[Pos++] != ',')) return false;
    }
    if (Pos != Line.size() || Values[0] > 1000 || Values[1] > 1000) return false;
    Move = {static_cast<int>(Values[0]) - 1, static_cast<int>(Values[1]) - 1, Values[2]};
    return true;
}

} // namespace

std::string WritePsq(const std::vector<TPsqMove>& Moves, const std::string& XName,
                     const std::string& OName) {
    std::string Text = std::string(PsqHeader) + "\r\n";
    for (const TPsqMove& M : Moves)
        Text += std::to_string(M.X + 1) + "," + std::to_string(M.Y + 1) + "," +
                std::to_string(M.Millis) + "\r\n";
    return Text + XName + "\r\n" + OName + "\r\n";
}

std::optional<std::vector<TPsqMove>> ReadPsq(const std::string& Text, std::string& Error) {
    std::istringstream In(Text);
    std::string Line;
    auto NextLine = [&]() {
        if (!std::getline(In, Line)) return false;
        if (!Line.empty() && Line.back() == '\r') Line.pop_back();
        return true;
    };
    if (!NextLine() || Line.rfind("Piskvorky 20x20,", 0) != 0) {
        Error = "not a PSQ record of a 20x20 game: the first line must be \"" +
                std::string(PsqHeader) + "\"";
        return std::nullopt;
    }
    std::vector<TPsqMove> Moves;
    TCells Cells = EmptyCells();
    bool Decided = false;
    while (NextLine()) {
        TPsqMove Move;
        // A footer line is known only by not being a move. A record without moves therefore gives
        // an empty list, not an error.
        if (Line.size() > LineLimit || !ReadMoveLine(Line, Move)) break; // the footer begins
        std::string Where = "move " + std::to_string(Moves.size() + 1) + " (" +
                            std::to_string(Move.X + 1) + "," + std::to_string(Move.Y + 1) + ")";
        if (!OnBoard(Move.X, Move.Y)) {
            Error = Where + " lies off the 20x20 board";
            return std::nullopt;
        }
        if (Cells[Move.Y][Move.X] != Empty) {
            Error = Where + " is on a taken square";
            return std::nullopt;
        }
        if (Decided) {
            Error = Where + " comes after five in a row";
            return std::nullopt;
        }
        Cells[Move.Y][Move.X] = Moves.size() % 2 == 0 ? 'x' : 'o';
        // Needs the new stone on the board already. The winning move itself is kept, because the
        // refusal above applies from the next move on.
        Decided = LongestLine(Cells, Move.X, Move.Y).Length >= 5;
        Moves.push_back(Move);
    }
    return Moves;
}

} // namespace zivor::board
