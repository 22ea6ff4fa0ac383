// Fuzz target: the exchange files of the game manager through a whole turn of the file engine.
// The input is a flag byte and then "Tah.dat", "Plocha.dat", "TimeOuts.dat", a book and the
// avoid-distance learning file, separated by FileSeparator. Flag bit 0 leaves "Tah.dat" out,
// bit 1 makes "msg.dat" a directory. A budget above 0 ms is replaced by "0 0", so every turn
// stops at its first time check.
//
// Checks: a move is written exactly when "Plocha.dat" exists and has an empty square; the move
// file then holds "X,Y\r\n" for an empty square of the position as the manager's file shows
// it; a log line, when one is written, names that move.

#include <filesystem>
#include <string>

#include "exchange/Exchange.h"
#include "exchange/RunTurn.h"
#include "fuzz/FuzzSupport.h"
#include "runwide/Settings.h"
#include "runwide/Turn.h"
#include "runwide/ZivorConst.h"
#include "turn/RunState.h"

namespace {

using namespace zivor;

// The squares of a board file as the manager means them: lines end at LF or CR LF, at most
// 20 lines, the first empty line ends the board, and only the first 20 bytes of a line are
// squares; 'x' and 'o' are stones, anything else is empty.
struct TExpectedBoard {
    char Squares[BoardSize][BoardSize] = {}; // [X][Y]
    int Stones = 0;
    bool HasEmpty = false;
};

TExpectedBoard ReadExpectedBoard(const std::string& Text) {
    TExpectedBoard Board;
    size_t Pos = 0;
    for (int Y = 0; Y < BoardSize && Pos < Text.size(); ++Y) {
        std::string Line;
        while (Pos < Text.size() && Text[Pos] != '\n') {
            if (Text[Pos] == '\r' && Pos + 1 < Text.size() && Text[Pos + 1] == '\n') {
                ++Pos;
                break;
            }
            Line.push_back(Text[Pos++]);
        }
        if (Pos < Text.size() && Text[Pos] == '\n') ++Pos;
        if (Line.empty()) break;
        for (int X = 0; X < BoardSize && X < static_cast<int>(Line.size()); ++X)
            if (Line[X] == 'x' || Line[X] == 'o') Board.Squares[X][Y] = Line[X];
    }
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            Board.Stones += Board.Squares[X][Y] != 0;
            Board.HasEmpty = Board.HasEmpty || Board.Squares[X][Y] == 0;
        }
    return Board;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::optional<fuzz::TInput> Input = fuzz::SplitInput(Data, Size, 1, 5);
    if (!Input) return 0;
    fuzz::StartInput();
    const uint8_t Flags = Input->Head[0];
    const std::vector<std::string>& Parts = Input->Files;
    const bool HasBoard = Input->Given >= 2;
    const bool HasMoveFile = (Flags & 1) == 0;

    const fuzz::TWorkDirScope InWorkDir; // the exchange files have fixed names
    const std::string Base = fuzz::SetUpProcess() + "/Zivor";
    std::filesystem::create_directory(Base);
    if (HasMoveFile) fuzz::WriteFile(MoveFileName, Parts[0]);
    if (HasBoard) fuzz::WriteFile(BoardFileName, Parts[1]);
    if (Flags & 2) std::filesystem::create_directory(LogFileName);
    fuzz::WriteFile(TimeOutsFileName, Parts[2]);
    if (auto Budget = ReadTimeOutsFile(); Budget && std::min(Budget->T2 / 5, Budget->T1ms) > 0)
        fuzz::WriteFile(TimeOutsFileName, "0\r\n0\r\n");
    if (!Parts[3].empty()) {
        fuzz::WriteFile(Base + "/Zivor.ob1", Parts[3]);
        fuzz::WriteFile(Base + "/Zivor.ob2", Parts[3]);
    }
    if (!Parts[4].empty()) fuzz::WriteFile(Base + "/" + LostDistanceFileName, Parts[4]);
    // The move file's time tells whether the turn wrote it.
    const auto Old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    if (HasMoveFile) std::filesystem::last_write_time(MoveFileName, Old);

    ResetRunState();
    RunTurn(Base);

    const TExpectedBoard Expected = ReadExpectedBoard(Parts[1]);
    std::error_code Missing;
    const bool Written = HasMoveFile ? std::filesystem::last_write_time(MoveFileName) != Old
                                     : std::filesystem::exists(MoveFileName, Missing);
    fuzz::Require(Written == (HasBoard && Expected.HasEmpty),
                  Written ? "a move was written without an empty square"
                          : "no move was written although the board has an empty square");
    if (!Written) return 0;
    std::string Move;
    int X = -1, Y = -1;
    fuzz::Require(fuzz::ReadFile(MoveFileName, Move) && fuzz::ParseMoveText(Move, "\r\n", X, Y),
                  "the move file does not hold \"X,Y\\r\\n\": " + Move);
    fuzz::Require(OnBoard(X, Y), "the move is off the board: " + Move);
    fuzz::Require(Expected.Squares[X][Y] == 0, "the move is an occupied square: " + Move);
    std::string Log;
    if ((Flags & 2) == 0 && fuzz::ReadFile(LogFileName, Log)) {
        const std::string Head = FormatLogLine(Expected.Stones, X, Y, 0, "");
        fuzz::Require(Log.compare(0, 12, Head, 0, 12) == 0 && Log.size() >= 2 &&
                          Log.compare(Log.size() - 2, 2, "\r\n") == 0,
                      "the log line does not name the move: " + Log);
    }
    return 0;
}
