// Build-time generator of the pattern tables. For every pair of 9-bit windows (own stones,
// blockers) it classifies what a stone of the examined colour on the centre square makes in
// that line and where the resulting threat is completed or stopped, and writes both tables as
// a C++ source file that the engine compiles in. It does so twice: for the freestyle rule, where
// five or more in a row win, and for the exact-five rule, where only five win, which also looks
// at whether an own stone stands on each of the two squares just beyond the window. It can also
// print how often each line code occurs, as a check of the rule.
//
// Usage: zivor-patterns --stats | --exact-stats
//        zivor-patterns --emit <output file>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Entries per table and cells per window.
constexpr int TableSize = 262144;
constexpr int WindowCells = 9;
constexpr int Centre = 4;
// Index bit that marks the centre as an own stone; only entries with it are ever read.
constexpr int CentreIndexBit = 1 << (9 + Centre);
// Reply field value meaning "no square".
constexpr int NoReply = 7;

// Line codes that the rule refers to by name.
constexpr int CodeDead = 0;
constexpr int CodeOne = 1;
constexpr int CodeClosedTwo = 2;
constexpr int CodeOpenTwo = 3;
constexpr int CodeClosedThree = 4;
constexpr int CodeOpenThree = 5;
constexpr int CodeStraightThree = 6;
constexpr int CodeFour = 7;
constexpr int CodeOpenFour = 8;
constexpr int CodeFive = 9;

// The classification of one cell pattern: its line code, the window bit where its stretch
// starts, and the reply squares as distances from that start (−1 when absent).
struct TPattern {
    int8_t Code = -1; // −1 while not yet classified
    int8_t Base = 0;
    int8_t Replies[3] = {-1, -1, -1};
};

// Bits 0 … 8 of a window.
constexpr uint32_t AllCells = 0x1FF;
// The five cells of the five-window starting at S.
constexpr uint32_t FiveWindow(int S) {
    return uint32_t{0x1F} << S;
}
// The four cells S + 1 … S + 4 of an open four starting at S.
constexpr uint32_t FourRun(int S) {
    return uint32_t{0xF} << (S + 1);
}
// The two end cells S and S + 5 of an open four starting at S.
constexpr uint32_t FourEnds(int S) {
    return (uint32_t{1} << S) | (uint32_t{1} << (S + 5));
}

// Own stones on the two squares just beyond the window, as the exact-five rule reads them: bit
// 0 the square before cell 0, bit 1 the one after cell 8. Blockers there change nothing.
constexpr uint32_t OuterBefore = 1, OuterAfter = 2;
constexpr int OuterStates = 4;

// Classifies cell patterns by the line-code rule, remembering every pattern it has seen so
// each one is worked out once. A pattern is keyed by its stone bits and its blocker bits,
// with blockers taking precedence over stones on the same cell, and for the exact-five rule
// by the own stones just beyond the window. Under that rule five stones in a row are a five
// only when no own stone adjoins them, and a stone that makes more than five makes nothing.
class TClassifier {
public:
    explicit TClassifier(bool AExact)
        : Exact(AExact), Memo(Exact ? OuterStates * TableSize : TableSize) {}

    // The classification of the pattern with stones Stones and blockers Blocked (and, under
    // the exact-five rule, the own stones Outer beyond the window).
    const TPattern& Classify(uint32_t Stones, uint32_t Blocked, uint32_t Outer = 0) {
        Stones &= ~Blocked & AllCells;
        Blocked &= AllCells;
        Outer = Exact ? Outer & 3 : 0;
        TPattern& Slot = Memo[(Outer << 18) | (Stones << 9) | Blocked];
        if (Slot.Code < 0) Slot = Compute(Stones, Blocked, Outer);
        return Slot;
    }

