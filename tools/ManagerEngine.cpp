/*
 * Plays one side of a game by running an external program once per move and exchanging files with
 * it in a temporary directory. A move writes the input files, runs the program under a time limit,
 * charges the time used to the match clock and then judges what the program left in Tah.dat. The
 * text first written to that file is kept for the judging. The remaining match time carries over
 * from move to move until NewGame resets it.
 */
#include "tools/ManagerEngine.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tools/ManagerDisplay.h"
#include "tools/ManagerProcess.h"

namespace zivor::manager {

namespace {

// Largest part of an answer file the manager reads: a move line is a few bytes.
constexpr std::streamsize AnswerReadLimit = 4096;

// The whole of a small file, or nothing if it does not exist or cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    if (!In) return std::nullopt;
    // The buffer starts at full size and is cut to the count really read, so a 7-byte file gives 7
    // bytes. A longer file is silently cut at the limit.
    std::string Bytes(static_cast<size_t>(AnswerReadLimit), '\0');
    In.read(Bytes.data(), AnswerReadLimit);
    Bytes.resize(static_cast<size_t>(In.gcount()));
    return Bytes;
}

// Replaces a file's content; false if it could not be written completely.
bool WriteSmallFile(const std::string& Path, const std::string& Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Bytes;
    // Closing before the test flushes the buffer, so a write error that appears only then still
    // makes the result false.
    Out.close();
    return static_cast<bool>(Out);
}

// The text of a signal number for a crash report, e.g. "signal 11 (Segmentation fault)".
std::string SignalText(int Signal) {
    const char* Name = strsignal(Signal);
    return "signal " + std::to_string(Signal) + (Name ? std::string(" (") + Name + ")" : "");
}

// Maps the verdict on an answer to the failure it stands for.
TMoveFailure FailureOf(TAnswerVerdict Verdict) {
    switch (Verdict) {
    case TAnswerVerdict::Legal:
        return TMoveFailure::None;
    case TAnswerVerdict::NoAnswer:
        return TMoveFailure::NoAnswer;
    case TAnswerVerdict::Unparsable:
        return TMoveFailure::Unparsable;
    case TAnswerVerdict::OffBoard:
        return TMoveFailure::OffBoard;
    case TAnswerVerdict::Occupied:
        return TMoveFailure::Occupied;
    }
    // Reached only by a value outside the enumerators handled above.
    return TMoveFailure::NoAnswer;
}

} // namespace

TWorkDir::TWorkDir() {
    std::error_code Error;
    std::filesystem::path Base = std::filesystem::temp_directory_path(Error);
    if (Error) Base = "/tmp";
    std::string Template = (Base / "zivor-manager-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy. If
    // it fails, Path stays empty.
    std::vector<char> Buffer(Template.begin(), Template.end());
    Buffer.push_back('\0');
    if (mkdtemp(Buffer.data())) Path = Buffer.data();
}

TWorkDir::~TWorkDir() {
    // An empty Path means no directory was created, and a kept one is left with its files.
    if (Path.empty() || Kept) return;
    std::error_code Ignored;
    std::filesystem::remove_all(Path, Ignored);
}

// The program path is made absolute against the current directory, so it names the same file when
// the run uses the work directory.
TEnginePlayer::TEnginePlayer(const std::string& ProgramPath, const TEngineClock& EngineClock)
    : Program(std::filesystem::absolute(ProgramPath).string()), Clock(EngineClock) {
    NewGame();
}

void TEnginePlayer::NewGame() {
    // Without a match limit this value stays constant, since Move subtracts time only when a limit
    // is set.
    Remaining = Clock.MatchMillis.value_or(UnlimitedMatchMillis);
}

// Returns the exact text put into Tah.dat, which Move later hands to JudgeAnswer, or nothing if a
// file could not be written.
std::optional<std::string> TEnginePlayer::WriteInputs(const TGameBoard& Board, char Side) {
    const std::string& D = Work.Dir();
    std::string MoveText = std::string(1, Side) + "\r\n";
    // The move time is written in seconds, the match time in milliseconds: 5 and 60000 for five
    // seconds a move with a minute left.
    std::string TimeText = std::to_string(Clock.MoveSeconds) + "\r\n" +
                           std::to_string(std::min(Remaining, UnlimitedMatchMillis)) + "\r\n";
    // An old log must not pass for this move's: the engine writes one only when it has
    // something to say.
    std::error_code Ignored;
    std::filesystem::remove(D + "/msg.dat", Ignored);
    if (!WriteSmallFile(D + "/Plocha.dat", Board.ExchangeText()) ||
        !WriteSmallFile(D + "/TimeOuts.dat", TimeText) || !WriteSmallFile(D + "/Tah.dat", MoveText))
        return std::nullopt;
    return MoveText;
}

TPlayerMove TEnginePlayer::Move(const TGameBoard& Board, char Side, const std::optional<TSquare>&) {
    TPlayerMove Reply;
    std::optional<std::string> Written = WriteInputs(Board, Side);
    if (!Written) {
        Reply.Failure = TMoveFailure::StartFailed;
        Reply.Detail = "the exchange files could not be written in " + Work.Dir();
        return Reply;
    }

    int64_t MoveMillis = static_cast<int64_t>(Clock.MoveSeconds) * 1000;
    // The smaller limit applies. With 10 s per move, 4000 ms left and 500 ms grace, 4000 ms are
    // allowed and the hard limit is 4500 ms.
    int64_t Allowed = Clock.MatchMillis ? std::min(MoveMillis, Remaining) : MoveMillis;
    int64_t HardLimit = Allowed + Clock.GraceMillis;
    TRunResult Run = RunWithLimit(Program, Work.Dir(), HardLimit);
    Reply.Millis = Run.Millis;
    // Charged before the outcome is examined, so failed runs use match time too. The grace can
    // take Remaining below zero.
    if (Clock.MatchMillis) Remaining -= Run.Millis;

    // Read before the switch so that replies for crashes and timeouts carry the log as well.
    std::optional<std::string> Log = ReadSmallFile(Work.Dir() + "/msg.dat");
    if (Log) Reply.Log = LogLineForDisplay(*Log);

    // Only an exit with status 0 gets past this switch; after any other end Tah.dat is not judged.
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
                       std::to_string(Allowed) + " ms + " + std::to_string(Clock.GraceMillis) +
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
    // Catches a run that finished within the grace but overran the match time. With 4000 ms left
    // and 4300 ms used, Remaining is -300, and adding the run back reports the original 4000.
    // Using exactly the time left still passes.
    if (Clock.MatchMillis && Remaining < 0) {
        Reply.Failure = TMoveFailure::MatchTimeUsed;
        Reply.Detail = "took " + std::to_string(Run.Millis) + " ms with " +
                       std::to_string(Remaining + Run.Millis) + " ms of match time left";
        return Reply;
    }

    TAnswer Answer = JudgeAnswer(ReadSmallFile(Work.Dir() + "/Tah.dat"), *Written, Board);
    Reply.Failure = FailureOf(Answer.Verdict);
    Reply.Square = Answer.Square;
    // Printable cleans the quoted answer because its bytes come straight from the engine's file.
    if (Answer.Verdict == TAnswerVerdict::NoAnswer)
        Reply.Detail = "Tah.dat holds no move (left as written, emptied or removed)";
    else if (Answer.Verdict != TAnswerVerdict::Legal)
        Reply.Detail = "answered \"" + Printable(Answer.Line) + "\"";
    return Reply;
}

} // namespace zivor::manager
