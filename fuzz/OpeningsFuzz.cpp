// Fuzz target: the manager's reader of openings files (--openings FILE) on the text of such a
// file (the input).
//
// Checks: every opening read has its stones on the board, on distinct squares, with no five in
// a row of either side; written back one a line and read again it gives the same openings;
// shuffling keeps every opening. A file refused has a reason naming its line, or says it holds
// no opening.

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "manager/Openings.h"

using namespace zivor::manager;

namespace {

// Whether the stones of Side on Cells ([Y][X]) hold five in a row anywhere.
bool HasFive(const char (&Cells)[20][20], char Side) {
    const int Steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (int Y = 0; Y < 20; ++Y)
        for (int X = 0; X < 20; ++X)
            for (const auto& Step : Steps) {
                int Run = 0;
                for (int K = 0; K < 5; ++K) {
                    int SX = X + K * Step[0], SY = Y + K * Step[1];
                    if (SX < 0 || SX >= 20 || SY < 0 || SY >= 20 || Cells[SY][SX] != Side) break;
                    ++Run;
                }
                if (Run == 5) return true;
            }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    std::string Error;
    std::optional<std::vector<TOpening>> Openings = ParseOpeningsText(Text, Error);
    if (!Openings) {
        zivor::fuzz::Require(Error.compare(0, 5, "line ") == 0 || Error == "no opening in the file",
                             "a refusal without its line: " + Error);
        return 0;
    }
    zivor::fuzz::Require(!Openings->empty(), "a file without openings was taken");
    std::string Written;
    for (const TOpening& Opening : *Openings) {
        char Cells[20][20] = {};
        for (size_t I = 0; I < Opening.size(); ++I) {
            const TSquare& S = Opening[I];
            zivor::fuzz::Require(S.X >= 0 && S.X < 20 && S.Y >= 0 && S.Y < 20,
                                 "a stone off the board");
            zivor::fuzz::Require(Cells[S.Y][S.X] == 0, "a square given twice");
            Cells[S.Y][S.X] = I % 2 == 0 ? 'x' : 'o';
            Written += std::to_string(S.X) + "," + std::to_string(S.Y) + " ";
        }
        zivor::fuzz::Require(!HasFive(Cells, 'x') && !HasFive(Cells, 'o'),
                             "an opening with five in a row");
        // An opening without stones cannot be written as a line of its own.
        Written += Opening.empty() ? ";\n" : "\n";
    }
    std::string Again;
    std::optional<std::vector<TOpening>> Reread = ParseOpeningsText(Written, Again);
    zivor::fuzz::Require(Reread && *Reread == *Openings,
                         "the openings written back read otherwise");

    std::vector<TOpening> Shuffled = *Openings, Sorted = *Openings;
    ShuffleOpenings(Shuffled, Size);
    auto Order = [](const TOpening& A, const TOpening& B) {
        return std::lexicographical_compare(
            A.begin(), A.end(), B.begin(), B.end(),
            [](const TSquare& P, const TSquare& Q) { return P.X != Q.X ? P.X < Q.X : P.Y < Q.Y; });
    };
    std::sort(Shuffled.begin(), Shuffled.end(), Order);
    std::sort(Sorted.begin(), Sorted.end(), Order);
    zivor::fuzz::Require(Shuffled == Sorted, "shuffling lost or repeated an opening");
    return 0;
}
