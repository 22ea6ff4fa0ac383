#include "winchecker/WinChecker.h"

#include <algorithm>
#include <unordered_map>

namespace zivor::check {

TPosition::TPosition(int ASide, TRule ARule) : Side(ASide), Rule(ARule) {
    for (auto& Row : Rows) Row.fill('.');
}

namespace {

constexpr int CellCount = Size * Size;
// The four line directions: along a row, along a column and the two diagonals.
constexpr int Directions[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};

char OtherSide(char Side) {
    return Side == 'x' ? 'o' : 'x';
}

// Whether Side wins only by exactly five on Board: both sides under the standard rule, x under
// renju.
bool ExactlyFive(const TPosition& Board, char Side) {
    return Board.Rule == TRule::Standard || (Board.Rule == TRule::Renju && Side == 'x');
}

// Whether Side's line of Length stones wins on Board.
bool Wins(const TPosition& Board, char Side, int Length) {
    return ExactlyFive(Board, Side) ? Length == 5 : Length >= 5;
}

// ---- The plain scan, used to validate input and to replay refutations. ----

// The lengths of Side's lines through P in the four directions, P counted as Side's stone.
std::array<int, 4> RunsThrough(const TPosition& Board, char Side, TPoint P) {
    std::array<int, 4> Runs{};
    for (size_t D = 0; D < 4; ++D) {
        int Run = 1;
        for (int Sign : {1, -1}) {
            TPoint Q{P.X + Sign * Directions[D][0], P.Y + Sign * Directions[D][1]};
            while (Board.OnBoard(Q) && Board.At(Q) == Side) {
                ++Run;
                Q = {Q.X + Sign * Directions[D][0], Q.Y + Sign * Directions[D][1]};
            }
        }
        Runs[D] = Run;
    }
    return Runs;
}

// Whether Side placing a stone on the empty square P makes a winning line by the rule.
bool MakesFive(const TPosition& Board, char Side, TPoint P) {
    for (int Run : RunsThrough(Board, Side, P))
        if (Wins(Board, Side, Run)) return true;
    return false;
}

// ---- Renju's forbidden moves, read in windows of the line through the stone. ----

// How deep the checks of a three nest: below it a straight-four square counts as allowed.
constexpr int ThreeDepthLimit = 6;

// The line of direction D through P as the eleven squares P − 5 … P + 5: 'x', 'o', '.', and
// '#' for a square off the board.
std::array<char, 11> LineWindow(const TPosition& Board, TPoint P, size_t D) {
    std::array<char, 11> Cells{};
    for (int K = -5; K <= 5; ++K) {
        const TPoint Q{P.X + K * Directions[D][0], P.Y + K * Directions[D][1]};
        Cells[size_t(K + 5)] = Board.OnBoard(Q) ? Board.At(Q) : '#';
    }
    return Cells;
}

// Whether the squares From … To of a window (from −5 to 5) all hold c.
bool AllAre(const std::array<char, 11>& W, int From, int To, char C) {
    for (int K = From; K <= To; ++K)
        if (W[size_t(K + 5)] != C) return false;
    return true;
}

// The square K of a window, '#' beyond it.
char WindowAt(const std::array<char, 11>& W, int K) {
    return K < -5 || K > 5 ? '#' : W[size_t(K + 5)];
}

// The offsets of the empty squares that turn the window's centre, an x, into exactly five: each
// lies in a stretch of five squares through the centre holding four x and itself, with no x
// just beyond the stretch.
std::vector<int> FiveGaps(const std::array<char, 11>& W) {
    std::vector<int> Gaps;
    for (int Start = -4; Start <= 0; ++Start) {
        int Stones = 0, Gap = 99;
        for (int K = Start; K < Start + 5; ++K) {
            if (WindowAt(W, K) == 'x') ++Stones;
            if (WindowAt(W, K) == '.') Gap = K;
        }
        if (Stones == 4 && Gap != 99 && WindowAt(W, Start - 1) != 'x' &&
            WindowAt(W, Start + 5) != 'x' && std::find(Gaps.begin(), Gaps.end(), Gap) == Gaps.end())
            Gaps.push_back(Gap);
    }
    return Gaps;
}

// Whether the window's centre stands in a straight four: ".xxxx." through it, each end making
// exactly five.
bool StraightFourIn(const std::array<char, 11>& W) {
    for (int Start = -4; Start <= -1; ++Start)
        if (WindowAt(W, Start) == '.' && AllAre(W, Start + 1, Start + 4, 'x') &&
            WindowAt(W, Start + 5) == '.' && WindowAt(W, Start - 1) != 'x' &&
            WindowAt(W, Start + 6) != 'x')
            return true;
    return false;
}

// Whether x's stone on P of Board is forbidden, its threes checked Depth deep. Board is only
// borrowed: the stones tried are taken off again.
bool ForbiddenAt(TPosition& Board, TPoint P, int Depth) {
    if (Depth > ThreeDepthLimit) return false;
    std::array<std::array<char, 11>, 4> Lines;
    for (size_t D = 0; D < 4; ++D) Lines[D] = LineWindow(Board, P, D);
    for (const auto& W : Lines)
        for (int Start = -4; Start <= 0; ++Start)
            if (AllAre(W, Start, Start + 4, 'x') && WindowAt(W, Start - 1) != 'x' &&
                WindowAt(W, Start + 5) != 'x')
                return false; // a five wins
    for (const auto& W : Lines)
        for (int Start = -5; Start <= 0; ++Start)
            if (AllAre(W, Start, Start + 5, 'x')) return true; // six or more
    int Fours = 0, Threes = 0;
    for (size_t D = 0; D < 4; ++D) {
        const std::vector<int> Gaps = FiveGaps(Lines[D]);
        if (!Gaps.empty()) {
            Fours += StraightFourIn(Lines[D]) ? 1 : int(Gaps.size());
            continue;
        }
        bool Real = false;
        for (int K = -4; K <= 4 && !Real; ++K) {
            if (K == 0 || Lines[D][size_t(K + 5)] != '.') continue;
            const TPoint Q{P.X + K * Directions[D][0], P.Y + K * Directions[D][1]};
            Board.Set(Q, 'x');
            Real = StraightFourIn(LineWindow(Board, P, D)) && !ForbiddenAt(Board, Q, Depth + 1);
            Board.Set(Q, '.');
        }
        Threes += Real;
    }
    return Fours >= 2 || Threes >= 2;
}

// Whether x may play the empty square P of Board: always but under renju on a forbidden one.
bool XMayPlay(const TPosition& Board, TPoint P) {
    if (Board.Rule != TRule::Renju) return true;
    TPosition Trial = Board;
    Trial.Set(P, 'x');
    return !ForbiddenAt(Trial, P, 0);
}

bool Contains(const std::vector<TPoint>& Squares, TPoint P) {
    return std::find(Squares.begin(), Squares.end(), P) != Squares.end();
}

// ---- The search's board: stones counted in every line segment of five squares. ----

// Every segment of five squares in a line of a board of Side × Side squares, the squares just
// before and after each (−1 off the board), and the segments through each square.
struct TSegments {
    std::vector<std::array<int16_t, 5>> Cells;
    std::vector<std::array<int16_t, 2>> Beyond;
    std::array<std::vector<int>, CellCount> ByCell;

