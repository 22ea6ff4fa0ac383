#include "webboard/Analysis.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "manager/Child.h"
#include "manager/WorkDir.h"

namespace zivor::webboard {

namespace {

using TClock = manager::TChildProcess::TClock;

// Squares along a side of the board the engine analyses.
constexpr int Side = 20;

// The most ranked lines kept, and the most moves of one line: an engine may send more.
constexpr int MaxRank = 10;
constexpr size_t MaxLineMoves = 64;

// The most bytes of a line kept as the engine's last word on the search.
constexpr size_t MaxSaid = 300;

// How long one wait for the engine's next line lasts at most, so that a stop, a new position
// or a limit is noticed soon.
constexpr int64_t SliceMillis = 50;

// How long the engine has to end after END before it is killed.
constexpr int64_t EndMillis = 200;

// The GUIs' "no limit": a match of 100000 s with 2000 s a move, as analysis GUIs send it.
constexpr const char* UnlimitedTime = "INFO timeout_match 100000000\r\n"
                                      "INFO timeout_turn 2000000\r\n"
                                      "INFO time_left 100000000\r\n";

// Line without blanks at either end.
std::string Trimmed(const std::string& Line) {
    size_t From = Line.find_first_not_of(" \t");
    if (From == std::string::npos) return "";
    size_t To = Line.find_last_not_of(" \t");
    return Line.substr(From, To - From + 1);
}

// The blank-separated words of Text.
std::vector<std::string> Words(const std::string& Text) {
    std::vector<std::string> Out;
    size_t At = 0;
    while ((At = Text.find_first_not_of(" \t", At)) != std::string::npos) {
        size_t End = Text.find_first_of(" \t", At);
        if (End == std::string::npos) End = Text.size();
        Out.push_back(Text.substr(At, End - At));
        At = End;
    }
    return Out;
}

// Text in upper case.
std::string Upper(std::string Text) {
    for (char& C : Text) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return Text;
}

// Reads a whole number of at most nine digits, with an optional sign; false for anything else.
bool ReadInt(const std::string& Text, int64_t& Value, bool Signed = true) {
    size_t At = 0;
    bool Negative = false;
    if (Signed && At < Text.size() && (Text[At] == '+' || Text[At] == '-'))
        Negative = Text[At++] == '-';
    if (At == Text.size() || Text.size() - At > 18) return false;
    int64_t V = 0;
    for (; At < Text.size(); ++At) {
        if (Text[At] < '0' || Text[At] > '9') return false;
        V = V * 10 + (Text[At] - '0');
    }
    Value = Negative ? -V : V;
    return true;
}

// Reads a score: a whole number, or a forced result "+M21" / "-M21" / "M21" (plies to the
// end); false for anything else.
bool ReadScore(const std::string& Text, int& Score, int& MatePlies) {
    std::string T = Upper(Text);
    bool Negative = !T.empty() && T[0] == '-';
    size_t Sign = !T.empty() && (T[0] == '+' || T[0] == '-') ? 1 : 0;
    int64_t V = 0;
    if (Sign < T.size() && T[Sign] == 'M') {
        if (!ReadInt(T.substr(Sign + 1), V, false) || V < 1 || V > 100000) return false;
        MatePlies = static_cast<int>(Negative ? -V : V);
        Score = 0;
        return true;
    }
    if (!ReadInt(T, V) || V < -1000000000 || V > 1000000000) return false;
    Score = static_cast<int>(V);
    MatePlies = 0;
    return true;
}

// Reads a square "X,Y" on the board; false for anything else.
bool ReadSquare(const std::string& Text, TSquareXY& Square) {
    size_t Comma = Text.find(',');
    int64_t X = 0, Y = 0;
    if (Comma == std::string::npos || !ReadInt(Trimmed(Text.substr(0, Comma)), X, false) ||
        !ReadInt(Trimmed(Text.substr(Comma + 1)), Y, false) || X >= Side || Y >= Side)
        return false;
    Square = {static_cast<int>(X), static_cast<int>(Y)};
    return true;
}

// The squares of a line "X,Y X,Y ...", up to the first word that is none.
std::vector<TSquareXY> ReadMoves(const std::vector<std::string>& List, size_t From = 0) {
    std::vector<TSquareXY> Moves;
    TSquareXY Square;
    for (size_t I = From; I < List.size() && Moves.size() < MaxLineMoves; ++I) {
        if (!ReadSquare(List[I], Square)) break;
        Moves.push_back(Square);
    }
    return Moves;
}

// Reads a depth "9" or "9-14" (with the selective depth).
bool ReadDepth(const std::string& Text, int& Depth, int& SelDepth) {
    size_t Dash = Text.find('-');
    int64_t D = 0, S = 0;
    if (!ReadInt(Trimmed(Text.substr(0, Dash)), D, false) || D > 1000) return false;
    if (Dash != std::string::npos &&
        (!ReadInt(Trimmed(Text.substr(Dash + 1)), S, false) || S > 1000))
        return false;
    Depth = static_cast<int>(D);
    SelDepth = static_cast<int>(Dash == std::string::npos ? D : S);
    return true;
}

} // namespace

void TBrainReader::Keep(const TAnalysisLine& Line) {
    if (Line.Rank < 1 || Line.Rank > MaxRank) return;
    auto At = std::find_if(Current.Lines.begin(), Current.Lines.end(),
                           [&](const TAnalysisLine& L) { return L.Rank >= Line.Rank; });
    if (At != Current.Lines.end() && At->Rank == Line.Rank)
        *At = Line;
    else
        Current.Lines.insert(At, Line);
    if (Line.Rank == 1) Current.Depth = std::max(Current.Depth, Line.Depth);
}

TBrainLine TBrainReader::Read(const std::string& Raw) {
    const std::string Line = Trimmed(Raw);
    const std::vector<std::string> List = Words(Line);
    if (List.empty()) return TBrainLine::Other;
    const std::string Word = Upper(List[0]);
    TSquareXY Square;
    if (List.size() == 1 && ReadSquare(Line, Square)) {
        Current.Best = Square;
        return TBrainLine::Move;
    }
    // "X, Y" with blanks inside is a move too.
    if (Line.find(',') != std::string::npos && Word != "MESSAGE" && Word != "INFO" &&
        ReadSquare(Line, Square)) {
        Current.Best = Square;
        return TBrainLine::Move;
    }
    if (Word == "OK" && List.size() == 1) return TBrainLine::Ok;
    if (Word == "UNKNOWN") return TBrainLine::Unknown;
    if (Word == "ERROR") return TBrainLine::Complaint;

    if (Word == "INFO" && List.size() >= 2) {
        const std::string Key = Upper(List[1]);
        const std::string Value = List.size() >= 3 ? List[2] : "";
        int64_t N = 0;
        if (Key == "PV") {
            if (Upper(Value) == "DONE") {
                if (Detail) Keep(*Detail);
                SawRanked = SawRanked || Detail;
                Detail.reset();
            } else if (ReadInt(Value, N, false) && N < MaxRank) {
                // Counted from 0, as the analysis GUIs' engines count them: 0 is the best.
                Detail = TAnalysisLine{};
                Detail->Rank = static_cast<int>(N) + 1;
            }
            return TBrainLine::Report;
        }
        if (Key == "TOTALNODES" && ReadInt(Value, N, false)) Current.Nodes = N;
        if (Key == "TOTALTIME" && ReadInt(Value, N, false)) Current.EngineMillis = N;
        if (Key == "SPEED" && ReadInt(Value, N, false)) Current.Speed = N;
        if (Key == "DEPTH" || Key == "SELDEPTH" || Key == "EVAL" || Key == "BESTLINE") {
            // A detail line without "INFO PV k" before it belongs to the best line.
            if (!Detail) Detail = TAnalysisLine{};
            if (Key == "DEPTH" && ReadInt(Value, N, false) && N <= 1000)
                Detail->Depth = static_cast<int>(N);
            if (Key == "SELDEPTH" && ReadInt(Value, N, false) && N <= 1000)
                Detail->SelDepth = static_cast<int>(N);
            if (Key == "EVAL") ReadScore(Value, Detail->Score, Detail->MatePlies);
            if (Key == "BESTLINE") Detail->Moves = ReadMoves(List, 2);
        }
        return TBrainLine::Report;
    }

    if (Word != "MESSAGE" || List.size() < 2) return TBrainLine::Other;
    const std::string Said = Line.size() > MaxSaid ? Line.substr(0, MaxSaid) : Line;
    const std::string Rest = Trimmed(Line.substr(List[0].size()));
    // A ranked line: "(k) score | depth[-seldepth] | X,Y X,Y ...".
    if (Rest[0] == '(') {
        size_t Close = Rest.find(')');
        int64_t Rank = 0;
        if (Close == std::string::npos || !ReadInt(Rest.substr(1, Close - 1), Rank, false))
            return TBrainLine::Other;
        std::string Body = Rest.substr(Close + 1);
        size_t Bar1 = Body.find('|');
        size_t Bar2 = Bar1 == std::string::npos ? Bar1 : Body.find('|', Bar1 + 1);
        if (Bar2 == std::string::npos) return TBrainLine::Other;
        TAnalysisLine Ranked;
        Ranked.Rank = static_cast<int>(std::min<int64_t>(Rank, MaxRank + 1));
        std::vector<std::string> ScoreWords = Words(Body.substr(0, Bar1));
        if (ScoreWords.empty() || !ReadScore(ScoreWords.back(), Ranked.Score, Ranked.MatePlies) ||
            !ReadDepth(Trimmed(Body.substr(Bar1 + 1, Bar2 - Bar1 - 1)), Ranked.Depth,
                       Ranked.SelDepth))
            return TBrainLine::Other;
        Ranked.Moves = ReadMoves(Words(Body.substr(Bar2 + 1)));
        Keep(Ranked);
        Current.Said = Said;
        SawRanked = true;
        return TBrainLine::Report;
    }
    // The full search's line: "depth D score S nodes N nps Kk [threats] pv X,Y ...".
    if (Upper(List[1]) == "DEPTH") {
        TAnalysisLine Best;
        bool Scored = false;
        int64_t N = 0;
        for (size_t I = 1; I + 1 < List.size(); ++I) {
            const std::string Key = Upper(List[I]);
            const std::string& Value = List[I + 1];
            if (Key == "DEPTH" && ReadInt(Value, N, false) && N <= 1000)
                Best.Depth = Best.SelDepth = static_cast<int>(N);
            if (Key == "SCORE") Scored = ReadScore(Value, Best.Score, Best.MatePlies);
            if (Key == "NODES" && ReadInt(Value, N, false)) Current.Nodes = N;
            if (Key == "NPS" && !Value.empty() && (Value.back() == 'k' || Value.back() == 'K') &&
                ReadInt(Value.substr(0, Value.size() - 1), N, false))
                Current.Speed = N * 1000;
            if (Key == "PV") Best.Moves = ReadMoves(List, I + 1);
        }
        if (!Scored) return TBrainLine::Other;
        // Ranked lines, when the engine sends them, say more than this summary.
        if (!SawRanked) Keep(Best);
        Current.Depth = std::max(Current.Depth, Best.Depth);
        Current.Said = Said;
        return TBrainLine::Report;
    }
    return TBrainLine::Other;
}

// One game's analysis engine on a thread of its own, which starts the process (so the process
// lives no longer than the thread), talks to it, and ends it.
class TAnalysisSession {
public:
    TAnalysisSession(const std::string& Brain, const TAnalysisLimits& Limits,
                     std::function<int64_t()> Now, std::weak_ptr<const void> Owner)
        : Brain(Brain), Limits(Limits), Now(std::move(Now)), Owner(std::move(Owner)),
          Watched(this->Now()) {}
    ~TAnalysisSession() { Join(); }
    TAnalysisSession(const TAnalysisSession&) = delete;
    TAnalysisSession& operator=(const TAnalysisSession&) = delete;

