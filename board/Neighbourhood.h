#pragma once
// The line neighbourhood of a square in the order the threat searches visit it.

#include "board/ZivorTypes.h"

namespace zivor {

// Calls Visit(QX, QY, Dir) for the board squares up to four steps from (X, Y) along the four
// lines, in the fixed order of the threat searches: direction 0 … 3 outer, distance 1 … 4
// inner, the positive side before the negative one. Squares off the board are skipped. The
// scan stops as soon as Visit returns true, and then returns true itself.
template <typename TVisit> bool ScanLineNeighbours(int X, int Y, TVisit&& Visit) {
    for (int D = 0; D < 4; ++D)
        for (int I = 1; I <= 4; ++I)
            for (int Sense = 1; Sense >= -1; Sense -= 2) {
                const int QX = X + Sense * I * DirDX[D], QY = Y + Sense * I * DirDY[D];
                if (OnBoard(QX, QY) && Visit(QX, QY, D)) return true;
            }
    return false;
}

} // namespace zivor