    explicit TSegments(int Side) {
        const TPosition Shape(Side);
        auto CellOf = [&](int X, int Y) {
            return Shape.OnBoard({X, Y}) ? int16_t(Y * Size + X) : int16_t(-1);
        };
        for (int Y = 0; Y < Side; ++Y)
            for (int X = 0; X < Side; ++X)
                for (const auto& D : Directions) {
                    if (!Shape.OnBoard({X + 4 * D[0], Y + 4 * D[1]})) continue;
                    std::array<int16_t, 5> Segment{};
                    for (int K = 0; K < 5; ++K)
                        Segment[size_t(K)] = CellOf(X + K * D[0], Y + K * D[1]);
                    for (int16_t Cell : Segment) ByCell[size_t(Cell)].push_back(int(Cells.size()));
                    Cells.push_back(Segment);
                    Beyond.push_back(
                        {CellOf(X - D[0], Y - D[1]), CellOf(X + 5 * D[0], Y + 5 * D[1])});
                }
    }
};

// The segments of the board of Side × Side squares.
const TSegments& Segments(int Side) {
    static const std::vector<TSegments> Tables = [] {
        std::vector<TSegments> All;
        for (int S = SmallestSize; S <= Size; ++S) All.emplace_back(S);
        return All;
    }();
    return Tables[size_t(Side - SmallestSize)];
}

// A fixed pseudo-random key per square and side, for the table of failed positions.
uint64_t SquareKey(int Cell, int Side) {
    uint64_t Z = uint64_t(Cell * 2 + Side + 1) * 0x9E3779B97F4A7C15ull;
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    return Z ^ (Z >> 31);
}

// The search for the opponent's forced win. Sides are 0 (the claimer) and 1 (the opponent).
class TRefutationSearch {
public:
    TRefutationSearch(const TPosition& Position, char Claimer, const TCheckLimits& Limits)
        : Limits(Limits), Table(Segments(Position.Side)),
          Plain(Position.Side, Position.Rule), Stones{Claimer, OtherSide(Claimer)} {
        Count.assign(Table.Cells.size(), {0, 0});
        Board.fill(-1);
        for (int Y = 0; Y < Position.Side; ++Y)
            for (int X = 0; X < Position.Side; ++X) {
                char Stone = Position.At({X, Y});
                if (Stone == 'x' || Stone == 'o') Place(Y * Size + X, Stone == Claimer ? 0 : 1);
            }
        Mark.fill(0);
        for (int S = 0; S < 2; ++S) Exact[S] = ExactlyFive(Plain, Stones[S]);
    }

