/*
 * Plays one side of a game by talking to an engine process in text lines over its standard input
 * and output. The first move asked for in a game starts the process and greets it with START and
 * INFO lines; each move then sends the time left and the position, reads lines until one counts as
 * an answer, and judges it with the referee's rules. The position the engine is known to hold is
 * remembered between moves, so a single reply can be sent instead of the whole board. A failed
 * move stops the process, and it is not started again until the game has been ended.
 */
#include "manager/StdioPlayer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "manager/Display.h"

namespace zivor::manager {

namespace {

using TClock = TChildProcess::TClock;

// The value of INFO time_left without a match time: the protocol's "unlimited".
constexpr int64_t UnlimitedLeft = 2147483647;

// The first blank-separated word of Line, in upper case, and the rest after the blanks.
void SplitCommandWord(const std::string& Line, std::string& Word, std::string& Rest) {
    // A line of blanks only leaves both parts empty, since Start and End both fall on the line's
    // size. For "  ok  a b" Word is "OK" and Rest is "a b".
    size_t Start = Line.find_first_not_of(" \t");
    if (Start == std::string::npos) Start = Line.size();
    size_t End = Line.find_first_of(" \t", Start);
    if (End == std::string::npos) End = Line.size();
    Word.clear();
    // The cast to unsigned char is needed because toupper is undefined for negative char values,
    // which bytes above 127 can be.
    for (size_t I = Start; I < End; ++I)
        Word += static_cast<char>(std::toupper(static_cast<unsigned char>(Line[I])));
    size_t RestStart = Line.find_first_not_of(" \t", End);
    Rest = RestStart == std::string::npos ? "" : Line.substr(RestStart);
}

// A move line with the blanks the protocol allows around the numbers taken out.
std::string WithoutBlanks(const std::string& Line) {
    // ParseMoveLine accepts no blanks at all, so "3 , 4" has to become "3,4" before it is judged.
    std::string Out;
    for (char C : Line)
        if (C != ' ' && C != '\t') Out += C;
    return Out;
}

// "A ms + G ms grace" for a time-out report.
std::string LimitText(const TMoveLimits& Limits) {
    return "allowed " + std::to_string(Limits.AllowedMillis()) + " ms + " +
           std::to_string(Limits.GraceMillis) + " ms grace";
}

} // namespace

std::string PositionCommand(const std::optional<TGameBoard>& Known, const TGameBoard& Board,
                            char Side, const std::optional<TSquare>& Last) {
    if (Board.StoneCount() == 0) return "BEGIN\r\n";
    // TURN fits only if the engine's board plus the opponent's last stone gives exactly the board
    // asked about. The bounds test comes first because At indexes its array unchecked. Anything
    // else, such as several new stones or an unknown view, falls through to the full BOARD list.
    if (Known && Last && Known->OnBoard(Last->X, Last->Y) &&
        Known->At(Last->X, Last->Y) == EmptySquare) {
        TGameBoard Expected = *Known;
        Expected.Place(Last->X, Last->Y, Side == 'x' ? 'o' : 'x');
        if (Expected == Board) return "TURN " + SquareText(*Last) + "\r\n";
    }
    // The stones in an order a game could have placed them: the two sides alternately, the
    // opponent's last (row by row within each side). Some engines take the side to move from
    // the colour of the last line.
    std::vector<TSquare> Own, Theirs;
    for (int Y = 0; Y < Board.Side(); ++Y)
        for (int X = 0; X < Board.Side(); ++X) {
            char Stone = Board.At(X, Y);
            if (Stone != EmptySquare) (Stone == Side ? Own : Theirs).push_back({X, Y});
        }
    std::vector<std::string> Lines; // built from the last line back
    for (bool TheirTurn = true; !Own.empty() || !Theirs.empty(); TheirTurn = !TheirTurn) {
        // The first line built, which is sent last, is the opponent's whenever they have a stone.
        // When one side runs out the other supplies the rest: two own stones and three of theirs
        // are sent as 2,1,2,1,2, three own and one of theirs as 1,1,1,2.
        bool FromTheirs = Own.empty() || (TheirTurn && !Theirs.empty());
        std::vector<TSquare>& From = FromTheirs ? Theirs : Own;
        Lines.push_back(SquareText(From.back()) + (FromTheirs ? ",2\r\n" : ",1\r\n"));
        From.pop_back();
    }
    std::string Command = "BOARD\r\n";
    for (auto Line = Lines.rbegin(); Line != Lines.rend(); ++Line) Command += *Line;
    return Command + "DONE\r\n";
}

// Word must already be in upper case, as SplitCommandWord leaves it. ERROR or UNKNOWN in reply to
// START is an answer and fails the start, while during a move it is passed over and the wait goes
// on.
bool IsSkippedLine(const std::string& Word, TAnswerPhase Phase) {
    if (Word == "MESSAGE" || Word == "DEBUG") return true;
    return Phase == TAnswerPhase::Move &&
           (Word == "ERROR" || Word == "UNKNOWN" || Word == "SUGGEST");
}

TStdioPlayer::TStdioPlayer(std::vector<std::string> CommandWords)
    : Command(std::move(CommandWords)) {
    // The process is started in the work directory, so a relative program path is resolved here,
    // against the manager's own current directory.
    if (!Command.empty()) Command[0] = std::filesystem::absolute(Command[0]).string();
}

void TStdioPlayer::NewGame() {
    EndGame();
}

// Also puts the per-game state back, which is what lets the next Move start a new process. With no
// engine running the result is empty.
std::string TStdioPlayer::EndGame() {
    std::string Ending;
    if (Child.Running()) {
        Child.Write("END\r\n", TClock::now() + std::chrono::milliseconds(EndWaitMillis));
        Ending = Child.Stop(EndWaitMillis);
    }
    Known.reset();
    SentMoveMillis = -1;
    StartedThisGame = false;
    return Ending;
}

// StartedThisGame stays set, so later moves of the same game fail at once instead of starting a
// new process.
void TStdioPlayer::Abort(TPlayerMove& Reply, bool Describe) {
    std::string Ending = Child.Stop(Describe ? EndWaitMillis : 0);
    if (Describe && !Ending.empty()) Reply.Detail += " (" + Ending + ")";
}

TChildRead TStdioPlayer::ReadAnswer(TAnswerPhase Phase, TClock::time_point Deadline,
                                    std::string& Line, TPlayerMove& Reply) {
    // The deadline is fixed for the whole loop, so skipped lines use up the answer's time and
    // never extend it.
    for (;;) {
        TChildRead Read = Child.ReadLine(Deadline, Line);
        if (Read != TChildRead::Line) return Read;
        std::string Word, Rest;
        SplitCommandWord(Line, Word, Rest);
        // An empty line is passed over and not kept.
        if (!Word.empty()) {
            if (!IsSkippedLine(Word, Phase)) return TChildRead::Line;
            // A later MESSAGE replaces an earlier one, so Log ends up with the last.
            if (Word == "MESSAGE") Reply.Log = StatusTextForDisplay(Rest);
            // Only a bounded number is kept, however many come.
            if (Reply.EngineLines.size() < EngineLinesKept)
                Reply.EngineLines.push_back(StatusTextForDisplay(Line, 200));
            else
                ++Reply.EngineLinesDropped;
        }
        // Lines arriving without end must not keep the move going past its time.
        if (TClock::now() >= Deadline) return TChildRead::TimedOut;
    }
}

bool TStdioPlayer::StartEngine(const TGame& Game, const TMoveLimits& Limits, TPlayerMove& Reply) {
    std::string Error;
    if (!Child.Start(Command, Work.Dir(), Error)) {
        Reply.Failure = TMoveFailure::StartFailed;
        Reply.Detail = (Command.empty() ? std::string("no program") : Command[0]) + ": " + Error;
        return false;
    }
    // A short move time does not shorten the start: the wait is at least StartAnswerMillis, and
    // longer when move time plus grace exceeds it.
    int64_t Wait = std::max(StartAnswerMillis, Limits.MoveMillis + Limits.GraceMillis);
    auto Deadline = TClock::now() + std::chrono::milliseconds(Wait);
    std::string Line;
    // Stays Closed if START cannot be written, so that case is reported like an engine that ended.
    TChildRead Read = TChildRead::Closed;
    if (Child.Write("START " + std::to_string(Game.Side) + "\r\n", Deadline))
        Read = ReadAnswer(TAnswerPhase::Start, Deadline, Line, Reply);
    if (Read == TChildRead::Interrupted) {
        Reply.Failure = TMoveFailure::Interrupted;
        Abort(Reply, false);
        return false;
    }
    std::string Word, Rest;
    SplitCommandWord(Line, Word, Rest);
    // Read is tested as well as the word, because Line can still hold a skipped line after a
    // time-out. "ok" passes, "OK ready" does not.
    if (Read == TChildRead::Line && Word == "OK" && Rest.empty()) {
        SentMoveMillis = Limits.MoveMillis;
        // A match without a time limit is announced as 0 here, but as the largest 32-bit value in
        // time_left.
        std::string Info = "INFO timeout_turn " + std::to_string(Limits.MoveMillis) + "\r\n" +
                           "INFO timeout_match " +
                           std::to_string(Limits.MatchLeftMillis.value_or(0)) + "\r\n" +
                           "INFO rule " + std::to_string(static_cast<int>(Game.Rule)) +
                           "\r\nINFO folder " + Work.Dir() + "\r\n";
        if (Child.Write(Info, Deadline)) return true;
    }
    Reply.Failure = TMoveFailure::StartFailed;
    if (Read == TChildRead::TimedOut)
        Reply.Detail = "no OK to START within " + std::to_string(Wait) + " ms";
    else if (Read == TChildRead::Line)
        Reply.Detail = "answered \"" + Printable(Line) + "\" to START";
    else
        Reply.Detail = "ended at START";
    Abort(Reply, Read != TChildRead::TimedOut);
    return false;
}

TPlayerMove TStdioPlayer::Move(const TMoveRequest& Request) {
    TPlayerMove Reply;
    const TMoveLimits& Limits = Request.Limits;
    if (!Child.Running() && StartedThisGame) {
        // A failure earlier in this game stopped the engine; it cannot be asked again.
        Reply.Failure = TMoveFailure::Crashed;
        Reply.Detail = "the engine was stopped earlier in this game";
        return Reply;
    }
    if (!Child.Running()) {
        // Set before the start is tried, so a failed start is not repeated on the next move of
        // this game.
        StartedThisGame = true;
        if (!StartEngine(Request.Board.Game(), Limits, Reply)) return Reply;
        // A fresh engine knows the empty board.
        Known = TGameBoard(Request.Board.Game());
    }

    std::string Lines;
    // StartEngine has just recorded the value it sent, so the first move does not repeat it.
    if (Limits.MoveMillis != SentMoveMillis) {
        Lines += "INFO timeout_turn " + std::to_string(Limits.MoveMillis) + "\r\n";
        SentMoveMillis = Limits.MoveMillis;
    }
    Lines +=
        "INFO time_left " +
        std::to_string(std::min(Limits.MatchLeftMillis.value_or(UnlimitedLeft), UnlimitedLeft)) +
        "\r\n";
    Lines += PositionCommand(Known, Request.Board, Request.Side, Request.Last);
    // The engine's view is unknown from here until it answers legally.
    Known.reset();

    // Must come before the write: a line left from earlier could pass for this answer, and
    // discarding later could lose a quick reply.
    Child.DiscardPending();
    // The clock starts before the write, so time spent handing over the commands counts towards
    // the move.
    auto Sent = TClock::now();
    auto Deadline = Sent + std::chrono::milliseconds(Limits.AllowedMillis() + Limits.GraceMillis);
    std::string Line;
    TChildRead Read = Child.Write(Lines, Deadline)
                          ? ReadAnswer(TAnswerPhase::Move, Deadline, Line, Reply)
                          : TChildRead::Closed;
    Reply.Millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - Sent).count();
    Reply.PeakKiB = Child.PeakResidentKiB();
    switch (Read) {
    case TChildRead::Interrupted:
        Reply.Failure = TMoveFailure::Interrupted;
        Abort(Reply, false);
        return Reply;
    case TChildRead::TimedOut:
        Reply.Failure = TMoveFailure::TimedOut;
        Reply.Detail =
            "no answer after " + std::to_string(Reply.Millis) + " ms (" + LimitText(Limits) + ")";
        Abort(Reply, false);
        return Reply;
    case TChildRead::Closed:
        Reply.Failure = TMoveFailure::Crashed;
        Reply.Detail = "the engine ended during the game";
        Abort(Reply, true);
        return Reply;
    case TChildRead::TooLong:
        Reply.Failure = TMoveFailure::Unparsable;
        Reply.Detail = "answered a line longer than " + std::to_string(ChildLineLimit) + " bytes";
        Abort(Reply, false);
        return Reply;
    case TChildRead::Line:
        break;
    }
    // Needs Reply.Millis, set above, and comes before the line is judged, so an overrun loses even
    // with a legal move.
    if (MatchTimeOverrun(Limits, Reply)) {
        Abort(Reply, false);
        return Reply;
    }
    // Any line that is neither skipped nor a move loses.
    TAnswer Answer = JudgeMoveLine(WithoutBlanks(Line), Request.Board);
    Reply.Failure = FailureOf(Answer.Verdict);
    Reply.Square = Answer.Square;
    if (Reply.Failure != TMoveFailure::None) {
        Reply.Detail = "answered \"" + Printable(Line) + "\"";
        Abort(Reply, false);
        return Reply;
    }
    // The engine is taken to hold the board it was sent plus its own stone, which lets the next
    // request go out as TURN.
    Known = Request.Board;
    Known->Place(Answer.Square.X, Answer.Square.Y, Request.Side);
    return Reply;
}

} // namespace zivor::manager
