// Fuzz target: zivor-book's reader of board files (--board FILE) on the bytes of a board file
// (the input).
//
// Checks: the tool reads exactly the stones the engine reads from the same bytes as
// "Plocha.dat", so a position given as a board file is the position the engine will be asked.

#include <string>
#include <vector>

#include "board/ZivorTypes.h"
#include "book/BookFile.h"
#include "exchange/Exchange.h"
#include "fuzz/FuzzSupport.h"
#include "runwide/Position.h"
#include "runwide/ZivorConst.h"

using namespace zivor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    fuzz::StartInput();
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    std::vector<TBookSquare> XStones, OStones;
    ReadBoardText(Text, XStones, OStones);

    TPosition Engine;
    {
        const fuzz::TWorkDirScope InWorkDir; // the engine reads its board from a fixed name
        fuzz::WriteFile(BoardFileName, Text);
        fuzz::Require(ReadPositionFiles(Engine), "the engine cannot open its board file");
    }
    uint8_t Tool[BoardSize][BoardSize] = {};
    for (const TBookSquare& S : XStones) {
        fuzz::Require(OnBoard(S.X, S.Y) && Tool[S.X][S.Y] == SideNone, "a bad or repeated square");
        Tool[S.X][S.Y] = SideX;
    }
    for (const TBookSquare& S : OStones) {
        fuzz::Require(OnBoard(S.X, S.Y) && Tool[S.X][S.Y] == SideNone, "a bad or repeated square");
        Tool[S.X][S.Y] = SideO;
    }
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y)
            fuzz::Require(Tool[X][Y] == Engine.Stones[X][Y],
                          "the tool and the engine read another stone on " + std::to_string(X) +
                              "," + std::to_string(Y));
    return 0;
}