    // Starts the thread.
    void Begin() {
        Thread = std::thread([this] { Run(); });
    }
    // Gives the session a new request, numbered Number; false when the session is ending and
    // takes none.
    bool Ask(int64_t Number, const TAnalysisRequest& Request) {
        std::lock_guard<std::mutex> Guard(Lock);
        if (Closing) return false;
        Wanted = Request;
        WantedNumber = Number;
        Shown = TAnalysisView{};
        Shown.Request = Number;
        Shown.Running = true;
        Shown.Hint = Request.Hint;
        Shown.MoveCount = static_cast<int>(Request.Moves.size());
        Shown.ToMove = Request.Moves.size() % 2 == 0 ? 'x' : 'o';
        Watched = Now();
        return true;
    }
    // Asks the session to end for Why.
    void Stop(TAnalysisEnd Why) {
        std::lock_guard<std::mutex> Guard(Lock);
        if (Closing || StopWhy != TAnalysisEnd::None) return;
        StopWhy = Why;
        Shown.Stopping = Shown.Running;
    }
    // The analysis as the page sees it; with Look, it counts as looked at.
    TAnalysisView View(bool Look) {
        std::lock_guard<std::mutex> Guard(Lock);
        if (Look) Watched = Now();
        TAnalysisView Copy = Shown;
        if (Copy.Running && Thinking)
            Copy.Millis =
                std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - ThinkStart)
                    .count();
        return Copy;
    }
    // True once the thread has ended the process and is about to end.
    bool Finished() const { return Done.load(); }
    // True once the session's game is gone.
    bool Orphaned() const { return Owner.expired(); }
    void Join() {
        if (Thread.joinable()) Thread.join();
    }

private:
    void Run();
    // Sends YXSTOP and reads up to the engine's answer; false when none came in time.
    bool StopThinking(manager::TChildProcess& Child, TBrainReader& Reader, int64_t Number);
    // Puts the reader's report in the view, when the view is still of request Number; with
    // Answered, the engine has answered and thinks no more.
    void Publish(const TBrainReader& Reader, int64_t Number, bool Answered = false);
    // Marks the analysis as ended for Why; it takes no requests from now on.
    void Close(TAnalysisEnd Why, const std::string& Error = "");

