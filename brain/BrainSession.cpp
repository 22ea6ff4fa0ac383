#include "brain/BrainSession.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "brain/BrainReport.h"
#include "brain/HashLimit.h"
#include "brain/Swap2Opening.h"
#include "fullsearch/FullSearch.h"
#include "platform/Clock.h"
#include "platform/Cp1250.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "proof/PNProof.h"
#include "runwide/Turn.h"
#include "runwide/Version.h"
#include "staircase/PlyState.h"
#include "turn/TurnDriver.h"

namespace zivor {

namespace {

// The protocol's "no limit" for the game time.
constexpr int64_t UnlimitedMs = 2147483647;
// Subfolder of INFO folder that holds this engine's learning files.
constexpr const char* LearnSubfolder = "pbrain-zivor";
// The answer to a command that needs a game before START.
constexpr const char* NotStarted = "ERROR no game started: send START first";
// Longest piece of a manager's line repeated in an answer.
constexpr size_t EchoBytes = 64;
// The most ranked lines YXNBEST reports: the root never searches more moves.
constexpr int32_t MostRankedLines = 32;

// Text fit to be repeated on one answer line: printable ASCII only, at most EchoBytes.
std::string Echo(std::string_view Text) {
    std::string Out;
    for (char C : Text.substr(0, EchoBytes)) Out.push_back(C >= 32 && C <= 126 ? C : '?');
    return Out;
}

// One answer line.
void Answer(std::string& Out, const std::string& Line) {
    Out += Line;
    Out += '\n';
}

// Holds the listener's thinking flag up for its lifetime.
class TThinkingFlag {
public:
    explicit TThinkingFlag(std::atomic<bool>* Flag) : Flag(Flag) {
        if (Flag) *Flag = true;
    }
    ~TThinkingFlag() {
        if (Flag) *Flag = false;
    }
    TThinkingFlag(const TThinkingFlag&) = delete;
    TThinkingFlag& operator=(const TThinkingFlag&) = delete;

private:
    std::atomic<bool>* Flag;
};

} // namespace

int64_t MemoryNeedBytes() {
    return std::max(MoveTouchBytes, ResidentPeakBytes().value_or(0));
}

TBrainSession::TBrainSession(std::string Base, TConfigResult Config)
    : BookBase(std::move(Base)), Choice(Config.Config), ConfigProblems(std::move(Config.Problems)) {
}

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

TClockLimits TBrainSession::MoveLimits() const {
    TClockLimits Clock{Limits.TimeoutTurn, Limits.TimeoutMatch, Limits.TimeLeft};
    const bool NoTurnLimit = Limits.TimeoutTurn && *Limits.TimeoutTurn >= GuiNoTurnLimitMs;
    // A GUI's match time of "no limit" may be counted down in time_left; without a match time,
    // time_left itself must say that nothing bounds the game.
    const bool NoMatchLimit = (Limits.TimeoutMatch && *Limits.TimeoutMatch >= GuiNoMatchLimitMs) ||
                              ((!Limits.TimeoutMatch || *Limits.TimeoutMatch == 0) &&
                               (!Limits.TimeLeft || *Limits.TimeLeft >= GuiNoMatchLimitMs));
    Clock.UntilStopped = Listener.Stop && NoTurnLimit && NoMatchLimit;
    return Clock;
}

TEngineConfig TBrainSession::MoveSearch() const {
    TEngineConfig Search = Choice;
    int32_t Wanted = Choice.HashMiB;
    if (Gui && Limits.HashKiB)
        Wanted = int32_t(std::clamp<int64_t>(*Limits.HashKiB / 1024, MinHashMiB, MaxHashMiB));
    Search.HashMiB = HashMiBWithin(Limits.MaxMemory.value_or(0), Wanted);
    return Search;
}

void TBrainSession::Listen(TBrainListener Tie) {
    Listener = std::move(Tie);
}

void TBrainSession::Say(const std::string& Line) {
    if (!Listener.Write) {
        Answer(*Answering, Line);
        return;
    }
    // What the answer already holds goes first, so the lines keep their order.
    if (!Answering->empty()) {
        Listener.Write(*Answering);
        Answering->clear();
    }
    Listener.Write(Line + "\n");
}

std::string TBrainSession::LearningFolder() const {
    if (Limits.Folder.empty()) return "";
    return JoinPath(Limits.Folder, LearnSubfolder);
}

void TBrainSession::Clear() {
    std::memset(Cells, BrainEmpty, sizeof Cells);
}

bool TBrainSession::Handle(std::string_view Line, std::string& Out) {
    return Handle(Line, NowDays(), Out); // the move's time counts from here
}

bool TBrainSession::Handle(std::string_view Line, double ReadTime, std::string& Out) {
    Answering = &Out;
    const bool Going = Block != TBlock::None
                           ? HandleBoardLine(ParseBoardLine(Line, Block == TBlock::Swap2), Out)
                           : HandleCommand(ParseCommand(Line), ReadTime, Out);
    Answering = nullptr;
    return Going;
}

std::string TBrainSession::SquareProblem(int32_t X, int32_t Y,
                                         const uint8_t (&Board)[BoardSize][BoardSize],
                                         bool MustBeEmpty) const {
    if (!InGame(X, Y))
        return "square " + std::to_string(X) + "," + std::to_string(Y) + " is off the board";
    bool Empty = Board[X][Y] == BrainEmpty;
    if (MustBeEmpty && !Empty)
        return "square " + std::to_string(X) + "," + std::to_string(Y) + " is occupied";
    if (!MustBeEmpty && Empty)
        return "square " + std::to_string(X) + "," + std::to_string(Y) + " is empty";
    return "";
}

bool TBrainSession::HandleCommand(const TCommand& Command, double ReadTime, std::string& Out) {
    switch (Command.Kind) {
    case TCommandKind::Empty:
        return true;
    case TCommandKind::End:
        return false;
    case TCommandKind::Start:
    case TCommandKind::RectStart: {
        const int64_t Width = Command.A;
        const int64_t Height = Command.Kind == TCommandKind::Start ? Command.A : Command.B;
        if (!SupportedSide(Width) || !SupportedSide(Height)) {
            Answer(Out, "ERROR the board's sides are played from " +
                            std::to_string(SmallestBoardSide) + " to " +
                            std::to_string(LargestBoardSide) + " squares");
            return true;
        }
        Clear();
        Rules.Width = int32_t(Width);
        Rules.Height = int32_t(Height);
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
        Cells[Command.A][Command.B] = BrainOpponent;
        Move(ReadTime, Out);
        return true;
    }
    case TCommandKind::Board:
    case TCommandKind::Swap2Board:
    case TCommandKind::YxBoard:
        // The stone lines are taken in even before a START, so they are not read as commands;
        // DONE then reports the missing START.
        Block = Command.Kind == TCommandKind::Board        ? TBlock::Board
                : Command.Kind == TCommandKind::Swap2Board ? TBlock::Swap2
                                                           : TBlock::Position;
        BoardReadTime = ReadTime;
        std::memset(Pending, BrainEmpty, sizeof Pending);
        PendingOrder.clear();
        return true;
    case TCommandKind::Takeback: {
        std::string Problem = SquareProblem(Command.A, Command.B, Cells, false);
        if (!Problem.empty()) {
            Answer(Out, "ERROR " + Problem);
            return true;
        }
        Cells[Command.A][Command.B] = BrainEmpty;
        Answer(Out, "OK");
        return true;
    }
    case TCommandKind::Info:
        HandleInfo(Command);
        return true;
    case TCommandKind::About:
        Answer(Out, std::string("name=\"zivor\", version=\"") + Version +
                        "\", author=\"zivor developers\", country=\"CZ\"");
        return true;
    case TCommandKind::Stop:
        return true; // nothing thinks while a command is handled: there is nothing to stop
    case TCommandKind::YxShowInfo:
        // The table's largest size as a power of two of KiB, as the GUIs offer it.
        Answer(Out, "MESSAGE INFO MAX_THREAD_NUM 1");
        Answer(Out, "MESSAGE INFO MAX_HASH_SIZE " +
                        std::to_string(std::bit_width(uint32_t(MaxHashMiB) * 1024u) - 1));
        Gui = true;
        return true;
    case TCommandKind::YxNBest:
        if (!Started) {
            Answer(Out, NotStarted);
        } else if (Command.A < 1) {
            Answer(Out, "ERROR YXNBEST needs a number of moves of at least 1");
        } else {
            Think(ReadTime, std::min(Command.A, MostRankedLines), Out);
        }
        return true;
    case TCommandKind::YxHashClear:
        // The memory goes back too: the next search's table starts on untouched pages.
        FullSearchState().Table.Release();
        return true;
    case TCommandKind::Unknown:
        Answer(Out, "UNKNOWN command " + Echo(Command.Text) + " is not supported");
        return true;
    case TCommandKind::Malformed:
    case TCommandKind::Stone:
    case TCommandKind::OrderedStone:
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
    case TCommandKind::Done: {
        const TBlock Closed = Block;
        Block = TBlock::None;
        if (!Started) {
            Answer(Out, NotStarted);
            return true;
        }
        if (Closed == TBlock::Swap2) {
            Swap2(Out);
            return true;
        }
        std::memcpy(Cells, Pending, sizeof Cells);
        // YXBOARD only sets the position: the GUI asks for a thought next.
        if (Closed == TBlock::Board) Move(BoardReadTime, Out);
        return true;
    }
    case TCommandKind::Stone:
    case TCommandKind::OrderedStone: {
        // A swap2 stone without its code takes its colour from its place in the order: black,
        // white, black, ... as the codes of the engine's own (1) and the opponent's (2).
        const int32_t Code = Command.Kind == TCommandKind::Stone ? Command.C
                             : PendingOrder.size() % 2 == 0      ? int32_t{BrainOwn}
                                                                 : int32_t{BrainOpponent};
        std::string Problem = SquareProblem(Command.A, Command.B, Pending, true);
        if (Problem.empty() && Code == 3)
            Problem = "stones of the continuous game (3) are not played";
        else if (Problem.empty() && Code != BrainOwn && Code != BrainOpponent)
            Problem = "a stone is 1 (own) or 2 (opponent's)";
        if (!Problem.empty()) {
            Answer(Out, "ERROR " + Problem + "; line ignored");
            return true;
        }
        Pending[Command.A][Command.B] = static_cast<uint8_t>(Code);
        PendingOrder.push_back({Command.A, Command.B});
        return true;
    }
    default:
        Answer(Out, "ERROR " + Command.Text + "; line ignored");
        return true;
    }
}

void TBrainSession::HandleInfo(const TCommand& Command) {
    if (Command.Key == "folder") {
        Limits.Folder = Command.Text;
        return;
    }
    int64_t Value = 0;
    if (!ParseInteger(Command.Text, Value)) return;
    if (Command.Key == "timeout_turn") {
        Limits.TimeoutTurn = Value;
    } else if (Command.Key == "timeout_match") {
        Limits.TimeoutMatch = Value;
    } else if (Command.Key == "time_left") {
        Limits.TimeLeft = Value;
    } else if (Command.Key == "max_memory") {
        Limits.MaxMemory = Value; // judged at the next move: no answer may follow an INFO
    } else if (Command.Key == "game_type") {
        Limits.GameType = Value;
    } else if (Command.Key == "rule") {
        Limits.Rule = Value;
        TRule Rule = TRule::Freestyle;
        RuleWarning = !RuleOfInfo(Value, Rule);
        Rules.Rule = RuleWarning ? TRule::Freestyle : Rule;
    } else if (Command.Key == "show_detail") {
        Limits.ShowDetail = Value;
    } else if (Command.Key == "hash_size") {
        Limits.HashKiB = Value;
    } else if (Command.Key == "max_depth") {
        Limits.MaxDepth = Value;
    } else if (Command.Key == "max_node") {
        Limits.MaxNodes = Value;
    }
    // thread_num, pondering, caution_factor, time_increment and any other key: nothing to
    // apply to one thread that thinks only on its own turn.
}

void TBrainSession::Warn(std::string& Out) {
    // What the settings got wrong is told once, before the first answer, where a manager
    // reads every line up to the move.
    for (const std::string& Problem : ConfigProblems) Answer(Out, "MESSAGE " + Problem);
    ConfigProblems.clear();
    if (RuleWarning) {
        Answer(Out, "ERROR rule " + std::to_string(Limits.Rule) +
                        " is not played (freestyle 0, standard 1 and renju 4 are); playing "
                        "freestyle");
        RuleWarning = false;
    }
    // Each limit is judged once: a manager that repeats it before every move hears it once.
    if (Limits.MaxMemory && *Limits.MaxMemory != 0 && Limits.MaxMemory != MemoryWarned) {
        const int64_t Need = MemoryNeedBytes();
        if (*Limits.MaxMemory < Need) {
            Answer(Out, "ERROR max_memory " + std::to_string(*Limits.MaxMemory) + " is below the " +
                            std::to_string(Need) +
                            " bytes a move may touch; playing on regardless");
            MemoryWarned = Limits.MaxMemory;
        }
    }
}

void TBrainSession::Think(double StartTime, int32_t Ranked, std::string& Out) {
    Warn(Out);
    TMoveRequest Request;
    Request.StartTime = StartTime;
    Request.Budget = MoveBudget();
    Request.Limits = MoveLimits();
    Request.BookBase = BookBase;
    // An analysis is no move of the game: nothing is learnt from it.
    Request.LearningFolder = Ranked > 0 ? "" : LearningFolder();
    TEngineConfig Search = MoveSearch();
    // Only the full-time search ranks moves: YXNBEST takes it whatever the settings choose.
    Request.Search = Ranked > 0 ? TSearchKind::Full : Search.Search;
    Request.HashMiB = Search.HashMiB;
    Request.Rules = Rules;
    Request.Control.Stop = Listener.Stop;
    if (Gui) {
        Request.Control.MaxDepth = int32_t(std::clamp<int64_t>(Limits.MaxDepth, 0, 1000));
        Request.Control.MaxNodes = std::max<int64_t>(Limits.MaxNodes, 0);
    }
    // The observer only when someone reads what it says: otherwise the search runs as always.
    std::optional<TBrainReport> Report;
    if (Request.Search == TSearchKind::Full &&
        (Ranked > 0 || (Limits.ShowDetail & (DetailRealtime | DetailInfo)) != 0)) {
        Report.emplace([this](const std::string& Line) { Say(Line); }, Limits.ShowDetail, Ranked,
                       StartTime);
        Request.Control.Observer = &*Report;
        Request.Control.Lines = std::max(Ranked, 1);
    }
    // Without the folder the learning files are simply not kept.
    if (!Request.LearningFolder.empty()) CreateFolders(Request.LearningFolder);
    // x moves first: with as many stones as the opponent the engine is x, with fewer it is o.
    int Own = 0, Opponent = 0;
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            Own += Cells[X][Y] == BrainOwn;
            Opponent += Cells[X][Y] == BrainOpponent;
        }
    uint8_t Mine = Own < Opponent ? SideO : SideX;
    uint8_t Theirs = Mine == SideX ? SideO : SideX;
    Request.Position.MySide = Mine;
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y)
            Request.Position.Stones[X][Y] = Cells[X][Y] == BrainOwn        ? Mine
                                            : Cells[X][Y] == BrainOpponent ? Theirs
                                                                           : SideNone;

    TMoveAnswer Chosen;
    {
        TThinkingFlag Thinking(Listener.Thinking);
        Chosen = PlayMove(Request);
    }
    if (!Chosen.Moved || !InGame(Chosen.X, Chosen.Y) || Cells[Chosen.X][Chosen.Y] != BrainEmpty) {
        Answer(Out, "ERROR no empty square is left");
        return;
    }
    if (Ranked == 0) Cells[Chosen.X][Chosen.Y] = BrainOwn;
    if (!Chosen.Status.empty()) Answer(Out, "MESSAGE " + Cp1250ToUtf8(Chosen.Status));
    Answer(Out, std::to_string(Chosen.X) + "," + std::to_string(Chosen.Y));
}