    // Under the exact-five rule, whether the centre lies in a run of six or more own stones
    // once it is played.
    static bool Overline(uint32_t Stones, uint32_t Outer) {
        // Cells −1 … 9 as bits 0 … 10, the centre counted as a stone.
        const uint32_t Line = (Outer & OuterBefore) | ((Stones | (1u << Centre)) << 1) |
                              ((Outer & OuterAfter) ? 1u << 10 : 0);
        int Run = 1;
        for (int C = Centre; C >= 0 && ((Line >> C) & 1); --C) ++Run;
        for (int C = Centre + 2; C <= 10 && ((Line >> C) & 1); ++C) ++Run;
        return Run >= 6;
    }

private:
    bool Exact;
    std::vector<TPattern> Memo;

    // Whether own stones adjoin the five-window starting at S on either side, so that filling
    // it makes more than five in a row: never under the freestyle rule.
    bool Adjoined(int S, uint32_t Stones, uint32_t Outer) const {
        if (!Exact) return false;
        const bool Before = S == 0 ? (Outer & OuterBefore) != 0 : ((Stones >> (S - 1)) & 1) != 0;
        const bool After = S == 4 ? (Outer & OuterAfter) != 0 : ((Stones >> (S + 5)) & 1) != 0;
        return Before || After;
    }

    // Applies the ordered tests of the rule to one pattern.
    TPattern Compute(uint32_t Stones, uint32_t Blocked, uint32_t Outer) {
        TPattern P;
        const uint32_t Empty = AllCells & ~Stones & ~Blocked;
        auto IsFree = [&](int S) { return (Blocked & FiveWindow(S)) == 0; };
        auto StonesIn = [&](int S) { return __builtin_popcount(Stones & FiveWindow(S)); };

        // Test 1: a blocked centre or no room for five through it; under the exact-five rule
        // also a stone that makes six or more, which no later stone can turn into a five.
        bool AnyFree = false;
        for (int S = 0; S <= 4; ++S) AnyFree |= IsFree(S);
        if ((Blocked & (1u << Centre)) != 0 || !AnyFree || (Exact && Overline(Stones, Outer))) {
            P.Code = CodeDead;
            return P;
        }
        // Test 2: five in a free five-window (under the freestyle rule an overline holds one
        // too).
        for (int S = 0; S <= 4; ++S) {
            if (IsFree(S) && StonesIn(S) == 5 && !Adjoined(S, Stones, Outer))
                return Make(CodeFive, S);
        }
        // Test 3: four consecutive stones with both ends empty, each end making five.
        for (int S = 0; S <= 3; ++S) {
            if ((Stones & FourRun(S)) == FourRun(S) && (Empty & FourEnds(S)) == FourEnds(S) &&
                !Adjoined(S, Stones, Outer) && !Adjoined(S + 1, Stones, Outer)) {
                return Make(CodeOpenFour, S, 0, 5);
            }
        }
        // Test 4: four stones in a free five-window that its one empty cell makes a five; the
        // reply is that cell.
        for (int S = 0; S <= 4; ++S) {
            if (IsFree(S) && StonesIn(S) == 4 && !Adjoined(S, Stones, Outer)) {
                const int Gap = __builtin_ctz(Empty & FiveWindow(S));
                return Make(CodeFour, S, Gap - S);
            }
        }
        // Test 5: what one more stone on each empty cell would make. For each code of
        // interest keep the smallest base among the cells that give it.
        int OpenFours = 0;
        int OpenFourBase = 99, OpenFourCell = -1;
        int FourBase = 99, ThreeBase = 99, ClosedThreeBase = 99;
        for (int E = 0; E < WindowCells; ++E) {
            if ((Empty & (1u << E)) == 0) continue;
            const TPattern& Next = Classify(Stones | (1u << E), Blocked, Outer);
            switch (Next.Code) {
            case CodeOpenFour:
                ++OpenFours;
                if (Next.Base < OpenFourBase) {
                    OpenFourBase = Next.Base;
                    OpenFourCell = E;
                }
                break;
            case CodeFour:
                if (Next.Base < FourBase) FourBase = Next.Base;
                break;
            case CodeOpenThree:
            case CodeStraightThree:
                if (Next.Base < ThreeBase) ThreeBase = Next.Base;
                break;
            case CodeClosedThree:
                if (Next.Base < ClosedThreeBase) ClosedThreeBase = Next.Base;
                break;
            default:
                break;
            }
        }
        const bool ThreeInARow = (Stones & (Stones >> 1) & (Stones >> 2)) != 0;
        if (OpenFours >= 2 && ThreeInARow) {
            // The two squares next to the three, each of which makes an open four.
            return Make(CodeStraightThree, OpenFourBase + 1, 0, 4);
        }
        if (OpenFours >= 1) {
            // The squares that stop the three: the gap of a split three first, then the ends.
            switch (OpenFourCell - OpenFourBase) {
            case 1:
                return Make(CodeOpenThree, OpenFourBase, 0, 1, 5);
            case 2:
                return Make(CodeOpenThree, OpenFourBase, 2, 0, 5);
            case 3:
                return Make(CodeOpenThree, OpenFourBase, 3, 0, 5);
            default:
                return Make(CodeOpenThree, OpenFourBase, 0, 4, 5);
            }
        }
        if (FourBase < 99) return Make(CodeClosedThree, FourBase);
        if (ThreeBase < 99) return Make(CodeOpenTwo, ThreeBase);
        if (ClosedThreeBase < 99) return Make(CodeClosedTwo, ClosedThreeBase);
        int FirstFree = 0;
        while (!IsFree(FirstFree)) ++FirstFree;
        return Make(CodeOne, FirstFree);
    }

