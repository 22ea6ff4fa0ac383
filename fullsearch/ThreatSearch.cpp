// The threat searches of the full-time search on its search board: wins by consecutive fours,
// and wins by fours and open threes with every defence of a three answered, both with a small
// table of their own that keeps proofs and refutations from call to call.

#include <algorithm>
#include <array>

#include "board/Patterns.h"
#include "board/RuleCodes.h"
#include "board/RunLists.h"
#include "fullsearch/FullSearch.h"
#include "fullsearch/ThreatSpace.h"

namespace zivor {

namespace {

// Squares of one candidate list, copied out: making moves reorders the lists.
struct TSquares {
    std::array<int16_t, BoardSize * BoardSize> Items;
    int Count = 0;
    void Add(int X, int Y) {
        const int16_t S = int16_t(X * BoardSize + Y);
        for (int I = 0; I < Count; ++I)
            if (Items[size_t(I)] == S) return;
        Items[size_t(Count++)] = S;
    }
    void AddAll(const TCandidateList& List) {
        for (int32_t I = 0; I < List.Count(); ++I) Add(List.At(I)->X, List.At(I)->Y);
    }
};

// The first square of List that colour C may play, or null.
const TXY* FirstPlayable(const TSearchBoard& B, const TCandidateList& List, int C) {
    for (int32_t I = 0; I < List.Count(); ++I)
        if (MayPlay(B.Board(), C, List.At(I)->X, List.At(I)->Y)) return List.At(I);
    return nullptr;
}

// Removes from Moves the squares that colour C may not play.
void KeepPlayable(const TSearchBoard& B, TSquares& Moves, int C) {
    if (!RenjuBlack(C)) return;
    int Kept = 0;
    for (int I = 0; I < Moves.Count; ++I) {
        const int16_t M = Moves.Items[size_t(I)];
        if (MayPlay(B.Board(), C, M / BoardSize, M % BoardSize)) Moves.Items[size_t(Kept++)] = M;
    }
    Moves.Count = Kept;
}

// The last column and row of the game's board.
int LastX() {
    return GameRules.Width - 1;
}
int LastY() {
    return GameRules.Height - 1;
}

int32_t Fives(int C) {
    return Lists.FiveSquares[C]->Count();
}

const TXY* FirstFive(int C) {
    return Lists.FiveSquares[C]->At(0);
}

int SquareOf(const TXY* Q) {
    return Q->X * BoardSize + Q->Y;
}

// Whether two squares lie on one line within Reach steps of each other.
bool OnLineWithin(int A, int B, int Reach) {
    const int DX = std::abs(A / BoardSize - B / BoardSize),
              DY = std::abs(A % BoardSize - B % BoardSize);
    return DX <= Reach && DY <= Reach && (DX == 0 || DY == 0 || DX == DY);
}

// ---------------------------------------------------------------------------------------------
// The table

// What a threat search is asked, mixed into the key: the kind of search and whose turn it is
// (the attacker's, or the defender's after a threat).
enum class TThreatNode : int { VcfAttack = 0, VctAttack = 1, VctDefence = 2, QuietDefence = 3 };

// Key words of the node kinds, so one position asked as different nodes keeps apart entries.
constexpr uint64_t NodeTag[4] = {0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL,
                                 0x165667B19E3779F9ULL, 0x27D4EB2F165667C5ULL};

uint64_t TagKey(const TSearchBoard& B, TThreatNode Node) {
    return B.Key() ^ NodeTag[int(Node)];
}

// The key of a node of the search by threats: its threes are looked for near the attacker's
// last two stones, so those squares (−1: none, threes anywhere) are part of what it answers.
uint64_t TagKey(const TSearchBoard& B, TThreatNode Node, int Last, int Before, int Quiet = 0) {
    const uint64_t* Spare = &Zobrist().Stone[0][0][0]; // side code 0 keys no stone
    const uint64_t L = Last >= 0 ? Spare[Last] : 0x5851F42D4C957F2DULL;
    const uint64_t P = Before >= 0 ? Spare[Before] : 0x14057B7EF767814FULL;
    return B.Key() ^ NodeTag[int(Node)] ^ L ^ (P << 1 | P >> 63) ^
           (uint64_t(Quiet) * 0xD6E8FEB86659FD93ULL);
}

// ---------------------------------------------------------------------------------------------
// Ordering

// The ordering keys of a list of squares, one per square.
using TSquareKeys = std::array<int32_t, BoardSize * BoardSize>;

// Sorts Moves by Key, largest first, keeping the order of equal keys: an insertion sort, as
// the lists are short.
void SortByKey(TSquares& Moves, TSquareKeys& Key) {
    for (int I = 1; I < Moves.Count; ++I) {
        const int16_t M = Moves.Items[size_t(I)];
        const int32_t K = Key[size_t(I)];
        int J = I - 1;
        while (J >= 0 && Key[size_t(J)] < K) {
            Moves.Items[size_t(J + 1)] = Moves.Items[size_t(J)];
            Key[size_t(J + 1)] = Key[size_t(J)];
            --J;
        }
        Moves.Items[size_t(J + 1)] = M;
        Key[size_t(J + 1)] = K;
    }
}

// Orders attacking moves: the strongest threats first, those on a line near the attacker's
// last stone before others, then by the attacker's potential at the square.
void OrderAttacks(const TSearchBoard& B, TSquares& Moves, int A) {
    const int Last = B.Ply() >= 2 ? B.MoveAt(B.Ply() - 2) : -1;
    TSquareKeys Key;
    for (int I = 0; I < Moves.Count; ++I) {
        const int M = Moves.Items[size_t(I)];
        const TCell& C = B.Cell(M / BoardSize, M % BoardSize);
        const int32_t Rank = ThreatRank(C.DirCodes, A);
        Key[size_t(I)] = (Rank >= RankDoubleThree ? Rank / 64 : 0) +
                         B.PotentialAt(M / BoardSize, M % BoardSize, A) +
                         (Last >= 0 && OnLineWithin(M, Last, 4) ? 10000 : 0);
    }
    SortByKey(Moves, Key);
}

// Orders the defender's answers: those that make threats of its own or stop most of the
// attacker's first.
void OrderDefences(const TSearchBoard& B, TSquares& Moves, int D) {
    TSquareKeys Key;
    for (int I = 0; I < Moves.Count; ++I) {
        const int M = Moves.Items[size_t(I)];
        Key[size_t(I)] = OrderScore(B.Cell(M / BoardSize, M % BoardSize), D);
    }
    SortByKey(Moves, Key);
}

// What an attacker's node has shown so far over the moves it tried: a win ends it, and a move
// that ran out of budget leaves it unknown rather than refuted. Kept in the table under Key.
struct TAttackFold {
    uint64_t Key;
    int Left;
    int32_t* First;
    TThreatResult Result = TThreatResult::Loss;