    // Whether the opponent, to move, wins by force within MaxFours fours.
    bool Run() { return OpponentWins(Limits.MaxFours); }

    std::vector<TPoint> Line;
    int64_t Nodes = 0;
    bool NodeCut = false;
    bool DepthCut = false;

private:
    void Place(int Cell, int Side) {
        Board[size_t(Cell)] = int8_t(Side);
        Plain.Set(PointOf(Cell), Stones[Side]);
        for (int Segment : Table.ByCell[size_t(Cell)]) ++Count[size_t(Segment)][size_t(Side)];
        Hash ^= SquareKey(Cell, Side);
    }
    void Remove(int Cell) {
        int Side = Board[size_t(Cell)];
        Board[size_t(Cell)] = -1;
        Plain.Set(PointOf(Cell), '.');
        for (int Segment : Table.ByCell[size_t(Cell)]) --Count[size_t(Segment)][size_t(Side)];
        Hash ^= SquareKey(Cell, Side);
    }
    static TPoint PointOf(int Cell) { return {Cell % Size, Cell / Size}; }
    // Whether Side may play the empty Cell: renju's x not on a forbidden square.
    bool MayPlay(int Cell, int Side) const {
        return Stones[Side] != 'x' || XMayPlay(Plain, PointOf(Cell));
    }
    void Play(int Cell, int Side) {
        Place(Cell, Side);
        Line.push_back({Cell % Size, Cell / Size});
    }
    void Undo(int Cell) {
        Remove(Cell);
        Line.pop_back();
    }

    // The distinct empty squares where Side would complete five: the empty square of every
    // segment holding four of Side's stones and none of the other's (and, where Side must make
    // exactly five, none of Side's just beyond it).
    std::vector<int> FiveSquares(int Side) {
        std::vector<int> Squares;
        for (size_t S = 0; S < Table.Cells.size(); ++S) {
            if (Count[S][size_t(Side)] != 4 || Count[S][size_t(1 - Side)] != 0) continue;
            if (Exact[Side] && (OwnAt(Table.Beyond[S][0], Side) || OwnAt(Table.Beyond[S][1], Side)))
                continue;
            for (int16_t Cell : Table.Cells[S])
                if (Board[size_t(Cell)] < 0 &&
                    std::find(Squares.begin(), Squares.end(), Cell) == Squares.end())
                    Squares.push_back(Cell);
        }
        return Squares;
    }

    // The distinct empty squares where Side makes a four: both empty squares of every segment
    // holding three of Side's stones and none of the other's.
    std::vector<int> FourMoves(int Side) {
        std::vector<int> Squares;
        ++Stamp;
        for (size_t S = 0; S < Table.Cells.size(); ++S) {
            if (Count[S][size_t(Side)] != 3 || Count[S][size_t(1 - Side)] != 0) continue;
            for (int16_t Cell : Table.Cells[S])
                if (Board[size_t(Cell)] < 0 && Mark[size_t(Cell)] != Stamp) {
                    Mark[size_t(Cell)] = Stamp;
                    Squares.push_back(Cell);
                }
        }
        return Squares;
    }

