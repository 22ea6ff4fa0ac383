// Fuzz target: the pbrain-zivor command parser and session on a sequence of command lines (the
// input, split as the program splits its standard input, which gives the same lines whatever
// pieces the input arrives in). The session always has a turn
// budget of 0 ms: an INFO timeout_turn above 0 is sent as 0, INFO hash_size asks at most 16 MiB,
// and INFO folder names a folder inside the private working directory, so a move costs one time
// check and no file outside it is touched. The clock steps 50 ms a reading: the full-time
// search, which plays every board and rule but 20 x 20 freestyle, aims at 25 ms for its fastest
// move and so ends at its first look at the clock, as the staircase does.
//
// Checks, for every line: a move answered is the last answer line, lies on the board, was an
// empty square of the position the engine moved in (the board after TURN's stone, the empty
// board at BEGIN, the stones accepted between BOARD and DONE), and the session's board is that
// position plus the move; "no empty square is left" comes only for a full board; the DONE of
// SWAP2BOARD is answered with one line fit for its stone count (three squares for none, SWAP or
// two squares for three, SWAP or one square for five, distinct empty squares of the block's
// position, which the board then holds with them; X,Y lines take their colours in turn), and
// any other count is refused; the DONE of YXBOARD is not answered and the board is then the
// block's position; YXNBEST answers a move of the position as it is and leaves the board alone;
// after an ERROR that rejects the line the board is unchanged, and START, RESTART and TAKEBACK
// change it only as they must; only INFO changes the limits, and it is never answered.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "board/ZivorTypes.h"
#include "brain/BrainCommands.h"
#include "brain/BrainSession.h"
#include "fuzz/FuzzSupport.h"

namespace {

using namespace zivor;

// A board of square codes, [X][Y].
struct TCells {
    uint8_t At[BoardSize][BoardSize] = {};
    bool operator==(const TCells& Other) const { return std::memcmp(At, Other.At, sizeof At) == 0; }
    // Whether no square of the game's board is empty.
    bool Full(const TGameRules& Game) const {
        for (int X = 0; X < Game.Width; ++X)
            for (int Y = 0; Y < Game.Height; ++Y)
                if (At[X][Y] == BrainEmpty) return false;
        return true;
    }
};

TCells Snapshot(const TBrainSession& Session) {
    TCells Cells;
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) Cells.At[X][Y] = Session.At(X, Y);
    return Cells;
}

// The limits and folders the session holds, as one text to compare.
std::string LimitsText(const TBrainSession& Session) {
    const TBrainInfo& I = Session.Info();
    std::string Text;
    for (const std::optional<int64_t>& V : {I.TimeoutTurn, I.TimeoutMatch, I.TimeLeft, I.MaxMemory})
        Text += V ? std::to_string(*V) + " " : "- ";
    Text += std::to_string(I.GameType) + " " + std::to_string(I.Rule) + " " + I.Folder + " " +
            Session.LearningFolder() + " " + std::to_string(I.ShowDetail) + " " +
            (I.HashKiB ? std::to_string(*I.HashKiB) : "-") + " " + std::to_string(I.MaxDepth) +
            " " + std::to_string(I.MaxNodes);
    return Text;
}

// The answer lines of one command.
std::vector<std::string> AnswerLines(const std::string& Out) {
    std::vector<std::string> Lines;
    size_t Pos = 0;
    while (Pos < Out.size()) {
        size_t End = Out.find('\n', Pos);
        fuzz::Require(End != std::string::npos, "an answer does not end in a line end");
        Lines.push_back(Out.substr(Pos, End - Pos));
        Pos = End + 1;
    }
    return Lines;
}

bool StartsWith(const std::string& Text, const char* Prefix) {
    return Text.compare(0, std::strlen(Prefix), Prefix) == 0;
}

// The squares of a swap2 answer: none for SWAP, else one to three "X,Y" separated by single
// blanks; false for any other line.
bool ParseSwap2Answer(const std::string& Line, std::vector<std::pair<int, int>>& Squares) {
    Squares.clear();
    if (Line == "SWAP") return true;
    size_t From = 0;
    for (;;) {
        size_t Blank = Line.find(' ', From);
        int X = -1, Y = -1;
        if (!fuzz::ParseMoveText(Line.substr(From, Blank - From), "", X, Y)) return false;
        Squares.emplace_back(X, Y);
        if (Blank == std::string::npos) return Squares.size() <= 3;
        From = Blank + 1;
    }
}

// Whether a square holds a stone.
bool Occupied(const TCells& Cells, int X, int Y) {
    return Cells.At[X][Y] != BrainEmpty;
}

// The line as it is sent: the budget held at 0 ms and the folder kept inside the working
// directory.
std::string Tame(const std::string& Line, const std::string& Folder) {
    TCommand Command = ParseCommand(Line);
    if (Command.Kind != TCommandKind::Info) return Line;
    if (Command.Key == "folder") return "INFO folder " + Folder;
    int64_t Value = 0;
    if (Command.Key == "timeout_turn" && ParseInteger(Command.Text, Value) && Value > 0)
        return "INFO timeout_turn 0";
    if (Command.Key == "hash_size" && ParseInteger(Command.Text, Value) && Value > 16384)
        return "INFO hash_size 16384";
    return Line;
}

} // namespace