    // Takes the outcome R of move M; true when it won.
    bool Take(TThreatResult R, int M) {
        if (R == TThreatResult::Win) {
            BoardThreats().Remember(Key, R, Left, M);
            if (First) *First = M;
            Result = R;
            return true;
        }
        if (R == TThreatResult::Unknown) Result = R;
        return false;
    }
    // The node's outcome once every move was tried.
    TThreatResult Finish() {
        if (Result == TThreatResult::Loss) BoardThreats().Remember(Key, Result, Left, -1);
        return Result;
    }
};

// ---------------------------------------------------------------------------------------------
// Wins by fours

// One attacking level of the search by fours: the attacker is to move, Left attacking moves
// remain.
TThreatResult VcfStep(TSearchBoard& B, int Left, TThreatBudget& Budget, int32_t* First) {
    const int A = B.Mover(), D = 1 - A;
    if (Fives(A) > 0) {
        if (First) *First = SquareOf(FirstFive(A));
        return TThreatResult::Win;
    }
    if (Fives(D) >= 2) return TThreatResult::Loss;
    TSquares Moves;
    if (Fives(D) == 1) {
        // The defender's four must be blocked, and only a block that is a four goes on.
        const TXY* F = FirstFive(D);
        if (B.Cell(F->X, F->Y).Best[A] < 7 || !MayPlay(B.Board(), A, F->X, F->Y))
            return TThreatResult::Loss;
        Moves.Add(F->X, F->Y);
    } else {
        if (const TXY* F = FirstPlayable(B, *Lists.OpenFourSquares[A], A)) {
            if (First) *First = SquareOf(F);
            return TThreatResult::Win;
        }
        Moves.AddAll(*Lists.FourSquares[A]);
        KeepPlayable(B, Moves, A);
    }
    if (Left <= 0 || Moves.Count == 0) return TThreatResult::Loss;
    const uint64_t Key = TagKey(B, TThreatNode::VcfAttack);
    if (const TThreatEntry* E = BoardThreats().Lookup(Key)) {
        if (E->Result > 0) {
            if (First) *First = E->Move;
            return TThreatResult::Win;
        }
        if (E->Depth >= Left) return TThreatResult::Loss;
    }
    OrderAttacks(B, Moves, A);
    TAttackFold Fold{Key, Left, First};
    for (int I = 0; I < Moves.Count; ++I) {
        if (Budget.Spent()) return TThreatResult::Unknown;
        const int M = Moves.Items[size_t(I)];
        B.Make(M / BoardSize, M % BoardSize);
        TThreatResult R = TThreatResult::Loss;
        if (Fives(A) >= 2) {
            R = TThreatResult::Win; // two five-squares: one block cannot stop both
        } else if (Fives(A) == 1) {
            const TXY* F = FirstFive(A);
            if (!MayPlay(B.Board(), D, F->X, F->Y)) {
                R = TThreatResult::Win; // renju's black may not block there
            } else {
                B.Make(F->X, F->Y);
                R = VcfStep(B, Left - 1, Budget, nullptr);
                B.Unmake();
            }
        }
        B.Unmake();
        if (Fold.Take(R, M)) return R;
    }
    return Fold.Finish();
}

// ---------------------------------------------------------------------------------------------
// Wins by threats

// The state of one search by threats: the ply it started at, the attacker's moves on the
// current line (its threats, and −1 for the blocks of the defender's fours), and the budget of
// the defender's own wins by fours that refute a three at once.
struct TVctRun {
    int RootPly = 0;
    int64_t CounterBudget = 40;
    int16_t Attack[FullMaxPly + 2] = {};
    // Quiet moves that threaten a win by fours are tried only before the first three or four
    // of a line, and at most this many of them.
    int QuietLeft = 0;
    int Threats = 0;

