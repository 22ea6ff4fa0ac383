#include "brain/BrainServer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "brain/BrainCommands.h"

namespace zivor {

namespace {

// The most text that waits its turn, in bytes: input flooding in while the engine thinks is
// read no further until the waiting lines have been handled.
constexpr size_t MaxWaitingBytes = size_t{1} << 20;

// A line waiting its turn: its text, when it was read, and its number in the order read.
struct TQueuedLine {
    std::string Text;
    double ReadTime = 0;
    uint64_t Number = 0;
};

// What the two threads share: the lines waiting, the requests to stop and to end, and the
// output. Held by both threads, so a reader left blocked in its read never outlives it.
struct TServerState {
    explicit TServerState(TOutputWriter Writer) : Writer(Writer) {}

    // Writes Text whole unless the output is closed; false when it is closed or just failed.
    bool Emit(std::string_view Text) {
        std::lock_guard Guard(OutputLock);
        if (!OutputClosed && !Writer(Text)) OutputClosed = true;
        return !OutputClosed;
    }
    // Lets nothing more out.
    void CloseOutput() {
        std::lock_guard Guard(OutputLock);
        OutputClosed = true;
    }

    std::mutex Lock; // guards everything below up to Stop, taken before OutputLock
    std::condition_variable Wake;
    std::deque<TQueuedLine> Queue;
    size_t QueueBytes = 0;           // the text of the lines in Queue
    uint64_t Queued = 0;             // lines queued so far
    uint64_t StopBefore = 0;         // lines queued before the last STOP
    std::optional<uint64_t> Running; // the number of the line being handled
    bool InputEnded = false;
    bool Ending = false;               // the output is gone
    bool ReaderDone = false;           // the reader thread has returned
    std::atomic<bool> Stop{false};     // the flag the line being handled thinks with
    std::atomic<bool> Thinking{false}; // the session is thinking on that line

    std::mutex OutputLock; // one writer at a time, each text whole
    bool OutputClosed = false;
    TOutputWriter Writer;
};

// The reader thread: splits the input into lines, acts on STOP, YXSTOP and END at once and
// queues every other line. The lines of one read are taken in all at once, so that END knows
// which lines came with it: those are still handled, as at the end of the input, while a
// thought on a line read before them is stopped and nothing more is written.
void ReadLines(std::shared_ptr<TServerState> State, TInputReader Read) {
    TLineSplitter Splitter;
    std::vector<std::string> Lines;
    char Buffer[4096];
    for (;;) {
        const long Got = Read(Buffer, sizeof Buffer);
        const double ReadTime = NowDays(); // a move's time counts from here
        Lines.clear();
        if (Got > 0) Splitter.Feed({Buffer, static_cast<size_t>(Got)}, Lines);
        std::unique_lock Guard(State->Lock);
        if (Got <= 0) {
            State->InputEnded = State->ReaderDone = true;
            State->Wake.notify_all();
            return;
        }
        const uint64_t FirstOfRead = State->Queued;
        for (std::string& Line : Lines) {
            const TCommandKind Kind = ParseCommand(Line).Kind;
            if (Kind == TCommandKind::Stop) {
                State->StopBefore = State->Queued;
                if (State->Running && *State->Running < State->StopBefore) State->Stop = true;
            } else if (Kind == TCommandKind::End) {
                State->StopBefore = std::max(State->StopBefore, FirstOfRead);
                // The output closes before the stop: a thought that ends on the stop must not
                // slip its move out in between.
                if (State->Running && *State->Running < FirstOfRead) {
                    if (State->Thinking) State->CloseOutput();
                    State->Stop = true;
                }
                State->InputEnded = State->ReaderDone = true;
                break;
            } else {
                State->QueueBytes += Line.size();
                State->Queue.push_back({std::move(Line), ReadTime, State->Queued++});
            }
        }
        State->Wake.notify_all();
        if (State->ReaderDone) return;
        // Too much waits: every line handled meanwhile answers at once, and the reader waits
        // for room, so the memory stays bounded and nothing hangs.
        while (State->QueueBytes > MaxWaitingBytes && !State->Ending) {
            State->Stop = true;
            State->Wake.wait(Guard);
        }
        if (State->Ending) {
            State->ReaderDone = true;
            return;
        }
    }
}

} // namespace

void ServeBrain(TBrainSession& Session, TInputReader Read, TOutputWriter Write) {
    auto State = std::make_shared<TServerState>(Write);
    // The clock takes its anchor on its first reading: here, before a second thread reads it.
    NowDays();
    Session.Listen({&State->Stop, &State->Thinking, [State](std::string_view Text) {
                        if (State->Emit(Text)) return true;
                        State->Stop = true; // nobody reads the thought any more
                        return false;
                    }});
    std::thread Reader(ReadLines, State, Read);
    for (;;) {
        TQueuedLine Line;
        {
            std::unique_lock Guard(State->Lock);
            State->Wake.wait(
                Guard, [&] { return State->Ending || State->InputEnded || !State->Queue.empty(); });
            // At the end of the input the lines read before it are still handled.
            if (State->Ending || State->Queue.empty()) break;
            Line = std::move(State->Queue.front());
            State->Queue.pop_front();
            State->QueueBytes -= Line.Text.size();
            State->Wake.notify_all(); // a reader waiting for room may go on
            State->Running = Line.Number;
            State->Stop = Line.Number < State->StopBefore;
        }
        std::string Out;
        const bool Going = Session.Handle(Line.Text, Line.ReadTime, Out);
        const bool Written = Out.empty() || State->Emit(Out);
        std::lock_guard Guard(State->Lock);
        State->Running.reset();
        if (!Going || !Written) {
            State->Ending = true;
            State->Wake.notify_all(); // a reader waiting for room gives up
            break;
        }
    }
    Session.Listen({});
    bool ReaderDone = false;
    {
        std::lock_guard Guard(State->Lock);
        ReaderDone = State->ReaderDone;
    }
    // A reader still blocked in its read (the output went, the input did not) is left to end
    // with the process.
    if (ReaderDone)
        Reader.join();
    else
        Reader.detach();
}

} // namespace zivor