    // The opponent to move: it completes five, blocks the claimer's only five square, or makes
    // a four; Remaining bounds the fours still allowed.
    bool OpponentWins(int Remaining) {
        if (NodeCut) return false;
        if (++Nodes > Limits.MaxNodes) {
            NodeCut = true;
            return false;
        }
        std::vector<int> Own = FiveSquares(1);
        if (!Own.empty()) {
            Line.push_back({Own[0] % Size, Own[0] / Size});
            return true;
        }
        std::vector<int> Threats = FiveSquares(0);
        if (Threats.size() >= 2) return false;
        if (Threats.size() == 1) {
            if (!MayPlay(Threats[0], 1)) return false; // renju's x cannot block there
            Play(Threats[0], 1);
            if (ClaimerAnswers(Remaining)) return true;
            Undo(Threats[0]);
            return false;
        }
        if (Remaining == 0) {
            DepthCut = true;
            return false;
        }
        auto Known = Failed.find(Hash);
        if (Known != Failed.end() && Known->second >= Remaining) return false;
        for (int Cell : FourMoves(1)) {
            if (!MayPlay(Cell, 1)) continue;
            Play(Cell, 1);
            if (ClaimerAnswers(Remaining - 1)) return true;
            Undo(Cell);
            if (NodeCut) return false;
        }
        int& Stored = Failed[Hash];
        Stored = std::max(Stored, Remaining);
        return false;
    }

    // The claimer to move after the opponent's move: it wins with a five square of its own,
    // is lost against two of the opponent's, must block a single one, and is free otherwise
    // (which ends the forced line without a refutation).
    bool ClaimerAnswers(int Remaining) {
        if (!FiveSquares(0).empty()) return false;
        std::vector<int> Threats = FiveSquares(1);
        if (Threats.size() >= 2) return true;
        if (Threats.empty()) return false;
        if (!MayPlay(Threats[0], 0)) return true; // renju's x may not block: the five follows
        Play(Threats[0], 0);
        if (OpponentWins(Remaining)) return true;
        Undo(Threats[0]);
        return false;
    }

    // Whether Cell (−1 off the board) holds a stone of Side.
    bool OwnAt(int Cell, int Side) const { return Cell >= 0 && Board[size_t(Cell)] == Side; }