    const std::string Brain;
    const TAnalysisLimits Limits;
    const std::function<int64_t()> Now;
    const std::weak_ptr<const void> Owner;
    std::thread Thread;
    std::atomic<bool> Done{false};

    std::mutex Lock;
    TAnalysisRequest Wanted;
    int64_t WantedNumber = 0;
    TAnalysisEnd StopWhy = TAnalysisEnd::None;
    bool Closing = false;
    bool Thinking = false;
    TClock::time_point ThinkStart;
    int64_t Watched = 0;
    TAnalysisView Shown;
};

void TAnalysisSession::Publish(const TBrainReader& Reader, int64_t Number, bool Answered) {
    std::lock_guard<std::mutex> Guard(Lock);
    if (Shown.Request != Number) return;
    Shown.Report = Reader.Report();
    if (!Answered) return;
    // The time it thought stays with the analysis it answered.
    Shown.Millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - ThinkStart).count();
    Thinking = false;
}

void TAnalysisSession::Close(TAnalysisEnd Why, const std::string& Error) {
    std::lock_guard<std::mutex> Guard(Lock);
    Closing = true;
    Thinking = false;
    Shown.Running = false;
    Shown.Stopping = false;
    Shown.End = Why;
    Shown.Error = Error;
}

bool TAnalysisSession::StopThinking(manager::TChildProcess& Child, TBrainReader& Reader,
                                    int64_t Number) {
    auto Deadline = TClock::now() + std::chrono::milliseconds(Limits.StopAnswerMillis);
    if (!Child.Write("YXSTOP\r\n", Deadline)) return false;
    std::string Line;
    while (Child.ReadLine(Deadline, Line) == manager::TChildRead::Line) {
        TBrainLine Kind = Reader.Read(Line);
        if (Kind == TBrainLine::Move) {
            Publish(Reader, Number, true);
            return true;
        }
        // Lines without end must not hold the stop past its time.
        if (TClock::now() >= Deadline) break;
    }
    return false;
}

