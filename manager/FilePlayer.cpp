/*
 * Gets a move from an engine by running its program once and exchanging files with it in the
 * player's working directory. WriteInputs prepares the files, RunWithLimit runs the program there,
 * and the log and the answer are read back afterwards. The checks go in a fixed order, first how
 * the run ended, then the match time, then the answer, and the first one that fails decides the
 * reply.
 */
#include "manager/FilePlayer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "manager/Display.h"
#include "manager/Process.h"

namespace zivor::manager {

namespace {

// Largest part of an answer file the manager reads: a move line is a few bytes.
constexpr std::streamsize AnswerReadLimit = 4096;

// The whole of a small file, or nothing if it does not exist or cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    if (!In) return std::nullopt;
    std::string Bytes(static_cast<size_t>(AnswerReadLimit), '\0');
    // A file shorter than the limit makes read fail at its end, which is normal here; gcount tells
    // how many bytes came. Anything past the limit is ignored.
    In.read(Bytes.data(), AnswerReadLimit);
    Bytes.resize(static_cast<size_t>(In.gcount()));
    return Bytes;
}

// Replaces a file's content; false if it could not be written completely.
bool WriteSmallFile(const std::string& Path, const std::string& Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Bytes;
    // Buffered bytes may reach the file only on closing, so the stream's state is tested after it.
    Out.close();
    return static_cast<bool>(Out);
}

} // namespace

std::string TimeOutsText(const TMoveLimits& Limits) {
    // Rounds up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2, and 2000 ms stays 2.
    int64_t Seconds = (Limits.MoveMillis + 999) / 1000;
    int64_t Left =
        std::min(Limits.MatchLeftMillis.value_or(UnlimitedMatchMillis), UnlimitedMatchMillis);
    if (Limits.MoveMillis % 1000 != 0) Left = std::min(Left, 5 * Limits.MoveMillis);
    return std::to_string(Seconds) + "\r\n" + std::to_string(Left) + "\r\n";
}

// The path is resolved against the manager's current directory at the time of construction.
TEnginePlayer::TEnginePlayer(const std::string& ProgramPath, std::vector<std::string> Args)
    : Program(std::filesystem::absolute(ProgramPath).string()), Arguments(std::move(Args)) {}

std::optional<std::string> TEnginePlayer::WriteInputs(const TMoveRequest& Request) {
    const std::string& D = Work.Dir();
    std::string MoveText = std::string(1, Request.Side) + "\r\n";
    // An old log must not pass for this move's: the engine writes one only when it has
    // something to say.
    std::error_code Ignored;
    // The error code overload keeps a failed removal from throwing; the result is not looked at.
    std::filesystem::remove(D + "/msg.dat", Ignored);
    if (!WriteSmallFile(D + "/Plocha.dat", Request.Board.ExchangeText()) ||
        !WriteSmallFile(D + "/TimeOuts.dat", TimeOutsText(Request.Limits)) ||
        !WriteSmallFile(D + "/Tah.dat", MoveText))
        return std::nullopt;
    // Move keeps this text to hand it to JudgeAnswer, since an engine that does nothing leaves the
    // same file behind.
    return MoveText;
}

TPlayerMove TEnginePlayer::Move(const TMoveRequest& Request) {
    TPlayerMove Reply;
    std::optional<std::string> Written = WriteInputs(Request);
    if (!Written) {
        Reply.Failure = TMoveFailure::StartFailed;
        Reply.Detail = "the exchange files could not be written in " + Work.Dir();
        return Reply;
    }

    const TMoveLimits& Limits = Request.Limits;
    int64_t Allowed = Limits.AllowedMillis();
    std::vector<std::string> Command = {Program};
    Command.insert(Command.end(), Arguments.begin(), Arguments.end());
    // The engine is killed only after its allowed time and the grace have both passed.
    TRunResult Run = RunWithLimit(Command, Work.Dir(), Allowed + Limits.GraceMillis);
    // Time and memory are stored before the outcome is looked at, so replies that report a failed
    // run carry them too.
    Reply.Millis = Run.Millis;
    Reply.PeakKiB = Run.PeakKiB;

    // Read before the switch, so what an engine logged before it crashed or was killed still
    // reaches the reply.
    std::optional<std::string> Log = ReadSmallFile(Work.Dir() + "/msg.dat");
    if (Log) Reply.Log = LogLineForDisplay(*Log);

    switch (Run.End) {
    case TRunEnd::StartFailed:
        Reply.Failure = TMoveFailure::StartFailed;
        Reply.Detail = Program + ": " + Run.Error;
        return Reply;
    case TRunEnd::Interrupted:
        Reply.Failure = TMoveFailure::Interrupted;
        return Reply;
    case TRunEnd::TimedOut:
        Reply.Failure = TMoveFailure::TimedOut;
        Reply.Detail = "killed after " + std::to_string(Run.Millis) + " ms (allowed " +
                       std::to_string(Allowed) + " ms + " + std::to_string(Limits.GraceMillis) +
                       " ms grace)";
        return Reply;
    case TRunEnd::Signalled:
        Reply.Failure = TMoveFailure::Crashed;
        Reply.Detail = "ended by " + SignalText(Run.Code);
        return Reply;
    case TRunEnd::Exited:
        // A nonzero exit status fails the move whatever Tah.dat holds, as the answer is not read
        // in that case.
        if (Run.Code != 0) {
            Reply.Failure = TMoveFailure::Crashed;
            Reply.Detail = "exit status " + std::to_string(Run.Code);
            return Reply;
        }
        break;
    }
    // Needs Reply.Millis, so it must come after the run's figures are stored; when it returns
    // true, the answer file is not read.
    if (MatchTimeOverrun(Limits, Reply)) return Reply;

    // A missing or unreadable file is passed on as no text, and the verdict on it is left to
    // JudgeAnswer.
    TAnswer Answer = JudgeAnswer(ReadSmallFile(Work.Dir() + "/Tah.dat"), *Written, Request.Board);
    Reply.Failure = FailureOf(Answer.Verdict);
    Reply.Square = Answer.Square;
    if (Answer.Verdict == TAnswerVerdict::NoAnswer)
        Reply.Detail = "Tah.dat holds no move (left as written, emptied or removed)";
    else if (Answer.Verdict != TAnswerVerdict::Legal)
        Reply.Detail = "answered \"" + Printable(Answer.Line) + "\"";
    return Reply;
}

} // namespace zivor::manager
