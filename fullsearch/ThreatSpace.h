#pragma once
// Threat-space search of the full-time search: wins by fours and by threes and fours with a
// three-valued answer and a table of their own, and the root threat guard that drops the root
// moves after which the opponent wins by threats.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fullsearch/FullSearch.h"

namespace zivor {

// What a threat search showed: a win for the attacker, none within its depth, or nothing
// either way before its budget ran out.
enum class TThreatResult : int8_t { Loss = 0, Win = 1, Unknown = 2 };

// One entry of the threat searches' table: the position's key (with what was asked mixed in),
// what was shown and to what depth, and the first move of a win.
struct TThreatEntry {
    uint64_t Key = 0;
    int16_t Move = -1;
    int8_t Depth = 0;  // attacking moves a refutation covers; a win holds at any depth
    int8_t Result = 0; // 0 empty, 1 the attacker wins, −1 refuted to Depth
    int32_t Pad = 0;
};
static_assert(sizeof(TThreatEntry) == 16);

// A table of threat-search results, one entry per slot, allocated once. A win stays true for its
// position forever and gives way to no refutation of another; a refutation only says that no
// win was found within its depth.
class TThreatTable {
public:
    // A table of Entries slots, a power of two.
    explicit TThreatTable(size_t Entries);
    // The entry of Key, or null.
    const TThreatEntry* Lookup(uint64_t Key) const;
    // Stores what a search showed for Key (Unknown is never stored).
    void Remember(uint64_t Key, TThreatResult Result, int Depth, int Move);
    // Empties every slot.
    void Clear();

private:
    std::unique_ptr<TThreatEntry[]> Slots;
    size_t Mask;
};

// The table of the searches on the search board (a mebibyte).
TThreatTable& BoardThreats();
// The table of the node search on the line masks: a quarter of a mebibyte, so that the search
// asked at every node finds it in the nearer caches.
TThreatTable& NodeThreats();

// Whether the side to move wins by consecutive fours within MaxDepth attacking moves; on a win
// the first move goes to Move (X·20 + Y). The board is left as it was.
TThreatResult SolveVcf(TSearchBoard& B, int MaxDepth, TThreatBudget& Budget, int32_t& Move);

// Whether the side to move wins by fours and open threes within MaxDepth attacking moves, every
// defence of a three (the squares that stop it, the defender's own fours and its win by fours)
// answered, so a win is a proof. Before its first three or four a line may also start with up
// to QuietMoves quiet moves that threaten a win by fours, each answered by every square within
// two of a stone. Deepens one attacking move at a time; on a win the first move goes to Move.
TThreatResult SolveVct(TSearchBoard& B, int MaxDepth, TThreatBudget& Budget, int32_t& Move,
                       int QuietMoves = 0);

// Quiet moves a line of the root's and the guard's searches by threats may start with.
constexpr int RootQuietMoves = 1;

// The squares of the win by fours of the side to move on B that the table holds once SolveVcf
// has found it: the attacker's fours and the defender's blocks in order, into Line (room for
// Room squares); returns their number. B is left as it was.
int VcfLine(TSearchBoard& B, int16_t* Line, int Room);

// The squares of a win by fours the node search found: the attacker's fours and the
// defender's blocks, last first.
struct TMaskLine {
    int16_t Squares[64];
    int Count = 0;
    // Appends Square while there is room.
    void Add(int Square);
};

// Whether colour index Attacker wins on B by consecutive fours within MaxDepth of them, the
// first from its four squares and each next one on the lines of the one before, whoever is to
// move on B (which must hold no five-square or open four of either side). Plays on a copy of
// the line masks only, reading every code from the threat detector, so it is cheap enough for
// every node of the search. With Line, a win's squares go there.
TThreatResult FindNodeVcf(const TSearchBoard& B, int Attacker, int MaxDepth, TThreatBudget& Budget,
                          TMaskLine* Line);

// Empties both threat tables (for runs that must repeat exactly).
void ClearThreatTable();

// Attacking moves the guard's searches look ahead.
constexpr int GuardDepth = 16;

// What the root threat guard did.
struct TGuardReport {
    int Checked = 0;         // root moves checked
    int Dropped = 0;         // root moves dropped as lost
    int64_t Nodes = 0;       // threat-search nodes spent
    bool PassThreat = false; // the opponent would win by threats if the side to move passed
};

// Checks the N root moves of B (the side to move's, best first) against the opponent's win by
// threats after each (LosesToThreats), within Budget threat-search nodes in all, ProofBudget
// proof nodes per move and Deadline (a date-time in days, 0 for none), and removes from Moves
// those after which the opponent wins, as long as another move remains; N is updated (Stop, set
// from another thread, ends the checks). When the opponent has no such win even after a pass,
// no move is checked: a stone of the side to move never helps the opponent (but for renju's
// black, whose own stone can forbid the square of its defence).
TGuardReport GuardRootMoves(TSearchBoard& B, TScoredMove* Moves, int& N, int64_t Budget,
                            int32_t ProofBudget, double Deadline,
                            const std::atomic<bool>* Stop = nullptr);

// Whether the opponent wins by threats after the side to move plays Move (X·20 + Y) on B: the
// threat search within VctBudget nodes, then, when the move leaves the opponent free to
// attack, the proof search within ProofBudget nodes; both give up at Deadline or when Stop is
// set. Nodes receives what both spent; B is left as it was.
bool LosesToThreats(TSearchBoard& B, int Move, int64_t VctBudget, int32_t ProofBudget,
                    double Deadline, int64_t& Nodes, const std::atomic<bool>* Stop = nullptr);

} // namespace zivor
