#include "winchecker/WinChecker.h"

#include <algorithm>
#include <unordered_map>

namespace zivor::check {

TPosition::TPosition() {
    for (auto& Row : Rows) Row.fill('.');
}

namespace {

constexpr int CellCount = Size * Size;
// The four line directions: along a row, along a column and the two diagonals.
constexpr int Directions[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};

bool OnBoard(int X, int Y) {
    return X >= 0 && X < Size && Y >= 0 && Y < Size;
}

char OtherSide(char Side) {
    return Side == 'x' ? 'o' : 'x';
}

// ---- The plain scan, used to validate input and to replay refutations. ----

// Whether Side placing a stone on the empty square P makes five or more in a row.
bool MakesFive(const TPosition& Board, char Side, TPoint P) {
    for (const auto& D : Directions) {
        int Run = 1;
        for (int Sign : {1, -1}) {
            int X = P.X + Sign * D[0], Y = P.Y + Sign * D[1];
            while (OnBoard(X, Y) && Board.At({X, Y}) == Side) {
                ++Run;
                X += Sign * D[0];
                Y += Sign * D[1];
            }
        }
        if (Run >= 5) return true;
    }
    return false;
}

bool Contains(const std::vector<TPoint>& Squares, TPoint P) {
    return std::find(Squares.begin(), Squares.end(), P) != Squares.end();
}

// ---- The search's board: stones counted in every line segment of five squares. ----

// Every segment of five squares in a line, and the segments through each square.
struct TSegments {
    std::vector<std::array<int16_t, 5>> Cells;
    std::array<std::vector<int>, CellCount> ByCell;

    TSegments() {
        for (int Y = 0; Y < Size; ++Y)
            for (int X = 0; X < Size; ++X)
                for (const auto& D : Directions) {
                    if (!OnBoard(X + 4 * D[0], Y + 4 * D[1])) continue;
                    std::array<int16_t, 5> Segment{};
                    for (int K = 0; K < 5; ++K)
                        Segment[size_t(K)] = int16_t((Y + K * D[1]) * Size + X + K * D[0]);
                    for (int16_t Cell : Segment) ByCell[size_t(Cell)].push_back(int(Cells.size()));
                    Cells.push_back(Segment);
                }
    }
};

const TSegments& Segments() {
    static const TSegments Table;
    return Table;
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
        : Limits(Limits) {
        const TSegments& Table = Segments();
        Count.assign(Table.Cells.size(), {0, 0});
        Board.fill(-1);
        for (int Y = 0; Y < Size; ++Y)
            for (int X = 0; X < Size; ++X) {
                char Stone = Position.At({X, Y});
                if (Stone == 'x' || Stone == 'o') Place(Y * Size + X, Stone == Claimer ? 0 : 1);
            }
        Mark.fill(0);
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
        for (int Segment : Segments().ByCell[size_t(Cell)]) ++Count[size_t(Segment)][size_t(Side)];
        Hash ^= SquareKey(Cell, Side);
    }
    void Remove(int Cell) {
        int Side = Board[size_t(Cell)];
        Board[size_t(Cell)] = -1;
        for (int Segment : Segments().ByCell[size_t(Cell)]) --Count[size_t(Segment)][size_t(Side)];
        Hash ^= SquareKey(Cell, Side);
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
    // segment holding four of Side's stones and none of the other's.
    std::vector<int> FiveSquares(int Side) {
        std::vector<int> Squares;
        const TSegments& Table = Segments();
        for (size_t S = 0; S < Table.Cells.size(); ++S) {
            if (Count[S][size_t(Side)] != 4 || Count[S][size_t(1 - Side)] != 0) continue;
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
        const TSegments& Table = Segments();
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
        Play(Threats[0], 0);
        if (OpponentWins(Remaining)) return true;
        Undo(Threats[0]);
        return false;
    }

    const TCheckLimits& Limits;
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
    for (int Y = 0; Y < Size; ++Y)
        for (int X = 0; X < Size; ++X)
            if (Board.At({X, Y}) == '.' && MakesFive(Board, Side, {X, Y}))
                Squares.push_back({X, Y});
    return Squares;
}

bool HasFive(const TPosition& Board) {
    for (int Y = 0; Y < Size; ++Y)
        for (int X = 0; X < Size; ++X) {
            char Side = Board.At({X, Y});
            if (Side != 'x' && Side != 'o') continue;
            for (const auto& D : Directions) {
                int K = 1;
                while (K < 5 && OnBoard(X + K * D[0], Y + K * D[1]) &&
                       Board.At({X + K * D[0], Y + K * D[1]}) == Side)
                    ++K;
                if (K == 5) return true;
            }
        }
    return false;
}

TCheckResult CheckClaim(const TPosition& Position, char Claimer, TPoint Move,
                        const TCheckLimits& Limits) {
    TCheckResult Result;
    if ((Claimer != 'x' && Claimer != 'o') || !OnBoard(Move.X, Move.Y) ||
        Position.At(Move) != '.' || HasFive(Position))
        return Result;
    TPosition After = Position;
    After.Set(Move, Claimer);
    if (HasFive(After)) {
        Result.Verdict = TVerdict::NotRefuted;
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
    if ((Claimer != 'x' && Claimer != 'o') || !OnBoard(Move.X, Move.Y) ||
        Position.At(Move) != '.' || HasFive(Position))
        return false;
    const char Opponent = OtherSide(Claimer);
    TPosition Board = Position;
    Board.Set(Move, Claimer);
    if (HasFive(Board)) return false;
    size_t Next = 0;
    while (true) {
        // The opponent to move.
        if (Next == Line.size()) return false;
        TPoint P = Line[Next++];
        if (!OnBoard(P.X, P.Y) || Board.At(P) != '.') return false;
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
        if (Fives.size() != 1 || Next == Line.size() || !(Line[Next] == Fives[0])) return false;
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