namespace {

// The colours of a swap2 position from its codes: black (x, who moved first) is the code with
// more stones, two of three or three of five, as the opening has them. When the codes do not
// split so, the stones alternate black and white in the order they were sent, black first.
void Swap2Colours(const uint8_t (&Codes)[BoardSize][BoardSize], const std::vector<TSquare>& Order,
                  uint8_t (&Stones)[BoardSize][BoardSize]) {
    int Own = 0;
    for (TSquare S : Order) Own += Codes[S.X][S.Y] == BrainOwn;
    const int Total = static_cast<int>(Order.size());
    const int Black = (Total + 1) / 2, White = Total / 2;
    const bool BySplit = Own == Black || Own == White;
    const uint8_t BlackCode = Own == Black ? BrainOwn : BrainOpponent;
    std::memset(Stones, SideNone, sizeof Stones);
    for (size_t I = 0; I < Order.size(); ++I) {
        const TSquare S = Order[I];
        const bool IsBlack = BySplit ? Codes[S.X][S.Y] == BlackCode : I % 2 == 0;
        Stones[S.X][S.Y] = IsBlack ? SideX : SideO;
    }
}

} // namespace

void TBrainSession::Swap2(std::string& Out) {
    const int Count = static_cast<int>(PendingOrder.size());
    if (!IsSwap2Count(Count)) {
        Answer(Out, "ERROR SWAP2BOARD needs 0, 3 or 5 stones, not " + std::to_string(Count));
        return;
    }
    Warn(Out);
    TSwap2Request Request;
    Swap2Colours(Pending, PendingOrder, Request.Stones);
    Request.StartTime = BoardReadTime;
    Request.Budget = MoveBudget();
    Request.BookBase = BookBase;
    Request.Rules = Rules;
    Request.Stop = Listener.Stop;
    TSwap2Answer Choice;
    {
        TThinkingFlag Thinking(Listener.Thinking);
        Choice = ChooseSwap2(Request);
    }
    // The stones placed alternate from the colour to move: black on an empty board, else white.
    bool PlacesBlack = Count == 0;
    std::string Line;
    for (TSquare S : Choice.Placed) {
        if (!InGame(S.X, S.Y) || Request.Stones[S.X][S.Y] != SideNone) {
            Answer(Out, "ERROR no empty square is left");
            return;
        }
        Request.Stones[S.X][S.Y] = PlacesBlack ? SideX : SideO;
        PlacesBlack = !PlacesBlack;
        if (!Line.empty()) Line += ' ';
        Line += std::to_string(S.X) + "," + std::to_string(S.Y);
    }

    // The game goes on with the engine as black, unless it played white's move: a TURN that
    // follows then finds the engine's side by the stone counts, as after any move.
    const bool PlaysWhite = !Choice.Swap && Choice.Placed.size() == 1;
    const uint8_t Black = PlaysWhite ? BrainOpponent : BrainOwn;
    const uint8_t White = PlaysWhite ? BrainOwn : BrainOpponent;
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            const uint8_t Side = Request.Stones[X][Y];
            Cells[X][Y] = Side == SideX ? Black : Side == SideO ? White : uint8_t{BrainEmpty};
        }
    Answer(Out, Choice.Swap ? "SWAP" : Line);
}

} // namespace zivor
