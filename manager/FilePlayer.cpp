#include "manager/FilePlayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "manager/Display.h"
#include "manager/Process.h"
#include "platform/Files.h"

namespace zivor::manager {

namespace {

// Largest part of an answer file the manager reads: a move line is a few bytes.
constexpr size_t AnswerReadLimit = 4096;

// The first bytes of a file the engine left, or nothing when there is no regular file of that
// name. The engine may have left anything there: a FIFO is opened without waiting for a
// writer and refused, a link is not followed (it could show the manager's files), and only
// what the file holds is read, so the read never outlasts the move's deadline.
std::optional<std::string> ReadAnswerFile(const std::string& Path) {
    int Fd = open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0) return std::nullopt;
    struct stat Info;
    if (fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        close(Fd);
        return std::nullopt;
    }
    std::string Bytes(AnswerReadLimit, '\0');
    size_t Got = 0;
    while (Got < Bytes.size()) {
        ssize_t N = read(Fd, Bytes.data() + Got, Bytes.size() - Got);
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) break;
        Got += static_cast<size_t>(N);
    }
    close(Fd);
    Bytes.resize(Got);
    return Bytes;
}

// True when something that is no regular file has the name: a FIFO, a link, a folder.
bool IsOtherThanFile(const std::string& Path) {
    struct stat Info;
    return lstat(Path.c_str(), &Info) == 0 && !S_ISREG(Info.st_mode);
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
    std::filesystem::remove(D + "/msg.dat", Ignored);
    // Each file is replaced whole, never opened where it lies: the engine may have left a
    // FIFO there (opening it would wait for a reader) or a link to someone else's file.
    if (!WriteWholeFile(D + "/Plocha.dat", Request.Board.ExchangeText()) ||
        !WriteWholeFile(D + "/TimeOuts.dat", TimeOutsText(Request.Limits)) ||
        !WriteWholeFile(D + "/Tah.dat", MoveText))
        return std::nullopt;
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
    TRunResult Run = RunWithLimit(Command, Work.Dir(), Allowed + Limits.GraceMillis);
    Reply.Millis = Run.Millis;
    Reply.PeakKiB = Run.PeakKiB;

    std::optional<std::string> Log = ReadAnswerFile(Work.Dir() + "/msg.dat");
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
        if (Run.Code != 0) {
            Reply.Failure = TMoveFailure::Crashed;
            Reply.Detail = "exit status " + std::to_string(Run.Code);
            return Reply;
        }
        break;
    }
    if (MatchTimeOverrun(Limits, Reply)) return Reply;

    const std::string MoveFile = Work.Dir() + "/Tah.dat";
    TAnswer Answer = JudgeAnswer(ReadAnswerFile(MoveFile), *Written, Request.Board);
    Reply.Failure = FailureOf(Answer.Verdict);
    Reply.Square = Answer.Square;
    if (Answer.Verdict == TAnswerVerdict::NoAnswer && IsOtherThanFile(MoveFile))
        Reply.Detail = "Tah.dat is no regular file (a FIFO, a link or a folder)";
    else if (Answer.Verdict == TAnswerVerdict::NoAnswer)
        Reply.Detail = "Tah.dat holds no move (left as written, emptied or removed)";
    else if (Answer.Verdict != TAnswerVerdict::Legal)
        Reply.Detail = "answered \"" + Printable(Answer.Line) + "\"";
    return Reply;
}

} // namespace zivor::manager