void TAnalysisSession::Run() {
    manager::TWorkDir Work;
    manager::TChildProcess Child;
    std::string Error;
    auto End = [&] {
        if (Child.Running()) {
            Child.Write("END\r\n", TClock::now() + std::chrono::milliseconds(EndMillis));
            Child.Stop(EndMillis);
        }
        Done.store(true);
    };
    if (!Work.Valid() || !Child.Start({Brain}, Work.Dir(), Error)) {
        Close(TAnalysisEnd::Failed, "the analysing engine " + Brain + " could not be started" +
                                        (Error.empty() ? "" : ": " + Error));
        return End();
    }
    // START on the game's board, then the GUIs' settings for thinking without a limit and
    // reporting as it goes, and the game's rule.
    manager::TGame Game;
    {
        std::lock_guard<std::mutex> Guard(Lock);
        Game = Wanted.Game;
    }
    auto Deadline = TClock::now() + std::chrono::milliseconds(Limits.StartAnswerMillis);
    std::string Line;
    TBrainReader Reader;
    bool Started = Child.Write("START " + std::to_string(Game.Side) + "\r\n", Deadline);
    while (Started) {
        manager::TChildRead Read = Child.ReadLine(Deadline, Line);
        if (Read != manager::TChildRead::Line) {
            Started = false;
            break;
        }
        TBrainLine Kind = Reader.Read(Line);
        if (Kind == TBrainLine::Ok) break;
        if (Kind == TBrainLine::Unknown || Kind == TBrainLine::Complaint ||
            Kind == TBrainLine::Move || TClock::now() >= Deadline)
            Started = false;
    }
    if (!Started ||
        !Child.Write(std::string(UnlimitedTime) + "INFO show_detail 2\r\nINFO rule " +
                         std::to_string(static_cast<int>(Game.Rule)) + "\r\n",
                     TClock::now() + std::chrono::milliseconds(Limits.StartAnswerMillis))) {
        Close(TAnalysisEnd::Failed, "the analysing engine did not answer START with OK");
        return End();
    }

    int64_t Taken = 0;
    int64_t LimitMillis = 0;
    for (;;) {
        TAnalysisRequest Next;
        int64_t Number = 0;
        TAnalysisEnd Why = TAnalysisEnd::None;
        int64_t LastLook = 0;
        {
            std::lock_guard<std::mutex> Guard(Lock);
            Why = StopWhy;
            if (WantedNumber != Taken) {
                Next = Wanted;
                Number = WantedNumber;
            }
            LastLook = Watched;
        }
        const int64_t Thought =
            std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - ThinkStart)
                .count();
        if (Why == TAnalysisEnd::None) {
            if (Owner.expired())
                Why = TAnalysisEnd::GameGone;
            else if (Now() - LastLook > Limits.UnwatchedMillis)
                Why = TAnalysisEnd::Unwatched;
            else if (Taken > 0 && Thought >= Limits.MaxMillis)
                Why = TAnalysisEnd::TimeLimit;
        }
        if (Why != TAnalysisEnd::None) {
            if (Taken > 0 && !StopThinking(Child, Reader, Taken))
                Close(TAnalysisEnd::Failed, "the analysing engine did not answer YXSTOP in time");
            else
                Close(Why);
            return End();
        }
        if (Number != 0) {
            // A new position: the engine stops thinking on the old one first.
            if (Taken > 0 && !StopThinking(Child, Reader, Taken)) {
                Close(TAnalysisEnd::Failed, "the analysing engine did not answer YXSTOP in time");
                return End();
            }
            std::string Command = "YXBOARD\r\n";
            const char ToMove = Next.Moves.size() % 2 == 0 ? 'x' : 'o';
            for (size_t I = 0; I < Next.Moves.size(); ++I) {
                const char Stone = I % 2 == 0 ? 'x' : 'o';
                Command += std::to_string(Next.Moves[I].first) + "," +
                           std::to_string(Next.Moves[I].second) +
                           (Stone == ToMove ? ",1\r\n" : ",2\r\n");
            }
            Command += "DONE\r\nYXNBEST " + std::to_string(std::max(1, Next.Lines)) + "\r\n";
            Reader = TBrainReader{};
            Taken = Number;
            LimitMillis = Next.LimitMillis;
            {
                std::lock_guard<std::mutex> Guard(Lock);
                Thinking = true;
                ThinkStart = TClock::now();
            }
            if (!Child.Write(Command,
                             TClock::now() + std::chrono::milliseconds(Limits.StartAnswerMillis))) {
                Close(TAnalysisEnd::Failed, "the analysing engine stopped reading");
                return End();
            }
            continue;
        }
        if (Taken > 0 && LimitMillis > 0 && Thought >= LimitMillis) {
            if (StopThinking(Child, Reader, Taken))
                Close(TAnalysisEnd::Answered);
            else
                Close(TAnalysisEnd::Failed, "the analysing engine did not answer YXSTOP in time");
            return End();
        }
        manager::TChildRead Read =
            Child.ReadLine(TClock::now() + std::chrono::milliseconds(SliceMillis), Line);
        if (Read == manager::TChildRead::TimedOut) continue;
        if (Read == manager::TChildRead::Interrupted) {
            Close(TAnalysisEnd::ServerStop);
            return End();
        }
        if (Read != manager::TChildRead::Line) {
            Close(TAnalysisEnd::Failed, "the analysing engine ended");
            return End();
        }
        TBrainLine Kind = Reader.Read(Line);
        // A complaint (an ERROR line about a setting, say) leaves the thinking going; a command
        // the engine does not know ends it.
        if (Kind == TBrainLine::Unknown) {
            Close(TAnalysisEnd::Failed, "the engine does not analyse: it answered \"" +
                                            Line.substr(0, std::min<size_t>(Line.size(), MaxSaid)) +
                                            "\"");
            return End();
        }
        if (Kind == TBrainLine::Report || Kind == TBrainLine::Move)
            Publish(Reader, Taken, Kind == TBrainLine::Move);
        if (Kind == TBrainLine::Move) {
            // It answered by itself: it found nothing more to think about.
            Close(TAnalysisEnd::Answered);
            return End();
        }
    }
}