// The step of the clock's readings, in milliseconds: past the full-time search's fastest plan.
constexpr double ClockStepMillis = 50;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    fuzz::StartInput();
    const std::string& Dir = fuzz::SetUpProcess();
    fuzz::Clock().SetStep(ClockStepMillis);
    std::vector<std::string> Lines;
    TLineSplitter Splitter;
    Splitter.Feed({reinterpret_cast<const char*>(Data), Size}, Lines);
    for (const std::string& Line : Lines)
        fuzz::Require(Line.size() <= TLineSplitter::MaxLineBytes, "a line longer than the bound");
    // The program reads its input in pieces of any size; the lines must not depend on them.
    if (Size > 0) {
        std::vector<std::string> Pieces;
        TLineSplitter PieceSplitter;
        const size_t Step = 1 + Data[0] % 7;
        for (size_t At = 0; At < Size; At += Step)
            PieceSplitter.Feed(
                {reinterpret_cast<const char*>(Data) + At, std::min(Step, Size - At)}, Pieces);
        fuzz::Require(Pieces == Lines, "the lines depend on how the input is cut into pieces");
    }

    TBrainSession Session(Dir + "/Zivor");
    std::string Out;
    Session.Handle("INFO timeout_turn 0", Out);
    fuzz::Require(Out.empty(), "INFO was answered");
    bool InBoard = false, InSwap2 = false, InPosition = false;
    TCells Pending;
    size_t PendingStones = 0; // stone lines taken in the block, for the colours of X,Y lines
    for (const std::string& Raw : Lines) {
        const std::string Line = InBoard ? Raw : Tame(Raw, Dir + "/folder");
        const TCommand Command = InBoard ? ParseBoardLine(Line, InSwap2) : ParseCommand(Line);
        const TCells Before = Snapshot(Session);
        const std::string LimitsBefore = LimitsText(Session);
        Out.clear();
        const bool Going = Session.Handle(Line, Out);
        const TCells After = Snapshot(Session);
        // The squares of the session's board: START and RECTSTART choose it.
        const TGameRules Game = Session.Game();
        auto InGame = [&Game](int X, int Y) {
            return X >= 0 && X < Game.Width && Y >= 0 && Y < Game.Height;
        };
        if (InBoard || Command.Kind != TCommandKind::Info)
            fuzz::Require(LimitsText(Session) == LimitsBefore, "a line that is no INFO changed the "
                                                               "limits: " +
                                                                   Line);
        else
            fuzz::Require(Out.empty(), "INFO was answered: " + Line);
        const std::vector<std::string> Answers = AnswerLines(Out);

        bool Rejected = false, NoSquare = false, Ok = false, HasMove = false;
        int MX = -1, MY = -1;
        for (size_t I = 0; I < Answers.size(); ++I) {
            const std::string& A = Answers[I];
            int X = -1, Y = -1;
            if (fuzz::ParseMoveText(A, "", X, Y)) {
                fuzz::Require(I + 1 == Answers.size(), "a move is not the last answer line");
                HasMove = true;
                MX = X;
                MY = Y;
            } else if (A == "ERROR no empty square is left") {
                NoSquare = true;
            } else if (StartsWith(A, "ERROR rule ") || StartsWith(A, "ERROR max_memory")) {
                // the rule and memory warnings come before the move and reject nothing
                fuzz::Require(I + 1 < Answers.size(), "a warning without the move: " + Line);
            } else if (StartsWith(A, "ERROR ")) {
                Rejected = true;
            } else if (StartsWith(A, "MESSAGE ") || StartsWith(A, "INFO ")) {
                // the status texts and what an analysis GUI reads reject nothing
            } else if (A == "OK") {
                Ok = true;
            }
        }

        if (InBoard && InSwap2 && Command.Kind == TCommandKind::Done) {
            // The swap2 choice: one answer line after the warnings, fit for the stone count.
            int Count = 0;
            for (int X = 0; X < BoardSize; ++X)
                for (int Y = 0; Y < BoardSize; ++Y) Count += Occupied(Pending, X, Y);
            std::vector<std::pair<int, int>> Squares;
            const bool Answered = !Answers.empty() && ParseSwap2Answer(Answers.back(), Squares);
            if (Rejected || !Answered) {
                fuzz::Require(Rejected && !Answered, "SWAP2BOARD neither answered nor refused");
                fuzz::Require(After == Before, "a refused SWAP2BOARD changed the board");
                fuzz::Require((Count != 0 && Count != 3 && Count != 5) ||
                                  Answers.back().rfind("ERROR no game started", 0) == 0,
                              "SWAP2BOARD refused at a stage of the opening");
            } else {
                const bool Fits = Count == 0   ? Squares.size() == 3
                                  : Count == 3 ? Squares.size() <= 2
                                               : Squares.size() <= 1;
                fuzz::Require(Count == 0 || Count == 3 || Count == 5,
                              "SWAP2BOARD answered at " + std::to_string(Count) + " stones");
                fuzz::Require(Fits, "a swap2 answer unfit for its stage: " + Answers.back());
                TCells Expected = Pending;
                for (auto [X, Y] : Squares) {
                    fuzz::Require(InGame(X, Y) && !Occupied(Expected, X, Y),
                                  "a swap2 stone not on an empty square: " + Answers.back());
                    Expected.At[X][Y] = BrainOwn;
                }
                for (int X = 0; X < BoardSize; ++X)
                    for (int Y = 0; Y < BoardSize; ++Y)
                        fuzz::Require(Occupied(After, X, Y) == Occupied(Expected, X, Y),
                                      "the board is not the swap2 position and its stones");
            }
            InBoard = InSwap2 = false;
            if (!Going) break;
            continue;
        }

        if (InBoard && InPosition && Command.Kind == TCommandKind::Done) {
            // YXBOARD takes the position and says nothing, unless there is no game.
            if (Answers.empty())
                fuzz::Require(After == Pending, "the board is not the YXBOARD position");
            else
                fuzz::Require(Rejected && After == Before, "YXBOARD was answered: " + Line);
            InBoard = InPosition = false;
            if (!Going) break;
            continue;
        }

        // The position the engine moved in, when this line asked for a move.
        bool AsksMove = false;
        TCells Position = Before;
        if (InBoard) {
            if (Command.Kind == TCommandKind::Done && !Rejected) {
                AsksMove = true;
                Position = Pending;
            } else if ((Command.Kind == TCommandKind::Stone ||
                        Command.Kind == TCommandKind::OrderedStone) &&
                       Answers.empty()) {
                const int32_t Code = Command.Kind == TCommandKind::Stone ? Command.C
                                     : PendingStones % 2 == 0            ? BrainOwn
                                                                         : BrainOpponent;
                fuzz::Require(InGame(Command.A, Command.B) &&
                                  Pending.At[Command.A][Command.B] == BrainEmpty &&
                                  (Code == BrainOwn || Code == BrainOpponent),
                              "a stone line was taken in silently: " + Line);
                Pending.At[Command.A][Command.B] = static_cast<uint8_t>(Code);
                ++PendingStones;
            }
        } else if (!Rejected) {
            if (Command.Kind == TCommandKind::Turn) {
                AsksMove = true;
                fuzz::Require(InGame(Command.A, Command.B) &&
                                  Before.At[Command.A][Command.B] == BrainEmpty,
                              "TURN was taken on a square that is not empty: " + Line);
                Position.At[Command.A][Command.B] = BrainOpponent;
            } else if (Command.Kind == TCommandKind::Begin) {
                AsksMove = true;
                fuzz::Require(Before == TCells{}, "BEGIN was taken on a board with stones");
            } else if (Command.Kind == TCommandKind::YxNBest) {
                AsksMove = true;
            }
        }

        if (HasMove || NoSquare) {
            fuzz::Require(AsksMove, "a move was answered to a line that asks none: " + Line);
            fuzz::Require(HasMove != NoSquare, "both a move and no square: " + Line);
        }
        if (AsksMove) {
            fuzz::Require(HasMove || NoSquare, "no move was answered: " + Line);
            if (NoSquare) {
                fuzz::Require(Position.Full(Session.Game()),
                              "no square answered on a board with room");
                fuzz::Require(After == Position, "the board is not the position moved in");
            } else {
                fuzz::Require(InGame(MX, MY) && Position.At[MX][MY] == BrainEmpty,
                              "the move " + Answers.back() + " is not an empty square");
                // The analysis of YXNBEST places no stone.
                if (Command.Kind != TCommandKind::YxNBest) Position.At[MX][MY] = BrainOwn;
                fuzz::Require(After == Position, "the board is not the position plus the move");
            }
        } else if (!InBoard && Ok &&
                   (Command.Kind == TCommandKind::Start ||
                    Command.Kind == TCommandKind::RectStart ||
                    Command.Kind == TCommandKind::Restart)) {
            fuzz::Require(After == TCells{}, "a new game does not start on an empty board");
        } else if (!InBoard && Ok && Command.Kind == TCommandKind::Takeback) {
            fuzz::Require(Before.At[Command.A][Command.B] != BrainEmpty,
                          "TAKEBACK of an empty square was taken: " + Line);
            Position.At[Command.A][Command.B] = BrainEmpty;
            fuzz::Require(After == Position, "TAKEBACK changed more than its square");
        } else {
            fuzz::Require(After == Before, "the board changed: " + Line);
        }

        if (!Going) break;
        if (!InBoard &&
            (Command.Kind == TCommandKind::Board || Command.Kind == TCommandKind::Swap2Board ||
             Command.Kind == TCommandKind::YxBoard)) {
            InBoard = true;
            InSwap2 = Command.Kind == TCommandKind::Swap2Board;
            InPosition = Command.Kind == TCommandKind::YxBoard;
            Pending = TCells{};
            PendingStones = 0;
        } else if (InBoard && Command.Kind == TCommandKind::Done) {
            InBoard = false;
        }
    }
    return 0;
}