    // A classification with the given code, base and reply distances.
    static TPattern Make(int Code, int Base, int R0 = -1, int R1 = -1, int R2 = -1) {
        TPattern P;
        P.Code = int8_t(Code);
        P.Base = int8_t(Base);
        P.Replies[0] = int8_t(R0);
        P.Replies[1] = int8_t(R1);
        P.Replies[2] = int8_t(R2);
        return P;
    }
};

// The reply-square word of a classification: base + 8 × first + 64 × second + 512 × third,
// each reply stored as distance + 1 and a missing one as 7; a dead pattern has the word 0.
int32_t ReplyWord(const TPattern& P) {
    if (P.Code == CodeDead) return 0;
    int32_t Word = P.Base;
    for (int I = 0; I < 3; ++I) {
        const int Field = P.Replies[I] < 0 ? NoReply : P.Replies[I] + 1;
        Word += Field << (3 + 3 * I);
    }
    return Word;
}

// Entries of each compact table: the centre's state (own stone or blocked) times the eight
// other cells of the window as base-3 digits (empty, own stone, blocker).
constexpr int CompactSide = 6561;
constexpr int CompactSize = 2 * CompactSide;

// Entries of each exact-five table: the compact entries once for every state of the own
// stones just beyond the window.
constexpr int ExactSize = OuterStates * CompactSize;

// Flags of an exact-five entry that renju's forbidden moves are told by: the stone makes six or
// more in a row, and the line holds two fours through it (two squares that each make five,
// other than the two ends of an open four).
constexpr uint8_t FlagOverline = 1, FlagTwoFours = 2;

// Both tables, filled for the entries that are read and 0 elsewhere, and their compact forms;
// the exact-five rule's compact tables and flags.
struct TTables {
    std::array<uint8_t, TableSize> Codes{};
    std::array<int32_t, TableSize> Words{};
    std::array<uint8_t, CompactSize> CompactCodes{};
    std::array<int32_t, CompactSize> CompactWords{};
    std::array<uint8_t, 512> OwnWindowBest{};
    std::array<uint8_t, ExactSize> ExactCodes{};
    std::array<int32_t, ExactSize> ExactWords{};
    std::array<uint8_t, ExactSize> ExactFlags{};
};

// The base-3 value of the cells of a window other than its centre, a set bit counting 1, as
// the engine forms compact indices.
int TernaryOf(uint32_t Window) {
    int Value = 0, Weight = 1;
    for (int Cell = 0; Cell < WindowCells; ++Cell) {
        if (Cell == Centre) continue;
        if ((Window >> Cell) & 1) Value += Weight;
        Weight *= 3;
    }
    return Value;
}

