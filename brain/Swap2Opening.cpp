#include "brain/Swap2Opening.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Clock.h"
#include "platform/Random.h"
#include "turn/TurnDriver.h"

namespace zivor {

namespace {

// The protocol's "no limit" for the game time.
constexpr int64_t UnlimitedMs = 2147483647;
// No single search of a choice takes longer, however long the turn may be.
constexpr int64_t LongestSearchMs = 1000;
// The time of a whole choice when the manager sent no time limit.
constexpr double NoBudgetMs = 10000;
// Candidates that get the searches after the static evaluation has ranked them all.
constexpr size_t SearchedCandidates = 4;
// Candidates whose judged balance is within this much of the best one are equally good; one of
// them is drawn at random, so the engine's openings vary from game to game.
constexpr int32_t EqualBalance = 20;
// Squares for white's stone of the two more, the best for white by the static evaluation.
constexpr size_t WhiteStoneChoices = 8;
// How far (in either coordinate) from the stones so far the stones of an opening are placed.
constexpr int Reach = 2;

// A board of side codes that can be copied as a value.
struct TGrid {
    uint8_t At[BoardSize][BoardSize] = {};
};

// Grid as a position for the turn path, with Mover as the engine's side.
TPosition ToPosition(const TGrid& Grid, uint8_t Mover) {
    TPosition Position;
    Position.MySide = Mover;
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) Position.Stones[X][Y] = Grid.At[X][Y];
    return Position;
}

// Shares out the time of one choice among its searches: each search gets an equal part of what
// is left, at most LongestSearchMs.
class TChoiceTime {
public:
    TChoiceTime(const TSwap2Request& Request, int Searches)
        : Start(Request.StartTime), Left(std::max(Searches, 1)) {
        if (Request.Budget) {
            // The move's budget as the turn path reads it, of which the searches use five sixths.
            double Budget = std::min(static_cast<double>(Request.Budget->T2) / 5.0,
                                     static_cast<double>(Request.Budget->T1ms));
            TotalMs = std::max(Budget, 0.0) * 5.0 / 6.0;
        }
    }
    // The budget of the next search, in milliseconds.
    int64_t NextShare() {
        double Spent = (NowDays() - Start) * MillisecondsPerDay;
        double Share = std::max(TotalMs - Spent, 0.0) / Left;
        Left = std::max(Left - 1, 1);
        return static_cast<int64_t>(std::min(Share, static_cast<double>(LongestSearchMs)));
    }

private:
    double Start;
    int Left;
    double TotalMs = NoBudgetMs;
};

// What the engine thinks of a position with Mover to move.
struct TJudgement {
    int32_t Value = 0;  // the balance from Mover's view along two plies of the engine's play
    bool Moved = false; // Mover's best move was found
    TSquare Move;       // that move
};

// Judges Grid with Mover to move: the engine's move for Mover and the engine's reply to it,
// each chosen through the shared turn path at a share of the choice's time. The static balance
// swings with every stone towards the side that just moved, so the judgement is the mean of the
// balances after the move and after the reply (one with each side to move), from Mover's view.
TJudgement Judge(const TGrid& Grid, uint8_t Mover, TChoiceTime& Time, const TSwap2Request& Asked) {
    TJudgement Judgement;
    TGrid Line = Grid;
    uint8_t Side = Mover;
    int32_t Balances[2] = {};
    int Plies = 0;
    for (; Plies < 2; ++Plies) {
        TMoveRequest Request;
        Request.Position = ToPosition(Line, Side);
        Request.StartTime = NowDays();
        Request.Budget = TTimeBudget{UnlimitedMs, Time.NextShare()};
        Request.BookBase = Asked.BookBase;
        Request.LearningFolder.clear(); // a judgement is no game: nothing is learnt from it
        Request.Control.Stop = Asked.Stop;
        Request.Rules = Asked.Rules;
        TMoveAnswer Answer = PlayMove(Request);
        if (!Answer.Moved || !OnBoard(Answer.X, Answer.Y) ||
            Line.At[Answer.X][Answer.Y] != SideNone)
            break;
        Line.At[Answer.X][Answer.Y] = Side;
        Balances[Plies] = StaticBalance(ToPosition(Line, Mover), Asked.Rules);
        if (Plies == 0) {
            Judgement.Moved = true;
            Judgement.Move = {Answer.X, Answer.Y};
        }
        Side = OpponentOf[Side];
    }
    if (Plies == 0) Balances[0] = StaticBalance(ToPosition(Line, Mover), Asked.Rules); // full board
    Judgement.Value = Plies == 2 ? (Balances[0] + Balances[1]) / 2 : Balances[0];
    return Judgement;
}

// A candidate of a choice: the stones it adds and the balance found for it, white to move.
struct TCandidate {
    std::vector<TSquare> Placed;
    int32_t Balance = 0;
    bool Judged = false; // Balance is the searches' judgement, not the static balance
};

// Grid with the stones Placed added, each of the side at its index in Sides.
TGrid WithStones(const TGrid& Grid, const std::vector<TSquare>& Placed,
                 const std::vector<uint8_t>& Sides) {
    TGrid Out = Grid;
    for (size_t I = 0; I < Placed.size(); ++I) Out.At[Placed[I].X][Placed[I].Y] = Sides[I];
    return Out;
}

// Of Candidates (each adding stones of Sides to Grid, white to move after them), the one the
// engine finds most balanced. The static balance with white to move leans towards black, who
// has a stone more, by an amount the searches tell: the candidate of median static balance is
// judged first, its difference calibrates the static balance of all, the few then nearest to
// even are judged too, and one of those within EqualBalance of the most balanced is drawn.
TCandidate MostBalanced(const TGrid& Grid, std::vector<TCandidate> Candidates,
                        const std::vector<uint8_t>& Sides, TChoiceTime& Time,
                        const TSwap2Request& Asked) {
    auto JudgeOne = [&](TCandidate& C) {
        C.Balance = Judge(WithStones(Grid, C.Placed, Sides), SideO, Time, Asked).Value;
        C.Judged = true;
    };
    for (TCandidate& C : Candidates)
        C.Balance = StaticBalance(ToPosition(WithStones(Grid, C.Placed, Sides), SideO), Asked.Rules);
    // The stable sorts keep the generation order among equals, so fixed draws pick the same.
    std::stable_sort(
        Candidates.begin(), Candidates.end(),
        [](const TCandidate& A, const TCandidate& B) { return A.Balance < B.Balance; });
    TCandidate& Probe = Candidates[Candidates.size() / 2];
    const int32_t ProbeStatic = Probe.Balance;
    JudgeOne(Probe);
    const int32_t Lean = Probe.Balance - ProbeStatic;
    auto Distance = [Lean](const TCandidate& C) {
        return std::abs(C.Judged ? C.Balance : C.Balance + Lean);
    };
    std::stable_sort(
        Candidates.begin(), Candidates.end(),
        [&](const TCandidate& A, const TCandidate& B) { return Distance(A) < Distance(B); });
    Candidates.resize(std::min(Candidates.size(), SearchedCandidates));
    for (TCandidate& C : Candidates)
        if (!C.Judged) JudgeOne(C);
    int32_t Best = Distance(Candidates.front());
    for (const TCandidate& C : Candidates) Best = std::min(Best, Distance(C));
    std::vector<const TCandidate*> Equal;
    for (const TCandidate& C : Candidates)
        if (Distance(C) <= Best + EqualBalance) Equal.push_back(&C);
    return *Equal[static_cast<size_t>(Random(static_cast<int32_t>(Equal.size())))];
}

// The eight symmetries of the square board about the centre square: the offset (DX, DY) in
// symmetry S.
TSquare Transformed(int S, int DX, int DY) {
    if (S & 1) DX = -DX;
    if (S & 2) DY = -DY;
    if (S & 4) std::swap(DX, DY);
    return {DX, DY};
}

// The centre square of the game's board, where the first stone of an opening goes.
TSquare CentreOf(const TGameRules& Rules) {
    return {(Rules.Width - 1) / 2, (Rules.Height - 1) / 2};
}

// The openings of three stones: black in the centre, white and black near it, one of each set
// that the board's symmetries map onto each other.
std::vector<TCandidate> OpeningCandidates(TSquare Centre) {
    std::vector<TSquare> Near;
    for (int DX = -Reach; DX <= Reach; ++DX)
        for (int DY = -Reach; DY <= Reach; ++DY)
            if (DX != 0 || DY != 0) Near.push_back({DX, DY});
    constexpr int Span = 2 * Reach + 1;
    auto Key = [](TSquare W, TSquare B) {
        return (((W.X + Reach) * Span + W.Y + Reach) * Span + B.X + Reach) * Span + B.Y + Reach;
    };
    std::vector<TCandidate> Candidates;
    for (TSquare W : Near)
        for (TSquare B : Near) {
            if (W == B) continue;
            bool Least = true;
            for (int S = 1; S < 8 && Least; ++S)
                Least = Key(W, B) <= Key(Transformed(S, W.X, W.Y), Transformed(S, B.X, B.Y));
            if (!Least) continue;
            Candidates.push_back(
                {{Centre, {Centre.X + W.X, Centre.Y + W.Y}, {Centre.X + B.X, Centre.Y + B.Y}}, 0});
        }
    return Candidates;
}

// The empty squares of the game's board within Reach of a stone of Grid, in scan order.
std::vector<TSquare> SquaresNear(const TGrid& Grid, const TGameRules& Rules) {
    std::vector<TSquare> Squares;
    for (int X = 0; X < Rules.Width; ++X)
        for (int Y = 0; Y < Rules.Height; ++Y) {
            if (Grid.At[X][Y] != SideNone) continue;
            bool Near = false;
            for (int SX = std::max(X - Reach, 0); SX <= std::min(X + Reach, Rules.Width - 1); ++SX)
                for (int SY = std::max(Y - Reach, 0); SY <= std::min(Y + Reach, Rules.Height - 1);
                     ++SY)
                    Near = Near || Grid.At[SX][SY] != SideNone;
            if (Near) Squares.push_back({X, Y});
        }
    return Squares;
}

// The number of stones on Grid.
int CountStones(const TGrid& Grid) {
    int N = 0;
    for (const auto& Column : Grid.At)
        for (uint8_t C : Column) N += C != SideNone;
    return N;
}

} // namespace

