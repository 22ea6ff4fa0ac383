#pragma once
// An independent judge of the engine's "WIN …" claims. It has its own board and its own
// detection of fives and fours, found by scanning the lines of the board, under each rule the
// engine plays (freestyle, standard, renju with black's forbidden moves) and on every board from
// 15 × 15 to 20 × 20; it shares no code with the engine, so a fault in the engine's threat
// tables or proof search cannot hide itself.
//
// What "refuted" means: after the claimer's move, the opponent has a forced win that works
// against every reply of the claimer. Along the refutation line every opponent move completes
// five, blocks the claimer's only five square, or makes a four; every claimer move is the only
// one that does not lose at once (the opponent has exactly one five square and the claimer has
// none of its own); the line ends with the opponent completing five, or with the opponent
// holding two or more five squares while the claimer, to move, has none. Under renju x (black)
// never plays a forbidden square: a claimed move of x's that is forbidden is refuted by itself,
// a single five square that x would have to block but may not ends the line as the opponent's
// win, and x's own fours and blocks are only those on allowed squares. A refuted claim is
// false: the claimer loses against best play.
//
// Limits: only wins by consecutive fours (after the forced start) are looked for. A claim the
// checker does not refute is not thereby proved; the opponent may still win by threes or quiet
// moves, and the line is not followed past a free move of the claimer. The search is exhaustive
// over the opponent's four moves within the bounds of TCheckLimits; when a bound cuts it, the
// verdict says so. Hash collisions of its table of failed positions can only hide a
// refutation, never invent one, and every refutation is replayed by a second, plainer scan
// before it is reported.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zivor::check {

// The side of the largest board.
constexpr int Size = 20;
// The side of the smallest board.
constexpr int SmallestSize = 15;

// The rules, numbered as the brain protocol numbers them: five or more win (freestyle),
// exactly five win (standard), or renju: x (black) wins by exactly five and may not make a
// double three, a double four or an overline; o (white) wins by five or more.
enum class TRule { Freestyle = 0, Standard = 1, Renju = 4 };

// A square by column X and row Y.
struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

// A position: row Y, column X holds 'x', 'o' or '.', on a board of Side × Side squares, played
// by Rule.
struct TPosition {
    std::array<std::array<char, Size>, Size> Rows{};
    int Side = Size;
    TRule Rule = TRule::Freestyle;
    explicit TPosition(int ASide = Size, TRule ARule = TRule::Freestyle);
    bool OnBoard(TPoint P) const { return P.X >= 0 && P.X < Side && P.Y >= 0 && P.Y < Side; }
    char At(TPoint P) const { return Rows[size_t(P.Y)][size_t(P.X)]; }
    void Set(TPoint P, char Side) { Rows[size_t(P.Y)][size_t(P.X)] = Side; }
};

// Bounds of one check.
struct TCheckLimits {
    int MaxFours = 60;         // opponent fours along one line
    int64_t MaxNodes = 300000; // opponent positions visited
};

// The outcome of a check.
enum class TVerdict {
    Refuted,     // the opponent wins by force (see above)
    NotRefuted,  // no forced opponent win exists within the bounds searched, all of them explored
    Incomplete,  // the node bound cut the search before any refutation was found
    Invalid,     // the move is off the board or taken, the claimer is not 'x' or 'o', or a five
                 // stands on the board already
    Inconsistent // the search found a line that the replay rejects: a fault of the checker
};

// The verdict with the line that refutes the claim (the moves after the claimed move, the
// opponent's first) and the work done.
struct TCheckResult {
    TVerdict Verdict = TVerdict::Invalid;
    std::vector<TPoint> Line;
    int64_t Nodes = 0;
};

// Checks the claim that Claimer ('x' or 'o') wins Position by playing Move.
TCheckResult CheckClaim(const TPosition& Position, char Claimer, TPoint Move,
                        const TCheckLimits& Limits = {});

// Replays Line after Claimer's Move with a plain scan of the board and tells whether it is a
// refutation in the sense above. The search's own result is reported only when this agrees.
bool ConfirmRefutation(const TPosition& Position, char Claimer, TPoint Move,
                       const std::vector<TPoint>& Line);

// Every empty square of Position where Side ('x' or 'o') would complete five (exactly five where
// the rule wants that of Side).
std::vector<TPoint> FiveSquaresOf(const TPosition& Position, char Side);
// Whether a line that wins by the rule (five, or more where the rule lets it win) stands
// anywhere on Position.
bool HasFive(const TPosition& Position);
// Whether x's stone on P of Position (already placed) is a move renju forbids: it makes no five,
// and an overline, two fours, or two threes that can each still become a straight four on a
// square that is not forbidden itself. False under the other rules and for o's stones.
bool IsForbiddenMove(const TPosition& Position, TPoint P);

// The verdict's name, for reports.
const char* VerdictName(TVerdict Verdict);

// The line as "X,Y X,Y …".
std::string LineText(const std::vector<TPoint>& Line);

} // namespace zivor::check
