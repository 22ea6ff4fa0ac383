#pragma once
// A person as a player: moves typed at the terminal as coordinates, checked before they count.

#include <iosfwd>
#include <optional>
#include <string>

#include "manager/Player.h"

namespace zivor::manager {

// What a typed line says.
enum class TTypedKind {
    Square, // two integers: the column X, then the row Y
    Resign, // the word "resign"
    Junk,   // anything else
};

// A typed line read: its kind and, for Square, the two numbers (not yet checked against the
// board).
struct TTyped {
    TTypedKind Kind = TTypedKind::Junk;
    TSquare Square;
};

// Reads a typed move: X and Y as decimal integers separated by a comma, blanks or both
// ("9,10", "9 10", " 9 , 10 "), or "resign"; case and surrounding blanks do not matter.
TTyped ParseTypedMove(const std::string& Line);

// A player who types moves on In, prompted and told about mistakes on Out.
class THumanPlayer final : public TPlayer {
public:
    // With EchoInput every line read is written back after the prompt, so a transcript of
    // input that does not come from a terminal still reads as a dialogue.
    THumanPlayer(std::istream& In, std::ostream& Out, bool EchoInput)
        : In(In), Out(Out), EchoInput(EchoInput) {}

    // Asks until a legal square is typed; the end of the input abandons the game.
    TPlayerMove Move(const TMoveRequest& Request) override;
    bool IsHuman() const override { return true; }

private:
    std::istream& In;
    std::ostream& Out;
    bool EchoInput;
};

} // namespace zivor::manager