TAnalyses::TAnalyses(std::string BrainProgram, const TAnalysisLimits& Limits,
                     std::function<int64_t()> Clock)
    : Brain(std::move(BrainProgram)), Bounds(Limits), Now(std::move(Clock)) {}

TAnalyses::~TAnalyses() {
    std::list<std::shared_ptr<TAnalysisSession>> All;
    {
        std::lock_guard<std::mutex> Guard(Lock);
        All.swap(Live);
        ByGame.clear();
    }
    for (auto& Session : All) Session->Stop(TAnalysisEnd::ServerStop);
    for (auto& Session : All) Session->Join();
}

void TAnalyses::Reap() {
    for (auto It = Live.begin(); It != Live.end();) {
        if ((*It)->Finished()) {
            (*It)->Join();
            It = Live.erase(It);
        } else {
            ++It;
        }
    }
    // An analysis is forgotten with its game; one still running notices that itself and ends.
    std::erase_if(ByGame, [](const auto& Entry) { return Entry.second->Orphaned(); });
}

TAnalysisStart TAnalyses::Start(const std::string& Id, std::weak_ptr<const void> Owner,
                                const TAnalysisRequest& Request, TAnalysisView& View) {
    std::lock_guard<std::mutex> Guard(Lock);
    Reap();
    const int64_t Number = ++Requests;
    auto Found = ByGame.find(Id);
    if (Found != ByGame.end() && Found->second->Ask(Number, Request)) {
        View = Found->second->View(true);
        return TAnalysisStart::Started;
    }
    if (Live.size() >= Bounds.MaxEngines) return TAnalysisStart::Busy;
    auto Session = std::make_shared<TAnalysisSession>(Brain, Bounds, Now, std::move(Owner));
    Session->Ask(Number, Request);
    Session->Begin();
    Live.push_back(Session);
    ByGame[Id] = Session;
    View = Session->View(true);
    return TAnalysisStart::Started;
}

TAnalysisView TAnalyses::Stop(const std::string& Id) {
    std::lock_guard<std::mutex> Guard(Lock);
    auto Found = ByGame.find(Id);
    if (Found == ByGame.end()) return {};
    Found->second->Stop(TAnalysisEnd::Stopped);
    return Found->second->View(true);
}

TAnalysisView TAnalyses::Find(const std::string& Id) {
    std::lock_guard<std::mutex> Guard(Lock);
    Reap();
    auto Found = ByGame.find(Id);
    if (Found == ByGame.end()) return {};
    return Found->second->View(true);
}

size_t TAnalyses::Running() {
    std::lock_guard<std::mutex> Guard(Lock);
    Reap();
    return Live.size();
}

} // namespace zivor::webboard