    const TCheckLimits& Limits;
    const TSegments& Table;
    // The same position on a plain board, for the renju checks, and the stone of each side.
    TPosition Plain;
    char Stones[2];
    bool Exact[2] = {false, false};
    std::array<int8_t, CellCount> Board{};
    std::vector<std::array<uint8_t, 2>> Count;
    std::array<uint32_t, CellCount> Mark{};
    uint32_t Stamp = 0;
    uint64_t Hash = 0;
    // Opponent-to-move positions without a forced win, with the fours that were searched.
    std::unordered_map<uint64_t, int> Failed;
};

} // namespace

std::vector<TPoint> FiveSquaresOf(const TPosition& Board, char Side) {
    std::vector<TPoint> Squares;
    for (int Y = 0; Y < Board.Side; ++Y)
        for (int X = 0; X < Board.Side; ++X)
            if (Board.At({X, Y}) == '.' && MakesFive(Board, Side, {X, Y}))
                Squares.push_back({X, Y});
    return Squares;
}

bool HasFive(const TPosition& Board) {
    for (int Y = 0; Y < Board.Side; ++Y)
        for (int X = 0; X < Board.Side; ++X) {
            char Side = Board.At({X, Y});
            if (Side != 'x' && Side != 'o') continue;
            for (const auto& D : Directions) {
                // Each line is measured once, from its first stone.
                const TPoint Before{X - D[0], Y - D[1]};
                if (Board.OnBoard(Before) && Board.At(Before) == Side) continue;
                int K = 1;
                while (Board.OnBoard({X + K * D[0], Y + K * D[1]}) &&
                       Board.At({X + K * D[0], Y + K * D[1]}) == Side)
                    ++K;
                if (Wins(Board, Side, K)) return true;
            }
        }
    return false;
}

bool IsForbiddenMove(const TPosition& Position, TPoint P) {
    if (Position.Rule != TRule::Renju || !Position.OnBoard(P) || Position.At(P) != 'x')
        return false;
    TPosition Board = Position;
    return ForbiddenAt(Board, P, 0);
}

TCheckResult CheckClaim(const TPosition& Position, char Claimer, TPoint Move,
                        const TCheckLimits& Limits) {
    TCheckResult Result;
    if ((Claimer != 'x' && Claimer != 'o') || !Position.OnBoard(Move) || Position.At(Move) != '.' ||
        HasFive(Position) || Position.Side < SmallestSize || Position.Side > Size)
        return Result;
    TPosition After = Position;
    After.Set(Move, Claimer);
    if (HasFive(After)) {
        Result.Verdict = TVerdict::NotRefuted;
        return Result;
    }
    if (IsForbiddenMove(After, Move)) {
        // Renju's x loses by the move itself.
        Result.Verdict = TVerdict::Refuted;
        return Result;
    }
    TRefutationSearch Search(After, Claimer, Limits);
    bool Found = Search.Run();
    Result.Nodes = Search.Nodes;
    if (Found) {
        Result.Line = Search.Line;
        Result.Verdict = ConfirmRefutation(Position, Claimer, Move, Result.Line)
                             ? TVerdict::Refuted
                             : TVerdict::Inconsistent;
    } else {
        Result.Verdict =
            Search.NodeCut || Search.DepthCut ? TVerdict::Incomplete : TVerdict::NotRefuted;
    }
    return Result;
}

bool ConfirmRefutation(const TPosition& Position, char Claimer, TPoint Move,
                       const std::vector<TPoint>& Line) {
    if ((Claimer != 'x' && Claimer != 'o') || !Position.OnBoard(Move) || Position.At(Move) != '.' ||
        HasFive(Position))
        return false;
    const char Opponent = OtherSide(Claimer);
    TPosition Board = Position;
    Board.Set(Move, Claimer);
    if (HasFive(Board)) return false;
    // Renju's x loses by a forbidden move alone.
    if (IsForbiddenMove(Board, Move)) return Line.empty();
    auto MayPlay = [&](char Side, TPoint P) { return Side != 'x' || XMayPlay(Board, P); };
    size_t Next = 0;
    while (true) {
        // The opponent to move.
        if (Next == Line.size()) return false;
        TPoint P = Line[Next++];
        if (!Board.OnBoard(P) || Board.At(P) != '.' || !MayPlay(Opponent, P)) return false;
        std::vector<TPoint> Own = FiveSquaresOf(Board, Opponent);
        if (!Own.empty()) return Contains(Own, P) && Next == Line.size();
        std::vector<TPoint> Threats = FiveSquaresOf(Board, Claimer);
        if (Threats.size() >= 2) return false;
        bool Block = Threats.size() == 1;
        if (Block && !(P == Threats[0])) return false;
        Board.Set(P, Opponent);
        if (!Block && FiveSquaresOf(Board, Opponent).empty()) return false; // not a four
        // The claimer to move: no five of its own, and a single square it must take.
        if (!FiveSquaresOf(Board, Claimer).empty()) return false;
        std::vector<TPoint> Fives = FiveSquaresOf(Board, Opponent);
        if (Fives.size() >= 2) return Next == Line.size();
        if (Fives.size() != 1) return false;
        // A square the claimer may not take leaves the five to the opponent.
        if (!MayPlay(Claimer, Fives[0])) return Next == Line.size();
        if (Next == Line.size() || !(Line[Next] == Fives[0])) return false;
        Board.Set(Line[Next++], Claimer);
    }
}

const char* VerdictName(TVerdict Verdict) {
    switch (Verdict) {
    case TVerdict::Refuted:
        return "refuted";
    case TVerdict::NotRefuted:
        return "not refuted";
    case TVerdict::Incomplete:
        return "incomplete";
    case TVerdict::Invalid:
        return "invalid";
    case TVerdict::Inconsistent:
        return "inconsistent";
    }
    return "?";
}

std::string LineText(const std::vector<TPoint>& Line) {
    std::string Text;
    for (const TPoint& P : Line) {
        if (!Text.empty()) Text += ' ';
        Text += std::to_string(P.X) + "," + std::to_string(P.Y);
    }
    return Text;
}

} // namespace zivor::check
