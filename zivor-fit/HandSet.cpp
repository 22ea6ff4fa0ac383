// The full-time search's evaluation before it was learned: hand-set weights per line code and
// shape, kept so that the fit can show how much better the learned weights predict results.

#include <algorithm>

#include "zivor-fit/FitProgram.h"

namespace zivor::fit {

namespace {

// What a line code of one direction added to a square's potential for its colour.
constexpr int32_t CodePotential[10] = {0, 1, 2, 6, 8, 30, 34, 40, 200, 500};

// The side to move's edge: a share (in sixteenths) of its potentials, and a bonus by whether it
// could make a three or a four at once.
constexpr int32_t TempoShare = 2, TempoThreat = 60, TempoQuiet = 20;

// The hand-set potential of an empty square for colour index Colour.
int32_t Potential(uint32_t Codes, int Colour) {
    int32_t Total = 0;
    int Threes = 0, Fours = 0, Twos = 0;
    for (int D = 0; D < 4; ++D) {
        const int Code = (Codes >> (8 * D + 4 * Colour)) & 15;
        Total += CodePotential[Code];
        Twos += Code == 3 || Code == 4;
        Threes += Code >= 5;
        Fours += Code >= 7;
    }
    if (Fours >= 2 || (Fours >= 1 && Threes >= 2))
        Total += 300;
    else if (Threes >= 2)
        Total += 100;
    else if (Threes == 1 && Twos >= 1)
        Total += 12 + 6 * (Twos - 1);
    else if (Twos >= 2)
        Total += 5 * (Twos - 1);
    return Total;
}

} // namespace

int32_t HandSetEvaluation(const TBoard& Board, int Mover) {
    int32_t Pot[2] = {0, 0};
    bool Threat = false;
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            const TCell& C = Board.Cell(X, Y);
            if (C.Content != SideNone) continue;
            Pot[0] += Potential(C.DirCodes, 0);
            Pot[1] += Potential(C.DirCodes, 1);
            Threat = Threat || (C.Best[Mover] >= 5 && C.Best[Mover] <= 7);
        }
    const int32_t Tempo = Threat ? TempoThreat : TempoQuiet;
    const int32_t Value = Pot[Mover] - Pot[1 - Mover] + Pot[Mover] * TempoShare / 16 + Tempo;
    return std::clamp(Value, -20000, 20000);
}

} // namespace zivor::fit