    // How many quiet moves the attacker may still try from here, part of what a node answers.
    int QuietAllowed() const { return Threats == 0 ? QuietLeft : 0; }

    // The attacker's last two threats at or before ply From (−1 where there are fewer): the
    // lines its next threes come from. Blocks are passed over, so a counter-four of the
    // defender does not draw the attack away.
    void Recent(int From, int& Last, int& Before) const {
        Last = Before = -1;
        for (int P = From; P >= RootPly; P -= 2) {
            if (Attack[P] < 0) continue;
            if (Last < 0) {
                Last = Attack[P];
            } else {
                Before = Attack[P];
                return;
            }
        }
    }
};

TThreatResult VctOr(TSearchBoard& B, TVctRun& Run, int Left, TThreatBudget& Budget, int32_t* First);

// What the table and the defender's own win by fours already tell of a defender's node of Key
// with Left attacking moves to go: a win or a refutation, or Unknown when the answers must be
// searched.
TThreatResult DefenceShortcut(TSearchBoard& B, const TVctRun& Run, uint64_t Key, int Left,
                              TThreatBudget& Budget) {
    if (const TThreatEntry* E = BoardThreats().Lookup(Key)) {
        if (E->Result > 0) return TThreatResult::Win;
        if (E->Depth >= Left) return TThreatResult::Loss;
    }
    // A win of the defender's by fours comes before any threat of the attacker's but a four.
    TThreatBudget Counter{std::min(Run.CounterBudget, Budget.Nodes), 0, Budget.Deadline};
    const TThreatResult R = VcfStep(B, 16, Counter, nullptr);
    Budget.Nodes -= Counter.Used;
    Budget.Used += Counter.Used;
    if (R != TThreatResult::Win) return TThreatResult::Unknown;
    BoardThreats().Remember(Key, TThreatResult::Loss, 127, -1);
    return TThreatResult::Loss;
}

// Tries every answer of Moves for the defender to move on B: the attacker wins only when each
// fails. The outcome is kept under Key (0: not kept).
TThreatResult EveryAnswerFails(TSearchBoard& B, TVctRun& Run, const TSquares& Moves, int Left,
                               TThreatBudget& Budget, uint64_t Key) {
    for (int I = 0; I < Moves.Count; ++I) {
        if (Budget.Spent()) return TThreatResult::Unknown;
        const int M = Moves.Items[size_t(I)];
        B.Make(M / BoardSize, M % BoardSize);
        const TThreatResult R = VctOr(B, Run, Left, Budget, nullptr);
        B.Unmake();
        if (R != TThreatResult::Win) {
            if (Key && R == TThreatResult::Loss) BoardThreats().Remember(Key, R, Left, -1);
            return R;
        }
    }
    if (Key) BoardThreats().Remember(Key, TThreatResult::Win, Left, -1);
    return TThreatResult::Win;
}

// The defender's level of the search by threats: the attacker has just moved, and every
// answer of the defender must fail.
TThreatResult VctAnd(TSearchBoard& B, TVctRun& Run, int Left, TThreatBudget& Budget) {
    const int D = B.Mover(), A = 1 - D;
    if (Fives(D) > 0) return TThreatResult::Loss;
    if (Fives(A) >= 2) return TThreatResult::Win;
    TSquares Moves;
    uint64_t Key = 0;
    if (Fives(A) == 1) {
        const TXY* F = FirstFive(A);
        Moves.Add(F->X, F->Y);
    } else if (Lists.OpenFourSquares[A]->Count() > 0) {
        int Last, Before;
        Run.Recent(B.Ply() - 1, Last, Before);
        Key = TagKey(B, TThreatNode::VctDefence, Last, Before);
        const TThreatResult Known = DefenceShortcut(B, Run, Key, Left, Budget);
        if (Known != TThreatResult::Unknown) return Known;
        // The three is stopped only on a line through one of its open-four squares, on a
        // square where the attacker would make a four or more; the defender may also answer
        // with a four of his own, which the attacker must block first.
        const TCandidateList& Open = *Lists.OpenFourSquares[A];
        Moves.AddAll(Open);
        const TCandidateList& Fours = *Lists.FourSquares[A];
        for (int32_t I = 0; I < Fours.Count(); ++I) {
            const int Q = SquareOf(Fours.At(I));
            for (int32_t J = 0; J < Open.Count(); ++J)
                if (OnLineWithin(Q, SquareOf(Open.At(J)), 5)) {
                    Moves.Add(Q / BoardSize, Q % BoardSize);
                    break;
                }
        }
        Moves.AddAll(*Lists.OpenFourSquares[D]);
        Moves.AddAll(*Lists.FourSquares[D]);
        OrderDefences(B, Moves, D);
    } else {
        return TThreatResult::Loss; // no threat stands: the defender is free
    }
    // Renju's black has no answer on a forbidden square; with none left the threat wins.
    KeepPlayable(B, Moves, D);
    return EveryAnswerFails(B, Run, Moves, Left, Budget, Key);
}

// The defender's level after a quiet move of the attacker's that threatens a win by fours:
// every empty square within two of a stone (where every defence of a four and every four lies)
// is an answer, and each must fail.
TThreatResult VctQuiet(TSearchBoard& B, TVctRun& Run, int Left, TThreatBudget& Budget) {
    const int D = B.Mover();
    if (Fives(D) > 0) return TThreatResult::Loss;
    int Last, Before;
    Run.Recent(B.Ply() - 1, Last, Before);
    const uint64_t Key = TagKey(B, TThreatNode::QuietDefence, Last, Before, Run.QuietAllowed());
    const TThreatResult Known = DefenceShortcut(B, Run, Key, Left, Budget);
    if (Known != TThreatResult::Unknown) return Known;
    TSquares Moves;
    const TBoard& Board = B.Board();
    for (int X = std::max(0, Board.MinX - 2); X <= std::min(LastX(), Board.MaxX + 2); ++X)
        for (int Y = std::max(0, Board.MinY - 2); Y <= std::min(LastY(), Board.MaxY + 2); ++Y)
            if (B.Cell(X, Y).Content == SideNone && B.Near(X, Y) && MayPlay(B.Board(), D, X, Y))
                Moves.Items[size_t(Moves.Count++)] = int16_t(X * BoardSize + Y);
    OrderDefences(B, Moves, D);
    return EveryAnswerFails(B, Run, Moves, Left, Budget, Key);
}

// The attacker's level of the search by threats: fours anywhere, open threes anywhere for the
// first two threats and then on the lines of the attacker's last two.
TThreatResult VctOr(TSearchBoard& B, TVctRun& Run, int Left, TThreatBudget& Budget,
                    int32_t* First) {
    const int A = B.Mover(), D = 1 - A;
    if (Fives(A) > 0) {
        if (First) *First = SquareOf(FirstFive(A));
        return TThreatResult::Win;
    }
    if (Fives(D) >= 2) return TThreatResult::Loss;
    const int Ply = B.Ply();
    int Last, Before;
    Run.Recent(Ply - 2, Last, Before);
    TSquares Moves;
    const bool Block = Fives(D) == 1;
    if (Block) {
        const TXY* F = FirstFive(D);
        if (!MayPlay(B.Board(), A, F->X, F->Y)) return TThreatResult::Loss;
        Moves.Add(F->X, F->Y);
    } else {
        if (const TXY* F = FirstPlayable(B, *Lists.OpenFourSquares[A], A)) {
            if (First) *First = SquareOf(F);
            return TThreatResult::Win;
        }
        Moves.AddAll(*Lists.FourSquares[A]);
        // Against an open three of the defender a three of the attacker comes too late unless
        // it also stops that three: only threes on the defender's four squares are tried then.
        const bool Stop = Lists.OpenFourSquares[D]->Count() > 0;
        const TCandidateList& Threes = *Lists.ThreeSquares[A];
        for (int32_t I = 0; I < Threes.Count(); ++I) {
            const TXY* T = Threes.At(I);
            const int Q = SquareOf(T);
            if (Stop && !Lists.OpenFourSquares[D]->Contains(T) &&
                !Lists.FourSquares[D]->Contains(T))
                continue;
            if (Before < 0 || OnLineWithin(Q, Last, 4) || OnLineWithin(Q, Before, 4))
                Moves.Add(Q / BoardSize, Q % BoardSize);
        }
        KeepPlayable(B, Moves, A);
    }
    if (Left <= 0 || Moves.Count == 0) return TThreatResult::Loss;
    const uint64_t Key = TagKey(B, TThreatNode::VctAttack, Last, Before, Run.QuietAllowed());
    if (const TThreatEntry* E = BoardThreats().Lookup(Key)) {
        if (E->Result > 0) {
            if (First) *First = E->Move;
            return TThreatResult::Win;
        }
        if (E->Depth >= Left) return TThreatResult::Loss;
    }
    OrderAttacks(B, Moves, A);
    TAttackFold Fold{Key, Left, First};
    for (int I = 0; I < Moves.Count; ++I) {
        if (Budget.Spent()) return TThreatResult::Unknown;
        const int M = Moves.Items[size_t(I)];
        // A block of the defender's four costs no depth: the attack goes on from before it.
        Run.Attack[Ply] = Block ? -1 : int16_t(M);
        ++Run.Threats;
        B.Make(M / BoardSize, M % BoardSize);
        const TThreatResult R = VctAnd(B, Run, Block ? Left : Left - 1, Budget);
        B.Unmake();
        --Run.Threats;
        if (Fold.Take(R, M)) return R;
    }
    // Before the first threat of a line: the quiet moves after which the attacker, were it to
    // move again, would win by fours.
    if (Run.QuietAllowed() > 0 && !Block && Left >= 2 && Lists.OpenFourSquares[D]->Count() == 0) {
        TSquares Quiet;
        const TBoard& Board = B.Board();
        for (int X = std::max(0, Board.MinX - 2); X <= std::min(LastX(), Board.MaxX + 2); ++X)
            for (int Y = std::max(0, Board.MinY - 2); Y <= std::min(LastY(), Board.MaxY + 2); ++Y) {
                const TCell& C = B.Cell(X, Y);
                const int Q = X * BoardSize + Y;
                if (C.Content != SideNone || C.Best[A] < CodeClosedTwo ||
                    C.Best[A] > CodeClosedThree)
                    continue;
                if (Last >= 0 && !OnLineWithin(Q, Last, 4) &&
                    !(Before >= 0 && OnLineWithin(Q, Before, 4)))
                    continue;
                if ((Last < 0 && !B.Near(X, Y)) || !MayPlay(B.Board(), A, X, Y)) continue;
                Quiet.Items[size_t(Quiet.Count++)] = int16_t(Q);
            }
        OrderAttacks(B, Quiet, A);
        for (int I = 0; I < Quiet.Count; ++I) {
            if (Budget.Spent()) return TThreatResult::Unknown;
            const int M = Quiet.Items[size_t(I)];
            B.Make(M / BoardSize, M % BoardSize);
            TThreatBudget Probe{std::min<int64_t>(60, Budget.Nodes), 0, Budget.Deadline};
            B.MakeNull();
            const bool Threat = VcfStep(B, 12, Probe, nullptr) == TThreatResult::Win;
            B.Unmake();
            Budget.Nodes -= Probe.Used;
            Budget.Used += Probe.Used;
            TThreatResult R = TThreatResult::Loss;
            if (Threat) {
                Run.Attack[Ply] = int16_t(M);
                --Run.QuietLeft;
                R = VctQuiet(B, Run, Left - 1, Budget);
                ++Run.QuietLeft;
            }
            B.Unmake();
            if (Fold.Take(R, M)) return R;
        }
    }
    return Fold.Finish();
}

} // namespace

TThreatResult SolveVcf(TSearchBoard& B, int MaxDepth, TThreatBudget& Budget, int32_t& Move) {
    return VcfStep(B, MaxDepth, Budget, &Move);
}

TThreatResult SolveVct(TSearchBoard& B, int MaxDepth, TThreatBudget& Budget, int32_t& Move,
                       int QuietMoves) {
    TVctRun Run;
    Run.RootPly = B.Ply();
    Run.QuietLeft = QuietMoves;
    // Deepening: short wins first, and the refutations of each depth serve the next.
    TThreatResult Result = TThreatResult::Loss;
    for (int Depth = 1; Depth <= MaxDepth; ++Depth) {
        Result = VctOr(B, Run, Depth, Budget, &Move);
        if (Result != TThreatResult::Loss) break;
    }
    return Result;
}

int VcfLine(TSearchBoard& B, int16_t* Line, int Room) {
    const int A = B.Mover(), D = 1 - A;
    int Count = 0, Made = 0;
    auto Add = [&](int Q) {
        if (Count < Room) Line[Count++] = int16_t(Q);
    };
    while (Count + 2 <= Room && B.Ply() < FullMaxPly - 2) {
        if (Fives(A) > 0) {
            Add(SquareOf(FirstFive(A)));
            break;
        }
        if (Fives(D) == 0) {
            if (const TXY* F = FirstPlayable(B, *Lists.OpenFourSquares[A], A)) {
                Add(SquareOf(F));
                break;
            }
        }
        const TThreatEntry* E = BoardThreats().Lookup(TagKey(B, TThreatNode::VcfAttack));
        int M = -1;
        if (Fives(D) == 1)
            M = SquareOf(FirstFive(D));
        else if (E && E->Result > 0)
            M = E->Move;
        if (M < 0 || B.Cell(M / BoardSize, M % BoardSize).Content != SideNone) break;
        Add(M);
        B.Make(M / BoardSize, M % BoardSize);
        ++Made;
        if (Fives(A) != 1 || Fives(D) > 0) break;
        const int F = SquareOf(FirstFive(A));
        Add(F);
        B.Make(F / BoardSize, F % BoardSize);
        ++Made;
    }
    while (Made-- > 0) B.Unmake();
    return Count;
}

bool FindVcf(TSearchBoard& B, int MaxDepth, TThreatBudget& Budget, int32_t& Move) {
    return SolveVcf(B, MaxDepth, Budget, Move) == TThreatResult::Win;
}

bool FindVct(TSearchBoard& B, int MaxDepth, TThreatBudget& Budget, int32_t& Move) {
    return SolveVct(B, MaxDepth, Budget, Move, RootQuietMoves) == TThreatResult::Win;
}

} // namespace zivor