// Fills the best code of each own window: the most that the engine's read of an empty
// square's compact entry (own digits plus twice the blocker digits) gives over every blocker
// window whose index lies in the table. A line whose own window is below a wanted code there
// cannot reach it, whatever blocks it.
void BuildOwnWindowBest(TTables& Tables) {
    for (uint32_t Own = 0; Own < 512; ++Own) {
        uint8_t Best = 0;
        for (uint32_t Blockers = 0; Blockers < 512; ++Blockers) {
            const int Index = TernaryOf(Own) + 2 * TernaryOf(Blockers);
            if (Index < CompactSize) Best = std::max(Best, Tables.CompactCodes[Index]);
        }
        Tables.OwnWindowBest[Own] = Best;
    }
}

// Fills the compact tables: entry C × 6561 + R classifies the window whose centre is an own
// stone (C = 0) or blocked (C = 1) and whose other cells read the base-3 digits of R from the
// lowest cell up, 0 empty, 1 own stone, 2 blocker.
// The window of compact entry Index: its stones and its blockers.
void CompactWindow(int Index, uint32_t& Stones, uint32_t& Blocked) {
    Stones = Index < CompactSide ? 1u << Centre : 0;
    Blocked = Index < CompactSide ? 0 : 1u << Centre;
    int Rest = Index % CompactSide;
    for (int Cell = 0; Cell < WindowCells; ++Cell) {
        if (Cell == Centre) continue;
        const int Digit = Rest % 3;
        Rest /= 3;
        if (Digit == 1) Stones |= 1u << Cell;
        if (Digit == 2) Blocked |= 1u << Cell;
    }
}

void BuildCompactTables(TTables& Tables, TClassifier& Classifier) {
    for (int Index = 0; Index < CompactSize; ++Index) {
        uint32_t Stones, Blocked;
        CompactWindow(Index, Stones, Blocked);
        const TPattern& P = Classifier.Classify(Stones, Blocked);
        Tables.CompactCodes[Index] = uint8_t(P.Code);
        Tables.CompactWords[Index] = ReplyWord(P);
    }
}

// Fills the exact-five tables: entry O × 13122 + C is the compact entry C with the own stones
// O beyond the window (bit 0 before it, bit 1 after it).
void BuildExactTables(TTables& Tables) {
    static TClassifier Classifier(true); // large; kept out of the stack
    for (int Index = 0; Index < ExactSize; ++Index) {
        const uint32_t Outer = uint32_t(Index / CompactSize);
        uint32_t Stones, Blocked;
        CompactWindow(Index % CompactSize, Stones, Blocked);
        const TPattern& P = Classifier.Classify(Stones, Blocked, Outer);
        Tables.ExactCodes[size_t(Index)] = uint8_t(P.Code);
        Tables.ExactWords[size_t(Index)] = ReplyWord(P);
        if (Blocked & (1u << Centre)) continue;
        uint8_t Flags = TClassifier::Overline(Stones, Outer) ? FlagOverline : 0;
        int Completions = 0;
        for (int E = 0; E < WindowCells; ++E) {
            if (((Stones | Blocked) >> E) & 1) continue;
            Completions += Classifier.Classify(Stones | (1u << E), Blocked, Outer).Code == CodeFive;
        }
        // An open four is one four with two ends; any other line with two fives to make holds
        // two fours.
        if (Completions >= (P.Code == CodeOpenFour ? 3 : 2)) Flags |= FlagTwoFours;
        Tables.ExactFlags[size_t(Index)] = Flags;
    }
}

// Fills both tables from the rule: entry A × 512 + K classifies the window whose own stones
// are A and whose blockers are K.
void BuildTables(TTables& Tables) {
    static TClassifier Classifier(false); // large; kept out of the stack
    for (int Index = 0; Index < TableSize; ++Index) {
        if ((Index & CentreIndexBit) == 0) continue;
        const TPattern& P = Classifier.Classify(uint32_t(Index) >> 9, uint32_t(Index) & AllCells);
        Tables.Codes[Index] = uint8_t(P.Code);
        Tables.Words[Index] = ReplyWord(P);
    }
    BuildCompactTables(Tables, Classifier);
    BuildOwnWindowBest(Tables);
    BuildExactTables(Tables);
}

