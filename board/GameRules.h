#pragma once
// The game being played: the width and height of its board and the rule that says which line
// wins for each side. One object holds them for the run; the board layer reads it wherever a
// square's place on the board or a line's code depends on them.

#include <cstdint>

namespace zivor {

// Squares along the longest side the board record holds, and along the shortest side played.
constexpr int32_t LargestBoardSide = 20;
constexpr int32_t SmallestBoardSide = 15;

// The rules, numbered as the brain protocol's INFO rule numbers them.
enum class TRule : uint8_t {
    Freestyle = 0, // five or more in a row wins, for both sides
    Standard = 1,  // exactly five wins; an overline wins for neither side
    Renju = 4,     // black (x, who moves first): exactly five wins, and a double three, a double
                   // four or an overline is forbidden; white: five or more wins
};

// The board and the rule of the game. The board record always holds 20 × 20 squares; on a
// smaller board the squares with X ≥ Width or Y ≥ Height are off-board cells.
struct TGameRules {
    int32_t Width = LargestBoardSide;
    int32_t Height = LargestBoardSide;
    TRule Rule = TRule::Freestyle;

    bool operator==(const TGameRules&) const = default;
};

// The run's game. Set by the turn path from each move request before the position is set up.
extern TGameRules GameRules;

// Whether a board side of Side squares is played.
constexpr bool SupportedSide(int64_t Side) {
    return Side >= SmallestBoardSide && Side <= LargestBoardSide;
}

// The rule an INFO rule value names, or nothing: bit 2 (a continuous game) and the swap bits
// matter to a manager only and are ignored; any other value is not a rule played here.
bool RuleOfInfo(int64_t Value, TRule& Rule);

// The rule's name for reports: "freestyle", "standard" or "renju".
const char* RuleName(TRule Rule);

} // namespace zivor
