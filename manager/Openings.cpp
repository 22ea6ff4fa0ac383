/*
 * Turns opening text into checked stone lists and picks the one a game starts from.
 * ReadOpeningsFile loads the bytes, ParseOpeningsText splits them into lines, and ParseOpening
 * replays each line on a scratch board. The first bad line discards the whole result, with its
 * reason passed back through Error. ShuffleOpenings has to run before the first game, because
 * OpeningOfGame selects purely by position in the list.
 */
#include "manager/Openings.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "manager/Display.h"
#include "platform/Random.h"

namespace zivor::manager {

namespace {

// Largest openings file read; a line is well under 1 KiB.
constexpr std::streamsize OpeningsFileLimit = 16 << 20;

} // namespace

std::optional<TOpening> ParseOpening(const std::string& Text, std::string& Error,
                                     const TGame& Game) {
    TOpening Opening;
    TGameBoard Board(Game);
    size_t Pos = 0;
    while (Pos < Text.size()) {
        size_t End = Text.find_first_of(" \t;", Pos);
        // Without this, npos + 1 would wrap Pos back to 0 and the loop would never end.
        if (End == std::string::npos) End = Text.size();
        std::string Token = Text.substr(Pos, End - Pos);
        Pos = End + 1;
        // Neighbouring separators, as in "7,7; 8,8", yield an empty token. Text without any square
        // gives an empty opening, not an error.
        if (Token.empty()) continue;
        TSquare S;
        if (!ParseMoveLine(Token, S)) {
            Error = "opening: cannot read \"" + Printable(Token) + "\" (write squares as X,Y)";
            return std::nullopt;
        }
        if (!Board.OnBoard(S.X, S.Y)) {
            Error = "opening: " + SquareText(S) + " is off the board";
            return std::nullopt;
        }
        if (Board.At(S.X, S.Y) != EmptySquare) {
            Error = "opening: " + SquareText(S) + " is given twice";
            return std::nullopt;
        }
        // The size is read before the stone is appended: 0 gives x, 1 gives o, 2 gives x again.
        Board.Place(S.X, S.Y, Opening.size() % 2 == 0 ? 'x' : 'o');
        if (MakesFive(Board, S.X, S.Y)) {
            Error = "opening: " + SquareText(S) + " completes five in a row";
            return std::nullopt;
        }
        Opening.push_back(S);
    }
    return Opening;
}

std::optional<std::vector<TOpening>> ParseOpeningsText(const std::string& Text, std::string& Error,
                                                       const TGame& Game) {
    std::vector<TOpening> Openings;
    std::istringstream Lines(Text);
    int Number = 0;
    for (std::string Line; std::getline(Lines, Line);) {
        // Skipped lines count too, so the number in an error matches the file.
        ++Number;
        // getline removes only the '\n'; a leftover '\r' is no separator to ParseOpening and would
        // stick to the last square.
        if (!Line.empty() && Line.back() == '\r') Line.pop_back();
        size_t First = Line.find_first_not_of(" \t");
        if (First == std::string::npos || Line[First] == '#') continue;
        std::optional<TOpening> Opening = ParseOpening(Line, Error, Game);
        if (!Opening) {
            Error = "line " + std::to_string(Number) + ": " + Error;
            return std::nullopt;
        }
        Openings.push_back(std::move(*Opening));
    }
    if (Openings.empty()) {
        Error = "no opening in the file";
        return std::nullopt;
    }
    return Openings;
}

std::optional<std::vector<TOpening>> ReadOpeningsFile(const std::string& Path, std::string& Error,
                                                      const TGame& Game) {
    std::ifstream In(Path, std::ios::binary);
    if (!In) {
        Error = "cannot be read";
        return std::nullopt;
    }
    // One byte beyond the limit tells a file of exactly 16777216 bytes, which is accepted, from a
    // longer one. A shorter file sets failbit at its end, so only bad() counts as a read error
    // below.
    std::string Text(static_cast<size_t>(OpeningsFileLimit) + 1, '\0');
    In.read(Text.data(), static_cast<std::streamsize>(Text.size()));
    Text.resize(static_cast<size_t>(In.gcount()));
    if (In.bad() || Text.size() > static_cast<size_t>(OpeningsFileLimit)) {
        Error = In.bad() ? "cannot be read" : "too large for an openings file";
        return std::nullopt;
    }
    return ParseOpeningsText(Text, Error, Game);
}

void ShuffleOpenings(std::vector<TOpening>& Openings, uint64_t Seed) {
    TXoshiroRandom Random;
    Random.Seed(Seed);
    // Fisher-Yates from the back: each pass settles position I - 1, so J must lie between 0 and I
    // - 1. Lists of fewer than two openings stay as they are.
    for (size_t I = Openings.size(); I > 1; --I) {
        size_t J = static_cast<size_t>(Random.Next(static_cast<int32_t>(I)));
        std::swap(Openings[I - 1], Openings[J]);
    }
}

TOpening OpeningOfGame(int Game, const std::vector<TOpening>& Openings) {
    if (Openings.empty() || Game < 1) return {};
    // Both games of a pair share an opening, so each seat gets either colour with it. With three
    // openings, game 7 gives 6 / 2 = 3, and 3 % 3 = 0 restarts at the first.
    return Openings[static_cast<size_t>((Game - 1) / 2) % Openings.size()];
}

} // namespace zivor::manager