// Prints how often each line code occurs among the entries that are read, or with Exact among
// the exact-five entries whose centre is an own stone.
void PrintStats(const TTables& Tables, bool Exact) {
    long Counts[10] = {};
    if (Exact) {
        for (int Index = 0; Index < ExactSize; ++Index)
            if (Index % CompactSize < CompactSide) ++Counts[Tables.ExactCodes[size_t(Index)]];
    } else {
        for (int Index = 0; Index < TableSize; ++Index)
            if ((Index & CentreIndexBit) != 0) ++Counts[Tables.Codes[Index]];
    }
    for (int Code = 0; Code <= CodeFive; ++Code) std::printf("code %d: %ld\n", Code, Counts[Code]);
}

// Appends the entries of one table as a brace-enclosed list, sixteen to a line.
template <typename T, size_t Size>
void AppendList(std::string& Out, const std::array<T, Size>& Table) {
    Out += "{\n";
    char Number[16];
    for (size_t Index = 0; Index < Size; ++Index) {
        std::snprintf(Number, sizeof Number, "%d,", int(Table[Index]));
        Out += Number;
        if (Index % 32 == 31) Out += '\n';
    }
    Out += "}";
}

// Writes the tables as a C++ source file; returns whether the file was written whole.
bool EmitSource(const TTables& Tables, const char* Path) {
    std::string Out;
    Out.reserve(1 << 21);
    Out += "// Generated by zivor-patterns when the engine is built; do not edit.\n"
           "#include \"board/Patterns.h\"\n\n"
           "namespace zivor {\n";
    // One definition: its type and name with the entry count, then the entries.
    auto Define = [&Out](const char* Declaration, const auto& Table) {
        Out += std::string("\nalignas(64) const ") + Declaration + " = ";
        AppendList(Out, Table);
        Out += ";\n";
    };
    Define("uint8_t LineCodeTable[262144]", Tables.Codes);
    Define("int32_t ReplyWordTable[262144]", Tables.Words);
    Define("uint8_t CompactLineCodeTable[13122]", Tables.CompactCodes);
    Define("int32_t CompactReplyWordTable[13122]", Tables.CompactWords);
    Define("uint8_t OwnWindowBestCode[512]", Tables.OwnWindowBest);
    Define("uint8_t ExactLineCodeTable[52488]", Tables.ExactCodes);
    Define("int32_t ExactReplyWordTable[52488]", Tables.ExactWords);
    Define("uint8_t ExactLineFlags[52488]", Tables.ExactFlags);
    Out += "\n} // namespace zivor\n";

    std::FILE* File = std::fopen(Path, "wb");
    if (File == nullptr) return false;
    const bool Written = std::fwrite(Out.data(), 1, Out.size(), File) == Out.size();
    return (std::fclose(File) == 0) && Written;
}

} // namespace

// Runs the generator in the mode named on the command line.
int main(int Argc, char** Argv) {
    static TTables Tables;
    if (Argc == 2 &&
        (std::strcmp(Argv[1], "--stats") == 0 || std::strcmp(Argv[1], "--exact-stats") == 0)) {
        BuildTables(Tables);
        PrintStats(Tables, Argv[1][2] == 'e');
        return 0;
    }
    if (Argc == 3 && std::strcmp(Argv[1], "--emit") == 0) {
        BuildTables(Tables);
        if (EmitSource(Tables, Argv[2])) return 0;
        std::fprintf(stderr, "zivor-patterns: cannot write %s\n", Argv[2]);
        return 1;
    }
    std::fprintf(stderr, "usage: zivor-patterns --stats | --exact-stats | --emit <output file>\n");
    return 2;
}
