#include "claims/ClaimSample.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "board/Board.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "runwide/Settings.h"
#include "turn/RunState.h"
#include "turn/TurnDriver.h"

namespace zivor::claims {

namespace {

// The generator of the positions: splitmix64, so that they depend on the seed alone.
class TSampleRandom {
public:
    explicit TSampleRandom(uint64_t Seed) : State(Seed) {}
    // A uniform draw 0 … N − 1 (N small, so the bias is negligible).
    int Next(int N) { return int(Word() % uint64_t(N)); }
    uint64_t Word() {
        uint64_t Z = (State += 0x9E3779B97F4A7C15ull);
        Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
        Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
        return Z ^ (Z >> 31);
    }

private:
    uint64_t State;
};

// A clock that stands still, so the engine's time never runs out.
class TFrozenClock final : public IClock {
public:
    double Now() override { return 45000.0; }
};

// Appends a random empty square of the Span × Span block at the centre to Moves.
void AddRandomStone(TMoves& Moves, check::TPosition& Board, int Span, TSampleRandom& Random) {
    int Low = (Board.Side - Span) / 2;
    while (true) {
        check::TPoint P{Low + Random.Next(Span), Low + Random.Next(Span)};
        if (Board.At(P) != '.') continue;
        Board.Set(P, SideToMove(Moves));
        Moves.push_back(P);
        return;
    }
}

// 4 to 35 random stones, alternately x and o, in the 10 × 10 block at the centre of Game.
TMoves RandomStones(TSampleRandom& Random, const TGame& Game) {
    TMoves Moves;
    check::TPosition Board(Game.Side, Game.Rule);
    int Stones = 4 + Random.Next(32);
    for (int K = 0; K < Stones; ++K) AddRandomStone(Moves, Board, 10, Random);
    return Moves;
}

// The squares where Side makes a four: the two empty squares of every line of five squares
// holding three of Side's stones and nothing else.
std::vector<check::TPoint> FourMoves(const check::TPosition& Board, char Side) {
    static constexpr int Directions[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    std::vector<check::TPoint> Moves;
    for (int Y = 0; Y < Board.Side; ++Y)
        for (int X = 0; X < Board.Side; ++X)
            for (const auto& D : Directions) {
                if (!Board.OnBoard({X + 4 * D[0], Y + 4 * D[1]})) continue;
                int Own = 0, Empty = 0;
                for (int K = 0; K < 5; ++K) {
                    char C = Board.At({X + K * D[0], Y + K * D[1]});
                    Own += C == Side;
                    Empty += C == '.';
                }
                if (Own != 3 || Empty != 2) continue;
                for (int K = 0; K < 5; ++K) {
                    check::TPoint P{X + K * D[0], Y + K * D[1]};
                    if (Board.At(P) == '.' &&
                        std::find(Moves.begin(), Moves.end(), P) == Moves.end())
                        Moves.push_back(P);
                }
            }
    return Moves;
}

// Whether the side to move has a four whose only block gives the opponent two five squares,
// with no five square for either side yet: the checker refutes that four by the block alone.
bool HasTrap(const TMoves& Moves, const TGame& Game) {
    check::TPosition Board = PositionOf(Moves, Game);
    char Side = SideToMove(Moves);
    if (check::HasFive(Board) || !check::FiveSquaresOf(Board, 'x').empty() ||
        !check::FiveSquaresOf(Board, 'o').empty())
        return false;
    // One node settles the forced reply and what it leaves; deeper lines are not wanted.
    check::TCheckLimits OneNode;
    OneNode.MaxNodes = 1;
    for (check::TPoint Four : FourMoves(Board, Side)) {
        check::TCheckResult Result = check::CheckClaim(Board, Side, Four, OneNode);
        if (Result.Verdict != check::TVerdict::Refuted || Result.Line.size() != 1) continue;
        // The refutation is the block itself, not an open four of the opponent's own.
        check::TPosition After = Board;
        After.Set(Four, Side);
        if (check::FiveSquaresOf(After, Side) != Result.Line) continue;
        // And covering one of the opponent's fives makes a four, which looks like an answer.
        After.Set(Result.Line[0], Side == 'x' ? 'o' : 'x');
        std::vector<check::TPoint> Fours = FourMoves(After, Side);
        for (check::TPoint Five : check::FiveSquaresOf(After, Side == 'x' ? 'o' : 'x'))
            if (std::find(Fours.begin(), Fours.end(), Five) != Fours.end()) return true;
    }
    return false;
}

// Count positions of random stones of Game drawn from Seed, each kept only when Keep accepts
// it.
std::vector<TMoves> RandomPositions(int Count, uint64_t Seed, const TGame& Game,
                                    bool (*Keep)(const TMoves&, const TGame&)) {
    std::vector<TMoves> Positions;
    TSampleRandom Random(Seed);
    while (int(Positions.size()) < Count) {
        TMoves Moves = RandomStones(Random, Game);
        if (Keep(Moves, Game)) Positions.push_back(Moves);
    }
    return Positions;
}

// A generator seeded once, which keeps its sequence when the turn path reseeds it from the
// clock, so a turn through the shared path draws from a fixed seed.
class TPinnedRandom final : public IRandom {
public:
    explicit TPinnedRandom(uint64_t Seed) { Inner.Seed(Seed); }
    void Seed(uint64_t) override {}
    int32_t Next(int32_t N) override { return Inner.Next(N); }

private:
    TXoshiroRandom Inner;
};

// The engine's view of Moves: the side to move plays, every stone by its side code.
TPosition EnginePosition(const TMoves& Moves) {
    auto Code = [](char Side) -> uint8_t { return Side == 'x' ? 1 : Side == 'o' ? 2 : 0; };
    check::TPosition Board = PositionOf(Moves);
    TPosition Position;
    Position.MySide = Code(SideToMove(Moves));
    for (int Y = 0; Y < check::Size; ++Y)
        for (int X = 0; X < check::Size; ++X) Position.Stones[X][Y] = Code(Board.At({X, Y}));
    return Position;
}

// Whether Game is the 20 × 20 freestyle game that both engines play.
bool DefaultGame(const TGame& Game) {
    return Game.Side == check::Size && Game.Rule == check::TRule::Freestyle;
}

// Nodes per millisecond of budget of a frozen-clock turn of the full-time search.
constexpr int64_t FrozenNodesPerMs = 40;

// The budget of the self-play moves.
constexpr int SelfPlayBudgetMs = 300;
// Self-play games stop here even without a five.
constexpr size_t SelfPlayMaxStones = 120;

} // namespace

std::string MovesText(const TMoves& Moves) {
    return check::LineText(Moves);
}

bool ParseMoves(const std::string& Text, TMoves& Moves, const TGame& Game) {
    Moves.clear();
    check::TPosition Board(Game.Side, Game.Rule);
    std::istringstream In(Text);
    std::string Word;
    while (In >> Word) {
        int X = -1, Y = -1;
        char Tail = 0;
        if (std::sscanf(Word.c_str(), "%d,%d%c", &X, &Y, &Tail) != 2 || !Board.OnBoard({X, Y}) ||
            Board.At({X, Y}) != '.')
            return false;
        Board.Set({X, Y}, SideToMove(Moves));
        Moves.push_back({X, Y});
    }
    return true;
}

check::TPosition PositionOf(const TMoves& Moves, const TGame& Game) {
    check::TPosition Board(Game.Side, Game.Rule);
    for (size_t K = 0; K < Moves.size(); ++K) Board.Set(Moves[K], K % 2 ? 'o' : 'x');
    return Board;
}

char SideToMove(const TMoves& Moves) {
    return Moves.size() % 2 ? 'o' : 'x';
}

std::vector<TMoves> SelfPlayPositions(int Count, uint64_t Seed, const TGame& Game) {
    std::vector<TMoves> Positions;
    TSampleRandom Random(Seed);
    while (int(Positions.size()) < Count) {
        TMoves Moves;
        check::TPosition Board(Game.Side, Game.Rule);
        int Opening = 2 + Random.Next(4);
        for (int K = 0; K < Opening; ++K) AddRandomStone(Moves, Board, 7, Random);
        while (Moves.size() < SelfPlayMaxStones && int(Positions.size()) < Count) {
            TAnswer Answer = AskEngine(Moves, SelfPlayBudgetMs, TClock::Frozen, Random.Word(),
                                       TSearchKind::Staircase, Game);
            if (!Answer.Moved || Board.At(Answer.Move) != '.') break;
            Positions.push_back(Moves);
            Board.Set(Answer.Move, SideToMove(Moves));
            Moves.push_back(Answer.Move);
            if (check::HasFive(Board) || check::IsForbiddenMove(Board, Answer.Move)) break;
        }
    }
    return Positions;
}

std::vector<TMoves> RandomOpenings(int Count, uint64_t Seed, const TGame& Game) {
    return RandomPositions(Count, Seed ^ 0x5DEECE66Dull, Game,
                           [](const TMoves& Moves, const TGame& In) {
                               return !check::HasFive(PositionOf(Moves, In));
                           });
}

std::vector<TMoves> TrapPositions(int Count, uint64_t Seed, const TGame& Game) {
    return RandomPositions(Count, Seed ^ 0x2545F4914F6CDD1Dull, Game, HasTrap);
}

TAnswer AskEngine(const TMoves& Moves, int BudgetMs, TClock Clock, uint64_t Seed,
                  TSearchKind Search, const TGame& Game) {
    TFrozenClock Frozen;
    TPinnedRandom Random(Seed);
    if (Clock == TClock::Frozen) SetClock(&Frozen);
    SetRandom(&Random);
    // The one turn path, without book or learning files; a fifth of T2 is the budget.
    TMoveRequest Request;
    Request.Position = EnginePosition(Moves);
    Request.StartTime = NowDays();
    Request.Budget = TTimeBudget{int64_t{BudgetMs} * 5, BudgetMs};
    Request.Search = Search;
    Request.Rules = TGameRules{Game.Side, Game.Side, TRule(static_cast<int>(Game.Rule))};
    // The full-time search plays every other game; a frozen clock would never end it.
    if (!DefaultGame(Game) && Clock == TClock::Frozen)
        Request.NodeLimit = int64_t{BudgetMs} * FrozenNodesPerMs;
    TMoveAnswer Chosen = PlayMove(Request);
    SetRandom(nullptr);
    SetClock(nullptr);
    TAnswer Answer;
    Answer.Moved = Chosen.Moved;
    if (Chosen.Moved) Answer.Move = {Chosen.X, Chosen.Y};
    Answer.Status = Chosen.Status;
    return Answer;
}

bool IsWinClaim(const std::string& Status) {
    return Status.rfind("WIN ", 0) == 0;
}

TClaimReport AskAndCheck(const TMoves& Moves, int BudgetMs, TClock Clock, uint64_t Seed,
                         const check::TCheckLimits& Limits, TSearchKind Search, const TGame& Game) {
    TClaimReport Report;
    Report.Answer = AskEngine(Moves, BudgetMs, Clock, Seed, Search, Game);
    Report.Claimed = Report.Answer.Moved && IsWinClaim(Report.Answer.Status);
    if (Report.Claimed)
        Report.Check = check::CheckClaim(PositionOf(Moves, Game), SideToMove(Moves),
                                         Report.Answer.Move, Limits);
    return Report;
}

std::string PrintableStatus(std::string Status) {
    for (char& C : Status)
        if (static_cast<unsigned char>(C) < 32 || static_cast<unsigned char>(C) > 126) C = '?';
    return Status;
}

std::string RefutationText(const TMoves& Moves, int BudgetMs, const TClaimReport& Report) {
    std::string Status = PrintableStatus(Report.Answer.Status);
    return std::string("budget ") + std::to_string(BudgetMs) + " ms: " + SideToMove(Moves) +
           " plays " + check::LineText({Report.Answer.Move}) + " \"" + Status + "\"; refutation " +
           check::LineText(Report.Check.Line) + "; position " + MovesText(Moves);
}

} // namespace zivor::claims