bool IsSwap2Count(int Stones) {
    return Stones == 0 || Stones == 3 || Stones == 5;
}

TSwap2Answer ChooseSwap2(const TSwap2Request& Request) {
    TGrid Grid;
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) Grid.At[X][Y] = Request.Stones[X][Y];
    TSwap2Answer Answer;
    const int Stones = CountStones(Grid);

    if (Stones == 0) {
        // Two searches for each judged opening, the probe among them.
        TChoiceTime Time(Request, 2 * static_cast<int>(SearchedCandidates + 1));
        const TSquare Centre = CentreOf(Request.Rules);
        TCandidate Opening =
            MostBalanced(Grid, OpeningCandidates(Centre), {SideX, SideO, SideX}, Time, Request);
        // Any symmetry of a balanced opening is as balanced: one is drawn for variety.
        const int S = Random(8);
        for (TSquare& Stone : Opening.Placed) {
            TSquare Offset = Transformed(S, Stone.X - Centre.X, Stone.Y - Centre.Y);
            Stone = {Centre.X + Offset.X, Centre.Y + Offset.Y};
        }
        Answer.Placed = Opening.Placed;
        return Answer;
    }

    if (Stones == 3) {
        // Two searches for the position as it is and for each judged pair of stones.
        TChoiceTime Time(Request, 2 * static_cast<int>(SearchedCandidates + 2));
        const TJudgement AsItIs = Judge(Grid, SideO, Time, Request);
        // White's stone among the squares the static evaluation likes best for white, black's
        // anywhere near.
        const std::vector<TSquare> Near = SquaresNear(Grid, Request.Rules);
        std::vector<std::pair<int32_t, TSquare>> WhiteSquares;
        for (TSquare W : Near)
            WhiteSquares.push_back(
                {-StaticBalance(ToPosition(WithStones(Grid, {W}, {SideO}), SideO), Request.Rules),
                 W});
        std::stable_sort(WhiteSquares.begin(), WhiteSquares.end(),
                         [](const auto& A, const auto& B) { return A.first < B.first; });
        WhiteSquares.resize(std::min(WhiteSquares.size(), WhiteStoneChoices));
        std::vector<TCandidate> Pairs;
        for (auto [Value, W] : WhiteSquares)
            for (TSquare B : Near)
                if (!(W == B)) Pairs.push_back({{W, B}, 0});
        TCandidate Pair = MostBalanced(Grid, Pairs, {SideO, SideX}, Time, Request);
        // Taking black leaves white to move in the position as it is, worth -AsItIs; staying
        // white and playing white's move is worth AsItIs; the two stones leave the opponent
        // the choice of the better side of a position about Pair.Balance from even.
        const int32_t Offer = -std::abs(Pair.Balance);
        if (-AsItIs.Value >= std::max(AsItIs.Value, Offer)) {
            Answer.Swap = true;
        } else if (AsItIs.Moved && AsItIs.Value >= Offer) {
            Answer.Placed = {AsItIs.Move};
        } else {
            Answer.Placed = Pair.Placed;
        }
        return Answer;
    }

    // Five stones: white's move if white stands at least even after it, else black.
    TChoiceTime Time(Request, 2);
    TJudgement White = Judge(Grid, SideO, Time, Request);
    if (White.Moved && White.Value >= 0)
        Answer.Placed = {White.Move};
    else
        Answer.Swap = true;
    return Answer;
}

} // namespace zivor
