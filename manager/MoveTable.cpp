#include "manager/MoveTable.h"

#include <algorithm>
#include <vector>

#include "manager/Display.h"

namespace zivor::manager {

namespace {

// A text as one table field: tabs and line ends become blanks.
std::string Field(std::string Text) {
    std::replace_if(
        Text.begin(), Text.end(), [](char C) { return C == '\t' || C == '\n' || C == '\r'; }, ' ');
    return Text;
}

// The skipped lines of an engine as one field: joined by " | ", the number of the lines not
// kept at the end.
std::string EngineLinesField(const TPlayerMove& Move) {
    std::string Text;
    for (const std::string& Line : Move.EngineLines) Text += (Text.empty() ? "" : " | ") + Line;
    if (Move.EngineLinesDropped > 0)
        Text += " | (" + std::to_string(Move.EngineLinesDropped) + " more lines)";
    return Field(Text);
}

// The word of a game's end in the table.
const char* EndWord(TGameEnd End) {
    switch (End) {
    case TGameEnd::Five:
        return "five";
    case TGameEnd::Full:
        return "full";
    case TGameEnd::Failure:
        return "failure";
    case TGameEnd::Abandoned:
        return "abandoned";
    }
    return "abandoned";
}

// Appends the fields as one tab-separated line.
void AppendLine(std::string& Text, const std::vector<std::string>& Fields) {
    for (size_t I = 0; I < Fields.size(); ++I) {
        if (I > 0) Text += '\t';
        Text += Fields[I];
    }
    Text += '\n';
}

} // namespace

std::string MoveTableText(int Game, const TGameResult& Result) {
    std::string Text;
    std::string G = std::to_string(Game);
    for (const TMoveNote& Note : Result.Notes) {
        const TPlayerMove& M = Note.Move;
        bool Ok = M.Failure == TMoveFailure::None;
        AppendLine(Text, {"move", G, std::to_string(Note.Number), std::string(1, Note.Side),
                          std::to_string(Note.Seat + 1), Ok ? SquareText(M.Square) : "-",
                          std::to_string(M.Millis), std::to_string(Note.AllowedMillis),
                          std::to_string(M.PeakKiB), Ok ? "ok" : FailureName(M.Failure),
                          Field(M.Log), EngineLinesField(M)});
    }
    std::vector<std::string> Fields = {"game",
                                       G,
                                       EndWord(Result.End),
                                       std::to_string(Result.Winner + 1),
                                       std::to_string(Result.Loser + 1),
                                       std::to_string(Result.Moves)};
    for (const std::string& Ending : Result.Endings)
        Fields.push_back(Ending.empty() ? "-" : Field(Ending));
    Fields.push_back(Field(Result.Text));
    AppendLine(Text, Fields);
    return Text;
}

} // namespace zivor::manager
