/*
 * Turns the text lines of a game manager into game state and answers: each line is parsed,
 * dispatched by kind, and its answer lines are appended to the caller's string. The stones in
 * Cells are the whole game record. Every move request is rebuilt from them and from the limits
 * stored by INFO, so nothing about sides or turn order is kept between moves. BOARD switches the
 * session to a second line reader that fills Pending until DONE. A START must have succeeded
 * before a move can be asked for.
 */
#include "stdio/BrainSession.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/Turn.h"
#include "platform/Clock.h"
#include "platform/Cp1250.h"
#include "proof/PNProof.h"
#include "search/PlyState.h"

#ifndef ZIVOR_VERSION
// Must be a string literal when the build defines it, because the ABOUT answer joins it to its
// neighbours by literal concatenation.
#define ZIVOR_VERSION "unknown"
#endif

namespace zivor {

namespace {

// The protocol's "no limit" for the game time.
constexpr int64_t UnlimitedMs = 2147483647;
// Subfolder of INFO folder that holds this engine's learning files.
constexpr const char* LearnSubfolder = "pbrain-zivor";
// The answer to a command that needs a game before START.
constexpr const char* NotStarted = "ERROR no game started: send START 20 first";
// What the engine needs at most, in bytes: its fixed pools (the proof-number nodes and masks,
// the per-ply boards and lists), the stack of the four-sequence searches and room for the
// program with its constant tables and the book records. The pools are allocated once, so a
// smaller limit cannot be honoured, only reported.
constexpr int64_t StackBytes = int64_t{4} << 20;
constexpr int64_t ProgramBytes = int64_t{16} << 20;
// Computed at compile time: the stack and program allowances add 4 MiB + 16 MiB = 20,971,520 bytes
// to the sizes of the pools.
constexpr int64_t EngineNeedBytes =
    static_cast<int64_t>(sizeof(PNNodes) + sizeof(PNMasks) + sizeof(Plies)) + StackBytes +
    ProgramBytes;
// Longest piece of a manager's line repeated in an answer.
constexpr size_t EchoBytes = 64;

// Text fit to be repeated on one answer line: printable ASCII only, at most EchoBytes.
std::string Echo(std::string_view Text) {
    std::string Out;
    // Works byte by byte, so a two-byte UTF-8 letter comes back as two question marks; a line
    // break in the text cannot split the answer.
    for (char C : Text.substr(0, EchoBytes)) Out.push_back(C >= 32 && C <= 126 ? C : '?');
    return Out;
}

// One answer line.
void Answer(std::string& Out, const std::string& Line) {
    Out += Line;
    Out += '\n';
}

} // namespace

TBrainSession::TBrainSession(std::string Base, TSearchKind Kind)
    : BookBase(std::move(Base)), Search(Kind) {}

// T1ms limits the single move and T2 the rest of the game, with time_left preferred to
// timeout_match. A timeout_match of 0 counts as no limit, while a timeout_turn of 0 is passed on
// as 0. For example, timeout_turn 5000 with timeout_match 0 and no time_left gives T1ms 5000 and
// T2 2147483647. With none of them set there is no budget at all.
std::optional<TTimeBudget> TBrainSession::MoveBudget() const {
    bool MatchLimit = Limits.TimeoutMatch && *Limits.TimeoutMatch > 0;
    if (!Limits.TimeoutTurn && !Limits.TimeLeft && !MatchLimit) return std::nullopt;
    TTimeBudget Budget;
    Budget.T2 = Limits.TimeLeft ? *Limits.TimeLeft
                : MatchLimit    ? *Limits.TimeoutMatch
                                : UnlimitedMs;
    Budget.T1ms = Limits.TimeoutTurn ? *Limits.TimeoutTurn : UnlimitedMs;
    return Budget;
}

// An empty result means that no folder was given, and Move then creates no directory.
std::string TBrainSession::LearningFolder() const {
    if (Limits.Folder.empty()) return "";
    return (std::filesystem::path(Limits.Folder) / LearnSubfolder).string();
}

// Empties the board only; the limits and a pending rule warning outlive START and RESTART.
void TBrainSession::Clear() {
    std::memset(Cells, BrainEmpty, sizeof Cells);
}

bool TBrainSession::Handle(std::string_view Line, std::string& Out) {
    double ReadTime = NowDays(); // the move's time counts from here
    // While a BOARD block is open every line goes to the board parser, so a command such as TURN
    // is not carried out there; DONE closes the block and END still ends the session.
    if (InBoard) return HandleBoardLine(ParseBoardLine(Line), Out);
    return HandleCommand(ParseCommand(Line), ReadTime, Out);
}

// Returns an empty string when the square is usable. The board is a parameter because TURN and
// TAKEBACK check the running game, while stone lines check the block being collected.
std::string TBrainSession::SquareProblem(int32_t X, int32_t Y,
                                         const uint8_t (&Board)[BoardSize][BoardSize],
                                         bool MustBeEmpty) const {
    // Has to come first, since the coordinates index the array right after it.
    if (!OnBoard(X, Y))
        return "square " + std::to_string(X) + "," + std::to_string(Y) + " is off the board";
    bool Empty = Board[X][Y] == BrainEmpty;
    if (MustBeEmpty && !Empty)
        return "square " + std::to_string(X) + "," + std::to_string(Y) + " is occupied";
    if (!MustBeEmpty && Empty)
        return "square " + std::to_string(X) + "," + std::to_string(Y) + " is empty";
    return "";
}

// Returns false for END alone; a refused command is answered and the session goes on.
bool TBrainSession::HandleCommand(const TCommand& Command, double ReadTime, std::string& Out) {
    switch (Command.Kind) {
    case TCommandKind::Empty:
        return true;
    case TCommandKind::End:
        return false;
    case TCommandKind::Start:
    case TCommandKind::RectStart: {
        // START carries one size, so B is compared for the rectangular form only: 20,20 passes,
        // while 20,15 and 15,15 are refused. A refusal leaves a game already running untouched.
        bool Square = Command.Kind == TCommandKind::Start || Command.A == Command.B;
        if (!Square || Command.A != BoardSize) {
            Answer(Out, "ERROR only the 20x20 board is played");
            return true;
        }
        Clear();
        Started = true;
        Answer(Out, "OK");
        return true;
    }
    case TCommandKind::Restart:
        if (!Started) {
            Answer(Out, NotStarted);
            return true;
        }
        Clear();
        Answer(Out, "OK");
        return true;
    case TCommandKind::Begin:
        if (!Started) {
            Answer(Out, NotStarted);
        } else {
            for (int X = 0; X < BoardSize; ++X)
                for (int Y = 0; Y < BoardSize; ++Y)
                    if (Cells[X][Y] != BrainEmpty) {
                        Answer(Out, "ERROR BEGIN needs an empty board");
                        return true;
                    }
            Move(ReadTime, Out);
        }
        return true;
    case TCommandKind::Turn: {
        if (!Started) {
            Answer(Out, NotStarted);
            return true;
        }
        std::string Problem = SquareProblem(Command.A, Command.B, Cells, true);
        if (!Problem.empty()) {
            Answer(Out, "ERROR " + Problem);
            return true;
        }
        // The stone must be on the board before Move, which derives the engine's colour from the
        // stone counts.
        Cells[Command.A][Command.B] = BrainOpponent;
        Move(ReadTime, Out);
        return true;
    }
    case TCommandKind::Board:
        // The stone lines are taken in even before a START, so they are not read as commands;
        // DONE then reports the missing START.
        InBoard = true;
        // DONE starts the move's clock from this time, so reading the stone lines counts as
        // thinking time.
        BoardReadTime = ReadTime;
        std::memset(Pending, BrainEmpty, sizeof Pending);
        return true;
    case TCommandKind::Takeback: {
        std::string Problem = SquareProblem(Command.A, Command.B, Cells, false);
        if (!Problem.empty()) {
            Answer(Out, "ERROR " + Problem);
            return true;
        }
        // Either side's stone may be removed; the next move counts the stones afresh, so no other
        // state needs undoing.
        Cells[Command.A][Command.B] = BrainEmpty;
        Answer(Out, "OK");
        return true;
    }
    case TCommandKind::Info:
        HandleInfo(Command, Out);
        return true;
    case TCommandKind::About:
        Answer(Out, "name=\"zivor\", version=\"" ZIVOR_VERSION
                    "\", author=\"zivor developers\", country=\"CZ\"");
        return true;
    case TCommandKind::Unknown:
        Answer(Out, "UNKNOWN command " + Echo(Command.Text) + " is not supported");
        return true;
    case TCommandKind::Malformed:
    case TCommandKind::Stone:
    case TCommandKind::Done:
        Answer(Out, "ERROR " + Command.Text);
        return true;
    }
    return true;
}

bool TBrainSession::HandleBoardLine(const TCommand& Command, std::string& Out) {
    switch (Command.Kind) {
    case TCommandKind::Empty:
        return true;
    case TCommandKind::End:
        return false;
    case TCommandKind::Done:
        // Cleared before the START check, so that a refused block also returns the session to
        // normal commands.
        InBoard = false;
        if (!Started) {
            Answer(Out, NotStarted);
            return true;
        }
        // The running game is replaced only here; until DONE it stays as it was before BOARD.
        std::memcpy(Cells, Pending, sizeof Cells);
        Move(BoardReadTime, Out);
        return true;
    case TCommandKind::Stone: {
        // Checking against Pending catches a square listed twice: the first stone stays and the
        // later line is ignored.
        std::string Problem = SquareProblem(Command.A, Command.B, Pending, true);
        if (Problem.empty() && Command.C == 3)
            Problem = "stones of the continuous game (3) are not played";
        else if (Problem.empty() && Command.C != BrainOwn && Command.C != BrainOpponent)
            Problem = "a stone is 1 (own) or 2 (opponent's)";
        if (!Problem.empty()) {
            Answer(Out, "ERROR " + Problem + "; line ignored");
            return true;
        }
        Pending[Command.A][Command.B] = static_cast<uint8_t>(Command.C);
        return true;
    }
    default:
        Answer(Out, "ERROR " + Command.Text + "; line ignored");
        return true;
    }
}

void TBrainSession::HandleInfo(const TCommand& Command, std::string& Out) {
    // Handled before the number parsing, because a path is text.
    if (Command.Key == "folder") {
        Limits.Folder = Command.Text;
        return;
    }
    int64_t Value = 0;
    // A value that is not a number is dropped without an answer, and the earlier setting stays in
    // force.
    if (!ParseInteger(Command.Text, Value)) return;
    if (Command.Key == "timeout_turn") {
        Limits.TimeoutTurn = Value;
    } else if (Command.Key == "timeout_match") {
        Limits.TimeoutMatch = Value;
    } else if (Command.Key == "time_left") {
        Limits.TimeLeft = Value;
    } else if (Command.Key == "max_memory") {
        Limits.MaxMemory = Value;
        if (Value != 0 && Value < EngineNeedBytes)
            Answer(Out, "ERROR max_memory " + std::to_string(Value) + " is below the " +
                            std::to_string(EngineNeedBytes) +
                            " bytes the engine's fixed pools need; playing within those pools");
    } else if (Command.Key == "game_type") {
        Limits.GameType = Value;
    } else if (Command.Key == "rule") {
        Limits.Rule = Value;
        // The warning waits for the next move and is given once; a later rule 0 withdraws it.
        RuleWarning = Value != 0;
    }
}

void TBrainSession::Move(double StartTime, std::string& Out) {
    if (RuleWarning) {
        Answer(Out, "ERROR only freestyle (rule 0) is played; playing freestyle");
        RuleWarning = false;
    }
    TMoveRequest Request;
    Request.StartTime = StartTime;
    Request.Budget = MoveBudget();
    Request.Limits = TClockLimits{Limits.TimeoutTurn, Limits.TimeoutMatch, Limits.TimeLeft};
    Request.Search = Search;
    Request.BookBase = BookBase;
    Request.LearningFolder = LearningFolder();
    if (!Request.LearningFolder.empty()) {
        std::error_code Ignored; // without the folder the learning files are simply not kept
        std::filesystem::create_directories(Request.LearningFolder, Ignored);
    }
    // x moves first: with as many stones as the opponent the engine is x, with fewer it is o.
    int Own = 0, Opponent = 0;
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            Own += Cells[X][Y] == BrainOwn;
            Opponent += Cells[X][Y] == BrainOpponent;
        }
    // After TURN on an empty board the counts are 0 own and 1 opponent, so the engine is o; BEGIN
    // finds 0 and 0, so it is x.
    uint8_t Mine = Own < Opponent ? SideO : SideX;
    uint8_t Theirs = Mine == SideX ? SideO : SideX;
    Request.Position.MySide = Mine;
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y)
            Request.Position.Stones[X][Y] = Cells[X][Y] == BrainOwn        ? Mine
                                            : Cells[X][Y] == BrainOpponent ? Theirs
                                                                           : SideNone;

    TMoveAnswer Chosen = PlayMove(Request);
    // The board test precedes the cell lookup, so coordinates outside the board never index Cells.
    if (!Chosen.Moved || !OnBoard(Chosen.X, Chosen.Y) || Cells[Chosen.X][Chosen.Y] != BrainEmpty) {
        Answer(Out, "ERROR no empty square is left");
        return;
    }
    // The engine's own stone is recorded too, so the next TURN sees the square as occupied and the
    // counts stay right.
    Cells[Chosen.X][Chosen.Y] = BrainOwn;
    if (!Chosen.Status.empty()) Answer(Out, "MESSAGE " + Cp1250ToUtf8(Chosen.Status));
    Answer(Out, std::to_string(Chosen.X) + "," + std::to_string(Chosen.Y));
}

} // namespace zivor
